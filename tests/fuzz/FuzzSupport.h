// What the fuzz targets share: one scratch folder per process (files are rewritten in
// place at every input, which keeps a run fast), and a check that, unlike assert(),
// also holds in an optimised build and reports what it saw.
#pragma once

#include "TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

inline fstest::TempDir& Scratch() {
    static fstest::TempDir dir;
    return dir;
}

// A broken promise of the code under test: report it and let the fuzzer keep the input.
#define FUZZ_CHECK(condition, detail)                                                   \
    do {                                                                                \
        if (!(condition)) {                                                             \
            std::fprintf(stderr, "FUZZ_CHECK failed: %s\n  %s\n", #condition,           \
                         std::string(detail).c_str());                                  \
            std::abort();                                                               \
        }                                                                               \
    } while (0)

}  // namespace fuzz
