#pragma once

#include "engine/AlwaysInline.h"

namespace
{
// The blend network's node solution for one sample on its terms and state (see BlendNetwork
// below), held by the record or by a block form's copy of those fields under the same names.
// Internal linkage: each file that includes this has its own copy, compiled for that file's
// instruction set. dry: clean signal, wet: driven signal. Returns level x the wiper voltage.
template <typename Blend>
ROZ_ALWAYS_INLINE double processBlendNetwork (Blend& b, double dry, double wet)
{
    const double s = b.state;

    // Kirchhoff's current law at the wiper, with the R2 + capacitor branch folded in.
    const double vw = b.R3 * (dry + b.R2G * dry + b.R1G * wet + b.R1 * s) / b.wiperDenominator;
    b.output = vw;

    // The R2 current equals the capacitor's companion current.
    const double vs = ((b.G * wet + s) * b.R2 + vw) / b.seriesNodeDenominator;
    b.seriesNode = vs;

    b.state = (vs - wet) * b.twoG - s;
    return b.level * vw;
}
} // namespace

// Blend of the clean and the driven signal. The clean input drives the pot's wiper through R1,
// R3 loads the wiper to ground, R2 joins the wiper to seriesNode, and the 47 nF coupling
// capacitor joins seriesNode to the driven input. The capacitor is replaced by its trapezoidal
// companion (conductance G = 2C/T, current G (v(seriesNode) - wet) - state towards the driven
// input) and the one remaining node is solved every sample.
struct BlendNetwork
{
    // output and seriesNode are kept for inspection; nothing reads them back. processSample
    // writes them every sample, the channel's block form once, at the end of each block.
    double output = 0.0;     // wiper voltage, before the level (V)
    double seriesNode = 0.0; // node between R2 and the capacitor (V)
    double R1 = 0.0;         // clean input to wiper (ohms)
    double R2 = 0.0;         // wiper to seriesNode (ohms)
    double R3 = 0.0;         // wiper to ground (ohms)
    double G = 0.0;          // 2 x 47 nF x sampleRate
    double state = 0.0;      // trapezoidal companion history of the capacitor
    double level = 0.0;      // Output level

    // Set by updateTerms from R1, R2, R3 and G: the products and the two denominators of the node
    // solution, which change only with the components. Multiplying by 2 G rounds once, as
    // multiplying by 2 (exact) and then by G does.
    double R2G = 0.0, R1G = 0.0, twoG = 0.0;
    double wiperDenominator = 0.0;      // R3 + R1 + R3 R2 G + R3 R1 G + R2 R1 G
    double seriesNodeDenominator = 0.0; // R2 G + 1

    // Call after every change of R1, R2, R3 or G.
    void updateTerms();

    // dry: clean signal, wet: driven signal. Returns level x the wiper voltage.
    double process (double dry, double wet) { return processBlendNetwork (*this, dry, wet); }
};
