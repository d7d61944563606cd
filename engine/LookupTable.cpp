#include "engine/LookupTable.h"

#include "engine/RailCurve.h"

#include <memory>

LookupTable* createRailCurveTable()
{
    // The record is held by a unique_ptr until its points exist, so a failure to obtain the
    // points releases the record again before the std::bad_alloc leaves.
    std::unique_ptr<LookupTable> table (new LookupTable{railCurveCount, 1000.0, 4.0, -4.0, nullptr});
    table->data = new double[static_cast<size_t> (railCurveCount)];
    for (int i = 0; i < railCurveCount; ++i)
        table->data[i] = railCurve[i] - railCurveBias;
    return table.release();
}

void releaseLookupTable (LookupTable* table) noexcept
{
    if (table == nullptr)
        return;
    delete[] table->data;
    delete table;
}
