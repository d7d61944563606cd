#include "plugin/RozAudioProcessor.h"

#include "plugin/DebuggerOutput.h"
#include "plugin/ParameterTable.h"
#include "plugin/PluginIdentity.h"
#include "plugin/SavedState.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// 80 dB above full scale: no input that a host sends drives the circuit there, so an output
// sample beyond it means the engine's state has gone wrong (as a NaN or an infinity does).
constexpr float outputLimit = 1e4f;
} // namespace

RozAudioProcessor::RozAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , tasks (std::make_unique<TaskQueue> (15))
    , editorRefresh (std::make_unique<EditorRefresh> ([this] { refreshEditor(); }))
{
    inputBuffer = std::make_unique<DoubleSampleBuffer> (maxBlockSize);
    oversampledBuffer = std::make_unique<DoubleSampleBuffer> (8 * maxBlockSize);
    outputBuffer = std::make_unique<DoubleSampleBuffer> (maxBlockSize);

    // The slots belong to nobody until the framework adopts them below.
    std::vector<std::unique_ptr<vuzara::AutomatableParameter>> unadoptedSlots;

    for (int i = 0; i < ParameterIndex::count; ++i)
    {
        auto slot = std::make_unique<vuzara::AutomatableParameter> (i + 1);
        slot->setOwner (this);
        slot->setHostNotifier ([this] (int index, float value) { sendParameterToHost (index, value); });
        automationSlots.push_back (slot.get());
        unadoptedSlots.push_back (std::move (slot));
        parameters.push_back (std::make_unique<vuzara::InternalParameter>());
    }

    for (int i = 0; i < ParameterIndex::count; ++i)
    {
        const auto& row = parameterTable[(size_t)i];
        auto& parameter = *parameters[(size_t)i];

        switch (row.kind)
        {
            case ParameterKind::continuous:
                parameter.setup (row.id, row.name, row.defaultValue, row.minimum, row.maximum, row.interval,
                                 {}, {}, row.skew);
                break;
            case ParameterKind::boolean:
                parameter.setupBoolean (row.id, row.name, {}, {});
                break;
            case ParameterKind::stepped:
                parameter.setupStepped (row.id, row.name, 0, {}, {});
                break;
        }
    }

    for (auto& oversampler : oversamplers)
        oversampler.setFactor ((int)(oversamplingFactor + 0.5));

    for (auto& circuit : circuits)
        circuit.prepare (oversamplingFactor * sampleRate);

    for (auto& circuit : circuits)
        circuit.applyChangedControls();

    // The processor observes first, the slot second; no listener is registered yet, so the
    // slot's first report reaches no host.
    for (int i = 0; i < ParameterIndex::count; ++i)
    {
        parameters[(size_t)i]->addObserver (this);
        addParameter (unadoptedSlots[(size_t)i].release());
        automationSlots[(size_t)i]->link (parameters[(size_t)i].get(), automationLinkTag);
    }

    constructingThreadMode.restore();
}

RozAudioProcessor::~RozAudioProcessor()
{
    editorRefresh.reset();
    automationSlots.clear();

    // Queued tasks are discarded without running, before the parameters they refer to go.
    tasks.reset();

    // Last first; each parameter unlinks its slot, which reports its neutral 0.5 to the host.
    // The slots themselves are deleted by the base, after the parameters.
    while (!parameters.empty())
        parameters.pop_back();
}

vuzara::InternalParameter* RozAudioProcessor::getInternalParameter (int index) const
{
    if (index < 0 || index >= (int)parameters.size())
        return nullptr;

    return parameters[(size_t)index].get();
}

void RozAudioProcessor::sendParameterToHost (int index, float value)
{
    sendParamChangeMessageToListeners (index, value);
}

//==============================================================================
void RozAudioProcessor::parameterChanged (vuzara::InternalParameter* parameter)
{
    updateFromParameter (parameter);
}

void RozAudioProcessor::updateFromParameter (vuzara::InternalParameter* parameter)
{
    if (parameter == nullptr || tasks == nullptr)
        return;

    // The task carries the parameter, not its value: it reads the latest value when it runs.
    for (size_t i = 0; i < parameters.size() && i < applyPending.size(); ++i)
    {
        if (parameters[i].get() != parameter)
            continue;

        // A host that automates without pause queues no more than this one task.
        if (!applyPending[i].exchange (true))
            tasks->push (
                [this, parameter, i]
                {
                    // Cleared before the value is read: a change after this point queues anew.
                    applyPending[i].exchange (false);
                    applyParameterChange (parameter);
                });

        return;
    }

    tasks->push ([this, parameter] { applyParameterChange (parameter); });
}

//==============================================================================
void RozAudioProcessor::drainTasks()
{
    tasks->drain();
}

void RozAudioProcessor::checkSampleRate()
{
    const double hostRate = getSampleRate();

    if (!((std::abs (hostRate - sampleRate) > 50.0 && hostRate >= 44100.0) || reconfigurePending))
        return;

    // A host that has announced no rate yet (0) would have the circuits prepared for 0 Hz, where
    // the filters' set-ups divide by zero: keep the stored rate then.
    if (hostRate > 0.0 && std::isfinite (hostRate))
        sampleRate = hostRate;

    reconfigurePending = false;

    const double factor = oversamplingFactor;
    tasks->push ([this, factor] { prepareCircuits (factor); });

    for (auto& oversampler : oversamplers)
        oversampler.setFactor ((int)factor);
}

void RozAudioProcessor::prepareCircuits (double factor)
{
    for (auto& circuit : circuits)
        circuit.prepare (sampleRate * factor);
}

void RozAudioProcessor::applyParameterChange (vuzara::InternalParameter* parameter)
{
    const double v = parameter->getValue();
    const auto& id = parameter->getIdentity().id;

    // The parameter's row, found by its exact id, says what the value changes.
    for (const auto& row : parameterTable)
    {
        if (id != row.id)
            continue;

        switch (row.change.action)
        {
            case ParameterAction::inputGain:
                inputGain = v;
                break;
            case ParameterAction::circuitControl:
                for (auto& circuit : circuits)
                    circuit.controls[(size_t)row.change.controlRecord].setValue (v / 10.0);
                break;
            case ParameterAction::quality:
                // (int) (v + 0.5) < 1, without converting an out-of-range double to int
                oversamplingFactor = v + 0.5 < 1.0 ? 2.0 : 4.0;

                for (auto& oversampler : oversamplers)
                    oversampler.setFactor ((int)oversamplingFactor);

                reconfigurePending = true;
                break;
            case ParameterAction::bypass:
                bypassed = v >= 0.5;
                break;
        }

        break;
    }

    for (auto& circuit : circuits)
        circuit.applyChangedControls();

    editorRefresh->request();
}

void RozAudioProcessor::refreshEditor()
{
    if (auto* editor = dynamic_cast<RefreshableEditor*> (getActiveEditor()))
        editor->updateControls();
}

//==============================================================================
void RozAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The mode the engine was designed with, whatever the host left on its audio thread.
    const floatingPointMode::ScopedFlushToZero flushToZero;

    drainTasks();
    checkSampleRate();

    if (bypassed || buffer.getNumChannels() == 0)
        return;

    const int numSamples = buffer.getNumSamples();
    const int numOutputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    // The buffers hold maxBlockSize samples per channel: a longer block goes through in pieces,
    // which gives the same samples as the host handing those pieces one by one.
    for (int start = 0; start < numSamples; start += maxBlockSize)
        processPiece (buffer, start, juce::jmin (maxBlockSize, numSamples - start), numOutputs);
}

void RozAudioProcessor::processPiece (juce::AudioBuffer<float>& buffer, int start, int numSamples,
                                      int numOutputs)
{
    const float* input = buffer.getReadPointer (0, start);
    double* in = inputBuffer->getChannel (0);
    double* oversampled = oversampledBuffer->getChannel (0);
    double* out = outputBuffer->getChannel (0);

    // The sum of finite floats times a gain of at most 2 cannot overflow a double, so it is
    // finite exactly when every sample is: one test per piece guards the engine's state.
    double sum = 0.0;

    for (int j = 0; j < numSamples; ++j)
    {
        in[j] = (double)input[j] * inputGain;
        sum += in[j];
    }

    if (!std::isfinite (sum))
    {
        // A NaN or infinity would stay in the filters' states for the rest of the session:
        // such a piece does not reach the engine and comes out as silence.
        for (int c = 0; c < numOutputs; ++c)
            buffer.clear (c, start, numSamples);

        return;
    }

    auto& oversampler = oversamplers[0];
    oversampler.processUp (in, oversampled, numSamples);

    auto& circuit = circuits[0];
    const int numOversampled = numSamples * oversampler.factor;

    circuit.processBlock (oversampled, numOversampled);

    oversampler.processDown (oversampled, out, numSamples);

    if (numOutputs == 0)
        return;

    // The comparison fails for a NaN and for an infinity (a double beyond the float range has
    // become one here) as for a sample beyond the limit.
    float* first = buffer.getWritePointer (0, start);
    bool withinLimit = true;

    for (int j = 0; j < numSamples; ++j)
    {
        first[j] = (float)out[j];
        withinLimit &= std::abs (first[j]) <= outputLimit;
    }

    if (!withinLimit)
    {
        // Whatever the cause, the host never gets such a sample; the next piece starts clean.
        for (int c = 0; c < numOutputs; ++c)
            buffer.clear (c, start, numSamples);

        restartEngine();
        return;
    }

    for (int c = 1; c < numOutputs; ++c)
        std::copy (first, first + numSamples, buffer.getWritePointer (c, start));
}

void RozAudioProcessor::restartEngine()
{
    for (auto& oversampler : oversamplers)
        oversampler.clear();

    for (auto& circuit : circuits)
        circuit.restart();
}

//==============================================================================
const juce::String RozAudioProcessor::getName() const
{
    return RozIdentity::name;
}

void RozAudioProcessor::prepareToPlay (double, int)
{
    // The rate is read at the start of every block.
}

void RozAudioProcessor::releaseResources() {}

bool RozAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Exactly 1/1, 1/2 and 2/2: a processor that accepted any layout would have the VST 2.4
    // wrapper announce 64 inputs and outputs, and some hosts then render silence.
    if (layouts.inputBuses.size() != 1 || layouts.outputBuses.size() != 1)
        return false;

    return RozIdentity::isSupportedChannelConfiguration (layouts.getMainInputChannels(),
                                                         layouts.getMainOutputChannels());
}

const juce::String RozAudioProcessor::getInputChannelName (int channelIndex) const
{
    if (channelIndex == 0)
        return "Left";

    if (channelIndex == 1)
        return "Right";

    return juce::String (channelIndex + 1);
}

const juce::String RozAudioProcessor::getOutputChannelName (int channelIndex) const
{
    return getInputChannelName (channelIndex);
}

bool RozAudioProcessor::isInputChannelStereoPair (int) const
{
    return true;
}
bool RozAudioProcessor::isOutputChannelStereoPair (int) const
{
    return true;
}
bool RozAudioProcessor::silenceInProducesSilenceOut() const
{
    return false;
}
double RozAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}
bool RozAudioProcessor::acceptsMidi() const
{
    return false;
}
bool RozAudioProcessor::producesMidi() const
{
    return false;
}

// createEditor is defined in plugin/entry/PluginEntry.cpp, above the editor's library.

bool RozAudioProcessor::hasEditor() const
{
    return true;
}

int RozAudioProcessor::getNumPrograms()
{
    return 1;
}
int RozAudioProcessor::getCurrentProgram()
{
    return 0;
}
void RozAudioProcessor::setCurrentProgram (int) {}
const juce::String RozAudioProcessor::getProgramName (int)
{
    return {};
}
void RozAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void RozAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    RozSavedState::Values values{};

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = parameters[i]->getValueNormalized();

    RozSavedState::write (values, destData);
}

void RozAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto restored = RozSavedState::read (data, sizeInBytes);

    if (!restored)
        return;

    // In the document's order; each change reaches the engine through the task queue.
    for (auto& attribute : RozSavedState::attributes)
        if (const auto& value = (*restored)[(size_t)attribute.parameterIndex])
            parameters[(size_t)attribute.parameterIndex]->setValueNormalized (*value, nullptr);

    RozDebugger::write ("Settings loaded");
}
