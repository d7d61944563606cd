/*
 * Draws the editor into memory and compares the pixels with the background picture, with an
 * earlier snapshot or with a frame of the knob strip. Differences are collected as one-pixel
 * rectangles, so that control bounds can be looked up in them or subtracted from them. A test sets
 * parameters, calls updateControls and only then takes its snapshot.
 */
#include "EditorTestSupport.h"

using namespace editortest;

namespace
{
juce::Image snapshot (RozAudioProcessorEditor& editor)
{
    // Rendered in memory at one-to-one scale: no window and no X server needed.
    auto image = editor.createComponentSnapshot (editor.getLocalBounds(), false, 1.0f);
    // The pictures compared here are all brought to ARGB, so that getPixelAt yields like values.
    return image.convertedToFormat (juce::Image::ARGB);
}

void save (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (ROZ_TEST_OUTPUT_DIR);
    // A failed assertion leaves only this helper; the calling test is marked as failed but carries
    // on.
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile (name);
    // FileOutputStream appends to an existing file, so the picture of an earlier run has to go
    // first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

// The pixels at which two images of the same size differ.
juce::RectangleList<int> differingPixels (const juce::Image& a, const juce::Image& b)
{
    juce::RectangleList<int> pixels;
    // The bounds come from a alone, so callers must pass images of equal size.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                pixels.addWithoutMerging ({x, y, 1, 1});
    return pixels;
}

bool anyPixelIn (const juce::RectangleList<int>& pixels, juce::Rectangle<int> box)
{
    return pixels.intersectsRectangle (box);
}

class EditorSnapshotTest : public EditorTest
{
protected:
    // Direct children only, and each one counts as a control with a box of its own.
    std::vector<juce::Component*> controls() const
    {
        std::vector<juce::Component*> all;
        for (int i = 0; i < editor.getNumChildComponents(); ++i)
            all.push_back (editor.getChildComponent (i));
        return all;
    }

    // Must be declared before editor, which is bound to the window this member opens. The base
    // class's GUI set-up is built before both and outlives them.
    PluginWithWindow plugin;
    RozAudioProcessorEditor& editor = *plugin.editor;
};
} // namespace

TEST_F (EditorSnapshotTest, BackgroundAndControlsAreDrawnWhereTheTablePutsThem)
{
    ASSERT_TRUE (editor.background.isValid());
    ASSERT_EQ (editor.background.getBounds(), juce::Rectangle<int> (0, 0, 420, 300));

    const auto atDefaults = snapshot (editor);
    // Equal sizes are a precondition of the comparisons below, hence an assertion that stops the
    // test.
    ASSERT_EQ (atDefaults.getBounds(), editor.getLocalBounds());
    save (atDefaults, "editor_defaults.png");

    const auto plainBackground = editor.background.convertedToFormat (juce::Image::ARGB);
    const auto drawnOver = differingPixels (plainBackground, atDefaults);

    // Outside every control the window shows exactly the background; inside each box its
    // control drew something.
    juce::RectangleList<int> boxes;
    for (auto* c : controls())
    {
        boxes.addWithoutMerging (c->getBounds());
        EXPECT_TRUE (anyPixelIn (drawnOver, c->getBounds())) << c->getBounds().toString();
    }
    auto outside = drawnOver;
    outside.subtract (boxes);
    EXPECT_TRUE (outside.isEmpty()) << "drawn outside the controls at " << outside.getBounds().toString();

    // Drive fully up and Bypass on: only the drive knob and the LED change their picture.
    plugin.parameter (ParameterIndex::drive).setValue (10.0);
    plugin.parameter (ParameterIndex::bypass).setBoolValue (true);
    // No message loop runs in this test, so the controls take the new values through this direct
    // call.
    editor.updateControls();
    const auto changed = snapshot (editor);
    save (changed, "editor_drive10_bypass.png");

    const auto moved = differingPixels (atDefaults, changed);
    EXPECT_TRUE (anyPixelIn (moved, editor.driveKnob->getBounds()));
    EXPECT_TRUE (anyPixelIn (moved, editor.activeLed->getBounds()));
    // Removing the two boxes from the differences must leave nothing; a single changed pixel
    // elsewhere fails the test.
    auto elsewhere = moved;
    elsewhere.subtract (editor.driveKnob->getBounds());
    elsewhere.subtract (editor.activeLed->getBounds());
    EXPECT_TRUE (elsewhere.isEmpty())
        << "changed outside the moved controls at " << elsewhere.getBounds().toString();
}

TEST_F (EditorSnapshotTest, EachControlShowsTheFrameOfItsValue)
{
    plugin.parameter (ParameterIndex::drive).setValue (10.0);
    plugin.parameter (ParameterIndex::bypass).setBoolValue (true);
    editor.updateControls();
    const auto image = snapshot (editor);

    // The drive knob's box holds the strip's last frame drawn over the background.
    const auto box = editor.driveKnob->getBounds();
    // A clipped image shares its pixels with the source, so the copy keeps the drawing below from
    // altering the editor's own background.
    juce::Image expected =
        editor.background.getClippedImage (box).createCopy().convertedToFormat (juce::Image::ARGB);
    {
        juce::Graphics g (expected);
        // Frame 80, the last of 81, starts at row 80 * 80 = 6400 of the strip. Source and target
        // are both 80 by 80, so nothing is rescaled.
        g.drawImage (editor.knobStrip, 0, 0, 80, 80, 0, 80 * 80, 80, 80);
    }
    // Counted so that a wrong frame gives one failure with a total instead of one per pixel. The
    // snapshot is read at the box's offset, the expected picture from 0.
    int mismatches = 0;
    for (int y = 0; y < box.getHeight(); ++y)
        for (int x = 0; x < box.getWidth(); ++x)
            mismatches +=
                image.getPixelAt (box.getX() + x, box.getY() + y) != expected.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (mismatches, 0);
}
