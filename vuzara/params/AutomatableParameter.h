#pragma once

#include "vuzara/params/InternalParameter.h"
#include "vuzara/params/ParamObserver.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

namespace vuzara
{
// A host automation slot, numbered from 1 (host index number - 1). Linked, the host sees and sets
// the linked parameter's normalised value and hears of each of its changes; unlinked, the slot
// serves a spare parameter of its own that holds 0.5.
//
// A slot must outlive the parameter it is linked to: destroying a parameter unlinks its slot.
class AutomatableParameter : public ParamObserver, public juce::AudioProcessorParameter
{
public:
    // Tells the host of a change: (host index, normalised value).
    using HostNotifier = std::function<void (int, float)>;

    explicit AutomatableParameter (int number);
    ~AutomatableParameter() override;

    void setOwner (juce::AudioProcessor* newOwner) { owner = newOwner; }
    juce::AudioProcessor* getOwner() const { return owner; }
    void setHostNotifier (HostNotifier notifier);

    // Observes p behind its present observers, becomes its slot and reports its value to the host.
    void link (InternalParameter* p, int tag);
    // Back to the spare (re-armed at 0.5); reports 0.5 to the host in every case.
    void unlink();
    void unlinkIfLinkedTo (InternalParameter* p);

    InternalParameter* getLinkedParameter() const { return linkedParameter.load(); }
    bool isLinked() const { return getLinkedParameter() != nullptr; }
    InternalParameter* getActiveParameter() const;
    int getNumber() const { return number; }
    int getLinkTag() const { return linkTag; }

    void notifyHost();
    // "Parameter N", followed by " : " and the linked parameter's name while linked.
    juce::String getSlotTitle() const;

    // ParamObserver
    void parameterChanged (InternalParameter* parameter) override;
    void updateFromParameter (InternalParameter* parameter) override;

    // juce::AudioProcessorParameter, each on the active parameter
    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override;
    int getNumSteps() const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isOrientationInverted() const override;
    bool isAutomatable() const override;
    bool isMetaParameter() const override;

private:
    void setupSpare();
    // Leaves p's observers and clears p's back pointer when it names this slot; reports nothing.
    void detachFrom (InternalParameter* p);

    int number;
    int linkTag = -1;
    // Atomic so that a host thread reading the slot never sees a torn pointer; linking still
    // runs only while no value change can run on the parameters involved.
    std::atomic<InternalParameter*> linkedParameter{nullptr};
    std::unique_ptr<InternalParameter> spareParameter;
    juce::AudioProcessor* owner = nullptr;
    HostNotifier hostNotifier;

    JUCE_DECLARE_NON_COPYABLE (AutomatableParameter)
};
} // namespace vuzara
