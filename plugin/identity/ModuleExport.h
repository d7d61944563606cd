#pragma once

// Marks a C entry point that the plug-in module exports to its hosts. On Linux the exports map
// keeps only these; on Windows they are the module's dllexport symbols.
#if defined(_WIN32)
#define ROZ_MODULE_EXPORT extern "C" __declspec(dllexport)
#else
#define ROZ_MODULE_EXPORT extern "C" __attribute__ ((visibility ("default")))
#endif
