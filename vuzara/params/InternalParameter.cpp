#include "vuzara/params/InternalParameter.h"

#include "vuzara/params/AutomatableParameter.h"
#include "vuzara/params/ParamObserver.h"

#include <cmath>
#include <limits>

namespace vuzara
{
namespace
{
// A change smaller than this is no change: nobody is told.
constexpr double changeThreshold = 1e-16;

// Truncation toward zero, saturated at the ends of int (and 0 for not a number), so that a value
// far outside any range cannot make the conversion undefined.
int truncateToInt (double v)
{
    if (std::isnan (v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return static_cast<int> (v);
}
} // namespace

InternalParameter::InternalParameter() = default;

InternalParameter::~InternalParameter()
{
    if (automationSlot != nullptr)
        automationSlot->unlink();
}

void InternalParameter::setup (const juce::String& newId, const juce::String& newName, double newDefault,
                               double newMinimum, double newMaximum, double newInterval,
                               const juce::String& newLabel, const juce::String& newText, double newSkew)
{
    if (type == ParameterType::unset)
        type = ParameterType::continuous;

    name = newName;
    label = newLabel;
    text = newText;
    id = newId;

    minimum = newMinimum;
    value.store (newDefault);
    previousValue.store (newDefault);
    initialValue = newDefault;
    defaultValue = newDefault;

    // The range always holds at least one interval, which keeps maximum - minimum positive.
    maximum = (newMinimum + newInterval > newMaximum) ? newMinimum + newInterval : newMaximum;
    interval = newInterval;

    identity = {name, id};
    setSkew (newSkew);
    displayRange = {minimum, juce::jmax (maximum, minimum)};
}

void InternalParameter::setupStepped (const juce::String& newId, const juce::String& newName, int newDefault,
                                      const juce::String& newLabel, const juce::String& newText)
{
    if (type == ParameterType::unset)
        type = ParameterType::stepped;
    setup (newId, newName, static_cast<double> (newDefault), 0.0, 1.0, 1.0, newLabel, newText, 1.0);
}

void InternalParameter::setupList (const juce::String& newId, const juce::String& newName, int newDefault,
                                   const juce::String& newLabel, const juce::String& newText)
{
    if (type == ParameterType::unset)
        type = ParameterType::list;
    setupStepped (newId, newName, newDefault, newLabel, newText);
}

void InternalParameter::setupBoolean (const juce::String& newId, const juce::String& newName,
                                      const juce::String& newLabel, const juce::String& newText)
{
    if (type == ParameterType::unset)
        type = ParameterType::boolean;
    setupList (newId, newName, 0, newLabel, newText);
    addValueText (0, "off");
    addValueText (1, "on");
}

void InternalParameter::addValueText (int v, const juce::String& newText)
{
    valueTexts.add ({v, newText});
}

void InternalParameter::setSkew (double newSkew)
{
    if (newSkew != 0.0)
        skew = newSkew;
}

int InternalParameter::getIntValue() const
{
    return truncateToInt (getValue() + 0.5);
}

double InternalParameter::limitToRange (double v) const
{
    if (minimum > v)
        return minimum;
    if (v > maximum)
        return maximum;
    return v;
}

double InternalParameter::toNormalized (double v) const
{
    return normalize (limitToRange (v), minimum, maximum, skew);
}

double InternalParameter::normalize (double v, double min, double max, double skewFactor)
{
    return std::pow ((v - min) / (max - min), 1.0 / skewFactor);
}

double InternalParameter::denormalize (double x, double min, double max, double skewFactor)
{
    return std::pow (x, skewFactor) * (max - min) + min;
}

double InternalParameter::getValueInDecibels() const
{
    constexpr double floorDb = -100.0;
    const double v = getValue();
    if (v > 0.0)
    {
        const double db = 20.0 * std::log10 (v);
        if (db > floorDb)
            return db;
    }
    return floorDb;
}

juce::String InternalParameter::getTextForValue (int v) const
{
    for (const auto& entry : valueTexts)
        if (entry.value == v)
            return entry.text;
    return {};
}

juce::String InternalParameter::getCurrentText() const
{
    // Truncated, not rounded: a boolean holding 0.7 shows the text for 0.
    auto current = getTextForValue (truncateToInt (getValue()));
    return current.isEmpty() ? label : current;
}

void InternalParameter::setValueNormalized (double normalised, ParamObserver* skip)
{
    const double old = value.load();
    previousValue.store (old);

    double v = denormalize (normalised, minimum, maximum, skew);
    // The nearest multiple of the interval counted from zero, halves upward.
    if (type != ParameterType::continuous)
        v = std::floor (v / interval + 0.5) * interval;
    // Limited above only: a setting below 0, or a rounding below a minimum that is not a multiple
    // of the interval, stays below the minimum.
    if (v > maximum)
        v = maximum;

    storeIfChanged (old, v, skip);
}

void InternalParameter::setValue (double newValue)
{
    const double old = value.load();
    previousValue.store (old);
    storeIfChanged (old, limitToRange (newValue), nullptr);
}

void InternalParameter::setBoolValue (bool on)
{
    const double old = value.load();
    previousValue.store (old);
    storeIfChanged (old, limitToRange (on ? 1.0 : 0.0), nullptr);
}

void InternalParameter::storeIfChanged (double old, double candidate, ParamObserver* skip)
{
    // Not a number fails the comparison, so it is never stored. A rejected candidate is never
    // written, not even for a moment, so a reader on another thread sees only accepted values.
    if (std::abs (candidate - old) > changeThreshold)
    {
        value.store (candidate);
        notifyObservers (skip);
    }
}

void InternalParameter::addObserver (ParamObserver* observer)
{
    if (observer != nullptr && !observers.contains (observer))
        observers.add (observer);
    removeNullObservers();
}

void InternalParameter::removeObserver (ParamObserver* observer)
{
    for (int i = observers.size(); --i >= 0;)
        if (observers.getUnchecked (i) == observer)
            observers.remove (i);
    removeNullObservers();
}

void InternalParameter::removeNullObservers()
{
    for (int i = observers.size(); --i >= 0;)
        if (observers.getUnchecked (i) == nullptr)
            observers.remove (i);
}

void InternalParameter::notifyObservers (ParamObserver* skip)
{
    // The live list, indexed afresh each time: an observer that removes itself makes the next one
    // move into its place and be passed over in this walk; one appended during the walk is called.
    for (int i = 0; i < observers.size(); ++i)
    {
        auto* observer = observers.getUnchecked (i);
        if (observer != nullptr && observer != skip)
            observer->parameterChanged (this);
    }
}
} // namespace vuzara
