#include "engine/RailCurve.h"
#include "engine/LookupTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
struct TableDeleter
{
    void operator() (LookupTable* t) const { releaseLookupTable (t); }
};
using TablePtr = std::unique_ptr<LookupTable, TableDeleter>;

double inputOf (int i)
{
    return 4.0 - i / 1000.0;
}

// The straight line the op-amp follows away from the rails (table value, bias removed).
double line (double x)
{
    return 0.99996825 * x + 0.0000105;
}
} // namespace

TEST (RailCurve, TableShapeAndMeasuredPoints)
{
    TablePtr t (createRailCurveTable());
    ASSERT_EQ (t->count, 8001);
    EXPECT_EQ (t->scale, 1000.0);
    EXPECT_EQ (t->max, 4.0);
    EXPECT_EQ (t->min, -4.0);

    // Stored absolute volts on the 9 V supply; the table holds them minus 4.5 V.
    EXPECT_EQ (railCurve[0], 7.476274);
    EXPECT_EQ (railCurve[8000], 1.531887);

    struct Point
    {
        int index;
        double table;
    };
    const Point points[] = {
        {0, 2.976274},     {150, 2.976274},   {200, 2.976246},   {500, 2.970361},   {800, 2.952914},
        {1000, 2.923193},  {1100, 2.883450},  {1150, 2.846043},  {1200, 2.799285},  {1250, 2.749829},
        {1300, 2.699911},  {1500, 2.499931},  {2000, 1.999947},  {3000, 0.999979},  {4000, 0.000011},
        {5000, -0.999957}, {6000, -1.999926}, {6500, -2.499910}, {6700, -2.699890}, {6750, -2.749810},
        {6800, -2.799274}, {6850, -2.846072}, {6900, -2.883581}, {7000, -2.923475}, {7200, -2.951159},
        {7500, -2.962387}, {7800, -2.966692}, {8000, -2.968113},
    };
    for (const auto& p : points)
        EXPECT_NEAR (t->data[p.index], p.table, 1e-9) << "point " << p.index;
}

TEST (RailCurve, MonotoneLinearInTheMiddleFlatOnTheUpperRail)
{
    TablePtr t (createRailCurveTable());
    for (int i = 0; i + 1 < t->count; ++i)
        ASSERT_LE (t->data[i + 1], t->data[i]) << "curve rises from point " << i;

    // Between -2.6 V and +2.6 V the curve is the line within 1.2 uV (six-decimal rounding
    // and the measured points included).
    for (int i = 1400; i <= 6600; ++i)
        ASSERT_NEAR (t->data[i], line (inputOf (i)), 1.2e-6) << "at " << inputOf (i) << " V";

    // From +3.817 V (point 183) up to +4 V the output sits on the rail; just below it does not.
    for (int i = 0; i <= 183; ++i)
        ASSERT_NEAR (t->data[i], 2.976274, 1e-12) << "point " << i;
    EXPECT_LT (t->data[184], 2.976274 - 0.5e-6);

    // The bend into each rail starts from about 2.7 V: compressed against the line there.
    EXPECT_LT (t->data[1300], line (2.7) - 5e-6);
    EXPECT_GT (t->data[6700], line (-2.7) + 5e-6);
}

TEST (RailCurve, ClampedLookupAtAndBeyondTheLimits)
{
    TablePtr t (createRailCurveTable());
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double x, expected;
    };
    const Case cases[] = {
        {4.0, 2.976274},
        {4.5, 2.976274},
        {inf, 2.976274},
        {3.9, 2.976274},
        {3.8175, 2.976274},
        {-4.0, -2.968113},
        {-7.0, -2.968113},
        {-inf, -2.968113},
        {0.0, 0.000011},
        {-3.9995, 0.5 * (t->data[7999] + t->data[8000])},
        // A NaN reads the curve at 0 V instead of indexing with it.
        {std::numeric_limits<double>::quiet_NaN(), 0.000011},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (clampedLookup (*t, c.x), c.expected, 1e-9) << "x = " << c.x;

    // Just above the lower limit the interpolation still ends on the last point.
    EXPECT_NEAR (clampedLookup (*t, std::nextafter (-4.0, 0.0)), -2.968113, 1e-9);
}
