#include "engine/TaperedValue.h"

#include <cmath>

double TaperedValue::setValue (double x)
{
    const double old = value;

    if (twoSegmentTaper)
    {
        // Two straight segments meeting at 0.1 for mid travel.
        value = x < 0.5 ? 0.2 * x : 1.8 * x - 0.8;
    }
    else if (audioTaper)
    {
        // Rational approximation of a logarithmic pot: 0.5 gives 0.095 (about -20.4 dB).
        if (x < 0.0)
            x = 0.0;
        else if (x > 1.0)
            x = 1.0;
        value = x / (9.526315791 - 8.526315791 * x);
    }
    else
    {
        value = x;
    }

    const double d = std::abs (value - old);
    if (d > 1e-9)
        changed = true;
    return d;
}
