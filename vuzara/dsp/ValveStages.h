#pragma once

#include "vuzara/dsp/ValveModel.h"

// A triode stage solved with plain residual functions: B+ through the plate resistor, a
// cathode resistor, and a load line through the operating point for the signal. The residuals
// write the values they compute into the record.
struct TriodeStage
{
    double supplyVoltage = 0.0;
    double plateResistance = 0.0;
    double cathodeResistance = 0.0;
    double loadResistance = 0.0; // resistance of the load line through the operating point
    double plateVoltage = 0.0;   // operating point: plate, cathode, plate current
    double cathodeVoltage = 0.0;
    double plateCurrent = 0.0;
    double signalPlateCurrent = 0.0; // plate current of the latest load-line trial
    ValveModel model;

    // ip minus the valve's plate current at the node voltages that ip sets up.
    double operatingPointResidual (double ip);

    // For the plate-cathode voltage v on trial and the grid-cathode voltage vg:
    // v - plateVoltage - (plateCurrent - I (v, vg)) loadResistance, storing I in signalPlateCurrent.
    double loadLineResidual (double v, double vg);

    // loadLineResidual of v alone, reading the grid voltage through a reference, so that one
    // closure serves every grid voltage the caller steps through.
    struct LoadLineResidual
    {
        TriodeStage& stage;
        const double& gridVoltage;
        double operator() (double v) const { return stage.loadLineResidual (v, gridVoltage); }
    };
    LoadLineResidual loadLineResidualAt (const double& gridVoltage) { return {*this, gridVoltage}; }
};

// A pentode stage: plate and screen fed from one supply, the screen through its own resistor.
struct PentodeStage
{
    ValveModel model;
    double supplyVoltage = 0.0; // plate and screen supply
    double plateLoadResistance = 0.0;
    double screenResistance = 0.0;
    double screenCurrent = 0.0;

    // For the screen voltage vs on trial and the grid voltage vg: the supply minus the drop of
    // the screen current across the screen resistor, minus vs. The screen current is
    // (vs / mu + vg)^ex / kg2, and 1e-30 A where vs / mu + vg is not above 0.
    double screenResidual (double vs, double vg) const;

    // For the plate voltage vp on trial and the grid voltage vg, with the screen at the supply
    // minus screenCurrent times screenResistance: vp - (supply - 2 Ip plateLoadResistance). The
    // plate drops by twice the plate current times the plate load.
    double plateResidual (double vp, double vg) const;
};
