#pragma once

#include "vuzara/params/ParameterType.h"
#include "vuzara/params/ValueText.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace vuzara
{
class AutomatableParameter;
class ParamObserver;

// Copies of a parameter's name and id, made at setup; the processor recognises a parameter by id.
struct ParameterIdentity
{
    juce::String name;
    juce::String id;
};

// One named value in parameter units with a range, a step interval, a skew that shapes the
// normalised 0..1 view (hosts, knobs, saved state), a kind, texts for single values and a list of
// observers told synchronously of every change. A plain class: no virtual operations.
//
// Threads: value and previousValue are atomic doubles, so any thread may read them whole while
// another sets them. Set operations and notification take no lock and allocate nothing.
//
// Observer list: a plain array without a lock, walked by index over the live list (the length is
// read again after every call). An observer may therefore remove itself, or add another, from
// inside its own parameterChanged on the notifying thread: the walk never holds an iterator or a
// pointer into the storage, so a reallocation during the walk is harmless. Adding, removing and
// linking from another thread while a value can change is not supported: a lock here would put
// the host's audio thread behind the message thread. Whoever attaches observers at run time
// (controls, the automation menu) must do it while no set operation can run on the parameter.
class InternalParameter
{
public:
    InternalParameter();
    // Unlinks the linked automation slot (which then reports 0.5 to the host); tells no observer.
    ~InternalParameter();

    // --- set-up; never notifies, and never changes a kind that is already set ---------------
    void setup (const juce::String& id, const juce::String& name, double defaultValue, double minimum,
                double maximum, double interval, const juce::String& label, const juce::String& text,
                double skew);
    void setupStepped (const juce::String& id, const juce::String& name, int defaultValue,
                       const juce::String& label, const juce::String& text);
    void setupList (const juce::String& id, const juce::String& name, int defaultValue,
                    const juce::String& label, const juce::String& text);
    void setupBoolean (const juce::String& id, const juce::String& name, const juce::String& label,
                       const juce::String& text);
    // An existing entry for the same value stays first and keeps precedence.
    void addValueText (int value, const juce::String& text);
    void setSkew (double newSkew);
    void setAutomationSlot (AutomatableParameter* slot) { automationSlot = slot; }
    AutomatableParameter* getAutomationSlot() const { return automationSlot; }
    // How the automation menu and the value editor treat the parameter; no set-up form changes
    // the two flags, and every set-up puts the display range back to the range.
    void setAutomatable (bool canBeAutomated) { automatable = canBeAutomated; }
    void setDecibelDisplay (bool showInDecibels) { decibelDisplay = showInDecibels; }
    void setDisplayRange (juce::Range<double> range) { displayRange = range; }

    // --- reading -------------------------------------------------------------------------------
    double getValue() const { return value.load(); }
    double getPreviousValue() const { return previousValue.load(); }
    bool getBoolValue() const { return getValue() >= 0.5; }
    int getIntValue() const;
    double getDefaultValue() const { return defaultValue; }
    double getMinimum() const { return minimum; }
    double getMaximum() const { return maximum; }
    double getInterval() const { return interval; }
    double getSkew() const { return skew; }
    ParameterType getType() const { return type; }
    juce::String getName() const { return name; }
    juce::String getLabel() const { return label; }
    const ParameterIdentity& getIdentity() const { return identity; }
    bool isAutomatable() const { return automatable; }
    bool isDecibelDisplay() const { return decibelDisplay; }
    juce::Range<double> getDisplayRange() const { return displayRange; }

    double getValueNormalized() const { return toNormalized (getValue()); }
    // v limited to the range, then normalised.
    double toNormalized (double v) const;
    // The default normalised without limiting.
    double getDefaultNormalized() const { return normalize (defaultValue, minimum, maximum, skew); }
    double getValueNormalizedLinear() const { return (getValue() - minimum) / (maximum - minimum); }
    static double normalize (double v, double minimum, double maximum, double skew);
    static double denormalize (double x, double minimum, double maximum, double skew);

    // 20 log10(value), never below -100.
    double getValueInDecibels() const;
    // The first text given for v; empty when there is none.
    juce::String getTextForValue (int v) const;
    // The text for the value truncated toward zero, else the label.
    juce::String getCurrentText() const;

    // --- setting: store, then notify on the calling thread -----------------------------------
    // Rounds to the interval unless continuous and limits above only: the processor and the
    // saved state guard their own inputs.
    void setValueNormalized (double normalised, ParamObserver* skip);
    void setValue (double newValue);
    void setBoolValue (bool on);

    // --- observers -----------------------------------------------------------------------------
    void addObserver (ParamObserver* observer);
    void removeObserver (ParamObserver* observer);
    void notifyObservers (ParamObserver* skip);
    int getNumObservers() const { return observers.size(); }
    ParamObserver* getObserver (int index) const { return observers[index]; }

private:
    double limitToRange (double v) const;
    // Stores candidate and notifies when it differs from the value held by more than 1e-16;
    // otherwise (a repeat, or not a number) the value stays as it was and nobody is told.
    void storeIfChanged (double old, double candidate, ParamObserver* skip);
    void removeNullObservers();

    bool automatable = true;
    bool decibelDisplay = false;
    std::atomic<double> value{0.0};
    std::atomic<double> previousValue{0.0};
    double initialValue = 0.0;
    double defaultValue = 0.0;
    double minimum = 0.0;
    double maximum = 1.0;
    double interval = 1.0;
    double skew = 1.0;
    juce::String name;
    juce::String label;
    juce::String text;
    juce::String id;
    ParameterIdentity identity;
    ParameterType type = ParameterType::unset;
    AutomatableParameter* automationSlot = nullptr;
    juce::Array<ParamObserver*> observers;
    juce::Array<ValueText> valueTexts;
    juce::Range<double> displayRange{0.0, 1.0};

    static_assert (std::atomic<double>::is_always_lock_free, "a set must never take a hidden lock");

    JUCE_DECLARE_NON_COPYABLE (InternalParameter)
};
} // namespace vuzara
