#pragma once

#include "engine/CircuitChannel.h"

#include <array>
#include <cstddef>

// The nine parameters of the effect, in the index order by which the processor, the editor and
// the saved state address them; the host sees parameter i as automation slot i + 1. Each row holds
// everything about one parameter: how it is set up, what a change does on the audio thread, where
// the saved state keeps it and which control of the window shows it. Adding a parameter is one
// row (and its name in ParameterIndex).
enum class ParameterKind
{
    continuous,
    boolean,
    stepped
};

// What RozAudioProcessor::applyParameterChange does with the parameter's new value.
enum class ParameterAction
{
    inputGain,      // the linear gain of the input
    circuitControl, // the value / 10 into `controlRecord` of both circuit channels
    bypass,         // bypassed from 0.5 up
    quality         // 2x oversampling below 0.5, 4x from there; both circuits are re-prepared
};

struct ParameterChange
{
    ParameterAction action;
    int controlRecord = -1; // CircuitChannel::Control, for ParameterAction::circuitControl only
};

// Where the saved state's Settings element keeps the normalised value. The attribute's name is
// the id without its "ROZ_" prefix.
struct SavedStateAttribute
{
    int position;        // 0 for the first attribute of Settings
    double missingValue; // the normalised value that a restore takes when the attribute is absent
};

// The window's controls (RozAudioProcessorEditor's members of the same names).
enum class EditorControl
{
    inputKnob,
    outputKnob,
    driveKnob,
    bassKnob,
    trebleKnob,
    presenceKnob,
    blendKnob,
    bypassSwitch, // each press toggles the parameter; the LED shows its opposite
    qualitySwitch
};

struct ParameterRow
{
    const char* id;
    const char* name;
    ParameterKind kind;
    double minimum;
    double maximum;
    double defaultValue;
    double interval;
    double skew;
    ParameterChange change;
    SavedStateAttribute savedState;
    EditorControl editorControl;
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

// Input is a linear gain (1 = unity); the six 0..10 knobs reach the circuit divided by 10. In the
// saved state Blend stands before Presence; in the window the fifth knob of the top row is Blend
// and the knob below the row is Presence.
// clang-format off
inline constexpr std::array<ParameterRow, ParameterIndex::count> parameterTable{{
//   id              name        kind                         min  max   default interval skew  change on the audio thread                                      saved state  editor control
    {"ROZ_Input",    "Input",    ParameterKind::continuous,   0.0, 2.0,  1.0,    0.0001,  1.0, {ParameterAction::inputGain},                                    {0, 0.5}, EditorControl::inputKnob},
    {"ROZ_Output",   "Level",    ParameterKind::continuous,   0.0, 10.0, 5.0,    0.0001,  1.0, {ParameterAction::circuitControl, CircuitChannel::outputControl},   {1, 0.5}, EditorControl::outputKnob},
    {"ROZ_Drive",    "Drive",    ParameterKind::continuous,   0.0, 10.0, 5.0,    0.0001,  1.0, {ParameterAction::circuitControl, CircuitChannel::driveControl},    {2, 0.5}, EditorControl::driveKnob},
    {"ROZ_Bass",     "Low",      ParameterKind::continuous,   0.0, 10.0, 5.0,    0.0001,  1.0, {ParameterAction::circuitControl, CircuitChannel::bassControl},     {3, 0.5}, EditorControl::bassKnob},
    {"ROZ_Treble",   "High",     ParameterKind::continuous,   0.0, 10.0, 5.0,    0.0001,  1.0, {ParameterAction::circuitControl, CircuitChannel::trebleControl},   {4, 0.5}, EditorControl::trebleKnob},
    {"ROZ_Presence", "Presence", ParameterKind::continuous,   0.0, 10.0, 5.0,    0.0001,  1.0, {ParameterAction::circuitControl, CircuitChannel::presenceControl}, {6, 0.5}, EditorControl::presenceKnob},
    {"ROZ_Blend",    "Blend",    ParameterKind::continuous,   0.0, 10.0, 0.0,    0.0001,  1.0, {ParameterAction::circuitControl, CircuitChannel::blendControl},    {5, 0.5}, EditorControl::blendKnob},
    {"ROZ_Bypass",   "Bypass",   ParameterKind::boolean,      0.0, 1.0,  0.0,    1.0,     1.0, {ParameterAction::bypass},                                       {7, 0.0}, EditorControl::bypassSwitch},
    {"ROZ_Quality",  "Quality",  ParameterKind::stepped,      0.0, 1.0,  0.0,    1.0,     1.0, {ParameterAction::quality},                                      {8, 0.0}, EditorControl::qualitySwitch}, // 0: 2x, 1: 4x
}};
// clang-format on

// Every id carries this prefix; the saved state's attribute is the rest of the id.
inline constexpr char parameterIdPrefix[] = "ROZ_";

constexpr const char* savedStateAttributeName (const ParameterRow& row)
{
    return row.id + (sizeof (parameterIdPrefix) - 1);
}

// The index of the parameter that this control of the window shows and sets.
constexpr int parameterIndexOf (EditorControl control)
{
    for (int i = 0; i < ParameterIndex::count; ++i)
        if (parameterTable[(std::size_t)i].editorControl == control)
            return i;

    return -1;
}

// The parameter indices in the order of the saved state's attributes.
constexpr std::array<int, ParameterIndex::count> savedStateOrder()
{
    std::array<int, ParameterIndex::count> order{};

    for (int i = 0; i < ParameterIndex::count; ++i)
        order[(std::size_t)parameterTable[(std::size_t)i].savedState.position] = i;

    return order;
}

// A row added with a mistake stops the build: a prefix missing, a position or a control used
// twice, a circuit control without its record.
constexpr bool isConsistentParameterTable()
{
    for (int i = 0; i < ParameterIndex::count; ++i)
    {
        const auto& row = parameterTable[(std::size_t)i];

        for (std::size_t k = 0; k + 1 < sizeof (parameterIdPrefix); ++k)
            if (row.id[k] != parameterIdPrefix[k])
                return false;

        if (row.savedState.position < 0 || row.savedState.position >= ParameterIndex::count)
            return false;

        if ((row.change.action == ParameterAction::circuitControl) !=
            (row.change.controlRecord >= 0 && row.change.controlRecord < CircuitChannel::numControls))
            return false;

        for (int j = 0; j < i; ++j)
            if (parameterTable[(std::size_t)j].savedState.position == row.savedState.position ||
                parameterTable[(std::size_t)j].editorControl == row.editorControl)
                return false;
    }

    return true;
}

static_assert (isConsistentParameterTable(), "every row of parameterTable has its own attribute and control");
