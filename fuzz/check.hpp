#pragma once

#include <cstdlib>

namespace tileport {

// A property the input broke: the fuzzer keeps the input that ended the run here.
inline void check(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace tileport
