/*
 * Reads a descending table with clamped linear interpolation; interpolate copies its input and
 * delegates to interpolateInPlace, so both share the same limits and scratch fields.
 */
#include "engine/InterpolatedTable.h"

InterpolatedTable::InterpolatedTable()
    : lookupInPlace (&InterpolatedTable::interpolateInPlace)
    , lookup (&InterpolatedTable::interpolate)
{
}

void InterpolatedTable::interpolateInPlace (InterpolatedTable& t, double& x)
{
    if (x >= t.upperLimit)
    {
        x = t.data[0];
    }
    else if (x <= t.lowerLimit)
    {
        x = t.data[t.count - 1];
    }
    else if (x != x)
    {
        // Not a number: it fails both limit tests and must not index the points; it stays NaN.
    }
    else
    {
        // With origin 4 and scale 1000, x = 3.9985 gives position 1.5: index 1, fraction 0.5,
        // midway between points 1 and 2.
        t.position = (t.origin - x) * t.scale;
        t.index = static_cast<int> (t.position);
        t.fraction = t.position - t.index;
        t.lowerValue = t.data[t.index];
        t.upperValue = t.data[t.index + 1];
        x = (t.upperValue - t.lowerValue) * t.fraction + t.lowerValue;
    }
}

void InterpolatedTable::interpolate (InterpolatedTable& t, const double& x, double& result)
{
    result = x;
    interpolateInPlace (t, result);
}
