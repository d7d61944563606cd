#pragma once

#include "engine/LookupTable.h"
#include "vuzara/dsp/NewtonRaphson.h"
#include "vuzara/dsp/ValveModel.h"

#include <cstdint>

namespace vuzara
{
// A common-cathode triode stage: B+ through the plate resistor to the plate, the cathode
// through its resistor to ground, the grid at 0 V DC. solveOperatingPoint finds the DC plate
// current and leaves the start values of a per-sample Newton-Raphson iteration, which a concrete
// stage supplies through evaluate (the class stays abstract).
//
// Every instance holds one reference to a table shared by all of them: ln (1 + e^t), the soft
// knee common to every valve equation here, for t from +40 down to -40 at 100 points per unit.
// The first instance creates it, the last one deletes it; the reference count and the table
// are changed only under a juce::SpinLock, so stages may be created and destroyed on any thread.
class TriodeCommonCathode : public NewtonRaphson<double>
{
public:
    // Takes a reference to the shared table, creating it for the first stage. Throws
    // std::bad_alloc when the table cannot be made; nothing is held then.
    TriodeCommonCathode();
    // Gives the reference back (releaseSharedTable).
    ~TriodeCommonCathode() override;

    TriodeCommonCathode (const TriodeCommonCathode&) = delete;
    TriodeCommonCathode& operator= (const TriodeCommonCathode&) = delete;

    // Hooks of a concrete stage's per-sample iteration; they do nothing here.
    virtual void prepare (double sampleRate);
    // Stores x and its two scaled forms; returns x times inputCoefficientA.
    virtual double setInput (double x);
    virtual double getOutput();
    virtual void reset();
    virtual void updateCoefficients();
    // Solves the DC operating point by solveBracketed of operatingPointResidual on
    // [0, supplyVoltage / plateResistance] (tolerance 1e-6 A) and sets the iteration's start values.
    virtual void solveOperatingPoint();

    // ip - (the valve's plate current at the node voltages that ip sets up); writes the node
    // voltages and plateCurrent into the stage.
    double operatingPointResidual (double ip);

    // The shared table while any stage exists, else nullptr; and the number of stages holding it.
    static const LookupTable* getSharedTable();
    static std::int32_t getSharedTableReferences();

    double supplyVoltage = 250.0;
    double plateResistance = 100.0e3;
    double cathodeResistance = 1.5e3;
    double inputCoefficientA = 1.0;
    double operatingPlateVoltage = 0.0;
    double cathodeVoltage = 0.0;
    double inputCoefficientB = 0.0;
    double input = 0.0;
    double scaledInputA = 0.0;
    double scaledInputB = 0.0;
    double plateCurrent = 0.0;
    double plateVoltage = 0.0;
    double nodeCathodeVoltage = 0.0;
    double plateCathodeVoltage = 0.0;
    double gridCathodeVoltage = 0.0;
    double plateGridVoltage = 0.0;
    double cathodeGridVoltage = 0.0;
    double newtonEstimate = 0.0;
    double newtonProbe = 0.0;
    double newtonStep = 0.0;
    double previousPlateCurrent = 0.0;
    double history[3] = {0.0, 0.0, 0.0};
    ValveModel model = ValveModel::fitted12AX7();

protected:
    // This stage's reference to the shared table.
    const LookupTable* const sharedTable;

private:
    static const LookupTable* acquireSharedTable();
    static void releaseSharedTable();
};
} // namespace vuzara
