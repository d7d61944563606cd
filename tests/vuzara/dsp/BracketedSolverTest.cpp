#include "vuzara/dsp/BracketedSolver.h"

#include "vuzara/dsp/ValveStages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
// A residual that records every point at which the solver evaluates it.
struct Recorded
{
    std::function<double (double)> residual;
    std::vector<double> points;

    std::function<double (double)> callable()
    {
        return [this] (double x)
        {
            points.push_back (x);
            return residual (x);
        };
    }
};
} // namespace

// The solver's stopping rules on small residuals, each checked by where it evaluated: both ends
// first, then one estimate per step; the result is always the last estimate.
TEST (SolveBracketed, StoppingRules)
{
    struct Case
    {
        const char* what;
        std::function<double (double)> residual;
        double lo, hi, tolerance;
        size_t evaluations;   // 0: any number up to 502
        double firstEstimate; // NaN: not checked
    };
    const double unchecked = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"root inside", [] (double x) { return x * x * x - 2.0; }, 0.0, 2.0, 1e-12, 0, unchecked},
        // The secant of a straight line hits its root exactly: the search stops at once.
        {"exact zero", [] (double x) { return x - 0.5; }, 0.0, 1.0, 0.0, 3, 0.5},
        // No estimate ever meets the tolerance: 500 estimates, the last one returned.
        {"no sign change", [] (double x) { return x * x + 1.0; }, -1.0, 2.0, 1e-9, 502, unchecked},
        // Equal end residuals: the first estimate is 0, clamped into the interval.
        {"f (lo) = f (hi), above 0", [] (double x) { return (x - 2.0) * (x - 2.0) - 0.25; }, 1.0, 3.0, 1e-9,
         0, 1.0},
        {"f (lo) = f (hi), below 0", [] (double x) { return (x + 2.0) * (x + 2.0) - 0.25; }, -3.0, -1.0, 1e-9,
         0, -1.0},
    };

    for (const auto& c : cases)
    {
        Recorded f{c.residual, {}};
        const double x = solveBracketed (f.callable(), c.lo, c.hi, c.tolerance);

        ASSERT_GE (f.points.size(), 3u) << c.what;
        EXPECT_EQ (f.points[0], c.lo) << c.what;
        EXPECT_EQ (f.points[1], c.hi) << c.what;
        EXPECT_EQ (x, f.points.back()) << c.what;
        EXPECT_LE (f.points.size(), 502u) << c.what;
        if (c.evaluations != 0)
        {
            EXPECT_EQ (f.points.size(), c.evaluations) << c.what;
        }
        if (!std::isnan (c.firstEstimate))
        {
            EXPECT_EQ (f.points[2], c.firstEstimate) << c.what;
        }
        for (size_t k = 2; k < f.points.size(); ++k)
        {
            EXPECT_GE (f.points[k], c.lo) << c.what;
            EXPECT_LE (f.points[k], c.hi) << c.what;
        }
    }
}

// With a root inside, the search stops at the first estimate below the tolerance, not later.
TEST (SolveBracketed, StopsAtFirstEstimateWithinTolerance)
{
    for (const double tolerance : {1e-3, 1e-8, 1e-13})
    {
        Recorded f{[] (double x) { return std::exp (x) - 3.0; }, {}};
        const double x = solveBracketed (f.callable(), -2.0, 4.0, tolerance);

        EXPECT_LT (std::abs (f.residual (x)), tolerance);
        EXPECT_NEAR (x, std::log (3.0), 2.0 * tolerance);
        for (size_t k = 2; k + 1 < f.points.size(); ++k)
            EXPECT_GE (std::abs (f.residual (f.points[k])), tolerance) << "estimate " << k - 2;
        EXPECT_LT (f.points.size(), 100u) << "the Illinois step keeps the search short";
    }
}

// The Illinois step halves the residual of the end that stayed put twice in a row: a rising
// convex residual keeps its upper end, its concave mirror image the lower one. Either way the
// search meets a tight tolerance in at most 18 evaluations (it takes 12 to 15); plain false
// position on the end that stays, or halving the end that moved, needs 50 to 400.
TEST (SolveBracketed, IllinoisStepOnEitherEnd)
{
    struct Case
    {
        const char* what;
        std::function<double (double)> residual;
        double lo, hi, root;
    };
    const Case cases[] = {
        {"convex", [] (double x) { return std::exp (x) - 3.0; }, -2.0, 4.0, std::log (3.0)},
        {"concave", [] (double x) { return 3.0 - std::exp (-x); }, -4.0, 2.0, -std::log (3.0)},
    };

    for (const auto& c : cases)
        for (const double tolerance : {1e-3, 1e-8, 1e-13})
        {
            SCOPED_TRACE (c.what);
            SCOPED_TRACE (tolerance);
            Recorded f{c.residual, {}};
            const double x = solveBracketed (f.callable(), c.lo, c.hi, tolerance);

            EXPECT_LT (std::abs (c.residual (x)), tolerance);
            EXPECT_NEAR (x, c.root, 2.0 * tolerance);
            EXPECT_LE (f.points.size(), 18u);
        }
}

TEST (SolveBracketed, EmptyResidualRaisesBadFunctionCall)
{
    const std::function<double (double)> empty;
    EXPECT_THROW (solveBracketed (empty, 0.0, 1.0, 1e-6), std::bad_function_call);
}

// Residuals that overflow (a current of exp above 709.78, or residuals too large to interpolate
// between) give a result inside the interval, and the search ends.
TEST (SolveBracketed, OverflowingResidualsStayInInterval)
{
    PentodeStage pentode{ValveModel::korenEL34(), 300.0, 10.0e3, 1.0e3, 1.0e-3};
    TriodeStage triode{250.0, 100.0e3, 1.5e3, 100.0e3, 150.0, 1.5, 1.0e-3, 0.0, ValveModel::fitted12AX7()};

    struct Case
    {
        const char* what;
        std::function<double (double)> residual;
        double lo, hi;
    };
    const Case cases[] = {
        // A grid driven far positive: the pentode's plate current is infinite everywhere.
        {"pentode plate, infinite current", [&] (double vp) { return pentode.plateResidual (vp, 1.0e4); },
         0.0, 300.0},
        // The fitted triode: infinite cathode and grid currents, whose difference is NaN.
        {"triode load line, NaN current", [&] (double v) { return triode.loadLineResidual (v, 300.0); }, 0.0,
         250.0},
        // Finite residuals so large that fa b and fb a overflow to the same infinity.
        {"step of +-8e307", [] (double x) { return x > 0.0 ? 8e307 : -8e307; }, -4.0, 4.0},
    };
    ASSERT_EQ (pentode.model.pentodePlateCurrent (150.0, 1.0e4, 299.0),
               std::numeric_limits<double>::infinity());
    ASSERT_TRUE (std::isnan (triode.model.plateCurrent (100.0, 300.0, 0.0)));

    for (const auto& c : cases)
    {
        Recorded f{c.residual, {}};
        const double x = solveBracketed (f.callable(), c.lo, c.hi, 1e-6);
        EXPECT_GE (x, c.lo) << c.what;
        EXPECT_LE (x, c.hi) << c.what;
        EXPECT_LE (f.points.size(), 502u) << c.what;
    }
}
