// CircuitChannel::processBlock against processSample: the same bits out and the same record left
// behind, for blocks shorter than the wavefront, just long enough to fill it and long, with the
// tone stack settled (inside the wavefront) and gliding (after it), control changes and a new
// rate between blocks, and for a signal that clips hard and one that carries a NaN.
#include "engine/CircuitChannel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof (double)) == 0;
}

std::unique_ptr<CircuitChannel> preparedChannel()
{
    auto channel = std::make_unique<CircuitChannel>();
    channel->prepare (176400.0);
    channel->applyChangedControls();
    return channel;
}

// Every value that processSample leaves in the record.
std::vector<double> recordOf (const CircuitChannel& c)
{
    std::vector<double> v{c.workingSample, c.drySample};
    for (const RcHighPass* hp : {&c.inputHighPass, &c.blendHighPass, &c.outputHighPass})
        v.insert (v.end(), {hp->input, hp->output, hp->state});
    const BlendNetwork& b = c.blendNetwork;
    v.insert (v.end(), {b.output, b.seriesNode, b.state});
    const auto addFilter = [&v] (const auto& f)
    {
        v.insert (v.end(), std::begin (f.x), std::end (f.x));
        v.insert (v.end(), std::begin (f.y), std::end (f.y));
    };
    addFilter (c.fourthOrderFilter);
    addFilter (c.thirdOrderFilterA);
    addFilter (c.thirdOrderFilterB);
    const auto addStage = [&v] (const auto& s) {
        v.insert (v.end(), {s.vin, s.vMinus, s.vOut, s.vLeg, s.vAmp, s.s1, s.s2, s.s3});
    };
    addStage (c.presenceStage);
    addStage (c.driveStage);
    const SixthOrderFilter& f = c.toneStack.filter;
    v.insert (v.end(), {f.s1, f.s2, f.s3, f.s4, f.s5, f.s6});
    v.insert (v.end(), std::begin (c.toneStack.current), std::end (c.toneStack.current));
    return v;
}

// Runs a check on AVX-512 registers where the CPU has them, then on the baseline instruction set.
template <typename Check>
void forEachRegisterSet (Check&& check)
{
    for (bool wide : {true, false})
    {
        CircuitChannel::setWideRegistersAllowed (wide);
        SCOPED_TRACE (CircuitChannel::wideRegistersInUse() ? "AVX-512" : "baseline");
        check();
    }
    CircuitChannel::setWideRegistersAllowed (true);
}

void expectSameRecords (const CircuitChannel& a, const CircuitChannel& b, int block)
{
    const auto ra = recordOf (a);
    const auto rb = recordOf (b);
    for (size_t i = 0; i < ra.size(); ++i)
        EXPECT_TRUE (sameBits (ra[i], rb[i])) << "block " << block << ", recorded value " << i;
}
} // namespace

TEST (CircuitBlock, BlockFormEqualsSampleBySample)
{
    forEachRegisterSet (
        []
        {
            auto block = preparedChannel();
            auto plain = preparedChannel();
            std::mt19937 random (3);

            struct Step
            {
                int size;
                double level;
                int control; // changed before the block, or -1
                double value;
            };
            // The tone stack settles first, so that the first blocks run it inside the wavefront; the
            // change of Low starts a glide, which lasts beyond the last block.
            const Step steps[] = {
                {1, 0.5, -1, 0.0},
                {6, 0.5, CircuitChannel::driveControl, 0.9},
                {9, 20.0, -1, 0.0},
                {300, 5.0, CircuitChannel::presenceControl, 0.8},
                {2048, 0.5, CircuitChannel::blendControl, 0.6},
                {8, 0.5, CircuitChannel::bassControl, 0.1},
                {513, 0.001, CircuitChannel::outputControl, 0.9},
                {3, 0.5, -1, 0.0},
                {1000, 0.5, CircuitChannel::trebleControl, 1.0},
            };

            for (CircuitChannel* c : {block.get(), plain.get()})
                while (c->toneStack.glide != &ToneStack::holdCoefficients)
                {
                    double silence = 0.0;
                    c->processSample (silence);
                }

            for (int b = 0; b < (int)std::size (steps); ++b)
            {
                const Step& step = steps[b];
                for (CircuitChannel* c : {block.get(), plain.get()})
                {
                    if (step.control >= 0)
                    {
                        c->controls[step.control].setValue (step.value);
                        c->applyChangedControls();
                    }
                    if (b == 7)
                        c->prepare (88200.0);
                }

                std::uniform_real_distribution<double> uniform (-step.level, step.level);
                std::vector<double> samples ((size_t)step.size);
                for (auto& s : samples)
                    s = uniform (random);
                auto expected = samples;

                block->processBlock (samples.data(), step.size);
                for (auto& s : expected)
                    plain->processSample (s);

                for (int k = 0; k < step.size; ++k)
                    ASSERT_TRUE (sameBits (samples[(size_t)k], expected[(size_t)k]))
                        << "block " << b << ", sample " << k;
                expectSameRecords (*block, *plain, b);
            }
        });
}

TEST (CircuitBlock, NotANumberTakesTheSameCourse)
{
    forEachRegisterSet (
        []
        {
            auto block = preparedChannel();
            auto plain = preparedChannel();

            std::vector<double> samples (64, 0.25);
            samples[20] = std::numeric_limits<double>::quiet_NaN();
            auto expected = samples;

            block->processBlock (samples.data(), (int)samples.size());
            for (auto& s : expected)
                plain->processSample (s);

            for (size_t k = 0; k < samples.size(); ++k)
                ASSERT_TRUE (sameBits (samples[k], expected[k])) << "sample " << k;
            expectSameRecords (*block, *plain, 0);
        });
}
