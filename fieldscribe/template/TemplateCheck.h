// Names the mistakes of a template that a listing would carry silently: a plug-in the
// run has not loaded, a field or unit the plug-in does not have, a range or modifier
// the language does not know, a percent sign that starts no code. Rendering goes on
// regardless; this only tells the user where to look.
#pragma once

#include "LineTemplate.h"
#include "PercentCodes.h"

#include <string>
#include <vector>

namespace fs {

enum class TemplateFaultKind { MalformedRange, UnknownModifier, UnknownPlugin, UnknownField, UnknownUnit, StrayPercent };

struct TemplateFault {
    std::string Item;  // the item as written (after the markers are removed)
    TemplateFaultKind Kind;
    std::string What;  // the kind in English: "unknown field", ...
};

// Appends the faults of `templ` to `faults`. Plug-ins are looked up in `table` the way
// rendering looks them up; their fields are read when they have not been yet.
void CheckTemplate(const std::string& templ, CodeSet codes, PluginTable& table,
                   std::vector<TemplateFault>& faults);

}  // namespace fs
