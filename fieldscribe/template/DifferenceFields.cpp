// The fields of the built-in plug-in "diff".
#include "DifferenceFields.h"

#include "TextUtil.h"

namespace fs {

// The rows are in the picker's order. The `numeric` flag lets a non-empty Size or OldSize be
// treated as a number.
const DifferenceField kDifferenceFields[] = {
    {"Change", &DifferenceValues::change, false},
    {"From", &DifferenceValues::from, false},
    {"What", &DifferenceValues::what, false},
    {"Type", &DifferenceValues::type, false},
    {"OldType", &DifferenceValues::oldType, false},
    {"Size", &DifferenceValues::size, true},
    {"OldSize", &DifferenceValues::oldSize, true},
    {"Modified", &DifferenceValues::modified, false},
    {"OldModified", &DifferenceValues::oldModified, false},
    {"SHA256", &DifferenceValues::sha256, false},
    {"OldSHA256", &DifferenceValues::oldSha256, false},
};
// The count is derived from the array, so adding a row needs no other change.
const size_t kDifferenceFieldCount = sizeof kDifferenceFields / sizeof kDifferenceFields[0];

bool IsDifferencePlugin(std::string_view bareName) { return SameText(bareName, kDifferencePlugin); }

// A linear search ignoring ASCII case: "size" finds Size. The first matching row wins, and null
// means no row matched.
const DifferenceField* FindDifferenceField(std::string_view name) {
    for (const DifferenceField& field : kDifferenceFields)
        if (SameText(name, field.name)) return &field;
    return nullptr;
}

}  // namespace fs
