#pragma once

#include "engine/AlwaysInline.h"
#include "engine/LookupTable.h"

namespace
{
// One sample of the op-amp stage (OpAmpClippingStage below) on its weights and histories, held
// by the record or by a block form's copy of those fields under the same names. table is the rail
// curve, read by clampedLookup or, for the block forms (branchFree), by its form without branches
// on the signal: both give the same values. Returns vOut. Internal linkage: each file that
// includes this has its own copy, compiled for that file's instruction set.
template <typename Circuit, bool branchFree, typename Stage>
ROZ_ALWAYS_INLINE double processOpAmpStage (Stage& st, const LookupTable& table, double u)
{
    st.vin = u;

    // The op-amp's internal voltage if nothing clipped.
    const double e = st.s2 * st.predictS2Weight + st.s3 * st.predictS3Weight + st.s1 * st.predictS1Weight +
                     st.vin * st.predictVinWeight;
    st.vAmp = e;

    // Output swing limited by the rail curve; a NaN prediction reads the curve at 0 V.
    double g;
    if constexpr (branchFree)
        g = selectClampedLookup (table, e);
    else
        g = clampedLookup (table, e);
    st.vAmp = g;

    st.vOut = st.s1 * st.outputS1Weight + st.s2 * st.outputS2Weight + g * st.outputClippedWeight;
    st.vMinus = st.s1 * st.minusS1Weight + st.s2 * st.minusS2Weight + st.vOut * st.minusVOutWeight;
    st.vLeg = (st.vMinus * st.legVMinus - st.s2 * st.legS2) * st.recipA;

    // C3 is charged with the clipped voltage g, not with the prediction.
    if constexpr (Circuit::companionFactor == 2)
    {
        st.s1 = (st.vOut - st.vMinus) * st.historyG1 - st.s1;
        st.s2 = (st.vMinus - st.vLeg) * st.historyG2 - st.s2;
        st.s3 = st.historyG3 * g - st.s3;
    }
    else
    {
        st.s1 = (st.vOut - st.vMinus) * st.historyG1;
        st.s2 = (st.vMinus - st.vLeg) * st.historyG2;
        st.s3 = st.historyG3 * g;
    }

    return st.vOut;
}
} // namespace

// Everything an op-amp stage holds but its rail curve: a plain value, as a new stage holds it
// until prepare.
struct OpAmpStageState
{
    // Node voltages of the latest sample. They are kept for inspection: the next sample starts
    // from the histories s1..s3, and vAmp (the prediction, then the clipped voltage) is never read.
    // The channel's block form writes them once, at the end of each block, with the values of the
    // block's last sample.
    double vin = 0.0, vMinus = 0.0, vOut = 0.0, vLeg = 0.0, vAmp = 0.0;

    // Model and component values (set by prepare). Only prepare reads them, to compute the
    // weights; process reads the weights.
    double Rk = 0.0, Ro = 0.0, C3 = 0.0, Rf = 0.0, Rp = 0.0, C1 = 0.0, C2 = 0.0;

    // Companion conductances of C1, C2, C3.
    double G1 = 0.0, G2 = 0.0, G3 = 0.0;

    // Capacitor histories: s1 on vOut - vMinus, s2 on vMinus - vLeg, s3 on vAmp.
    double s1 = 0.0, s2 = 0.0, s3 = 0.0;

    double gm = 0.0;

    // Weights of the four linear solutions, each kept as numerator and reciprocal determinant.
    // Prediction of vAmp (whole circuit, determinant D).
    double predictS1 = 0.0, predictS2 = 0.0, predictS3 = 0.0, predictVin = 0.0, recipD = 0.0;
    // vOut from the clipped source (passive network, determinant Dp).
    double outputS1 = 0.0, outputS2 = 0.0, outputClipped = 0.0, recipDp = 0.0;
    // vMinus from vOut (determinant Dm).
    double minusS1 = 0.0, minusS2 = 0.0, minusVOut = 0.0, recipDm = 0.0;
    // vLeg from vMinus (determinant a = 1 + G2 Rp).
    double legVMinus = 0.0, legS2 = 0.0, recipA = 0.0;

    // Set by prepare from the weights above: each numerator times its reciprocal determinant, the
    // very products process would otherwise form on every sample, and the history conductances
    // (2 G for the trapezoidal histories, G for backward Euler). Multiplying a difference by 2 G
    // rounds once, as multiplying it by 2 (exact) and then by G does.
    double predictS1Weight = 0.0, predictS2Weight = 0.0, predictS3Weight = 0.0, predictVinWeight = 0.0;
    double outputS1Weight = 0.0, outputS2Weight = 0.0, outputClippedWeight = 0.0;
    double minusS1Weight = 0.0, minusS2Weight = 0.0, minusVOutWeight = 0.0;
    double historyG1 = 0.0, historyG2 = 0.0, historyG3 = 0.0;
};

// Non-inverting op-amp gain stage with a potentiometer in its gain leg.
//
//   vin ──(+)op-amp: gm (vin - vMinus) into vAmp, with Rk || C3 to ground
//   vAmp ─ rail curve ─ g ─ Ro ─ vOut ─┬─ Rf || C1 ─ vMinus ─ C2 ─ vLeg ─ Rp ─ ground
//                                      └────────── output
//
// The op-amp model has open-loop gain A0 = gm Rk = 200000 and a 15 Hz pole (3 MHz gain-bandwidth).
// Each capacitor is a companion model (current G v - s). One sample is solved in two passes:
// the whole linear circuit gives the op-amp's internal voltage as if nothing clipped (the
// prediction), the rail curve limits it, and the passive network behind the op-amp is solved
// again with the clipped voltage as an ideal source.
//
// Circuit supplies the gain-leg capacitor C2 and the discretisation: companionFactor 2 with
// trapezoidal histories (s <- 2 G v - s), or 1 with backward-Euler histories (s <- G v).
template <typename Circuit>
struct OpAmpClippingStage : OpAmpStageState
{
    // The rail curve, owned exclusively by the stage.
    LookupTable* table;

    // Builds the rail curve table; throws std::bad_alloc (leaving nothing allocated) when its
    // storage cannot be obtained.
    OpAmpClippingStage()
        : table (createRailCurveTable())
    {
    }
    ~OpAmpClippingStage() { releaseLookupTable (table); }

    // The stage owns its table: no copies.
    OpAmpClippingStage (const OpAmpClippingStage&) = delete;
    OpAmpClippingStage& operator= (const OpAmpClippingStage&) = delete;

    // Every state and weight back to what a new stage holds; the rail curve stays.
    void reset() { static_cast<OpAmpStageState&> (*this) = OpAmpStageState{}; }

    // Component values, conductances and weights for the rate and pot position (0..1).
    // Histories and node voltages carry over.
    void prepare (double sampleRate, double position);

    // Replaces the sample with the stage's output vOut.
    void process (double& sample) { sample = processOpAmpStage<Circuit, false> (*this, *table, sample); }
};

// Presence: 10 nF in the gain leg, trapezoidal companions. The extra gain starts above a corner
// that moves from about 150 Hz (pot 0) to 4.8 kHz (pot 1), limited above about 2.2 kHz by the
// 220 pF feedback capacitor: a treble boost in front of the clipping.
struct PresenceCircuit
{
    static constexpr double C2 = 1e-8;
    static constexpr int companionFactor = 2;
};

// Drive: one farad in the gain leg, so the leg is effectively DC-coupled and the gain of about
// 1 + 330 kOhm / Rp (4.2 to 101) holds up to about 2.2 kHz; backward-Euler companions.
struct DriveCircuit
{
    static constexpr double C2 = 1.0;
    static constexpr int companionFactor = 1;
};

extern template struct OpAmpClippingStage<PresenceCircuit>;
extern template struct OpAmpClippingStage<DriveCircuit>;

struct PresenceStage : OpAmpClippingStage<PresenceCircuit>
{
};

struct DriveStage : OpAmpClippingStage<DriveCircuit>
{
};
