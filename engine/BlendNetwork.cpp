/*
 * Derives the per-sample solver's constants from the components; all five must be refreshed
 * together.
 */
#include "engine/BlendNetwork.h"

void BlendNetwork::updateTerms()
{
    R2G = R2 * G;
    R1G = R1 * G;
    twoG = 2.0 * G;
    wiperDenominator = R3 + R1 + R3 * R2 * G + R3 * R1 * G + R2 * R1 * G;
    seriesNodeDenominator = R2 * G + 1.0;
}
