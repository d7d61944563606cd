#include "vuzara/dsp/TriodeCommonCathode.h"

#include "support/FailingAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <new>
#include <thread>
#include <vector>

using testalloc::liveAllocations;
using vuzara::TriodeCommonCathode;

namespace
{
// The smallest concrete stage: its per-sample residual is the operating-point residual.
struct Stage : TriodeCommonCathode
{
    double evaluate (double ip) override { return operatingPointResidual (ip); }
    const LookupTable* sharedTableForTest() const { return sharedTable; }
};
} // namespace

// A 12AX7 stage with B+ 250 V, a 100 kOhm plate and a 1.5 kOhm cathode resistor, by the fitted
// curve and by Koren's equation: the operating point satisfies the stage's own residual to the
// solver's tolerance (1e-6 A), lies in [0, B+ / Rp], and leaves consistent node voltages and the
// start values of the iteration.
TEST (TriodeCommonCathode, OperatingPointOfA12AX7Stage)
{
    for (const ValveModel& tube : {ValveModel::fitted12AX7(), ValveModel::koren12AX7()})
    {
        Stage stage;
        stage.model = tube;
        stage.history[0] = stage.history[1] = stage.history[2] = 7.0;
        stage.solveOperatingPoint();

        const double ip = stage.plateCurrent;
        const double vk = ip * 1.5e3;
        const double vp = 250.0 - ip * 100.0e3;
        SCOPED_TRACE (tube.useFittedCurve ? "fitted curve" : "Koren");

        EXPECT_GE (ip, 0.0);
        EXPECT_LE (ip, 250.0 / 100.0e3);
        EXPECT_LT (std::abs (ip - tube.plateCurrent (vp - vk, -vk, 0.0)), 1e-6);
        // A conducting small-signal stage: about a milliampere, the plate near the middle of B+.
        EXPECT_GT (ip, 0.3e-3);
        EXPECT_LT (ip, 1.5e-3);

        EXPECT_DOUBLE_EQ (stage.cathodeVoltage, vk);
        EXPECT_DOUBLE_EQ (stage.nodeCathodeVoltage, vk);
        EXPECT_DOUBLE_EQ (stage.cathodeGridVoltage, vk);
        EXPECT_DOUBLE_EQ (stage.plateVoltage, vp);
        EXPECT_DOUBLE_EQ (stage.operatingPlateVoltage, vp);
        EXPECT_DOUBLE_EQ (stage.plateGridVoltage, vp);
        EXPECT_DOUBLE_EQ (stage.plateCathodeVoltage, vp - vk);
        EXPECT_DOUBLE_EQ (stage.gridCathodeVoltage, -vk);
        EXPECT_EQ (stage.previousPlateCurrent, ip);
        EXPECT_EQ (stage.newtonEstimate, ip);
        EXPECT_EQ (stage.newtonProbe, ip + 0.001);
        EXPECT_EQ (stage.newtonStep, 0.001);
        for (const double h : stage.history)
            EXPECT_EQ (h, 0.0);
    }
}

// Supplies from none to far beyond a 12AX7's (where exp overflows): the operating point stays
// in [0, B+ / Rp].
TEST (TriodeCommonCathode, OperatingPointStaysInBracket)
{
    for (const double supply : {0.0, 1.0, 250.0, 1.0e4, 1.0e6})
    {
        Stage stage;
        stage.supplyVoltage = supply;
        stage.solveOperatingPoint();
        EXPECT_GE (stage.plateCurrent, 0.0) << "B+ " << supply;
        EXPECT_LE (stage.plateCurrent, supply / stage.plateResistance) << "B+ " << supply;
    }
}

// The shared table exists from the first stage to the last, one table for all stages; when the
// last goes, every block it took is given back.
TEST (TriodeCommonCathode, SharedTableLivesWithTheStages)
{
    ASSERT_EQ (TriodeCommonCathode::getSharedTableReferences(), 0);
    ASSERT_EQ (TriodeCommonCathode::getSharedTable(), nullptr);
    const long before = liveAllocations.load();

    auto first = std::make_unique<Stage>();
    const LookupTable* table = TriodeCommonCathode::getSharedTable();
    ASSERT_NE (table, nullptr);
    EXPECT_EQ (TriodeCommonCathode::getSharedTableReferences(), 1);
    // ln (1 + e^t) at t = 0 and t = 10, to the interpolation error of its 0.01 spacing.
    EXPECT_NEAR (clampedLookup (*table, 0.0), std::log (2.0), 1e-5);
    EXPECT_NEAR (clampedLookup (*table, 10.0), std::log1p (std::exp (10.0)), 1e-5);

    auto second = std::make_unique<Stage>();
    EXPECT_EQ (TriodeCommonCathode::getSharedTable(), table);
    EXPECT_EQ (TriodeCommonCathode::getSharedTableReferences(), 2);

    first.reset();
    EXPECT_EQ (TriodeCommonCathode::getSharedTable(), table) << "another stage still holds it";
    EXPECT_EQ (TriodeCommonCathode::getSharedTableReferences(), 1);

    second.reset();
    EXPECT_EQ (TriodeCommonCathode::getSharedTable(), nullptr);
    EXPECT_EQ (TriodeCommonCathode::getSharedTableReferences(), 0);
    EXPECT_EQ (liveAllocations.load(), before);
}

// A table that cannot be made (each of its three blocks failing in turn) leaves no reference
// and no block behind, and the next stage makes it.
TEST (TriodeCommonCathode, SharedTableAllocationFailure)
{
    const int failurePoints =
        forEachAllocationFailure (10,
                                  [] (long k)
                                  {
                                      const auto outcome =
                                          testalloc::runWithFailingAllocation (k, [] { Stage stage; });
                                      EXPECT_EQ (outcome.leakedBlocks, 0) << "allocation " << k;
                                      EXPECT_EQ (TriodeCommonCathode::getSharedTableReferences(), 0);
                                      EXPECT_EQ (TriodeCommonCathode::getSharedTable(), nullptr);
                                      return outcome.failed;
                                  });
    EXPECT_EQ (failurePoints, 3);

    Stage stage;
    EXPECT_NE (TriodeCommonCathode::getSharedTable(), nullptr);
}

// Stages made and destroyed on several threads at once, so that the table is created and
// deleted again and again under contention: every stage sees the table while it lives, the
// count never falls below the stages a thread holds, and when all are gone nothing is left
// (ThreadSanitizer reports no race on the count or the table).
TEST (TriodeCommonCathode, StagesOnSeveralThreads)
{
    std::vector<int> bad (6, 0);
    const long before = liveAllocations.load();
    {
        std::vector<std::thread> threads;
        for (size_t t = 0; t < bad.size(); ++t)
            threads.emplace_back (
                [&bad, t]
                {
                    for (int k = 0; k < 2000; ++k)
                    {
                        std::vector<std::unique_ptr<Stage>> stages;
                        for (int n = 0; n < 1 + (k % 3); ++n)
                        {
                            stages.push_back (std::make_unique<Stage>());
                            if (stages.back()->sharedTableForTest() != TriodeCommonCathode::getSharedTable())
                                ++bad[t];
                        }
                        if (TriodeCommonCathode::getSharedTableReferences() < (int)stages.size())
                            ++bad[t];
                    }
                });
        for (auto& thread : threads)
            thread.join();
    }

    for (size_t t = 0; t < bad.size(); ++t)
        EXPECT_EQ (bad[t], 0) << "thread " << t;
    EXPECT_EQ (TriodeCommonCathode::getSharedTableReferences(), 0);
    EXPECT_EQ (TriodeCommonCathode::getSharedTable(), nullptr);
    EXPECT_EQ (liveAllocations.load(), before);
}
