// A property a fuzz target checks: breaking it aborts, which libFuzzer reports
// as a crash with the input that broke it.
#pragma once

#include <cstdlib>

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}
