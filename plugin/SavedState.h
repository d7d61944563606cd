#pragma once

#include "plugin/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

// The plug-in's saved settings: the nine normalised parameter values in a one-line XML document
// behind the framework's binary header (magic 0x21324356, text length, text, zero byte).
//
//   <VIZERADI><ProductInfo Product="ROZ" Version="2.1"/><Settings Input=".." .. Quality=".."/></VIZERADI>
struct RozSavedState
{
    // Normalised values (0..1), indexed by parameter index.
    using Values = std::array<double, ParameterIndex::count>;

    // What a restore sets, indexed by parameter index; an empty entry leaves that parameter alone.
    using Restored = std::array<std::optional<double>, ParameterIndex::count>;

    struct Attribute
    {
        const char* name; // parameter id without its prefix
        int parameterIndex;
        double missingValue; // what the reader takes when the attribute is absent
    };

    // The attributes in the document's order (Blend stands before Presence), from the parameter
    // table's saved-state column.
    static constexpr std::array<Attribute, ParameterIndex::count> attributes = []
    {
        std::array<Attribute, ParameterIndex::count> inOrder{};

        for (size_t k = 0; k < inOrder.size(); ++k)
        {
            const int index = savedStateOrder()[k];
            const auto& row = parameterTable[(size_t)index];
            inOrder[k] = {savedStateAttributeName (row), index, row.savedState.missingValue};
        }

        return inOrder;
    }();

    static constexpr juce::uint32 magic = 0x21324356;

    // Replaces the block's contents with the blob of these values.
    static void write (const Values& normalised, juce::MemoryBlock& destination);

    // The values a restore applies, or nothing when the blob is refused (not a blob, not XML,
    // no ProductInfo with Product "ROZ", no Settings; and, to keep the framework's parser safe,
    // text that is not plain elements with attributes: not well-formed UTF-8, more than 256
    // elements, a DTD, a processing instruction other than the XML declaration, text between the
    // tags, or an entity other than the five predefined ones and character references; no saved
    // state holds any of these). Every value that is a number is limited to 0..1; one that is
    // not a number is left out.
    static std::optional<Restored> read (const void* data, int sizeInBytes);

    // 20 significant digits in general notation, "." as decimal point whatever the locale.
    static juce::String formatNumber (double value);
};
