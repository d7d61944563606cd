#include "engine/OpAmpStages.h"

template <typename Circuit>
void OpAmpClippingStage<Circuit>::prepare (double sampleRate, double position)
{
    // k = 2: trapezoidal companion G = 2 C / T; k = 1: backward Euler G = C / T.
    const double k = Circuit::companionFactor;

    C1 = 2.2e-10;
    C2 = Circuit::C2;
    Rf = 330000.0;
    Ro = 100.0;
    G1 = k * C1 * sampleRate;

    // Potentiometer taper: 0 at p = 0, 0.9 at p = 0.5, 0.9999999999 at p = 1.
    const double pTapered = position / (position * 0.8888888889 + 0.1111111112);

    C3 = 9.999999999999999e-9;
    Rk = 1061032.9539459692;
    gm = 0.18849555921538755;
    Rp = (1.0 - pTapered) * 100000.0 + 3300.0;

    G2 = k * C2 * sampleRate;
    G3 = k * C3 * sampleRate;

    const double A0 = gm * Rk;
    const double a = 1.0 + G2 * Rp;

    // Determinant of the passive network behind the op-amp (nodes vOut, vMinus, vLeg).
    const double Dp = Rp * Rf * G1 * G2 + Ro * Rf * G1 * G2 + G2 * Rp + G2 * Ro + G2 * Rf + G1 * Rf + 1.0;
    // Determinant of the whole circuit with the op-amp's transconductance closing the loop.
    const double D = (1.0 + Rk * G3) * Dp + A0 * (1.0 + G1 * Rf) * a;

    predictS1 = A0 * Rf * a;
    predictS2 = -A0 * (Ro + Rf + G1 * Rf * Ro);
    predictS3 = Rk * Dp;
    predictVin = A0 * Dp;
    recipD = 1.0 / D;

    outputS1 = Ro * Rf * G2;
    outputS2 = Ro * (1.0 + Rf * G1);
    outputClipped = a * (1.0 + G1 * Rf) + G2 * Rf;
    recipDp = 1.0 / Dp;

    const double Dm = a * (1.0 + G1 * Rf) + G2 * Rf;
    minusS1 = -Rf * a;
    minusS2 = Rf;
    minusVOut = a * (1.0 + G1 * Rf);
    recipDm = 1.0 / Dm;

    legVMinus = G2 * Rp;
    legS2 = Rp;
    recipA = 1.0 / a;

    predictS1Weight = predictS1 * recipD;
    predictS2Weight = predictS2 * recipD;
    predictS3Weight = predictS3 * recipD;
    predictVinWeight = predictVin * recipD;
    outputS1Weight = outputS1 * recipDp;
    outputS2Weight = outputS2 * recipDp;
    outputClippedWeight = outputClipped * recipDp;
    minusS1Weight = minusS1 * recipDm;
    minusS2Weight = minusS2 * recipDm;
    minusVOutWeight = minusVOut * recipDm;

    // Trapezoidal histories s <- 2 G v - s, backward-Euler ones s <- G v.
    historyG1 = Circuit::companionFactor == 2 ? 2.0 * G1 : G1;
    historyG2 = Circuit::companionFactor == 2 ? 2.0 * G2 : G2;
    historyG3 = Circuit::companionFactor == 2 ? 2.0 * G3 : G3;
}

template struct OpAmpClippingStage<PresenceCircuit>;
template struct OpAmpClippingStage<DriveCircuit>;
