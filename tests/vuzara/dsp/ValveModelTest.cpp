#include "vuzara/dsp/ValveModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// ln (1 + e^t), written independently of the model's own form.
double softplus (double t)
{
    return std::log1p (std::exp (t));
}

// The 12AX7 fitted curve, cathode current minus grid current, from its published constants.
double fittedCurve (double vp, double vg)
{
    const double ik = 0.002242 * std::pow (softplus (3.4 * (vp / 103.2 + vg)) / 3.4, 1.26);
    const double ig = 0.0006177 * std::pow (softplus (9.901 * vg) / 9.901, 1.314) + 8.025e-8;
    return ik - ig + 1e-12;
}
} // namespace

// The fitted curve against its closed form (1e-9 relative) and against the published check
// values to their printed precision (half a unit of the last digit: 5e-11 A).
TEST (ValveModel, FittedCurveCheckValues)
{
    const ValveModel tube = ValveModel::fitted12AX7();
    const double atZero = 0.002242 * std::pow (std::log (2.0) / 3.4, 1.26) -
                          0.0006177 * std::pow (std::log (2.0) / 9.901, 1.314) - 8.025e-8 + 1e-12;

    struct Case
    {
        double vp, vg, closedForm, printed;
    };
    const Case cases[] = {{0.0, 0.0, atZero, 2.834388e-4},
                          {250.0, -2.0, fittedCurve (250.0, -2.0), 9.013220e-4}};

    for (const auto& c : cases)
    {
        const double i = tube.plateCurrent (c.vp, c.vg, 0.0);
        EXPECT_NEAR (i, c.closedForm, 1e-9 * c.closedForm) << "vp " << c.vp << " vg " << c.vg;
        EXPECT_NEAR (i, c.printed, 5e-11) << "vp " << c.vp << " vg " << c.vg;
    }

    // No lower bound: far below cut-off only the grid current's constant term is left.
    EXPECT_NEAR (tube.plateCurrent (0.0, -50.0, 0.0), -8.025e-8 + 1e-12, 1e-15);
    // Only model id 4 uses the fit; any other falls through to Koren's triode.
    ValveModel other = tube;
    other.modelId = 3;
    EXPECT_DOUBLE_EQ (other.plateCurrent (250.0, -2.0, 0.0),
                      ValveModel::koren12AX7().plateCurrent (250.0, -2.0, 0.0));
}

// Koren's equations never give less than 2e-12 A, exactly; a screen at exactly 0 V divides by
// 1e-25 instead of 0 (0 / 0 would give NaN); the pentode form with its own guards ends at 1e-25.
TEST (ValveModel, KorenBounds)
{
    const ValveModel triode = ValveModel::koren12AX7();
    const ValveModel pentode = ValveModel::korenEL34();

    struct Case
    {
        const char* what;
        double current, expected;
    };
    const Case cases[] = {
        {"triode, plate at 0 V", triode.plateCurrent (0.0, -1.0, 0.0), 2e-12},
        {"triode, plate below 0 V", triode.plateCurrent (-50.0, 0.0, 0.0), 2e-12},
        {"triode, grid far below cut-off", triode.plateCurrent (250.0, -20.0, 0.0), 2e-12},
        {"pentode, screen 0 V, grid 0 V", pentode.plateCurrent (250.0, 0.0, 0.0), 2e-12},
        {"pentode, screen 0 V, grid -1 V", pentode.plateCurrent (250.0, -1.0, 0.0), 2e-12},
        {"pentode form, grid far below cut-off", pentode.pentodePlateCurrent (250.0, -1000.0, 250.0), 1e-25},
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.current, c.expected) << c.what;

    // The same pentode form with every electrode at 0 V is a number, not 0 / 0.
    EXPECT_TRUE (std::isfinite (pentode.pentodePlateCurrent (0.0, 0.0, 0.0)));
    // exp overflows above about 709.78: the current is then infinite, not bounded.
    EXPECT_EQ (triode.plateCurrent (250.0, 500.0, 0.0), std::numeric_limits<double>::infinity());
}

// Koren's equations against their closed forms, written out in long double from the published
// coefficients (12AX7: mu 100, ex 1.4, kg1 1060, kp 600, kvb 300; EL34: mu 11, ex 1.35, kg1 650,
// kp 60, kvb 24), to 1e-12 relative. The points are chosen where every term counts: a grid below
// 0 V (so kvb under the triode's square root matters), and a pentode plate near kvb as well as
// far above it.
TEST (ValveModel, KorenCurrentsMatchTheirClosedForms)
{
    const auto triode = [] (long double vp, long double vg)
    {
        const long double mu = 100, ex = 1.4L, kg1 = 1060, kp = 600, kvb = 300;
        const long double e1 =
            vp / kp * std::log1p (std::exp (kp * (1 / mu + vg / std::sqrt (kvb + vp * vp))));
        return 2 * std::pow (e1, ex) / kg1 + 1e-12L;
    };
    const auto pentode = [] (long double vp, long double vg, long double vs)
    {
        const long double mu = 11, ex = 1.35L, kg1 = 650, kp = 60, kvb = 24;
        const long double e1 = vs / kp * std::log1p (std::exp (kp * (1 / mu + vg / vs)));
        return 2 * std::pow (e1, ex) / kg1 * std::atan (vp / kvb) + 1e-12L;
    };

    struct Case
    {
        const char* what;
        double current;
        long double expected;
    };
    const ValveModel t = ValveModel::koren12AX7();
    const ValveModel p = ValveModel::korenEL34();
    const Case cases[] = {
        {"12AX7 50 V, -0.5 V", t.plateCurrent (50.0, -0.5, 0.0), triode (50, -0.5L)},
        {"12AX7 100 V, -1 V", t.plateCurrent (100.0, -1.0, 0.0), triode (100, -1)},
        {"12AX7 250 V, -2 V", t.plateCurrent (250.0, -2.0, 0.0), triode (250, -2)},
        {"EL34 20 V, -10 V, screen 250 V", p.plateCurrent (20.0, -10.0, 250.0), pentode (20, -10, 250)},
        {"EL34 100 V, -20 V, screen 250 V", p.plateCurrent (100.0, -20.0, 250.0), pentode (100, -20, 250)},
        {"EL34 250 V, -30 V, screen 300 V", p.plateCurrent (250.0, -30.0, 300.0), pentode (250, -30, 300)},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (c.current, (double)c.expected, 1e-12 * (double)c.expected) << c.what;
}

// Above cut-off the Koren currents are conducting-valve currents: rising with plate and grid
// voltage; the grid offset acts as a shift of the grid voltage.
TEST (ValveModel, KorenCurrentsRiseWithPlateAndGrid)
{
    const ValveModel triode = ValveModel::koren12AX7();
    const ValveModel pentode = ValveModel::korenEL34();

    // A 12AX7 at 250 V, -2 V conducts about a milliampere.
    const double ip = triode.plateCurrent (250.0, -2.0, 0.0);
    EXPECT_GT (ip, 0.3e-3);
    EXPECT_LT (ip, 3e-3);

    for (int g = 0; g < 4; ++g)
        for (int p = 0; p < 6; ++p)
        {
            const double vg = -2.0 + 0.5 * g;
            const double vp = 100.0 + 50.0 * p;
            EXPECT_LT (triode.plateCurrent (vp, vg, 0.0), triode.plateCurrent (vp + 50.0, vg, 0.0));
            EXPECT_LT (triode.plateCurrent (vp, vg, 0.0), triode.plateCurrent (vp, vg + 0.5, 0.0));
            EXPECT_LT (pentode.plateCurrent (vp, 10.0 * vg, 250.0),
                       pentode.plateCurrent (vp + 50.0, 10.0 * vg, 250.0));
            EXPECT_LT (pentode.plateCurrent (vp, 10.0 * vg, 250.0),
                       pentode.plateCurrent (vp, 10.0 * vg + 5.0, 250.0));
        }

    ValveModel shifted = triode;
    shifted.gridOffset = 0.5;
    EXPECT_EQ (shifted.plateCurrent (250.0, -2.0, 0.0), ip) << "the offset applies only when switched on";
    shifted.addGridOffset = true;
    EXPECT_EQ (shifted.plateCurrent (250.0, -2.0, 0.0), triode.plateCurrent (250.0, -1.5, 0.0));
}
