// Total Commander's custom column sets, turned into scheme templates.
#pragma once

#include "TextUtil.h"

#include <array>
#include <cstddef>
#include <string>

namespace fs {

// Total Commander's custom column sets, turned into scheme templates.
class ColumnSets {
public:
    static constexpr size_t kMaxColumnSets = 31;

    StringList Titles;
    std::array<StringList, kMaxColumnSets> Contents;

    void LoadColumnSets(const std::string& path);
    // Five or six texts; six empty ones for a set past the table or the titles.
    StringList GetColumnFields(size_t index) const;
};

}  // namespace fs
