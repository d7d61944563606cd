#pragma once

// One control of the circuit channel: the processor writes a parameter value / 10 through
// setValue(), which applies the control's potentiometer taper and marks the control changed.
struct TaperedValue
{
    double value = 0.0;
    bool changed = false;
    bool twoSegmentTaper = false;
    bool audioTaper = false;

    // Stores x through the taper; returns |new value - old value| and marks the record changed
    // when that exceeds 1e-9. Nothing here clears the mark.
    double setValue (double x);
};
