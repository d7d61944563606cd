#include "plugin/ParameterTable.h"
#include "plugin/ProcessorTestSupport.h"
#include "support/ToneStackReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace rozTest;

// At the high host rates the circuit runs at up to 3.072 MHz, where the tone stack's poles crowd
// towards z = 1. Through the processor, with the knobs off centre, the output must stay finite and
// match the same engine run by hand with the tone stack replaced by its 128-bit reference, to
// better than -100 dB relative to the signal (the float output rounds at about -150 dB).
TEST (ProcessorHighRates, OutputIsFiniteAndMatchesTheReferenceToneStack)
{
    struct Knob
    {
        int parameter;
        int control; // the circuit's record, or -1 for Input
        float normalised;
    };
    const Knob knobs[] = {
        {ParameterIndex::bass, CircuitChannel::bassControl, 0.473f},
        {ParameterIndex::treble, CircuitChannel::trebleControl, 0.273f},
        {ParameterIndex::drive, CircuitChannel::driveControl, 0.461f},
        {ParameterIndex::presence, CircuitChannel::presenceControl, 0.454f},
        {ParameterIndex::blend, CircuitChannel::blendControl, 0.439f},
        {ParameterIndex::output, CircuitChannel::outputControl, 0.645f},
        {ParameterIndex::input, -1, 0.715f},
    };

    for (double rate : {96000.0, 192000.0, 352800.0, 768000.0})
        for (int quality : {0, 1})
        {
            const std::string where = std::to_string (rate) + " Hz, Quality " + std::to_string (quality);
            const int factor = quality == 1 ? 4 : 2;

            auto processor = makeProcessor (1, 1, rate);
            for (const auto& knob : knobs)
                setFromHost (*processor, knob.parameter, knob.normalised);
            setFromHost (*processor, ParameterIndex::quality, (float)quality);
            // The first empty block applies the parameters and schedules the circuits' preparation
            // for the host rate, the second runs it; no sample has gone through yet.
            runMono (*processor, {}, 1);
            runMono (*processor, {}, 1);
            ASSERT_EQ (processor->getCircuit (0).sampleRate, rate * factor) << where;

            Oversampler oversampler;
            oversampler.setFactor (factor);
            auto circuit = std::make_unique<CircuitChannel>();
            for (const auto& knob : knobs)
                if (knob.control >= 0)
                    circuit->controls[knob.control].setValue (
                        processor->getInternalParameter (knob.parameter)->getValue() / 10.0);
            circuit->prepare (rate * factor);
            circuit->applyChangedControls();
            ToneStackReference reference;
            reference.follow (circuit->toneStack);

            const auto notes = bassNotes (rate, 0.3);
            const int blockSize = 512;
            std::vector<double> in (blockSize), over (blockSize * 4), out (blockSize);
            double signal = 0.0, error = 0.0;
            long notFinite = 0;
            for (size_t start = 0; start < notes.size(); start += blockSize)
            {
                const int n = (int)std::min (notes.size() - start, (size_t)blockSize);
                std::vector<float> input ((size_t)n);
                for (int j = 0; j < n; ++j)
                    input[(size_t)j] = (float)notes[start + (size_t)j];
                const auto result = runMono (*processor, input, 1);

                for (int j = 0; j < n; ++j)
                    in[(size_t)j] = (double)input[(size_t)j] * processor->getInputGain();
                oversampler.upsample (&oversampler, in.data(), over.data(), n);
                for (int k = 0; k < n * factor; ++k)
                    circuit->processSample (over[(size_t)k]);
                oversampler.downsample (&oversampler, over.data(), out.data(), n);

                for (int j = 0; j < n; ++j)
                {
                    const double y = result.getSample (0, j);
                    const double expected = (float)out[(size_t)j];
                    if (!std::isfinite (y))
                        ++notFinite;
                    signal += expected * expected;
                    error += (y - expected) * (y - expected);
                }
            }

            EXPECT_EQ (notFinite, 0) << where;
            EXPECT_GT (signal / (double)notes.size(), 1e-4) << where; // an audible signal came out
            EXPECT_LT (10.0 * std::log10 (error / signal), -100.0) << where;
        }
}

// Loud noise (0.5, default knobs) through the whole processor at every host rate and both
// qualities, in a fresh instance and after the host moved from 48 kHz to the rate: the settled
// output peaks at about 0.11 everywhere, and no sample may come near 0.5, from the first sample on
// (a tone stack that blended the old rate's design with the new one's peaked at up to 3e38).
TEST (ProcessorHighRates, LoudNoiseStaysBoundedFromTheFirstSampleAtEveryRate)
{
    const double hostRates[] = {44100.0,  48000.0,  88200.0,  96000.0,  176400.0,
                                192000.0, 352800.0, 384000.0, 705600.0, 768000.0};
    const int blockSize = 512;
    const double seconds = 0.5;

    for (double rate : hostRates)
        for (int quality : {0, 1})
            for (bool after48k : {false, true})
            {
                const std::string where = std::to_string (rate) + " Hz, Quality " + std::to_string (quality) +
                                          (after48k ? ", after 48 kHz" : ", fresh");
                auto processor = makeProcessor (1, 1, after48k ? 48000.0 : rate);
                setFromHost (*processor, ParameterIndex::quality, (float)quality);
                unsigned seed = 1;

                if (after48k)
                {
                    for (int block = 0; block < (int)(48000.0 * seconds) / blockSize; ++block)
                        runMono (*processor, noise (blockSize, seed++), 1);
                    processor->setRateAndBufferSizeDetails (rate, blockSize);
                }

                float peak = 0.0f;
                int peakBlock = -1;
                for (int block = 0; block < (int)(rate * seconds) / blockSize; ++block)
                {
                    const auto out = runMono (*processor, noise (blockSize, seed++), 1);
                    for (int j = 0; j < blockSize; ++j)
                        if (!(std::abs (out.getSample (0, j)) <= peak))
                        {
                            peak = std::abs (out.getSample (0, j));
                            peakBlock = block;
                        }
                }

                EXPECT_LT (peak, 0.5f) << where << ": peak in block " << peakBlock;
                EXPECT_GT (peak, 0.05f) << where; // the noise came through
            }
}
