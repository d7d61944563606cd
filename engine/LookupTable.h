#pragma once

#include "engine/AlwaysInline.h"

// Evenly spaced points over an input range, read with clamped linear interpolation.
// Point i belongs to the input max - i / scale, so the points run downwards from max to min.
struct LookupTable
{
    int count;    // number of points
    double scale; // points per volt
    double max;   // upper input limit; point 0 belongs to it
    double min;   // lower input limit; point count - 1 belongs to it
    double* data; // count points, owned with the record
};

namespace
{
// Linear interpolation between the neighbouring points of an x within [min, max]. Internal
// linkage: each file that includes this has its own copy, compiled for that file's instruction set.
ROZ_ALWAYS_INLINE double interpolateLookup (const LookupTable& t, double x)
{
    const double f = (t.max - x) * t.scale;
    const int i = static_cast<int> (f);
    if (i >= t.count - 1)
        return t.data[t.count - 1];
    return t.data[i] + (t.data[i + 1] - t.data[i]) * (f - i);
}

// clampedLookup without branches on the signal, for the block forms: a value beyond the range
// takes the limit, a NaN reads the table at 0 V.
ROZ_ALWAYS_INLINE double selectClampedLookup (const LookupTable& t, double x)
{
    x = x > t.max ? t.max : x;
    x = x < t.min ? t.min : x;
    x = x != x ? 0.0 : x;
    return interpolateLookup (t, x);
}
} // namespace

// Creates the op-amp rail curve table {8001 points, 1000 per volt, +4 V .. -4 V} on the heap,
// filled with the stored curve minus the 4.5 V supply bias. Throws std::bad_alloc when the
// storage cannot be obtained; nothing stays allocated then.
LookupTable* createRailCurveTable();

// Releases the points, then the record. Accepts nullptr.
void releaseLookupTable (LookupTable* table) noexcept;

// Clamps x to [min, max] and interpolates linearly between neighbouring points.
// A NaN never indexes the points: it reads the table at 0 V (the middle of the op-amp's
// swing), so a bad input sample cannot poison anything that is built from the result.
inline double clampedLookup (const LookupTable& t, double x)
{
    if (x > t.max)
        x = t.max;
    else if (x < t.min)
        x = t.min;
    else if (x != x)
        x = 0.0;

    return interpolateLookup (t, x);
}
