#include "vuzara/gfx/ValueEditor.h"

#include "vuzara/gfx/PopupEditComponent.h"

namespace vuzara::gfx
{
void showValueEditor (juce::Component& control, InternalParameter& parameter)
{
    constexpr int width = 125;
    constexpr int height = 60;

    auto editor = std::make_unique<PopupEditComponent> (parameter);
    editor->setSize (width, height);
    auto& content = *editor;

    auto& box =
        juce::CallOutBox::launchAsynchronously (std::move (editor), control.getScreenBounds(), nullptr);
    box.setSize (content.getWidth(), content.getHeight());
    content.centreWithSize (width, height);
}
} // namespace vuzara::gfx
