#include "vuzara/dsp/BracketedSolver.h"

#include <cmath>

double solveBracketed (const std::function<double (double)>& f, double lo, double hi, double tolerance)
{
    const std::function<double (double)> residual (f);

    double a = lo;
    double b = hi;
    double fa = residual (a);
    double fb = residual (b);
    double x = 0.0;
    int side = 0;

    for (int step = 0; step < 500; ++step)
    {
        // The secant through both working ends, only where its slope is a normal finite number.
        const double d = fa - fb;
        const double magnitude = std::abs (d);
        if (magnitude > 2.2250738585072014e-308 && magnitude < 1.7976931348623157e308)
        {
            const double candidate = (fa * b - fb * a) / d;
            // fa b and fb a can both overflow to the same infinity: their difference is NaN, which
            // the clamp below would let through.
            if (!std::isnan (candidate))
                x = candidate;
        }

        // Clamped to the given interval, not to the working ends.
        if (x > hi)
            x = hi;
        else if (x < lo)
            x = lo;

        const double fx = residual (x);
        if (std::abs (fx) < tolerance)
            break;

        if (fx * fb > 0.0)
        {
            b = x;
            fb = fx;
            if (side == -1)
                fa *= 0.5; // Illinois: halve the end that stayed twice in a row
            side = -1;
        }
        else if (fx * fa > 0.0)
        {
            a = x;
            fa = fx;
            if (side == +1)
                fb *= 0.5;
            side = +1;
        }
        else
        {
            break; // fx is 0, or a product is not a number
        }
    }

    return x;
}
