#pragma once

namespace vuzara
{
class InternalParameter;

// Told by an InternalParameter of every change, synchronously, on the thread that made it and
// after the new value is stored. Implementations must return quickly and must not allocate:
// a host may change a parameter from its audio thread.
class ParamObserver
{
public:
    virtual ~ParamObserver() = default;

    virtual void parameterChanged (InternalParameter* parameter) = 0;

    // The observer's own reaction; only the implementer calls it.
    virtual void updateFromParameter (InternalParameter* parameter) = 0;
};
} // namespace vuzara
