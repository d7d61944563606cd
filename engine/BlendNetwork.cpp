#include "engine/BlendNetwork.h"

double BlendNetwork::process (double dry, double wet)
{
    const double s = state;

    // Kirchhoff's current law at the wiper, with the R2 + capacitor branch folded in.
    const double vw = R3 * (dry + R2 * G * dry + R1 * G * wet + R1 * s)
                      / (R3 + R1 + R3 * R2 * G + R3 * R1 * G + R2 * R1 * G);
    output = vw;

    // The R2 current equals the capacitor's companion current.
    const double vs = ((G * wet + s) * R2 + vw) / (R2 * G + 1.0);
    seriesNode = vs;

    state = (vs - wet) * 2.0 * G - s;
    return level * vw;
}
