/*
 * Checks a table lookup that clamps at its limits and interpolates linearly between points, in an
 * in-place form and one that writes to a separate result. Both are called through pointers held in
 * the table, with the table itself passed as first argument.
 */
#include "engine/InterpolatedTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Five points over +1 .. -1 (origin +1, two points per unit), running downwards.
struct FiveUnitTable
{
    double points[5] = {10.0, 5.0, 0.0, -5.0, -20.0};
    InterpolatedTable table;

    FiveUnitTable()
    {
        table.count = 5;
        table.upperLimit = 1.0;
        table.lowerLimit = -1.0;
        table.origin = 1.0;
        table.scale = 2.0;
        // Points into this same object, so the fixture has to outlive each lookup.
        table.data = points;
    }
};
} // namespace

TEST (InterpolatedTable, ConstructorInstallsBothRoutines)
{
    InterpolatedTable t;
    EXPECT_EQ (t.lookupInPlace, &InterpolatedTable::interpolateInPlace);
    EXPECT_EQ (t.lookup, &InterpolatedTable::interpolate);
}

TEST (InterpolatedTable, LimitsGiveEndPointsAndInsideInterpolates)
{
    FiveUnitTable f;
    struct Case
    {
        double x, expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // For x = 0.75 the position is (1 - 0.75) * 2 = 0.5, halfway between 10 and 5, hence 7.5. The
    // last case is the nearest double inside the lower limit.
    const Case cases[] = {
        {1.0, 10.0},
        {3.0, 10.0},
        {inf, 10.0},
        {-1.0, -20.0},
        {-5.0, -20.0},
        {-inf, -20.0},
        {0.75, 7.5},
        {0.0, 0.0},
        {-0.25, -2.5},
        {-0.75, -12.5},
        {std::nextafter (-1.0, 0.0), -20.0},
    };
    for (const auto& c : cases)
    {
        double x = c.x;
        f.table.lookupInPlace (f.table, x);
        EXPECT_NEAR (x, c.expected, 1e-9) << "in place, x = " << c.x;

        // No case expects 123, so a lookup that wrote nothing would fail.
        double result = 123.0;
        f.table.lookup (f.table, c.x, result);
        EXPECT_NEAR (result, c.expected, 1e-9) << "lookup, x = " << c.x;
    }

    // Scratch values of the last interpolation: -0.75 sits a half step past point 3.
    double x = -0.75;
    f.table.lookupInPlace (f.table, x);
    EXPECT_EQ (f.table.index, 3);
    EXPECT_DOUBLE_EQ (f.table.position, 3.5);
    EXPECT_DOUBLE_EQ (f.table.fraction, 0.5);
    EXPECT_EQ (f.table.lowerValue, -5.0);
    EXPECT_EQ (f.table.upperValue, -20.0);
}

TEST (InterpolatedTable, NotANumberNeverIndexesThePoints)
{
    FiveUnitTable f;
    double x = 0.25;
    f.table.lookupInPlace (f.table, x); // leaves scratch values of a real lookup
    // 0.25 gives position 1.5 and so index 1. NaN fails every ordered comparison, and an unchanged
    // index shows it never got as far as choosing a point.
    const int index = f.table.index;

    x = std::numeric_limits<double>::quiet_NaN();
    f.table.lookupInPlace (f.table, x);
    EXPECT_TRUE (std::isnan (x));
    EXPECT_EQ (f.table.index, index);

    double result = 0.0;
    f.table.lookup (f.table, std::numeric_limits<double>::quiet_NaN(), result);
    EXPECT_TRUE (std::isnan (result));
}
