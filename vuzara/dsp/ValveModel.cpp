#include "vuzara/dsp/ValveModel.h"

#include <cmath>

namespace
{
double sign (double x)
{
    return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0);
}

// Ip = gain |E1|^ex (1 + sgn E1): zero wherever E1 <= 0.
double korenCurrent (const ValveModel& m, double e1)
{
    return m.gain * std::pow (std::abs (e1), m.ex) * (1.0 + sign (e1));
}

// Koren's pentode: E1 = (vs / kp) ln (1 + e^(kp (1/mu + vg / vs))), Ip scaled by atan (vp / kvb).
double korenPentode (const ValveModel& m, double vp, double vg, double vs)
{
    const double e1 = (vs / m.kp) * std::log (1.0 + std::exp (m.kp * (1.0 / m.mu + vg / vs)));
    return korenCurrent (m, e1) * std::atan (vp / m.kvb);
}
} // namespace

double ValveModel::plateCurrent (double vp, double vg, double vg2) const
{
    if (useFittedCurve && modelId == model12AX7)
    {
        // Cathode current minus grid current; 0.009689922480620155 is 1 / 103.2, the fit's mu.
        const double ik =
            0.002242 *
            std::pow (std::log (1.0 + std::exp (3.4 * (vp * 0.009689922480620155 + vg))) / 3.4, 1.26);
        const double ig =
            0.0006177 * std::pow (std::log (1.0 + std::exp (9.901 * vg)) / 9.901, 1.314) + 8.025e-8;
        return ik - ig + 1e-12;
    }

    double ip;
    if (isPentode)
    {
        // A screen at exactly 0 V divides by 1e-25 instead of 0.
        ip = korenPentode (*this, vp, vg, vg2 + 1e-25);
    }
    else
    {
        const double grid = addGridOffset ? vg + gridOffset : vg;
        const double e1 =
            (vp / kp) * std::log (1.0 + std::exp (kp * (1.0 / mu + grid / std::sqrt (kvb + vp * vp))));
        ip = korenCurrent (*this, e1);
    }

    // At least 2e-12 A; written so that a NaN is not replaced.
    return (ip < 1e-12 ? 1e-12 : ip) + 1e-12;
}

double ValveModel::pentodePlateCurrent (double vp, double vg1, double vg2) const
{
    return korenPentode (*this, vp + 1e-25, vg1 + 1e-25, vg2 + 1e-25) + 1e-25;
}

ValveModel ValveModel::fitted12AX7()
{
    ValveModel m = koren12AX7();
    m.useFittedCurve = true;
    return m;
}

ValveModel ValveModel::koren12AX7()
{
    ValveModel m;
    m.modelId = model12AX7;
    m.mu = 100.0;
    m.ex = 1.4;
    m.gain = 1.0 / 1060.0;
    m.kp = 600.0;
    m.kvb = 300.0;
    return m;
}

ValveModel ValveModel::korenEL34()
{
    ValveModel m;
    m.isPentode = true;
    m.mu = 11.0;
    m.ex = 1.35;
    m.gain = 1.0 / 650.0;
    m.kg2 = 4200.0;
    m.kp = 60.0;
    m.kvb = 24.0;
    return m;
}
