#pragma once

#include "plugin/aax/AaxInterfaces.h"
#include "plugin/identity/ModuleExport.h"

#include <cstdint>

// The component entry points that an AAX host calls on the module, with COM-style results.
using ACFRESULT = std::int32_t;

constexpr ACFRESULT ACF_OK = 0;
constexpr ACFRESULT ACF_FALSE = 1;
constexpr ACFRESULT ACF_E_NOTIMPL = std::int32_t (0x80004001u);
constexpr ACFRESULT ACF_E_POINTER = std::int32_t (0x80004003u);
constexpr ACFRESULT ACF_E_UNEXPECTED = std::int32_t (0x8000ffffu);
constexpr ACFRESULT ACF_E_CLASSNOTREG = std::int32_t (0x80040154u);

// The interface version of this stand-in layer, reported by ACFGetSDKVersion.
constexpr std::uint64_t rozAaxLayerVersion = 1;

#define ROZ_AAX_EXPORT ROZ_MODULE_EXPORT

// Describes the plug-in into the host's collection: the effect description's result.
ROZ_AAX_EXPORT ACFRESULT ACFRegisterPlugin (AAX_ICollection* collection);
// The module registers no component beyond its effect description: *component becomes null.
ROZ_AAX_EXPORT ACFRESULT ACFRegisterComponent (void* host, std::uint32_t index, void** component);
// The module offers no class factory: *factory becomes null.
ROZ_AAX_EXPORT ACFRESULT ACFGetClassFactory (void* host, const void* classId, const void* interfaceId,
                                             void** factory);
// ACF_OK while no processor instance of this module is alive, ACF_FALSE otherwise.
ROZ_AAX_EXPORT ACFRESULT ACFCanUnloadNow (void* host);
// Balanced: every ACFStartup is ended by one ACFShutdown.
ROZ_AAX_EXPORT ACFRESULT ACFStartup (void* host);
ROZ_AAX_EXPORT ACFRESULT ACFShutdown (void* host);
ROZ_AAX_EXPORT ACFRESULT ACFGetSDKVersion (std::uint64_t* version);
