#include "plugin/aax/AaxEntryPoints.h"

#include "plugin/aax/AaxClasses.h"
#include "plugin/aax/AaxDescription.h"

#include <atomic>

namespace
{
std::atomic<int> startupCount{0};
}

ACFRESULT ACFRegisterPlugin (AAX_ICollection* collection)
{
    try
    {
        return GetEffectDescriptions (collection);
    }
    catch (...)
    {
        // No failure crosses the host boundary.
        return ACF_E_UNEXPECTED;
    }
}

ACFRESULT ACFRegisterComponent (void*, std::uint32_t, void** component)
{
    if (component == nullptr)
        return ACF_E_POINTER;

    *component = nullptr;
    return ACF_E_NOTIMPL;
}

ACFRESULT ACFGetClassFactory (void*, const void*, const void*, void** factory)
{
    if (factory == nullptr)
        return ACF_E_POINTER;

    *factory = nullptr;
    return ACF_E_CLASSNOTREG;
}

ACFRESULT ACFCanUnloadNow (void*)
{
    return AAXClasses::JuceAAX_Processor::getNumLiveInstances() == 0 ? ACF_OK : ACF_FALSE;
}

ACFRESULT ACFStartup (void*)
{
    ++startupCount;
    return ACF_OK;
}

ACFRESULT ACFShutdown (void*)
{
    int count = startupCount.load();

    while (count > 0)
        if (startupCount.compare_exchange_weak (count, count - 1))
            return ACF_OK;

    return ACF_E_UNEXPECTED;
}

ACFRESULT ACFGetSDKVersion (std::uint64_t* version)
{
    if (version == nullptr)
        return ACF_E_POINTER;

    *version = rozAaxLayerVersion;
    return ACF_OK;
}
