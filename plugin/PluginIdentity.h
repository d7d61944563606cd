#pragma once

#include <cstdint>

// Every value by which a host lists, identifies and classifies the plug-in, in one place for the
// VST 2.4 and the AAX host layers.
namespace RozIdentity
{
// A four-character code: a 32-bit number with the first character in the most significant byte.
constexpr std::uint32_t fourCharCode (const char (&code)[5])
{
    return (std::uint32_t (std::uint8_t (code[0])) << 24) | (std::uint32_t (std::uint8_t (code[1])) << 16) |
           (std::uint32_t (std::uint8_t (code[2])) << 8) | std::uint32_t (std::uint8_t (code[3]));
}

constexpr const char* name = "DEZ ROZ v2";
constexpr const char* description = "DEZ ROZ v2 Bass Overdrive";
constexpr const char* manufacturer = "VIZ ERADI";

// 2.1.0: major in bits 16-23, minor in bits 8-15, patch in bits 0-7.
constexpr std::uint32_t versionCode = 0x20100;

// The VST form of a version code: major x 100 + minor x 10 + patch.
constexpr std::int32_t vstVersionFromCode (std::uint32_t code)
{
    return std::int32_t (((code >> 16) & 0xff) * 100 + ((code >> 8) & 0xff) * 10 + (code & 0xff));
}

constexpr std::int32_t vstVersion = vstVersionFromCode (versionCode);
static_assert (vstVersion == 210, "2.1.0 is reported to VST hosts as 210");

constexpr std::uint32_t manufacturerCode = fourCharCode ("VODa");
constexpr std::uint32_t productCode = fourCharCode ("VAVE");

// Reverse domain of the maker, then the product name with its major version.
constexpr const char* aaxEffectIdentifier = "com.vizeradi.dezroz2";

// Harmonic category of AAX: distortion and saturation.
constexpr std::uint32_t aaxCategory = 0x40;

// Plug-in category "effect" of VST 2.4.
constexpr std::int32_t vstCategory = 1;

// The VST 2.4 interface version that the plug-in speaks.
constexpr std::int32_t vstInterfaceVersion = 2400;

struct ChannelConfiguration
{
    std::int16_t numInputs;
    std::int16_t numOutputs;
};

// Configuration index 0, 1, 2 in this order.
constexpr ChannelConfiguration channelConfigurations[] = {{1, 1}, {1, 2}, {2, 2}};
constexpr int numChannelConfigurations = 3;

constexpr bool isSupportedChannelConfiguration (int numInputs, int numOutputs)
{
    for (const auto& configuration : channelConfigurations)
        if (configuration.numInputs == numInputs && configuration.numOutputs == numOutputs)
            return true;

    return false;
}
} // namespace RozIdentity
