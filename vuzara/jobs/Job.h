#pragma once

#include <functional>

namespace vuzara
{
// A piece of background work: a callable with no arguments and no result.
using Job = std::function<void()>;
} // namespace vuzara
