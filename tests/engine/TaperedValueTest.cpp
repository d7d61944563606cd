/*
 * Checks setValue on the audio, linear and two-segment curves, then its change flag and returned
 * difference. The last test drives one object throughout, so its steps depend on their order.
 */
#include "engine/TaperedValue.h"

#include <gtest/gtest.h>

namespace
{
TaperedValue audio()
{
    TaperedValue t;
    t.audioTaper = true;
    return t;
}
} // namespace

TEST (TaperedValue, AudioTaperTable)
{
    struct Case
    {
        double in, expected;
    };
    const Case cases[] = {{0.0, 0.0}, {0.25, 0.0338}, {0.5, 0.094999999986}, {0.75, 0.2395}, {1.0, 1.0},
                          {1.3, 1.0}, {-0.2, 0.0}};
    for (const auto& c : cases)
    {
        auto t = audio();
        t.setValue (c.in);
        // 0.0338 and 0.2395 are given to four decimals, so they may be off by half a last digit,
        // 5e-5.
        const double tol = (c.in == 0.25 || c.in == 0.75) ? 5e-5 : 1e-12;
        EXPECT_NEAR (t.value, c.expected, tol) << "x = " << c.in;
    }
}

TEST (TaperedValue, LinearIsUnclampedAndTwoSegmentMeetsAtPointOne)
{
    TaperedValue lin;
    lin.setValue (1.3);
    EXPECT_DOUBLE_EQ (lin.value, 1.3);

    TaperedValue two;
    two.twoSegmentTaper = true;
    two.audioTaper = true; // ignored while the two-segment taper is set
    for (double x : {0.0, 0.25, 0.5, 0.75, 1.0})
    {
        two.setValue (x);
        // The segments meet at x = 0.5, where 0.2 * 0.5 and 0.9 - 0.8 both give 0.1.
        EXPECT_NEAR (two.value, x < 0.5 ? 0.2 * x : 1.8 * x - 0.8, 1e-15);
    }
    two.setValue (0.5);
    EXPECT_NEAR (two.value, 0.1, 1e-15);
}

TEST (TaperedValue, ChangeTestAndReturnedDifference)
{
    TaperedValue t;
    EXPECT_DOUBLE_EQ (t.setValue (0.0), 0.0);
    EXPECT_FALSE (t.changed);

    EXPECT_DOUBLE_EQ (t.setValue (1e-9), 1e-9); // exactly the limit: not a change
    EXPECT_FALSE (t.changed);

    // The difference counts from 1e-9, not 0: the previous call stored its value although it left
    // changed false.
    EXPECT_NEAR (t.setValue (0.5), 0.5 - 1e-9, 1e-15);
    EXPECT_TRUE (t.changed);

    t.changed = false;
    EXPECT_DOUBLE_EQ (t.setValue (0.5), 0.0);
    EXPECT_FALSE (t.changed);

    t.changed = true; // a repeated value leaves a pending mark alone
    t.setValue (0.5);
    EXPECT_TRUE (t.changed);
}
