#pragma once

#include "HostSignal.h"
#include "VstPlugin.h"

#include <algorithm>
#include <vector>

namespace vsthost
{
using Channels = std::vector<std::vector<float>>;

// Blocks `first` to `last` - 1 of the host programme (HostSignal.h) through processReplacing, each
// in separate host buffers whose outputs are filled with garbage the plug-in must overwrite, into
// `output` at the blocks' positions.
inline void playBlocks (const Effect& effect, const Channels& input, Channels& output, int first, int last)
{
    int position = 0;

    for (int b = 0; b < first; ++b)
        position += blockLengths[b];

    for (int b = first; b < last; ++b)
    {
        const int length = blockLengths[b];
        std::vector<float> in0 (input[0].begin() + position, input[0].begin() + position + length);
        std::vector<float> in1 (input[1].begin() + position, input[1].begin() + position + length);
        std::vector<float> out0 ((size_t)length, 123.0f), out1 ((size_t)length, 123.0f);
        float* inputs[] = {in0.data(), in1.data()};
        float* outputs[] = {out0.data(), out1.data()};
        effect->processReplacing (effect.get(), inputs, outputs, length);

        std::copy (out0.begin(), out0.end(), output[0].begin() + position);
        std::copy (out1.begin(), out1.end(), output[1].begin() + position);
        position += length;
    }
}
} // namespace vsthost
