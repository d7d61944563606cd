/*
 * Evaluates the circuit equations of a triode and a pentode stage as residuals that are zero at
 * the solution. The triode's operating point has to be settled before the load line is used,
 * because loadLineResidual reads the plateVoltage and plateCurrent left by the latest
 * operating-point trial.
 */
#include "vuzara/dsp/ValveStages.h"

#include <cmath>

double TriodeStage::operatingPointResidual (double ip)
{
    cathodeVoltage = ip * cathodeResistance;
    plateVoltage = supplyVoltage - ip * plateResistance;
    plateCurrent = model.plateCurrent (plateVoltage - cathodeVoltage, 0.0 - cathodeVoltage, 0.0);
    return ip - plateCurrent;
}

double TriodeStage::loadLineResidual (double v, double vg)
{
    const double current = model.plateCurrent (v, vg, 0.0);
    signalPlateCurrent = current;
    return v - plateVoltage - (plateCurrent - current) * loadResistance;
}

double PentodeStage::screenResidual (double vs, double vg) const
{
    const double s = vs / model.mu + vg;
    // The power is taken through a logarithm, so s has to be above 0 to enter that branch.
    const double is = s > 0.0 ? std::exp (std::log (s) * model.ex) / model.kg2 : 1e-30;
    return supplyVoltage - is * screenResistance - vs;
}

double PentodeStage::plateResidual (double vp, double vg) const
{
    const double vs = supplyVoltage - screenCurrent * screenResistance;
    const double ip = model.pentodePlateCurrent (vp, vg, vs);
    return vp - (supplyVoltage - 2.0 * ip * plateLoadResistance);
}
