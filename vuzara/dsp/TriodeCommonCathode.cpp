/*
 * Finds the DC operating point of a triode stage and manages the lookup table that all stages
 * share. Construction takes a counted reference to the table and destruction returns it, both
 * under one lock. solveOperatingPoint hands operatingPointResidual to the bracketed solver; each
 * trial overwrites the stage's voltages, and the root then sets the final state. Supply,
 * resistances and model are read during the solve, so a change to them takes effect only when it
 * is called again.
 */
#include "vuzara/dsp/TriodeCommonCathode.h"

#include "vuzara/dsp/BracketedSolver.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <memory>

namespace vuzara
{
namespace
{
// The table shared by all stages, its reference count and the lock that guards both. The
// spin lock makes one immediate attempt, twenty more, then yields between attempts.
struct SharedTableHolder
{
    LookupTable* table = nullptr;

    static SharedTableHolder* instance;
    static std::int32_t references;
    static juce::SpinLock lock;
};

SharedTableHolder* SharedTableHolder::instance = nullptr;
std::int32_t SharedTableHolder::references = 0;
juce::SpinLock SharedTableHolder::lock;

// 80 units at 100 points each, plus one so that both ends are included.
constexpr int softKneeCount = 8001;
constexpr double softKneeScale = 100.0;
constexpr double softKneeMax = 40.0;
constexpr double softKneeMin = -40.0;

// ln (1 + e^t) from t = +40 (point 0) down to -40. Throws std::bad_alloc with nothing left held.
SharedTableHolder* createHolder()
{
    // Both objects stay in unique_ptrs until the array exists, so a failed allocation frees
    // whatever came before it.
    auto holder = std::make_unique<SharedTableHolder>();
    auto table = std::make_unique<LookupTable> (
        LookupTable{softKneeCount, softKneeScale, softKneeMax, softKneeMin, nullptr});
    table->data = new double[static_cast<size_t> (softKneeCount)];
    // Point i stands for t = 40 - i / 100: point 4000 is t = 0, giving ln 2, about 0.693. Near t =
    // -40, e^t is about 4e-18, which log1p keeps and 1 + e^t would round away.
    for (int i = 0; i < softKneeCount; ++i)
        table->data[i] = std::log1p (std::exp (softKneeMax - i / softKneeScale));
    holder->table = table.release();
    return holder.release();
}
} // namespace

TriodeCommonCathode::TriodeCommonCathode()
    : sharedTable (acquireSharedTable())
{
}

TriodeCommonCathode::~TriodeCommonCathode()
{
    releaseSharedTable();
}

void TriodeCommonCathode::prepare (double) {}

double TriodeCommonCathode::setInput (double x)
{
    // With the default coefficients 1 and 0, an input of 0.5 gives 0.5 and 0.
    input = x;
    scaledInputA = x * inputCoefficientA;
    scaledInputB = x * inputCoefficientB;
    return scaledInputA;
}

double TriodeCommonCathode::getOutput()
{
    return 0.0;
}

void TriodeCommonCathode::reset() {}

void TriodeCommonCathode::updateCoefficients() {}

double TriodeCommonCathode::operatingPointResidual (double ip)
{
    // With the default values, a trial of 1 mA gives a cathode at 1.5 V, a plate at 150 V, 148.5 V
    // from plate to cathode and -1.5 V from grid to cathode. These must be set before the model is
    // called.
    cathodeVoltage = ip * cathodeResistance;
    plateVoltage = supplyVoltage - ip * plateResistance;
    nodeCathodeVoltage = cathodeVoltage;
    plateCathodeVoltage = plateVoltage - cathodeVoltage;
    gridCathodeVoltage = 0.0 - cathodeVoltage;
    plateCurrent = model.plateCurrent (plateCathodeVoltage, gridCathodeVoltage, 0.0);
    return ip - plateCurrent;
}

void TriodeCommonCathode::solveOperatingPoint()
{
    // From no current to the current that would drop the whole supply across the plate resistor.
    const double ip = solveBracketed ([this] (double trial) { return operatingPointResidual (trial); }, 0.0,
                                      supplyVoltage / plateResistance, 1e-6);

    // The last trial left the model's current here; the root replaces it so that current and
    // voltages describe the same point.
    plateCurrent = ip;
    previousPlateCurrent = ip;
    newtonEstimate = ip;
    // The probe starts one step above the estimate, so these three values must change together.
    newtonProbe = ip + 0.001;
    newtonStep = 0.001;

    const double vk = ip * cathodeResistance;
    cathodeVoltage = vk;
    nodeCathodeVoltage = vk;
    // The grid sits at 0 V, so voltages taken against it equal the node voltages.
    cathodeGridVoltage = vk;

    const double vp = supplyVoltage - ip * plateResistance;
    plateVoltage = vp;
    operatingPlateVoltage = vp;
    plateGridVoltage = vp;

    plateCathodeVoltage = vp - vk;
    gridCathodeVoltage = 0.0 - vk;

    history[0] = 0.0;
    history[1] = 0.0;
    history[2] = 0.0;
}

const LookupTable* TriodeCommonCathode::getSharedTable()
{
    // The lock covers only the lookup; the pointer stays usable only while some stage still holds
    // a reference.
    const juce::SpinLock::ScopedLockType hold (SharedTableHolder::lock);
    return SharedTableHolder::instance != nullptr ? SharedTableHolder::instance->table : nullptr;
}

std::int32_t TriodeCommonCathode::getSharedTableReferences()
{
    const juce::SpinLock::ScopedLockType hold (SharedTableHolder::lock);
    return SharedTableHolder::references;
}

const LookupTable* TriodeCommonCathode::acquireSharedTable()
{
    const juce::SpinLock::ScopedLockType hold (SharedTableHolder::lock);
    if (SharedTableHolder::instance == nullptr)
        SharedTableHolder::instance = createHolder(); // counted only once it exists
    ++SharedTableHolder::references;
    return SharedTableHolder::instance->table;
}

void TriodeCommonCathode::releaseSharedTable()
{
    const juce::SpinLock::ScopedLockType hold (SharedTableHolder::lock);
    // Testing for zero under the lock keeps another thread from acquiring the table while it is
    // being deleted.
    if (--SharedTableHolder::references == 0)
    {
        SharedTableHolder* holder = SharedTableHolder::instance;
        // Freed from the inside out, since each pointer is reached through the next object.
        delete[] holder->table->data;
        delete holder->table;
        delete holder;
        // Cleared so that the next stage builds a new table.
        SharedTableHolder::instance = nullptr;
    }
}
} // namespace vuzara
