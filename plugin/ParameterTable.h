#pragma once

#include <array>

// The nine parameters of the effect, in the index order by which the processor, the editor and
// the saved state address them. The host sees parameter i as automation slot i + 1.
enum class ParameterKind
{
    continuous,
    boolean,
    stepped
};

struct ParameterSpec
{
    const char* id;
    const char* name;
    ParameterKind kind;
    double minimum;
    double maximum;
    double defaultValue;
    double interval;
    double skew;
};

namespace ParameterIndex
{
enum : int
{
    input = 0,
    output,
    drive,
    bass,
    treble,
    presence,
    blend,
    bypass,
    quality,
    count
};
} // namespace ParameterIndex

// Input is a linear gain (1 = unity); the six 0..10 knobs reach the circuit divided by 10.
inline constexpr std::array<ParameterSpec, ParameterIndex::count> parameterTable{{
    {"ROZ_Input", "Input", ParameterKind::continuous, 0.0, 2.0, 1.0, 0.0001, 1.0},
    {"ROZ_Output", "Level", ParameterKind::continuous, 0.0, 10.0, 5.0, 0.0001, 1.0},
    {"ROZ_Drive", "Drive", ParameterKind::continuous, 0.0, 10.0, 5.0, 0.0001, 1.0},
    {"ROZ_Bass", "Low", ParameterKind::continuous, 0.0, 10.0, 5.0, 0.0001, 1.0},
    {"ROZ_Treble", "High", ParameterKind::continuous, 0.0, 10.0, 5.0, 0.0001, 1.0},
    {"ROZ_Presence", "Presence", ParameterKind::continuous, 0.0, 10.0, 5.0, 0.0001, 1.0},
    {"ROZ_Blend", "Blend", ParameterKind::continuous, 0.0, 10.0, 0.0, 0.0001, 1.0},
    {"ROZ_Bypass", "Bypass", ParameterKind::boolean, 0.0, 1.0, 0.0, 1.0, 1.0},
    {"ROZ_Quality", "Quality", ParameterKind::stepped, 0.0, 1.0, 0.0, 1.0, 1.0}, // 0: 2x, 1: 4x
}};
