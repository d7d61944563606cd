#pragma once

#include "vuzara/params/InternalParameter.h"
#include "vuzara/params/ParamObserver.h"

#include <functional>
#include <string>
#include <vector>

// Observers that write "name" into a shared log when told of a change, with an optional action
// run inside the call (to remove or add observers during the walk).
struct ObserverLog
{
    std::vector<std::string> entries;
};

class LoggingObserver : public vuzara::ParamObserver
{
public:
    LoggingObserver (ObserverLog& logToUse, std::string observerName)
        : log (logToUse)
        , name (std::move (observerName))
    {
    }

    void parameterChanged (vuzara::InternalParameter* parameter) override
    {
        lastParameter = parameter;
        lastValue = parameter->getValue();
        log.entries.push_back (name);
        if (duringCall)
            duringCall (parameter);
    }

    void updateFromParameter (vuzara::InternalParameter*) override {}

    ObserverLog& log;
    std::string name;
    vuzara::InternalParameter* lastParameter = nullptr;
    double lastValue = -1.0;
    std::function<void (vuzara::InternalParameter*)> duringCall;
};
