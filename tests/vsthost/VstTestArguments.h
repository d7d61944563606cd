#pragma once

#include <string>

// The command line of the VST host test programs: <plug-in module> [reference render] [gtest options].
namespace vsthost
{
extern std::string pluginPath;
// Empty when the program was given none.
extern std::string referencePath;
} // namespace vsthost
