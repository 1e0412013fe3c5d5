// Shared by the image suites: the instruction sets of the image operations that
// this processor runs, and a guard that restores the processor's own choice
// after a test forces one.
#pragma once
#include "image/combine.h"

#include <vector>

inline std::vector<combine_isa> available_isas()
{
    std::vector<combine_isa> out;
    for (combine_isa isa : {combine_isa::scalar, combine_isa::sse2, combine_isa::avx2})
        if (combine_isa_available(isa))
            out.push_back(isa);
    return out;
}

struct isa_guard {
    combine_isa saved = combine_active_isa();
    ~isa_guard() { combine_use_isa(saved); }
};
