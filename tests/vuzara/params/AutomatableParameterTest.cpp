#include "ObserverLog.h"

#include "vuzara/params/AutomatableParameter.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

using vuzara::AutomatableParameter;
using vuzara::InternalParameter;

namespace
{
// The host side of a slot: every report lands in the shared log as "host i v".
void listenAsHost (AutomatableParameter& slot, ObserverLog& log)
{
    slot.setHostNotifier (
        [&log] (int index, float value) {
            log.entries.push_back ("host " + std::to_string (index) + " " +
                                   juce::String (value, 3).toStdString());
        });
}

void setupLevel (InternalParameter& p, double value)
{
    p.setup ("ROZ_Output", "Level", 5.0, 0.0, 10.0, 0.0001, "", "", 1.0);
    p.setValue (value);
}

// The plug-in's wiring: the processor observes first, then the slot links.
struct LinkedFixture : ::testing::Test
{
    ObserverLog log;
    LoggingObserver processor{log, "processor"};
    std::unique_ptr<InternalParameter> parameter = std::make_unique<InternalParameter>();
    AutomatableParameter slot{1};

    void SetUp() override
    {
        setupLevel (*parameter, 2.0);
        parameter->addObserver (&processor);
        listenAsHost (slot, log);
        slot.link (parameter.get(), 0x91021);
        log.entries.clear();
    }
};

using Log = std::vector<std::string>;
} // namespace

TEST (AutomatableParameter, NewSlotServesItsSpare)
{
    AutomatableParameter slot (3);
    EXPECT_FALSE (slot.isLinked());
    EXPECT_EQ (slot.getLinkedParameter(), nullptr);
    EXPECT_EQ (slot.getLinkTag(), -1);
    EXPECT_EQ (slot.getParameterIndex(), -1);
    EXPECT_EQ (slot.getName (16), "Parameter 3");
    EXPECT_EQ (slot.getName (4), "Parameter 3") << "an unlinked name is never cut";
    EXPECT_EQ (slot.getSlotTitle(), "Parameter 3");
    EXPECT_EQ (slot.getValue(), 0.5f);
    EXPECT_EQ (slot.getDefaultValue(), 0.5f);
    EXPECT_TRUE (slot.getLabel().isEmpty());
    EXPECT_EQ (slot.getText (0.5f, 24), "0.50");
    EXPECT_EQ (slot.getText (1.0f, 2), "1.00") << "the host's limit is not applied";
    EXPECT_EQ (slot.getText (0.123f, 24), "0.12");
    EXPECT_EQ (slot.getValueForText ("7.5"), 0.0f);
    EXPECT_TRUE (slot.isAutomatable());
    EXPECT_FALSE (slot.isMetaParameter());
    EXPECT_FALSE (slot.isOrientationInverted());
    EXPECT_EQ (slot.getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps());

    // The spare is continuous: a host value is kept, not rounded to its 0.001 grid; nothing is
    // reported, and the notifier may be empty.
    slot.setValue (0.12345f);
    EXPECT_FLOAT_EQ (slot.getValue(), 0.12345f);
    slot.notifyHost();
}

TEST (AutomatableParameter, LinkReportsNamesAndTitle)
{
    ObserverLog log;
    InternalParameter presence;
    presence.setup ("ROZ_Presence", "Presence", 5.0, 0.0, 10.0, 0.0001, "", "", 1.0);
    AutomatableParameter slot (1);
    listenAsHost (slot, log);

    slot.link (&presence, 0x91021);
    EXPECT_EQ (log.entries, (Log{"host 0 0.500"}));
    EXPECT_TRUE (slot.isLinked());
    EXPECT_EQ (slot.getActiveParameter(), &presence);
    EXPECT_EQ (presence.getAutomationSlot(), &slot);
    EXPECT_EQ (slot.getLinkTag(), 593953);
    EXPECT_EQ (slot.getSlotTitle(), "Parameter 1 : Presence");

    struct NameCase
    {
        int maxLen;
        const char* expected;
    };
    for (const auto& c :
         {NameCase{16, "Presence"}, NameCase{9, "Presence"}, NameCase{8, "Presenc"}, NameCase{4, "Pre"},
          NameCase{2, "P"}, NameCase{1, ""}, NameCase{0, ""}, NameCase{-5, ""}})
        EXPECT_EQ (slot.getName (c.maxLen), c.expected) << "maxLen " << c.maxLen;

    slot.unlink();
}

TEST_F (LinkedFixture, HostChangeReachesProcessorThenComesBackToTheHost)
{
    EXPECT_FLOAT_EQ (slot.getValue(), 0.2f);
    slot.setValue (0.5f);
    EXPECT_EQ (parameter->getValue(), 5.0);
    EXPECT_EQ (log.entries, (Log{"processor", "host 0 0.500"}));
    EXPECT_EQ (processor.lastValue, 5.0) << "the processor sees the stored value";

    log.entries.clear();
    slot.setValue (0.5f);
    EXPECT_TRUE (log.entries.empty()) << "the same value again tells nobody";

    // A change from elsewhere (editor, restore) reaches the host the same way.
    parameter->setValue (7.5);
    EXPECT_EQ (log.entries, (Log{"processor", "host 0 0.750"}));
}

TEST (AutomatableParameter, HostIsToldTheRecomputedValue)
{
    // A stepped parameter rounds the host's 0.7 to 1: the host hears 1, not its own 0.7.
    ObserverLog log;
    InternalParameter quality;
    quality.setupStepped ("ROZ_Quality", "Quality", 0, "", "");
    AutomatableParameter slot (9);
    listenAsHost (slot, log);
    slot.link (&quality, 0x91021);
    log.entries.clear();

    slot.setValue (0.7f);
    EXPECT_EQ (quality.getValue(), 1.0);
    EXPECT_EQ (log.entries, (Log{"host 8 1.000"}));
    EXPECT_EQ (slot.getValue(), 1.0f);
    slot.unlink();
}

TEST_F (LinkedFixture, HostValuesOutsideZeroToOneAreLimitedAndNotANumberIgnored)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float host;
        double expected;
    };
    for (const auto& c : {Case{1.5f, 10.0}, Case{-0.5f, 0.0}, Case{inf, 10.0}, Case{-inf, 0.0},
                          Case{std::numeric_limits<float>::quiet_NaN(), 2.0}})
    {
        parameter->setValue (2.0);
        slot.setValue (c.host);
        EXPECT_EQ (parameter->getValue(), c.expected) << "host value " << c.host;
    }

    // A non-integer skew with a negative host value would make the power undefined.
    InternalParameter skewed;
    skewed.setup ("a", "A", 5.0, 0.0, 10.0, 0.0001, "", "", 2.5);
    AutomatableParameter other (2);
    other.link (&skewed, 1);
    other.setValue (-0.25f);
    EXPECT_EQ (skewed.getValue(), 0.0);
    other.unlink();
}

TEST_F (LinkedFixture, UnlinkReportsHalfAndResetsTheSpare)
{
    slot.unlink();
    EXPECT_FALSE (slot.isLinked());
    EXPECT_EQ (parameter->getNumObservers(), 1);
    EXPECT_EQ (parameter->getAutomationSlot(), nullptr);
    EXPECT_EQ (slot.getName (16), "Parameter 1");
    EXPECT_EQ (log.entries, (Log{"host 0 0.500"}));

    // Host settings on the spare change it alone and report nothing.
    log.entries.clear();
    slot.setValue (0.8f);
    EXPECT_FLOAT_EQ (slot.getValue(), 0.8f);
    EXPECT_EQ (parameter->getValue(), 2.0);
    EXPECT_TRUE (log.entries.empty());

    // Unlinking an unlinked slot reports 0.5 and puts the spare back to it, so both agree.
    slot.unlink();
    EXPECT_EQ (slot.getValue(), 0.5f);
    EXPECT_EQ (log.entries, (Log{"host 0 0.500"}));

    // The parameter no longer reaches the slot.
    log.entries.clear();
    parameter->setValue (9.0);
    EXPECT_EQ (log.entries, (Log{"processor"}));
}

TEST_F (LinkedFixture, UnlinkIfLinkedToOnlyUnlinksThatParameter)
{
    InternalParameter other;
    setupLevel (other, 1.0);
    slot.unlinkIfLinkedTo (&other);
    slot.unlinkIfLinkedTo (nullptr);
    EXPECT_TRUE (slot.isLinked());
    EXPECT_TRUE (log.entries.empty());

    slot.unlinkIfLinkedTo (parameter.get());
    EXPECT_FALSE (slot.isLinked());
    EXPECT_EQ (log.entries, (Log{"host 0 0.500"}));
}

TEST_F (LinkedFixture, DestroyingTheParameterUnlinksItsSlot)
{
    slot.setValue (0.9f);
    log.entries.clear();
    parameter.reset();
    EXPECT_FALSE (slot.isLinked());
    EXPECT_EQ (log.entries, (Log{"host 0 0.500"})) << "the processor is not told";
    EXPECT_EQ (slot.getValue(), 0.5f);
    EXPECT_EQ (slot.getName (16), "Parameter 1");
}

TEST_F (LinkedFixture, RelinkingLeavesNoStalePointers)
{
    // Straight from one parameter to another: the first keeps neither the slot as observer nor
    // as its slot, so destroying it later leaves the new link alone.
    InternalParameter drive;
    setupLevel (drive, 8.0);
    slot.link (&drive, 7);
    EXPECT_EQ (log.entries, (Log{"host 0 0.800"}));
    EXPECT_EQ (parameter->getNumObservers(), 1);
    EXPECT_EQ (parameter->getAutomationSlot(), nullptr);
    log.entries.clear();
    parameter.reset();
    EXPECT_EQ (slot.getLinkedParameter(), &drive);
    EXPECT_TRUE (log.entries.empty());

    // A second slot taking the parameter sends the first back to its spare.
    AutomatableParameter second (2);
    listenAsHost (second, log);
    second.link (&drive, 7);
    EXPECT_EQ (log.entries, (Log{"host 0 0.500", "host 1 0.800"}));
    EXPECT_FALSE (slot.isLinked());
    EXPECT_EQ (drive.getNumObservers(), 1);
    EXPECT_EQ (drive.getAutomationSlot(), &second);
    second.unlink();
}

TEST (AutomatableParameter, DestroyingALinkedSlotLeavesTheParameterClean)
{
    ObserverLog log;
    InternalParameter p;
    setupLevel (p, 3.0);
    {
        AutomatableParameter slot (4);
        listenAsHost (slot, log);
        slot.link (&p, 1);
        log.entries.clear();
    }
    EXPECT_TRUE (log.entries.empty()) << "the host is not told";
    EXPECT_EQ (p.getNumObservers(), 0);
    EXPECT_EQ (p.getAutomationSlot(), nullptr);
    p.setValue (4.0); // would call the destroyed slot otherwise
}

TEST (AutomatableParameter, NumStepsFollowTheActiveParameter)
{
    const int continuous = juce::AudioProcessor::getDefaultNumParameterSteps();
    struct Case
    {
        const char* what;
        std::function<void (InternalParameter&)> setUp;
        int steps;
    };
    const Case cases[] = {
        {"Bypass", [] (InternalParameter& p) { p.setupBoolean ("ROZ_Bypass", "Bypass", "", ""); }, 2},
        {"Quality", [] (InternalParameter& p) { p.setupStepped ("ROZ_Quality", "Quality", 0, "", ""); }, 2},
        {"list", [] (InternalParameter& p) { p.setupList ("l", "L", 0, "", ""); }, 2},
        {"Drive", [] (InternalParameter& p) { setupLevel (p, 5.0); }, continuous},
        {"stepped 0..4",
         [] (InternalParameter& p)
         {
             p.setupStepped ("s", "S", 0, "", "");
             p.setup ("s", "S", 0.0, 0.0, 4.0, 1.0, "", "", 1.0);
         },
         5},
        {"stepped 0.25..1 by 0.5 (values 0.5 and 1)",
         [] (InternalParameter& p)
         {
             p.setupStepped ("s", "S", 0, "", "");
             p.setup ("s", "S", 0.5, 0.25, 1.0, 0.5, "", "", 1.0);
         },
         2},
        {"stepped -1..1 by 0.5",
         [] (InternalParameter& p)
         {
             p.setupStepped ("s", "S", 0, "", "");
             p.setup ("s", "S", 0.0, -1.0, 1.0, 0.5, "", "", 1.0);
         },
         5},
    };
    for (const auto& c : cases)
    {
        InternalParameter p;
        c.setUp (p);
        AutomatableParameter slot (1);
        slot.link (&p, 1);
        EXPECT_EQ (slot.getNumSteps(), c.steps) << c.what;
        slot.unlink();
        EXPECT_EQ (slot.getNumSteps(), continuous) << c.what << ": the spare is continuous";
    }
}

TEST (AutomatableParameter, HostNotifierIsReplaced)
{
    ObserverLog first, second;
    InternalParameter p;
    setupLevel (p, 1.0);
    AutomatableParameter slot (5);
    listenAsHost (slot, first);
    listenAsHost (slot, second);
    slot.link (&p, 1);
    EXPECT_TRUE (first.entries.empty());
    EXPECT_EQ (second.entries, (Log{"host 4 0.100"}));
    slot.setHostNotifier (nullptr);
    slot.unlink();
    EXPECT_EQ (second.entries.size(), 1u);
}
