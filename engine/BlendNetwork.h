#pragma once

// Blend of the clean and the driven signal. The clean input drives the pot's wiper through R1,
// R3 loads the wiper to ground, R2 joins the wiper to seriesNode, and the 47 nF coupling
// capacitor joins seriesNode to the driven input. The capacitor is replaced by its trapezoidal
// companion (conductance G = 2C/T, current G (v(seriesNode) - wet) - state towards the driven
// input) and the one remaining node is solved every sample.
struct BlendNetwork
{
    // output and seriesNode are written every sample for inspection; nothing reads them back.
    double output = 0.0;     // wiper voltage, before the level (V)
    double seriesNode = 0.0; // node between R2 and the capacitor (V)
    double R1 = 0.0;         // clean input to wiper (ohms)
    double R2 = 0.0;         // wiper to seriesNode (ohms)
    double R3 = 0.0;         // wiper to ground (ohms)
    double G = 0.0;          // 2 x 47 nF x sampleRate
    double state = 0.0;      // trapezoidal companion history of the capacitor
    double level = 0.0;      // Output level

    // dry: clean signal, wet: driven signal. Returns level x the wiper voltage.
    double process (double dry, double wet);
};
