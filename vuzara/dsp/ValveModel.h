#pragma once

#include <cstdint>

// Coefficients of one valve: its plate current as a function of its electrode voltages, by
// Koren's triode or pentode equation, or by the Dempwolf-Zoelzer triode equation with its 12AX7
// fit. A plain record; volts in, amperes out.
struct ValveModel
{
    // The valve type whose fitted curve is built in.
    static constexpr std::int32_t model12AX7 = 4;

    double gridOffset = 0.0;     // volts added to the grid voltage (triode) when addGridOffset is set
    bool addGridOffset = false;  // apply gridOffset
    bool isPentode = false;      // plateCurrent uses the pentode equation
    bool useFittedCurve = false; // with modelId 12AX7: the built-in fitted curve
    std::int32_t modelId = 0;    // valve type; only model12AX7 is interpreted
    double mu = 0.0;             // amplification factor
    double kg2 = 0.0;            // divisor of the screen current (pentode stage)
    double kp = 0.0;             // Koren's kp
    double kvb = 0.0;            // triode: added to vp^2; pentode: plate voltage scale under the arc tangent
    double gain = 0.0;           // multiplier of the plate current (1 / Koren's kg1)
    double ex = 0.0;             // current exponent

    // Plate current for the plate-cathode voltage vp, the grid-cathode voltage vg and the
    // screen-cathode voltage vg2 (ignored by the triode equations; triodes pass 0). The Koren
    // equations never give less than 2e-12 A (a NaN passes through); the fitted curve has no
    // lower bound. ln (1 + e^t) is evaluated as written, so t above about 709.78 gives an
    // infinite current.
    double plateCurrent (double vp, double vg, double vg2) const;

    // Koren's pentode equation with 1e-25 added to every voltage and to the result, no other bound.
    double pentodePlateCurrent (double vp, double vg1, double vg2) const;

    // The 12AX7 by its fitted curve.
    static ValveModel fitted12AX7();
    // The 12AX7 by Koren's triode equation (mu 100, ex 1.4, kg1 1060, kp 600, kvb 300).
    static ValveModel koren12AX7();
    // The EL34 by Koren's pentode equation (mu 11, ex 1.35, kg1 650, kg2 4200, kp 60, kvb 24).
    static ValveModel korenEL34();
};
