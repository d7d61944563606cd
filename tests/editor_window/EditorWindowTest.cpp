/*
 * Plays mouse and wheel events and host calls against an open editor window, and checks that
 * controls and parameters follow each other without unwanted writes. Data runs two ways: a gesture
 * changes a control, which sets its parameter, while a host change or a restored state reaches the
 * parameter first and moves the control at the next refresh. Tests therefore run the message loop
 * or wait for a refresh before they compare. To prove that nothing was written, they snapshot the
 * parameter values and compare them exactly afterwards.
 */
#include "EditorTestSupport.h"

using namespace editortest;

namespace
{
// Each test gets a fresh plugin with its window already open. Members initialise in declaration
// order, so plugin must stay first: the three references below are bound through it.
class EditorWindowTest : public EditorTest
{
protected:
    std::unique_ptr<PluginWithWindow> plugin = std::make_unique<PluginWithWindow>();
    // Dangles once plugin->editor is reset. A test that closes the window must go on with
    // processor, plugin or a newly opened editor.
    RozAudioProcessorEditor& editor = *plugin->editor;
    RozAudioProcessor& processor = plugin->processor;
    vuzara::InternalParameter& bypass = plugin->parameter (ParameterIndex::bypass);
};
} // namespace

TEST_F (EditorWindowTest, EveryControlSitsAtItsPlaceInChildOrder)
{
    EXPECT_EQ (editor.getWidth(), 420);
    EXPECT_EQ (editor.getHeight(), 300);
    EXPECT_EQ (processor.getActiveEditor(), &editor);

    struct Place
    {
        juce::Component* control;
        juce::Rectangle<int> bounds;
    };
    // Entry i is compared with child i, so the order of this table matters as much as the bounds.
    // JUCE puts later children in front, which decides who gets the mouse where two controls
    // overlap.
    const Place places[] = {
        {editor.inputKnob.get(), {118, 280, 184, 8}},    {editor.outputKnob.get(), {8, 28, 80, 80}},
        {editor.driveKnob.get(), {88, 28, 80, 80}},      {editor.bassKnob.get(), {168, 28, 80, 80}},
        {editor.trebleKnob.get(), {248, 28, 80, 80}},    {editor.blendKnob.get(), {328, 28, 80, 80}},
        {editor.presenceKnob.get(), {208, 100, 80, 80}}, {editor.qualitySwitch.get(), {368, 134, 32, 32}},
        {editor.bypassSwitch.get(), {8, 180, 80, 80}},   {editor.activeLed.get(), {100, 191, 27, 27}},
    };

    ASSERT_EQ (editor.getNumChildComponents(), 10);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ (editor.getChildComponent (i), places[i].control) << "child " << i;
        EXPECT_EQ (places[i].control->getBounds(), places[i].bounds) << "child " << i;
        EXPECT_TRUE (places[i].control->isVisible());
    }

    EXPECT_EQ (editor.inputKnob->numFrames, 101);
    EXPECT_EQ (editor.driveKnob->numFrames, 81);
    EXPECT_FALSE (editor.activeLed->clickable);
    EXPECT_TRUE (editor.qualitySwitch->clickable);
    // The six round knobs share one decoded strip.
    EXPECT_EQ (editor.outputKnob->filmStrip, editor.presenceKnob->filmStrip);

    // Where the presence knob overlaps the bottom rows of the bass and treble knobs, it takes the
    // mouse. (The host's window makes the editor visible; a test does it itself.)
    editor.setVisible (true);
    // The presence knob covers x 208 to 287 and y 100 to 179. The bass knob reaches x 247 and y
    // 107, so this point lies in both, and the presence knob wins as the later child.
    EXPECT_EQ (editor.getComponentAt (210, 104), editor.presenceKnob.get());
    EXPECT_EQ (editor.getComponentAt (250, 107), editor.presenceKnob.get());
    // One row above the top edge of the presence knob at y 100, so the treble knob still gets the
    // mouse here.
    EXPECT_EQ (editor.getComponentAt (250, 99), editor.trebleKnob.get());
}

TEST_F (EditorWindowTest, OpeningSetsEveryControlFromItsParameterAndWritesNothing)
{
    // At the defaults: every control at its parameter, the footswitch released, the LED lit.
    for (auto [control, index] : valueControls (editor))
        EXPECT_NEAR (control->getValue(), plugin->parameter (index).getValueNormalized(), grid / 2) << index;
    EXPECT_EQ (editor.bypassSwitch->getValue(), 0.0);
    EXPECT_EQ (editor.activeLed->getValue(), 1.0);

    // Closed, then opened again on other settings.
    plugin->editor.reset();
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
    // Indexed by parameter, with values at both ends of the range and between them, so that a
    // control left at its default or tied to the wrong parameter shows up.
    const double settings[] = {0.9, 0.1, 1.0, 0.0, 0.3, 0.7, 0.55, 1.0, 1.0};
    for (int i = 0; i < ParameterIndex::count; ++i)
        plugin->parameter (i).setValueNormalized (settings[i], nullptr);
    const auto before = plugin->parameterValues();

    auto reopened = openWindow (processor);
    ASSERT_NE (reopened, nullptr);
    for (auto [control, index] : valueControls (*reopened))
        EXPECT_NEAR (control->getValue(), settings[index], grid / 2) << index;
    EXPECT_EQ (reopened->activeLed->getValue(), 0.0) << "Bypass is on";
    // The footswitch shows whether it is held down, not whether bypass is on, so it opens at 0
    // even though bypass is 1. The LED carries the bypass state, inverted.
    EXPECT_EQ (reopened->bypassSwitch->getValue(), 0.0);

    // Gives any message posted while opening the chance to run; a late write to a parameter would
    // otherwise escape the comparison.
    runMessagesFor (20);
    EXPECT_EQ (plugin->parameterValues(), before) << "opening writes nothing back";
}

TEST_F (EditorWindowTest, DraggingAKnobSetsOnlyItsOwnParameterToItsPosition)
{
    int step = 0;
    for (auto [control, index] : valueControls (editor))
    {
        if (control == editor.qualitySwitch.get())
            continue;

        // Every knob is dragged a different distance, so each ends at its own position.
        ++step;
        const auto others = plugin->parameterValues();
        // Starts from a known position without notifying, so only the drag itself can move the
        // parameter.
        control->setValue (0.0, juce::dontSendNotification);
        dragUp (*control, 10.0f * step);

        // A pixel is worth four grid points: the second knob is dragged 20 pixels and must land on
        // gridPoint (80).
        EXPECT_EQ (control->getValue(), gridPoint (40 * step));
        EXPECT_NEAR (plugin->parameter (index).getValueNormalized(), gridPoint (40 * step), 1e-12) << index;
        for (int other = 0; other < ParameterIndex::count; ++other)
        {
            if (other != index)
            {
                EXPECT_EQ (plugin->parameter (other).getValue(), others[(size_t)other])
                    << index << " moved " << other;
            }
        }
    }

    // A drag sets the parameter continuously, at every move.
    auto& drive = *editor.driveKnob;
    const auto start = centreOf (drive);
    drive.mouseDown (mouseEvent (drive, start, leftButton, start));
    drive.mouseDrag (mouseEvent (drive, start.translated (0.0f, -50.0f), leftButton, start));
    const auto midway = plugin->parameter (ParameterIndex::drive).getValueNormalized();
    drive.mouseDrag (mouseEvent (drive, start.translated (0.0f, -100.0f), leftButton, start));
    // Only the difference between the two moves is checked, so the position the loop left the knob
    // in does not matter. The further 50 pixels at four grid points each make 200.
    EXPECT_NEAR (plugin->parameter (ParameterIndex::drive).getValueNormalized() - midway, gridPoint (200),
                 1e-9);
    drive.mouseUp (mouseEvent (drive, start, noButton, start));
}

TEST_F (EditorWindowTest, DoubleClickSendsTheMiddleOfTheGridToTheParameter)
{
    auto& blend = *editor.blendKnob;
    blend.mouseDoubleClick (mouseEvent (blend, centreOf (blend), leftButton, centreOf (blend)));
    runMessagesFor (20);
    // The middle grid point lies slightly above half, hence not exactly 5. The tight tolerance
    // tells the two apart.
    EXPECT_NEAR (plugin->parameter (ParameterIndex::blend).getValue(), 5.000000237487257, 1e-12);
}

TEST_F (EditorWindowTest, QualitySwitchFlipsQualityAndTheLedIgnoresClicks)
{
    auto& quality = plugin->parameter (ParameterIndex::quality);
    ASSERT_EQ (quality.getValue(), 0.0);

    click (*editor.qualitySwitch, leftButton);
    runMessagesFor (20);
    EXPECT_EQ (quality.getValue(), 1.0);
    click (*editor.qualitySwitch, leftButton);
    runMessagesFor (20);
    EXPECT_EQ (quality.getValue(), 0.0);

    const auto before = plugin->parameterValues();
    click (*editor.activeLed, leftButton);
    click (*editor.activeLed, rightButton);
    runMessagesFor (20);
    EXPECT_EQ (editor.activeLed->getValue(), 1.0);
    EXPECT_EQ (plugin->parameterValues(), before);
}

TEST_F (EditorWindowTest, FootswitchTogglesBypassOncePerPressAndSetsTheLedAtOnce)
{
    auto& foot = *editor.bypassSwitch;
    const auto at = centreOf (foot);

    for (double expectedBypass : {1.0, 0.0, 1.0})
    {
        foot.mouseDown (mouseEvent (foot, at, leftButton, at));
        EXPECT_EQ (foot.getValue(), 1.0) << "held down";
        // The button is still down here, so bypass has to change on the press and not wait for the
        // release.
        runMessagesFor (20);
        EXPECT_EQ (bypass.getValue(), expectedBypass);
        // No refresh has run (no block was processed): the editor set the LED itself.
        EXPECT_EQ (editor.activeLed->getValue(), 1.0 - expectedBypass);

        foot.mouseUp (mouseEvent (foot, at, noButton, at));
        runMessagesFor (20);
        EXPECT_EQ (foot.getValue(), 0.0);
        EXPECT_EQ (bypass.getValue(), expectedBypass) << "a release toggles nothing";
    }

    click (foot, rightButton);
    runMessagesFor (20);
    EXPECT_EQ (bypass.getValue(), 1.0) << "a right click toggles nothing";
}

TEST_F (EditorWindowTest, WheelOverTheFootswitchTogglesOncePerChangeThenAPressDoesNothing)
{
    auto& foot = *editor.bypassSwitch;
    const auto at = centreOf (foot);
    juce::MouseWheelDetails wheel{};
    // Large enough to carry the switch from 0 to 1 in a single event, which leaves the second
    // event nothing to change.
    wheel.deltaY = 10.0f;

    foot.mouseWheelMove (mouseEvent (foot, at, noButton, at), wheel);
    EXPECT_EQ (foot.getValue(), 1.0);
    // Read without running any messages, so the toggle has to happen inside the wheel call.
    EXPECT_EQ (bypass.getValue(), 1.0);
    foot.mouseWheelMove (mouseEvent (foot, at, noButton, at), wheel);
    EXPECT_EQ (bypass.getValue(), 1.0) << "a wheel event that changes nothing toggles nothing";

    // A press sets the switch to 1. After the wheel it already stands there, so there is no change
    // and bypass keeps its value.
    foot.mouseDown (mouseEvent (foot, at, leftButton, at));
    runMessagesFor (20);
    EXPECT_EQ (bypass.getValue(), 1.0) << "the footswitch already stood at 1";
    foot.mouseUp (mouseEvent (foot, at, noButton, at));
}

TEST_F (EditorWindowTest, HostChangeAndRestoreMoveTheControlsThroughTheRefreshAndWriteNothing)
{
    // The host sets Drive through its automation slot; the next block applies it.
    processor.getParameters()[ParameterIndex::drive]->setValue (0.8f);
    processor.getParameters()[ParameterIndex::bypass]->setValue (1.0f);
    processor.drainTasks();
    // Taken before the refresh, so a control that wrote its grid-rounded position back to its
    // parameter would make the later comparison fail.
    const auto afterHost = plugin->parameterValues();
    runUntilRefreshed (processor);

    EXPECT_NEAR (editor.driveKnob->getValue(), 0.8, grid / 2);
    EXPECT_EQ (editor.activeLed->getValue(), 0.0);
    EXPECT_EQ (plugin->parameterValues(), afterHost);

    // A restore of settings saved by another instance.
    RozAudioProcessor source;
    // Treble gets a value of its own, while Drive stays at the default of this instance. The
    // restore must therefore also undo the 0.8 set above, and switch bypass off again.
    source.getInternalParameter (ParameterIndex::treble)->setValueNormalized (0.25, nullptr);
    source.getInternalParameter (ParameterIndex::bypass)->setBoolValue (false);
    juce::MemoryBlock saved;
    source.getStateInformation (saved);

    processor.setStateInformation (saved.getData(), (int)saved.getSize());
    processor.drainTasks();
    const auto afterRestore = plugin->parameterValues();
    runUntilRefreshed (processor);

    EXPECT_NEAR (editor.trebleKnob->getValue(), 0.25, grid / 2);
    EXPECT_NEAR (editor.driveKnob->getValue(),
                 source.getInternalParameter (ParameterIndex::drive)->getValueNormalized(), grid / 2);
    EXPECT_EQ (editor.activeLed->getValue(), 1.0);
    EXPECT_EQ (plugin->parameterValues(), afterRestore);
}

TEST_F (EditorWindowTest, RefreshAfterTheWindowClosedTouchesNothing)
{
    plugin->editor.reset();
    processor.getParameters()[ParameterIndex::drive]->setValue (0.3f);
    processor.drainTasks();
    runUntilRefreshed (processor);
    // The host value is a float: 0.3f is about 1.2e-8 away from 0.3, well within the tolerance.
    EXPECT_NEAR (plugin->parameter (ParameterIndex::drive).getValueNormalized(), 0.3, 1e-6);
}

TEST_F (EditorWindowTest, TwoInstancesStayIndependent)
{
    PluginWithWindow second;
    const auto secondBefore = second.parameterValues();

    dragUp (*editor.driveKnob, 100.0f);
    click (*editor.bypassSwitch, leftButton);
    runMessagesFor (20);
    EXPECT_EQ (bypass.getValue(), 1.0);
    EXPECT_EQ (second.parameterValues(), secondBefore);
    EXPECT_EQ (second.editor->activeLed->getValue(), 1.0);

    const auto firstBefore = plugin->parameterValues();
    dragUp (*second.editor->bassKnob, 50.0f);
    second.processor.getParameters()[ParameterIndex::output]->setValue (0.1f);
    second.processor.drainTasks();
    // Recorded before the second instance refreshes, to show that its refresh does not reach the
    // controls of the first window.
    const auto firstDrive = editor.driveKnob->getValue();
    runUntilRefreshed (second.processor);

    EXPECT_NEAR (second.editor->outputKnob->getValue(), 0.1, grid / 2);
    EXPECT_EQ (plugin->parameterValues(), firstBefore);
    EXPECT_EQ (editor.driveKnob->getValue(), firstDrive);
    EXPECT_NEAR (editor.outputKnob->getValue(),
                 plugin->parameter (ParameterIndex::output).getValueNormalized(), grid / 2);
}
