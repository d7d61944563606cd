#include "ObserverLog.h"

#include "vuzara/params/InternalParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using vuzara::InternalParameter;
using vuzara::ParameterType;

namespace
{
const double notANumber = std::numeric_limits<double>::quiet_NaN();

void setupContinuous (InternalParameter& p, double skew = 1.0)
{
    p.setup ("ROZ_Drive", "Drive", 5.0, 0.0, 10.0, 0.0001, "", "", skew);
}

void setupStepped01 (InternalParameter& p)
{
    p.setupStepped ("ROZ_Quality", "Quality", 0, "", "");
}
} // namespace

TEST (InternalParameter, NewParameterHoldsItsInitialFields)
{
    InternalParameter p;
    EXPECT_TRUE (p.isAutomatable());
    EXPECT_FALSE (p.isDecibelDisplay());
    EXPECT_EQ (p.getValue(), 0.0);
    EXPECT_EQ (p.getDefaultValue(), 0.0);
    EXPECT_EQ (p.getSkew(), 1.0);
    EXPECT_EQ (p.getType(), ParameterType::unset);
    EXPECT_TRUE (p.getName().isEmpty());
    EXPECT_TRUE (p.getIdentity().id.isEmpty());
    EXPECT_EQ (p.getAutomationSlot(), nullptr);
    EXPECT_EQ (p.getNumObservers(), 0);
    EXPECT_EQ (p.getDisplayRange(), juce::Range<double> (0.0, 1.0));
}

TEST (InternalParameter, SetupFormsTable)
{
    struct Case
    {
        const char* what;
        std::function<void (InternalParameter&)> setUp;
        ParameterType type;
        double minimum, maximum, interval, value, normalised, skew;
    };
    const Case cases[] = {
        {"continuous 0..10", [] (InternalParameter& p) { setupContinuous (p); }, ParameterType::continuous, 0,
         10, 0.0001, 5, 0.5, 1},
        {"maximum raised to minimum + interval",
         [] (InternalParameter& p) { p.setup ("a", "A", 0.25, 0.0, 0.5, 1.0, "", "", 1.0); },
         ParameterType::continuous, 0, 1, 1, 0.25, 0.25, 1},
        {"skew 0 keeps the skew held", [] (InternalParameter& p) { setupContinuous (p, 0.0); },
         ParameterType::continuous, 0, 10, 0.0001, 5, 0.5, 1},
        {"skew 2", [] (InternalParameter& p) { p.setup ("a", "A", 2.5, 0.0, 10.0, 0.0001, "", "", 2.0); },
         ParameterType::continuous, 0, 10, 0.0001, 2.5, 0.5, 2},
        {"stepped", [] (InternalParameter& p) { p.setupStepped ("s", "S", 1, "", ""); },
         ParameterType::stepped, 0, 1, 1, 1, 1, 1},
        {"list", [] (InternalParameter& p) { p.setupList ("l", "L", 0, "", ""); }, ParameterType::list, 0, 1,
         1, 0, 0, 1},
        {"boolean", [] (InternalParameter& p) { p.setupBoolean ("b", "B", "", ""); }, ParameterType::boolean,
         0, 1, 1, 0, 0, 1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ObserverLog log;
        LoggingObserver observer (log, "o");
        InternalParameter p;
        p.addObserver (&observer);
        c.setUp (p);

        EXPECT_EQ (p.getType(), c.type);
        EXPECT_EQ (p.getMinimum(), c.minimum);
        EXPECT_EQ (p.getMaximum(), c.maximum);
        EXPECT_EQ (p.getInterval(), c.interval);
        EXPECT_EQ (p.getValue(), c.value);
        EXPECT_EQ (p.getPreviousValue(), c.value);
        EXPECT_EQ (p.getDefaultValue(), c.value);
        EXPECT_NEAR (p.getValueNormalized(), c.normalised, 1e-15);
        EXPECT_EQ (p.getSkew(), c.skew);
        EXPECT_EQ (p.getDisplayRange(), juce::Range<double> (c.minimum, c.maximum));
        EXPECT_TRUE (log.entries.empty()) << "setup must not notify";
    }
}

TEST (InternalParameter, FirstSetupFixesKindLaterSetupReplacesTheRest)
{
    ObserverLog log;
    LoggingObserver observer (log, "o");
    InternalParameter p;
    p.setupBoolean ("ROZ_Bypass", "Bypass", "", "");
    p.addObserver (&observer);
    p.setValue (1.0);
    log.entries.clear();

    p.setup ("new", "New", 3.0, 1.0, 4.0, 0.5, "dB", "t", 0.0);
    EXPECT_EQ (p.getType(), ParameterType::boolean);
    EXPECT_EQ (p.getName(), "New");
    EXPECT_EQ (p.getLabel(), "dB");
    EXPECT_EQ (p.getIdentity().name, "New");
    EXPECT_EQ (p.getIdentity().id, "new");
    EXPECT_EQ (p.getValue(), 3.0);
    EXPECT_EQ (p.getPreviousValue(), 3.0);
    EXPECT_EQ (p.getMaximum(), 4.0);
    EXPECT_EQ (p.getNumObservers(), 1);
    EXPECT_TRUE (log.entries.empty());

    // Repeated boolean setup appends the texts again; the first entries keep precedence.
    p.addValueText (0, "zero");
    p.setupBoolean ("b", "B", "", "");
    EXPECT_EQ (p.getTextForValue (0), "off");
    EXPECT_EQ (p.getTextForValue (1), "on");
    EXPECT_EQ (p.getTextForValue (2), "");
}

TEST (InternalParameter, NormalisedViewsWithSkew)
{
    InternalParameter p;
    p.setup ("a", "A", 20.0, 0.0, 10.0, 0.0001, "", "", 2.0);

    EXPECT_NEAR (p.toNormalized (2.5), 0.5, 1e-15);
    EXPECT_NEAR (InternalParameter::denormalize (0.5, 0.0, 10.0, 2.0), 2.5, 1e-15);
    EXPECT_NEAR (InternalParameter::normalize (2.5, 0.0, 10.0, 2.0), 0.5, 1e-15);
    EXPECT_NEAR (InternalParameter::normalize (7.0, 2.0, 12.0, 1.0), 0.5, 1e-15);

    // The value is limited before it is normalised; the default and the linear view are not.
    EXPECT_EQ (p.toNormalized (-4.0), 0.0);
    EXPECT_EQ (p.toNormalized (14.0), 1.0);
    EXPECT_EQ (p.getValueNormalized(), 1.0);
    EXPECT_NEAR (p.getDefaultNormalized(), std::sqrt (2.0), 1e-15);
    EXPECT_NEAR (p.getValueNormalizedLinear(), 2.0, 1e-15);
}

TEST (InternalParameter, SetValueNormalizedTable)
{
    struct Case
    {
        const char* what;
        std::function<void (InternalParameter&)> setUp;
        double normalised, expected;
        bool notified;
    };
    const auto continuous = [] (InternalParameter& p) { setupContinuous (p); };
    const auto skew2 = [] (InternalParameter& p) { setupContinuous (p, 2.0); };
    const auto stepped = [] (InternalParameter& p) { setupStepped01 (p); };
    const auto steppedOffGrid = [] (InternalParameter& p)
    {
        setupStepped01 (p);
        p.setup ("s", "S", 1.0, 0.25, 1.0, 0.5, "", "", 1.0);
    };
    const auto boolean = [] (InternalParameter& p) { p.setupBoolean ("b", "B", "", ""); };
    const auto steppedSkew = [] (InternalParameter& p)
    {
        setupStepped01 (p);
        p.setup ("s", "S", 0.0, 0.0, 4.0, 1.0, "", "", 2.0);
    };

    const Case cases[] = {
        {"continuous quarter", continuous, 0.25, 2.5, true},
        {"continuous limited above", continuous, 1.2, 10.0, true},
        {"continuous not limited below", continuous, -0.1, -1.0, true},
        {"continuous kept off the interval", continuous, 0.123456789, 1.23456789, true},
        {"continuous skew 2", skew2, 0.5, 2.5, true},
        {"the same value", continuous, 0.5, 5.0, false},
        {"not a number", continuous, notANumber, 5.0, false},
        {"stepped below half", stepped, 0.49, 0.0, false},
        {"stepped half rounds up", stepped, 0.5, 1.0, true},
        {"grid counted from zero, not the minimum", steppedOffGrid, 0.0, 0.5, true},
        {"boolean rounds", boolean, 0.7, 1.0, true},
        {"stepped with skew 2", steppedSkew, 0.8, 3.0, true}, // 0.64 x 4 = 2.56 -> 3
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ObserverLog log;
        LoggingObserver observer (log, "o");
        InternalParameter p;
        c.setUp (p);
        p.addObserver (&observer);
        const double before = p.getValue();

        p.setValueNormalized (c.normalised, nullptr);

        EXPECT_NEAR (p.getValue(), c.expected, 1e-12);
        EXPECT_EQ (log.entries.size(), c.notified ? 1u : 0u);
        EXPECT_EQ (p.getPreviousValue(), before);
        if (c.notified)
        {
            EXPECT_EQ (observer.lastValue, p.getValue()) << "observers see the stored value";
        }
    }
}

TEST (InternalParameter, ChangeTestIgnoresRepeatsAndTinyDifferences)
{
    ObserverLog log;
    LoggingObserver observer (log, "o");
    InternalParameter p;
    p.setup ("a", "A", 0.5, 0.0, 1.0, 0.001, "", "", 1.0);
    p.addObserver (&observer);

    p.setValue (0.5);
    p.setValue (0.5 + 5e-17); // rounds to 0.5 in double
    p.setValueNormalized (0.5, nullptr);
    p.setBoolValue (true);
    p.setBoolValue (true);
    EXPECT_EQ (log.entries.size(), 1u) << "only the move to 1 is a change";
    EXPECT_EQ (p.getValue(), 1.0);
    EXPECT_EQ (p.getPreviousValue(), 1.0);

    // Just above the threshold counts, near zero where doubles are that fine.
    p.setValue (0.0);
    log.entries.clear();
    p.setValue (5e-17);
    EXPECT_EQ (log.entries.size(), 0u);
    EXPECT_EQ (p.getValue(), 0.0);
    p.setValue (2e-16);
    EXPECT_EQ (log.entries.size(), 1u);
    EXPECT_EQ (p.getPreviousValue(), 0.0);
}

TEST (InternalParameter, SetValueAndSetBoolValueLimitToTheRange)
{
    struct Case
    {
        double minimum, maximum, in, expected;
    };
    const Case cases[] = {{0, 10, 12, 10},
                          {0, 10, -3, 0},
                          {0, 10, 3.33333, 3.33333},
                          {0, 10, std::numeric_limits<double>::infinity(), 10}};
    for (const auto& c : cases)
    {
        InternalParameter p;
        p.setup ("a", "A", 5.0, c.minimum, c.maximum, 1.0, "", "", 1.0);
        p.setValue (c.in);
        EXPECT_EQ (p.getValue(), c.expected) << "in " << c.in;
    }

    InternalParameter stepped;
    setupStepped01 (stepped);
    stepped.setValue (0.3);
    EXPECT_EQ (stepped.getValue(), 0.3) << "setValue never rounds to the interval";
    stepped.setValue (notANumber);
    EXPECT_EQ (stepped.getValue(), 0.3);

    InternalParameter half;
    half.setup ("h", "H", 0.0, 0.0, 0.5, 0.001, "", "", 1.0);
    half.setBoolValue (true);
    EXPECT_EQ (half.getValue(), 0.5);
    half.setBoolValue (false);
    EXPECT_EQ (half.getValue(), 0.0);
}

TEST (InternalParameter, ObserversInOrderWithSkipAndNoDuplicates)
{
    ObserverLog log;
    LoggingObserver a (log, "a"), b (log, "b"), c (log, "c");
    InternalParameter p;
    setupContinuous (p);
    p.addObserver (&a);
    p.addObserver (&b);
    p.addObserver (&a);
    p.addObserver (nullptr);
    p.addObserver (&c);
    EXPECT_EQ (p.getNumObservers(), 3);

    p.notifyObservers (&b);
    EXPECT_EQ (log.entries, (std::vector<std::string>{"a", "c"}));
    log.entries.clear();
    p.notifyObservers (nullptr);
    EXPECT_EQ (log.entries, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ (a.lastParameter, &p);

    LoggingObserver absent (log, "x");
    p.removeObserver (&absent);
    EXPECT_EQ (p.getNumObservers(), 3);
    p.removeObserver (&b);
    ASSERT_EQ (p.getNumObservers(), 2);
    EXPECT_EQ (p.getObserver (0), &a);
    EXPECT_EQ (p.getObserver (1), &c);

    log.entries.clear();
    p.setValueNormalized (0.1, &c);
    EXPECT_EQ (log.entries, (std::vector<std::string>{"a"}));
}

TEST (InternalParameter, LiveListWalk)
{
    ObserverLog log;
    LoggingObserver a (log, "a"), b (log, "b"), c (log, "c"), late (log, "late");
    InternalParameter p;
    setupContinuous (p);
    p.addObserver (&a);
    p.addObserver (&b);
    p.addObserver (&c);

    // a removes itself: b moves into its place and is passed over in this walk only.
    a.duringCall = [&] (InternalParameter* param) { param->removeObserver (&a); };
    p.setValue (1.0);
    EXPECT_EQ (log.entries, (std::vector<std::string>{"a", "c"}));
    log.entries.clear();
    p.setValue (2.0);
    EXPECT_EQ (log.entries, (std::vector<std::string>{"b", "c"}));

    // One appended during the walk is called in it.
    log.entries.clear();
    c.duringCall = [&] (InternalParameter* param) { param->addObserver (&late); };
    p.setValue (3.0);
    EXPECT_EQ (log.entries, (std::vector<std::string>{"b", "c", "late"}));
}

TEST (InternalParameter, TextsIntValueAndDecibels)
{
    InternalParameter boolean;
    boolean.setupBoolean ("ROZ_Bypass", "Bypass", "sw", "");
    EXPECT_EQ (boolean.getCurrentText(), "off");
    boolean.setValue (1.0);
    EXPECT_EQ (boolean.getCurrentText(), "on");
    boolean.setValue (0.7); // truncated for the text, rounded for the bool
    EXPECT_EQ (boolean.getCurrentText(), "off");
    EXPECT_TRUE (boolean.getBoolValue());
    boolean.setValue (0.49);
    EXPECT_FALSE (boolean.getBoolValue());

    InternalParameter labelled;
    labelled.setup ("a", "A", 2.0, -10.0, 10.0, 0.0001, "Hz", "", 1.0);
    EXPECT_EQ (labelled.getCurrentText(), "Hz") << "no text for the value: the label";
    labelled.addValueText (2, "two");
    EXPECT_EQ (labelled.getCurrentText(), "two");

    struct IntCase
    {
        double value;
        int expected;
    };
    for (const auto& c :
         {IntCase{2.5, 3}, IntCase{2.49, 2}, IntCase{-0.7, 0}, IntCase{-1.6, -1}, IntCase{10.0, 10}})
    {
        labelled.setValue (c.value);
        EXPECT_EQ (labelled.getIntValue(), c.expected) << "value " << c.value;
    }

    struct DbCase
    {
        double value, expected;
    };
    for (const auto& c : {DbCase{1.0, 0.0}, DbCase{0.5, -6.0206}, DbCase{2.0, 6.0206}, DbCase{0.0, -100.0},
                          DbCase{0.000001, -100.0}, DbCase{-3.0, -100.0}})
    {
        labelled.setValue (c.value);
        EXPECT_NEAR (labelled.getValueInDecibels(), c.expected, 1e-4) << "value " << c.value;
    }
}

TEST (InternalParameter, FarOutOfRangeValuesConvertSafely)
{
    // setValueNormalized has no lower limit, so a wild input can leave the value far below any
    // int; the whole-number reads must still be defined.
    InternalParameter p;
    setupContinuous (p);
    p.setValueNormalized (-1e300, nullptr);
    EXPECT_EQ (p.getIntValue(), std::numeric_limits<int>::min());
    EXPECT_EQ (p.getCurrentText(), "");
    EXPECT_EQ (p.getValueInDecibels(), -100.0);
}
