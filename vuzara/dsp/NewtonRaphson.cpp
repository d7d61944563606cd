/*
 * Emits the NewtonRaphson<double> instantiation that the header declares extern.
 */
#include "vuzara/dsp/NewtonRaphson.h"

namespace vuzara
{
template class NewtonRaphson<double>;
} // namespace vuzara
