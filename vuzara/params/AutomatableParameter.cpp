#include "vuzara/params/AutomatableParameter.h"

#include <cmath>

namespace vuzara
{
AutomatableParameter::AutomatableParameter (int slotNumber)
    : number (slotNumber)
    , spareParameter (std::make_unique<InternalParameter>())
{
    setupSpare();
}

AutomatableParameter::~AutomatableParameter()
{
    // A slot is meant to be unlinked before it goes (destroying a parameter unlinks it). Should it
    // still be linked, it leaves the parameter without telling the host, so that the parameter
    // keeps no pointer to a destroyed observer.
    if (auto* p = linkedParameter.exchange (nullptr))
        detachFrom (p);
    owner = nullptr;
    hostNotifier = nullptr;
    spareParameter.reset();
}

void AutomatableParameter::setupSpare()
{
    // Continuous, so a host value set on the spare is kept as it is, not rounded to 0.001.
    spareParameter->setup ("spare", "spare", 0.5, 0.0, 1.0, 0.001, {}, {}, 1.0);
}

void AutomatableParameter::setHostNotifier (HostNotifier notifier)
{
    hostNotifier = std::move (notifier);
}

void AutomatableParameter::detachFrom (InternalParameter* p)
{
    p->removeObserver (this);
    if (p->getAutomationSlot() == this)
        p->setAutomationSlot (nullptr);
}

void AutomatableParameter::link (InternalParameter* p, int tag)
{
    jassert (p != nullptr);
    if (p == nullptr)
        return;

    // Moving straight from one parameter to another: the old one must not keep this slot.
    if (auto* previous = linkedParameter.load(); previous != nullptr && previous != p)
        detachFrom (previous);
    // A parameter has one slot: a slot that held p before returns to its spare.
    if (auto* otherSlot = p->getAutomationSlot(); otherSlot != nullptr && otherSlot != this)
        otherSlot->unlinkIfLinkedTo (p);

    linkedParameter.store (p);
    p->addObserver (this);
    linkTag = tag;
    p->setAutomationSlot (this);
    notifyHost();
}

void AutomatableParameter::unlink()
{
    if (auto* p = linkedParameter.load())
    {
        detachFrom (p);
        linkedParameter.store (nullptr);
    }
    // Re-armed also when already unlinked: the host is told 0.5, so the spare holds 0.5 too.
    setupSpare();
    notifyHost();
}

void AutomatableParameter::unlinkIfLinkedTo (InternalParameter* p)
{
    if (p != nullptr && linkedParameter.load() == p)
        unlink();
}

InternalParameter* AutomatableParameter::getActiveParameter() const
{
    auto* p = linkedParameter.load();
    return p != nullptr ? p : spareParameter.get();
}

void AutomatableParameter::notifyHost()
{
    if (!hostNotifier)
        return;
    if (auto* p = linkedParameter.load())
        hostNotifier (number - 1, static_cast<float> (p->getValueNormalized()));
    else
        hostNotifier (number - 1, 0.5f);
}

juce::String AutomatableParameter::getSlotTitle() const
{
    auto title = "Parameter " + juce::String (number);
    if (auto* p = linkedParameter.load())
        title << " : " << p->getName();
    return title;
}

void AutomatableParameter::parameterChanged (InternalParameter*)
{
    notifyHost();
}

void AutomatableParameter::updateFromParameter (InternalParameter*) {}

float AutomatableParameter::getValue() const
{
    return static_cast<float> (getActiveParameter()->getValueNormalized());
}

void AutomatableParameter::setValue (float newValue)
{
    // The host's value is the one input that nobody else guards: outside 0..1 (infinities too) it
    // is limited to 0..1, and not a number is ignored, so no host can drive a parameter outside its
    // range or make the skew's power undefined.
    if (std::isnan (newValue))
        return;
    const float x = juce::jlimit (0.0f, 1.0f, newValue);
    getActiveParameter()->setValueNormalized (static_cast<double> (x), nullptr);
}

float AutomatableParameter::getDefaultValue() const
{
    return static_cast<float> (getActiveParameter()->getDefaultNormalized());
}

juce::String AutomatableParameter::getName (int maximumStringLength) const
{
    // The host's limit counts the terminating zero, hence maxLen - 1 characters.
    if (auto* p = linkedParameter.load())
        return maximumStringLength <= 1 ? juce::String()
                                        : p->getName().substring (0, maximumStringLength - 1);
    return "Parameter " + juce::String (number);
}

juce::String AutomatableParameter::getLabel() const
{
    return getActiveParameter()->getLabel();
}

// A continuous parameter answers the framework's default (the largest int), which every wrapper
// treats as continuous. Any other kind takes only multiples of its interval counted from zero:
// k x interval for k from round(minimum / interval) to round(maximum / interval) (a rounding past
// the maximum is limited to it and stays one value), so the count is the difference of the two
// rounded indices plus one: 2 for a boolean or a 0..1 stepped parameter.
int AutomatableParameter::getNumSteps() const
{
    const auto* p = getActiveParameter();
    const int continuousSteps = juce::AudioProcessor::getDefaultNumParameterSteps();
    const double step = p->getInterval();
    if (p->getType() == ParameterType::continuous || !(step > 0.0))
        return continuousSteps;

    const double lowest = std::floor (p->getMinimum() / step + 0.5);
    const double highest = std::floor (p->getMaximum() / step + 0.5);
    const double count = highest - lowest + 1.0;
    if (!std::isfinite (count) || count >= static_cast<double> (continuousSteps))
        return continuousSteps;
    return juce::jmax (2, static_cast<int> (count));
}

juce::String AutomatableParameter::getText (float normalisedValue, int) const
{
    return juce::String (normalisedValue, 2);
}

float AutomatableParameter::getValueForText (const juce::String&) const
{
    return 0.0f;
}

bool AutomatableParameter::isOrientationInverted() const
{
    return false;
}

bool AutomatableParameter::isAutomatable() const
{
    return true;
}

bool AutomatableParameter::isMetaParameter() const
{
    return false;
}
} // namespace vuzara
