#include "vuzara/dsp/ValveStages.h"

#include "vuzara/dsp/BracketedSolver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A 12AX7 stage: B+ 250 V, 100 kOhm plate, 1.5 kOhm cathode, its operating point solved.
TriodeStage solvedTriode()
{
    TriodeStage stage{250.0, 100.0e3, 1.5e3, 100.0e3, 0.0, 0.0, 0.0, 0.0, ValveModel::fitted12AX7()};
    solveBracketed ([&] (double ip) { return stage.operatingPointResidual (ip); }, 0.0, 250.0 / 100.0e3,
                    1e-9);
    return stage;
}
} // namespace

// The plain triode stage: its operating point satisfies the valve curve, and the load-line
// closure, which reads the grid voltage through a reference, inverts: a grid driven lower gives
// less plate current and a higher plate voltage, each on the line of slope -1 / loadResistance.
TEST (TriodeStage, LoadLineThroughTheOperatingPoint)
{
    TriodeStage stage = solvedTriode();
    const double vk = stage.cathodeVoltage;
    EXPECT_NEAR (stage.plateCurrent, stage.model.plateCurrent (stage.plateVoltage - vk, -vk, 0.0), 1e-12);
    // The node voltages belong to the last trial current, within the solver's 1e-9 A of it.
    EXPECT_NEAR (stage.plateVoltage, 250.0 - stage.plateCurrent * 100.0e3, 1e-9 * 100.0e3);

    double grid = -vk;
    const auto residual = stage.loadLineResidualAt (grid);
    double previousPlate = 0.0;
    for (const double swing : {1.0, 0.0, -1.0})
    {
        grid = -vk + swing;
        const double v = solveBracketed (residual, 0.0, 250.0, 1e-9);
        SCOPED_TRACE (swing);
        EXPECT_DOUBLE_EQ (stage.signalPlateCurrent, stage.model.plateCurrent (v, grid, 0.0));
        EXPECT_NEAR (v - stage.plateVoltage, (stage.plateCurrent - stage.signalPlateCurrent) * 100.0e3, 1e-6);
        EXPECT_GT (v, previousPlate);
        previousPlate = v;
    }
}

// The pentode stage's residuals: the screen current is 1e-30 A where vs / mu + vg is not above 0
// and (vs / mu + vg)^ex / kg2 above it; the plate drops by twice the plate current times the load.
TEST (PentodeStage, Residuals)
{
    PentodeStage stage{ValveModel::korenEL34(), 0.0, 2.0e3, 1.0, 5.0e-3};

    // A screen that draws no current leaves exactly the 1e-30 A term, at and below the threshold.
    EXPECT_EQ (stage.screenResidual (0.0, -5.0), -1e-30);
    EXPECT_EQ (stage.screenResidual (55.0, -5.0), -1e-30 - 55.0);

    stage.supplyVoltage = 300.0;
    stage.screenResistance = 1.0e3;
    const double s = 250.0 / 11.0 - 10.0;
    EXPECT_NEAR (stage.screenResidual (250.0, -10.0), 300.0 - std::pow (s, 1.35) / 4200.0 * 1.0e3 - 250.0,
                 1e-9);

    // Screen at 300 - 5 mA x 1 kOhm = 295 V.
    const double ip = stage.model.pentodePlateCurrent (200.0, -10.0, 295.0);
    EXPECT_GT (ip, 1e-3);
    EXPECT_NEAR (stage.plateResidual (200.0, -10.0), 200.0 - 300.0 + 2.0 * ip * 2.0e3, 1e-9);

    // Solving the screen and then the plate gives voltages inside the supply.
    const double vs =
        solveBracketed ([&] (double v) { return stage.screenResidual (v, -10.0); }, 0.0, 300.0, 1e-9);
    EXPECT_GT (vs, 0.0);
    EXPECT_LT (vs, 300.0);
    const double vp =
        solveBracketed ([&] (double v) { return stage.plateResidual (v, -10.0); }, 0.0, 300.0, 1e-9);
    EXPECT_LT (std::abs (stage.plateResidual (vp, -10.0)), 1e-9);
    EXPECT_GT (vp, 0.0);
    EXPECT_LT (vp, 300.0);
}
