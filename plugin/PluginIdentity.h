#pragma once

// Names and numbers by which a host lists and identifies the plug-in. The plug-in target's
// build settings (plugin/CMakeLists.txt) carry the same values to the framework's wrappers.
namespace RozIdentity
{
inline constexpr const char* name = "DEZ ROZ v2";
inline constexpr const char* description = "DEZ ROZ v2 Bass Overdrive";
inline constexpr const char* manufacturer = "VIZ ERADI";
inline constexpr int versionCode = 0x20100; // 2.1.0: major, minor, patch in one byte each
} // namespace RozIdentity
