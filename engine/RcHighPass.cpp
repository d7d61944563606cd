/*
 * Derives the step's coefficients and rescales its history to the new G.
 */
#include "engine/RcHighPass.h"

void RcHighPass::setup (double cutoffHz, double resistance, double sampleRate)
{
    cutoff = cutoffHz;
    R = resistance;
    C = 1e-6;
    G = C * sampleRate;
    k = 1.0 / (G * R + 1.0);
    state = (input - output) * G;
}
