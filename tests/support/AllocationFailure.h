#pragma once

// Walks every failure point of a piece of work that allocates. attempt (k) runs the work with its
// k-th allocation failing and returns true when the work met that failure, false when it needed
// fewer allocations and ran to its end. Runs k = 0, 1, 2, ... until the first false (at most
// `limit` attempts) and returns how many attempts met a failure.
template <typename Attempt>
int forEachAllocationFailure (long limit, Attempt&& attempt)
{
    int failures = 0;

    for (long k = 0; k < limit && attempt (k); ++k)
        ++failures;

    return failures;
}
