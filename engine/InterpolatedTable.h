#pragma once

// General lookup object with clamped linear interpolation. The points run downwards from
// origin: position = (origin - x) x scale. The record does not own data: whoever fills the
// table provides and releases the points, and keeps upperLimit <= origin and
// (origin - lowerLimit) x scale <= count - 1 so that every interpolation stays inside them.
struct InterpolatedTable
{
    // Routine members, installed by the constructor.
    void (*lookupInPlace) (InterpolatedTable& table, double& x);
    void (*lookup) (InterpolatedTable& table, const double& x, double& result);

    int count;
    double upperLimit;
    double lowerLimit;
    double origin;
    double scale;

    // Scratch values of the last interpolation, kept for inspection: no lookup reads them back.
    double position;
    double fraction;
    int index;
    double lowerValue;
    double upperValue;

    double* data;

    // Installs the two routines; sets nothing else.
    InterpolatedTable();

    // The routines behind lookupInPlace and lookup (a data member and a function cannot share
    // a name). x at or above upperLimit gives the first point, at or below lowerLimit the
    // last. A NaN never indexes the points: the result is NaN and the scratch values keep
    // those of the last real lookup.
    static void interpolateInPlace (InterpolatedTable& table, double& x);
    static void interpolate (InterpolatedTable& table, const double& x, double& result);
};
