// The built-in plug-in "diff": the values of one difference between two snapshots,
// as a comparison hands them to a scheme. A removed entry is on no disk, so its values
// cannot come from a content plug-in; the comparison gives them from the snapshots,
// and a template reaches them as the fields of this plug-in ("@Mod=Change@diff"),
// with every rule of a plug-in item: ranges, modifiers, "/IFE/", escaping, a size as
// a number. Outside a comparison every field is empty. A content plug-in's fields of
// the same entry still work: they are asked of the entry's path as it is now.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fs {

// The plug-in name templates use; no catalogued plug-in is looked for under it.
constexpr const char* kDifferencePlugin = "diff";

// One difference. Views into the caller's texts, valid while its line is rendered; a
// value the difference does not have is empty (an addition has no old values, a
// removal no new ones).
struct DifferenceValues {
    std::string_view change;       // "added", "removed", "changed", "moved", "unreadable"
    std::string_view from;         // a move's old path
    std::string_view what;         // what differs, comma-separated: "type,size,modified,sha256"
    std::string_view type, oldType;
    std::string_view size, oldSize;
    std::string_view modified, oldModified;  // as the snapshots hold them (UTC, ISO 8601)
    std::string_view sha256, oldSha256;
};

// The fields in the order the picker shows them; Size and OldSize are numbers.
struct DifferenceField {
    const char* name;
    std::string_view DifferenceValues::*value;
    bool numeric;
};
extern const DifferenceField kDifferenceFields[];
extern const size_t kDifferenceFieldCount;

// Whether a plug-in part's bare name (modifiers removed) is the built-in plug-in's.
bool IsDifferencePlugin(std::string_view bareName);
// The field named `name` (ASCII case ignored); null when the plug-in has none.
const DifferenceField* FindDifferenceField(std::string_view name);

}  // namespace fs
