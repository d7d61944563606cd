#include "vuzara/params/AutomatableParameter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using vuzara::AutomatableParameter;
using vuzara::InternalParameter;

namespace
{
class CountingObserver : public vuzara::ParamObserver
{
public:
    void parameterChanged (InternalParameter*) override { calls.fetch_add (1); }
    void updateFromParameter (InternalParameter*) override {}
    std::atomic<int> calls{0};
};
} // namespace

// Several threads set one parameter (three in parameter units, one as a host through the slot)
// while another reads it. Every read must be a value that some thread stored, whole: the legal
// values differ in their low bits, so a torn 64-bit read would fall outside the set. Run under
// ThreadSanitizer, which must report no race.
TEST (ParameterConcurrency, SettersAndReaderOnOneParameter)
{
    constexpr int numLegal = 64;
    constexpr int iterations = 20000;

    InternalParameter parameter;
    parameter.setup ("ROZ_Drive", "Drive", 5.0, 0.0, 10.0, 0.0001, "", "", 1.0);

    // What the host's float settings store, and the same values set directly.
    std::vector<float> hostValues;
    std::vector<double> legal{5.0};
    for (int k = 0; k < numLegal; ++k)
    {
        hostValues.push_back (static_cast<float> ((k + 0.37) / numLegal));
        legal.push_back (InternalParameter::denormalize (hostValues.back(), 0.0, 10.0, 1.0));
    }
    std::sort (legal.begin(), legal.end());

    CountingObserver processor;
    std::atomic<int> hostReports{0};
    std::atomic<int> badHostReports{0};
    AutomatableParameter slot (3);
    parameter.addObserver (&processor);
    slot.setHostNotifier (
        [&] (int index, float v)
        {
            hostReports.fetch_add (1);
            if (index != 2 || !(v >= 0.0f && v <= 1.0f))
                badHostReports.fetch_add (1);
        });
    slot.link (&parameter, 1);
    hostReports = 0;

    std::atomic<int> started{0};
    std::atomic<int> finishedWriters{0};
    constexpr int numWriters = 4;
    std::vector<std::thread> writers;
    for (int w = 0; w < numWriters; ++w)
        writers.emplace_back (
            [&, w]
            {
                started.fetch_add (1);
                while (started.load() < numWriters + 1)
                    std::this_thread::yield();
                for (int i = 0; i < iterations; ++i)
                {
                    const int k = (i * 7 + w * 13) % numLegal;
                    if (w == 0)
                        slot.setValue (hostValues[(size_t)k]);
                    else
                        parameter.setValue (legal[(size_t)k + 1]);
                }
                finishedWriters.fetch_add (1);
            });

    int tornValues = 0, badSlotValues = 0;
    started.fetch_add (1);
    do
    {
        for (double v : {parameter.getValue(), parameter.getPreviousValue()})
            if (!std::binary_search (legal.begin(), legal.end(), v))
                ++tornValues;
        const float hostView = slot.getValue();
        if (!(hostView >= 0.0f && hostView <= 1.0f))
            ++badSlotValues;
    } while (finishedWriters.load() < numWriters);
    for (auto& t : writers)
        t.join();

    EXPECT_EQ (tornValues, 0);
    EXPECT_EQ (badSlotValues, 0);
    EXPECT_EQ (badHostReports.load(), 0);
    EXPECT_GT (processor.calls.load(), 0);
    EXPECT_EQ (hostReports.load(), processor.calls.load()) << "each change reaches processor and host";
    EXPECT_TRUE (std::binary_search (legal.begin(), legal.end(), parameter.getValue()));

    slot.unlink();
    parameter.removeObserver (&processor);
}
