// The one main of the VST host test programs.
//
// Usage: <test program> <plug-in module> [reference render] [gtest options]

#include "VstTestArguments.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace vsthost
{
std::string pluginPath;
std::string referencePath;
} // namespace vsthost

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <plug-in module> [reference render] [gtest options]\n", argv[0]);
        return 2;
    }

    vsthost::pluginPath = argv[1];

    if (argc > 2)
        vsthost::referencePath = argv[2];

    return RUN_ALL_TESTS();
}
