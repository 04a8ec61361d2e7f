// Total Commander's custom column sets from any settings file: every set is read and
// turned into scheme templates.
#include "FuzzSupport.h"
#include "ColumnSets.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzz::Scratch() / "wincmd.ini";
    fstest::WriteFile(file, std::string(reinterpret_cast<const char*>(data), size));
    fs::ColumnSets custom;
    custom.LoadColumnSets(file);
    for (size_t i = 0; i <= fs::ColumnSets::kMaxColumnSets + 1; ++i) {
        const fs::StringList texts = custom.GetColumnFields(i);
        FUZZ_CHECK(texts.size() == 5 || texts.size() == 6,
                   "set " + std::to_string(i) + " gave " + std::to_string(texts.size()) + " texts");
    }
    return 0;
}
