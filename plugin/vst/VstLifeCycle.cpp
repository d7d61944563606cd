#include "plugin/vst/VstLifeCycle.h"

namespace rozVst
{
LifeCycleLock lockLifeCycle()
{
    static std::recursive_mutex mutex;
    return LifeCycleLock (mutex);
}
} // namespace rozVst
