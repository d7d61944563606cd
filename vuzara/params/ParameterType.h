#pragma once

namespace vuzara
{
// The kind of an InternalParameter, fixed by its first setup form. Every kind but continuous
// rounds a normalised setting to a multiple of the interval.
enum class ParameterType : int
{
    unset = 0,
    boolean = 1,
    stepped = 2,
    list = 3,
    continuous = 4
};
} // namespace vuzara
