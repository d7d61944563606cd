#pragma once

#include <atomic>

// The factory of this test program builds a stand-in processor instead of the product's, so
// that the AAX layer can be tested on its own and made to meet an allocation failure.
namespace aaxtest
{
// When set, the next createPluginFilter() throws std::bad_alloc as a processor does when its
// buffers cannot be allocated.
extern std::atomic<bool> failNextProcessorCreation;
// Stand-in processors alive.
extern std::atomic<int> liveStubProcessors;
} // namespace aaxtest
