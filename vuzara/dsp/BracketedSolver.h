#pragma once

#include <functional>

// Root of f in [lo, hi] by false position with the Illinois modification: at most 500
// estimates, each clamped to [lo, hi]; stops at the first estimate whose residual is below
// tolerance in magnitude, at an exact zero, or when a product of residuals is not a number, and
// returns the last estimate in every case (f (lo) and f (hi) need not differ in sign). The
// solver works on its own copy of f; an empty f raises std::bad_function_call. An estimate that
// is not a number (residuals so large that the interpolation overflows) is not taken: the last
// estimate is kept, so the result always lies in [lo, hi].
double solveBracketed (const std::function<double (double)>& f, double lo, double hi, double tolerance);
