// libFuzzer target for the restore of a saved state: any bytes a host may hand back must neither
// crash the reader nor drive the circuit out of its range. After every input one block is
// processed and its output must be finite, and the state written afterwards must be a blob whose
// every value lies in 0..1.
#include "plugin/RozAudioProcessor.h"
#include "plugin/SavedState.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
RozAudioProcessor& processor()
{
    static std::unique_ptr<RozAudioProcessor> instance = []
    {
        auto p = std::make_unique<RozAudioProcessor>();
        p->setRateAndBufferSizeDetails (48000.0, 64);
        return p;
    }();
    return *instance;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t)1 << 20)
        return 0;

    auto& p = processor();
    p.setStateInformation (data, (int)size);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    for (int j = 0; j < buffer.getNumSamples(); ++j)
        buffer.setSample (0, j, (float)std::sin (0.3 * j));

    p.processBlock (buffer, midi);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int j = 0; j < buffer.getNumSamples(); ++j)
            if (!std::isfinite (buffer.getSample (c, j)))
                std::abort();

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    const auto restored = RozSavedState::read (saved.getData(), (int)saved.getSize());

    if (!restored)
        std::abort();

    for (auto& value : *restored)
        if (!value || *value < 0.0 || *value > 1.0)
            std::abort();

    return 0;
}
