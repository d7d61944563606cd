/*
 * Drives a CircuitChannel through its public fields and checks its set-up, its audio and its
 * behaviour over time, then measures RcHighPass by itself. Each channel test builds its own
 * channel, so no state passes between tests. Changes follow one order: setValue marks a control
 * record, applyChangedControls turns the marks into stage values, and processSample then runs with
 * them. The tone stack is the exception, because its coefficients glide towards new targets while
 * samples are processed. Tests that depend on a steady tone stack therefore run silence through
 * the channel first.
 */
#include "engine/CircuitChannel.h"
#include "support/Denormals.h"
#include "support/FrequencyResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Four times 44.1 kHz. Sample counts below follow from it, such as 1176 samples per period at 150
// Hz.
constexpr double rate = 176400.0;

std::unique_ptr<CircuitChannel> preparedChannel (double fs = rate)
{
    // The order matters: prepare supplies the sample rate, and applyChangedControls then sets up
    // the stages whose controls construction left marked. The tone stack is still gliding when the
    // channel is returned.
    auto channel = std::make_unique<CircuitChannel>();
    channel->prepare (fs);
    channel->applyChangedControls();
    return channel;
}

bool gliding (const CircuitChannel& c)
{
    // The stack calls its glide through a function pointer, so comparing that pointer tells
    // whether the coefficients are still moving without looking at their values.
    return c.toneStack.glide == &ToneStack::glideCoefficients;
}

// Runs silence until the tone stack's glide switches itself off; returns the samples it took.
int runUntilSettled (CircuitChannel& c, int limit = 100000)
{
    for (int n = 0; n < limit; ++n)
    {
        // Tested before each sample, so a channel that has already settled returns 0 and is not
        // advanced.
        if (!gliding (c))
            return n;
        double s = 0.0;
        c.processSample (s);
    }
    // Cannot be a sample count, so callers that check the result fail on a timeout.
    return -1;
}

std::vector<double> render (CircuitChannel& c, const std::vector<double>& in)
{
    std::vector<double> out (in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        double s = in[i];
        out[i] = c.processSample (s);
        // processSample hands back its result twice, through the reference and as return value;
        // both must agree.
        EXPECT_EQ (s, out[i]);
    }
    return out;
}

std::vector<double> sine (double freq, double amp, int n, double fs = rate)
{
    std::vector<double> v ((size_t)n);
    for (int i = 0; i < n; ++i)
        v[(size_t)i] = amp * std::sin (2.0 * M_PI * freq * i / fs);
    return v;
}

using testsupport::isDenormal;
} // namespace

TEST (CircuitChannel, ConstructionSetsInitialControls)
{
    CircuitChannel c;
    struct Row
    {
        int index;
        double value;
        bool changed;
    };
    // Blend starts unmarked, yet its network still gets set up on the first applyChangedControls,
    // because the output control's mark leads to the same set-up.
    const Row rows[] = {
        {CircuitChannel::inputGainControl, 1.0, true}, {CircuitChannel::outputControl, 0.094999999986, true},
        {CircuitChannel::bassControl, 0.5, true},      {CircuitChannel::trebleControl, 0.5, true},
        {CircuitChannel::driveControl, 0.5, true},     {CircuitChannel::presenceControl, 0.5, true},
        {CircuitChannel::blendControl, 0.0, false}};
    for (const auto& r : rows)
    {
        EXPECT_NEAR (c.controls[r.index].value, r.value, 1e-12) << "record " << r.index;
        EXPECT_EQ (c.controls[r.index].changed, r.changed) << "record " << r.index;
        EXPECT_EQ (c.controls[r.index].audioTaper, r.index == CircuitChannel::outputControl);
        EXPECT_FALSE (c.controls[r.index].twoSegmentTaper);
    }
}

TEST (CircuitChannel, PrepareSetsUpTheHighPasses)
{
    auto c = preparedChannel (88200.0);
    EXPECT_EQ (c->sampleRate, 88200.0);
    const struct
    {
        const RcHighPass& hp;
        double cutoff;
    } filters[] = {{c->inputHighPass, 7.162}, {c->blendHighPass, 15.0}, {c->outputHighPass, 13.386}};
    // With C = 1 uF, R is 1 / (2 pi fc C) and k is 1 / (1 + R G). For 15 Hz at 88200 Hz, R is
    // about 10610.33 ohm, G is 0.0882 and k about 0.001067.
    for (const auto& f : filters)
    {
        EXPECT_EQ (f.hp.cutoff, f.cutoff);
        EXPECT_NEAR (f.hp.R, 1.0 / (2.0 * M_PI * f.cutoff * 1e-6), 1e-8);
        EXPECT_DOUBLE_EQ (f.hp.G, 1e-6 * 88200.0);
        EXPECT_DOUBLE_EQ (f.hp.k, 1.0 / (1.0 + f.hp.R * 1e-6 * 88200.0));
    }
}

TEST (CircuitChannel, BlocksDc)
{
    auto c = preparedChannel();
    // Two seconds, 352800 samples. The slowest high-pass, at 7.162 Hz, has a time constant of
    // about 22 ms, so the step has some 90 time constants to die away before the tail is read.
    std::vector<double> dc ((size_t)rate * 2, 0.1);
    const auto out = render (*c, dc);
    double tail = 0.0;
    for (size_t i = out.size() - 1000; i < out.size(); ++i)
        tail = std::max (tail, std::abs (out[i]));
    EXPECT_LT (tail, 1e-6);
    // ... while the step itself did get through.
    double peak = 0.0;
    for (double v : out)
        peak = std::max (peak, std::abs (v));
    EXPECT_GT (peak, 1e-3);
}

TEST (CircuitChannel, OutputIsTheInvertedLastStage)
{
    auto c = preparedChannel();
    for (double v : sine (220.0, 0.3, 2000))
    {
        double s = v;
        const double r = c->processSample (s);
        EXPECT_EQ (r, s);
        // Negation is exact in floating point, so these comparisons need no tolerance.
        // workingSample keeps the value from before the sign change.
        EXPECT_EQ (r, -c->outputHighPass.output);
        EXPECT_EQ (c->workingSample, c->outputHighPass.output);
    }
}

TEST (CircuitChannel, BlendAtOneIsTheCleanSignalOnly)
{
    // With the pot at the clean end the driven side is cut off, so Drive cannot matter.
    const auto in = sine (110.0, 0.5, 20000);
    std::vector<double> outs[2];
    // The two ends of Drive give the largest possible difference, so any leak from the driven side
    // would show up here.
    const double drives[] = {0.0, 1.0};
    for (int k = 0; k < 2; ++k)
    {
        auto c = preparedChannel();
        c->controls[CircuitChannel::blendControl].setValue (1.0);
        c->controls[CircuitChannel::driveControl].setValue (drives[k]);
        c->applyChangedControls();
        // R1 and R2 are the two parts of a 100k pot. Blend 1 puts all of it in R2; the default
        // blend of 0, checked further down, puts all of it in R1.
        EXPECT_EQ (c->blendNetwork.R1, 0.0);
        EXPECT_EQ (c->blendNetwork.R2, 100000.0);
        outs[k] = render (*c, in);
    }
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR (outs[0][i], outs[1][i], 1e-12) << i;

    // At the driven end Drive does change the output.
    auto a = preparedChannel();
    // Channel a keeps the initial Drive of 0.5 and b gets 1.0; all else is equal, so the
    // difference comes from Drive alone.
    auto b = preparedChannel();
    b->controls[CircuitChannel::driveControl].setValue (1.0);
    b->applyChangedControls();
    EXPECT_EQ (a->blendNetwork.R1, 100000.0);
    EXPECT_EQ (a->blendNetwork.R2, 0.0);
    const auto oa = render (*a, in);
    const auto ob = render (*b, in);
    double diff = 0.0;
    for (size_t i = 0; i < in.size(); ++i)
        diff = std::max (diff, std::abs (oa[i] - ob[i]));
    EXPECT_GT (diff, 1e-2);
}

TEST (CircuitChannel, ToneStackGlideFromConstructionSettles)
{
    auto c = preparedChannel();
    ASSERT_TRUE (gliding (*c));
    const int n = runUntilSettled (*c);
    // The coefficients approach their targets by a factor 0.999 per sample from zero.
    EXPECT_NEAR (n, 17500, 500);
    // After 17500 samples the remaining distance is 0.999^17500, about 2.5e-8 of the target, well
    // inside the relative 1e-6. The added 1e-20 keeps the tolerance above zero for a target of
    // zero.
    for (int i = 0; i < 14; ++i)
        EXPECT_NEAR (c->toneStack.current[i], c->toneStack.targets[i],
                     std::abs (c->toneStack.targets[i]) * 1e-6 + 1e-20);
}

TEST (CircuitChannel, RetargetDuringGlideGlidesAndARateChangeStartsAtTheNewDesign)
{
    auto c = preparedChannel();
    // 5000 samples leave 0.999^5000, about 0.7 % of the way to go, so the new bass value arrives
    // while the first glide is still running.
    for (int i = 0; i < 5000; ++i)
    {
        double s = 0.0;
        c->processSample (s);
    }
    c->controls[CircuitChannel::bassControl].setValue (0.9);
    c->applyChangedControls();
    EXPECT_EQ (c->toneStack.bass, 0.9);
    // Rejects both 0, which would mean no glide was running, and the timeout value -1.
    ASSERT_GT (runUntilSettled (*c), 0);
    double bassTargets[14];
    for (int i = 0; i < 14; ++i)
    {
        bassTargets[i] = c->toneStack.targets[i];
        EXPECT_NEAR (c->toneStack.current[i], bassTargets[i], std::abs (bassTargets[i]) * 1e-6 + 1e-20);
    }

    // A new rate starts at that rate's coefficients at once; the same rate again glides.
    c->prepare (88200.0);
    EXPECT_FALSE (gliding (*c));
    EXPECT_EQ (c->toneStack.sampleRate, 88200.0);
    EXPECT_NE (c->toneStack.targets[0], bassTargets[0]);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ (c->toneStack.current[i], c->toneStack.targets[i]) << i;
    c->prepare (88200.0);
    EXPECT_TRUE (gliding (*c));
    // Current values already equal the targets, so a single sample is enough for the glide to find
    // nothing left to do and switch itself off.
    EXPECT_EQ (runUntilSettled (*c), 1);
}

TEST (CircuitChannel, ApplyChangedControlsSetsUpOnlyChangedStages)
{
    auto c = preparedChannel();
    // The glide from construction must have ended, or the later check that no glide is running
    // would fail for the wrong reason.
    runUntilSettled (*c);

    // Marks left by construction are gone: a second call touches nothing. Poison the set-up
    // results so any set-up would show.
    c->blendNetwork.G = -1.0;
    c->driveStage.Rp = -1.0;
    c->presenceStage.Rp = -1.0;
    c->applyChangedControls();
    EXPECT_EQ (c->blendNetwork.G, -1.0);
    EXPECT_EQ (c->driveStage.Rp, -1.0);
    EXPECT_EQ (c->presenceStage.Rp, -1.0);
    EXPECT_FALSE (gliding (*c));

    struct Case
    {
        int control;
        // Which set-ups the control must trigger. Output and Blend share the blend network, and
        // Bass and Treble share the tone stack.
        bool blend, drive, presence, tone;
    };
    const Case cases[] = {
        {CircuitChannel::outputControl, true, false, false, false},
        {CircuitChannel::blendControl, true, false, false, false},
        {CircuitChannel::driveControl, false, true, false, false},
        {CircuitChannel::presenceControl, false, false, true, false},
        {CircuitChannel::bassControl, false, false, false, true},
        {CircuitChannel::trebleControl, false, false, false, true},
    };
    for (const auto& k : cases)
    {
        c->blendNetwork.G = -1.0;
        c->driveStage.Rp = -1.0;
        c->presenceStage.Rp = -1.0;
        // 0.3 differs from the starting value of every control in the table, so each case is a
        // real change.
        c->controls[k.control].setValue (0.3);
        c->applyChangedControls();
        EXPECT_EQ (c->blendNetwork.G != -1.0, k.blend) << "control " << k.control;
        EXPECT_EQ (c->driveStage.Rp != -1.0, k.drive) << "control " << k.control;
        EXPECT_EQ (c->presenceStage.Rp != -1.0, k.presence) << "control " << k.control;
        EXPECT_EQ (gliding (*c), k.tone) << "control " << k.control;
        // Record 0 has no set-up, so nothing ever clears its mark.
        for (int i = 1; i < CircuitChannel::numControls; ++i)
            EXPECT_FALSE (c->controls[i].changed) << "record " << i;
        // Without this, the glide started by the Bass case would still be running in the Treble
        // case and would make its check pass whether or not Treble started one.
        runUntilSettled (*c);
    }
}

TEST (CircuitChannel, SilenceAfterSignalLeavesNoDenormals)
{
    auto c = preparedChannel();
    // The fixed seed makes the noise, and so any failure, repeatable.
    std::mt19937 rng (7);
    std::uniform_real_distribution<double> noise (-1.0, 1.0);
    for (int i = 0; i < 20000; ++i)
    {
        double s = noise (rng);
        c->processSample (s);
    }
    // Twenty seconds, 3528000 samples, give the decaying filter states time to shrink towards the
    // denormal range.
    for (int i = 0; i < (int)rate * 20; ++i)
    {
        double s = 0.0;
        c->processSample (s);
        ASSERT_FALSE (isDenormal (s)) << i;
    }

    // A denormal can sit in a stage's history without reaching the output, so the stored values of
    // the stages are gathered and checked as well.
    std::vector<double> state = {c->workingSample, c->drySample, c->blendNetwork.output,
                                 c->blendNetwork.seriesNode, c->blendNetwork.state};
    for (const RcHighPass* hp : {&c->inputHighPass, &c->blendHighPass, &c->outputHighPass})
        state.insert (state.end(), {hp->input, hp->output, hp->state});
    state.insert (state.end(), std::begin (c->fourthOrderFilter.x), std::end (c->fourthOrderFilter.x));
    state.insert (state.end(), std::begin (c->fourthOrderFilter.y), std::end (c->fourthOrderFilter.y));
    state.insert (state.end(), std::begin (c->thirdOrderFilterA.x), std::end (c->thirdOrderFilterA.x));
    state.insert (state.end(), std::begin (c->thirdOrderFilterA.y), std::end (c->thirdOrderFilterA.y));
    state.insert (state.end(), std::begin (c->thirdOrderFilterB.x), std::end (c->thirdOrderFilterB.x));
    state.insert (state.end(), std::begin (c->thirdOrderFilterB.y), std::end (c->thirdOrderFilterB.y));
    const auto& f = c->toneStack.filter;
    state.insert (state.end(), {f.s1, f.s2, f.s3, f.s4, f.s5, f.s6});
    state.insert (state.end(), {c->presenceStage.vin, c->presenceStage.vMinus, c->presenceStage.vOut,
                                c->presenceStage.vLeg, c->presenceStage.vAmp, c->presenceStage.s1,
                                c->presenceStage.s2, c->presenceStage.s3});
    state.insert (state.end(),
                  {c->driveStage.vin, c->driveStage.vMinus, c->driveStage.vOut, c->driveStage.vLeg,
                   c->driveStage.vAmp, c->driveStage.s1, c->driveStage.s2, c->driveStage.s3});
    for (size_t i = 0; i < state.size(); ++i)
        EXPECT_FALSE (isDenormal (state[i])) << "state value " << i << " = " << state[i];
}

TEST (CircuitChannel, RunsTheStagesInSignalOrder)
{
    // The same stages, built and set up on their own and chained by hand in schematic order,
    // must give the channel's output bit for bit; swapping any two stages would not.
    auto c = preparedChannel();
    c->controls[CircuitChannel::driveControl].setValue (0.9);
    c->controls[CircuitChannel::presenceControl].setValue (0.2);
    c->controls[CircuitChannel::blendControl].setValue (0.3);
    c->applyChangedControls();

    RcHighPass inHp, blendHp, outHp;
    // Each R matches its cutoff with 1 uF, such as 22222.137 ohm for 7.162 Hz.
    inHp.setup (7.162, 22222.13670649195, rate);
    blendHp.setup (15.0, 10610.32953945969, rate);
    outHp.setup (13.386, 11889.6565883681, rate);
    FourthOrderRcFilter f4;
    ThirdOrderRcFilterA f3a;
    ThirdOrderRcFilterB f3b;
    f4.prepare (rate);
    f3a.prepare (rate);
    f3b.prepare (rate);
    PresenceStage presence;
    DriveStage drive;
    // Presence and Drive get the positions set on the channel above. They differ, so exchanging
    // the two would change the result.
    presence.prepare (rate, 0.2);
    drive.prepare (rate, 0.9);
    // Copied after the controls are applied and before any sample runs, so it has the channel's
    // resistances and an unused history.
    BlendNetwork blend = c->blendNetwork;
    auto tone = std::make_unique<ToneStack>();
    tone->bass = 0.5;
    tone->treble = 0.5;
    // Must be set before computeCoefficients, since the targets depend on the rate as well as on
    // bass and treble.
    tone->sampleRate = rate;
    tone->computeCoefficients();

    for (double v : sine (150.0, 0.4, 3000))
    {
        double s = v;
        const double fromChannel = c->processSample (s);

        // Starts from v because processSample has already overwritten s with the output.
        double w = inHp.step (v);
        // The clean signal is tapped after the input high-pass and before the filters and gain
        // stages.
        const double dry = w;
        f4.process (w);
        presence.process (w);
        drive.process (w);
        f3a.process (w);
        f3b.process (w);
        w = blendHp.step (blend.process (dry, w) * 2.2);
        // One glide step per sample, before the filter. The run of 3000 samples is far shorter
        // than the glide, so the coefficients move throughout.
        tone->glide (*tone);
        // Part of the bit-for-bit match: at 0.1 a double resolves about 1.4e-17 and the term is
        // lost, but it survives when w is tiny.
        w += 1e-25;
        tone->filter.process (tone->filter, w);
        const double byHand = 0.0 - outHp.step (w);

        ASSERT_EQ (fromChannel, byHand);
    }
}

TEST (RcHighPass, CutoffIsWhereTheResponseIsThreeDecibelsDown)
{
    // Measured steady-state gain of a sine at the cutoff and a decade above it.
    const struct
    {
        // A first-order high-pass has gain r / sqrt (1 + r^2) with r = f / fc: r = 1 gives -3.01
        // dB, r = 10 gives -0.043 dB and r = 0.1 gives -20.04 dB.
        double freq, expectedDb, tolerance;
    } cases[] = {{15.0, -3.0103, 0.01}, {150.0, -0.0432, 0.005}, {1.5, -20.04, 0.05}};
    for (const auto& k : cases)
    {
        RcHighPass hp;
        hp.setup (15.0, 10610.32953945969, rate);
        // Forty periods, of which the second half is read. Even at 150 Hz the skipped half lasts
        // 0.13 s, over twelve time constants of the filter.
        const int n = (int)(rate * 40.0 / k.freq);
        double peak = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double y = hp.step (std::sin (2.0 * M_PI * k.freq * i / rate));
            if (i > n / 2)
                peak = std::max (peak, std::abs (y));
        }
        EXPECT_NEAR (testsupport::dB (peak), k.expectedDb, k.tolerance) << k.freq << " Hz";
    }
}
