#include "TemplateCheck.h"

#include "PercentCodes.h"
#include "TemplateItems.h"

#include <algorithm>

namespace fs {

namespace {

// The first percent sign at the end, or before a character that is no code of the
// set: the run drops both characters without a word. The answer is that bad code
// ("%Q", or "%" at the end), so the user sees which of the item's codes is meant;
// empty when none.
struct StrayPercentFinder {
    const std::string& text;
    CodeSet set;
    std::string found;
    void Char(char) {}
    void Fixed(std::string_view) {}
    void Code(char code, size_t at) {
        if (found.empty() && !codes::Takes(set, code)) found = Utf8Substr(text.substr(at), 0, 2);
    }
    void TrailingPercent() {
        if (found.empty()) found = "%";
    }
};

std::string StrayPercent(const std::string& text, CodeSet set) {
    StrayPercentFinder finder{text, set, {}};
    codes::Read(text, finder);
    return finder.found;
}

bool IsWholeNumberOrEmpty(const std::string& text) {
    size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (i == text.size()) return i == 0;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// start '-' end, each a whole number or left out; blanks around them are dropped.
bool IsWellFormedRange(const std::string& range) {
    const StringList parts = SplitText('-', range);
    if (range.empty() || parts.size() > 2) return false;
    return std::all_of(parts.begin(), parts.end(), IsWholeNumberOrEmpty);
}

// The plug-in part without the modifiers the language knows; false when something
// that looks like a modifier is left. Rendering recognises them in upper case only.
bool StripModifiers(const std::string& pluginPart, std::string& bare) {
    bare = pluginPart;
    for (const char* modifier : kFieldModifiers) bare = ReplaceAll(bare, modifier, "", false);
    return bare.find("->") == std::string::npos;
}

ContentPlugin* LoadedSlot(PluginTable& table, const std::string& name) {
    ContentPlugin* found = nullptr;
    for (auto& slot : table)
        if (slot && SameText(slot->PluginName, name)) found = slot.get();
    return found && found->Loaded ? found : nullptr;
}

TemplateFault Fault(const std::string& item, TemplateFaultKind kind) {
    static const char* const texts[] = {"malformed range", "unknown modifier", "unknown plug-in",
                                        "unknown field",   "unknown unit",     "% without a code"};
    return {item, kind, texts[int(kind)]};
}

bool Listed(const StringList& list, const std::string& name) {
    return std::any_of(list.begin(), list.end(), [&](const std::string& n) { return SameText(n, name); });
}

void CheckPluginItem(const std::string& item, const items::PluginItem& p, PluginTable& table,
                     std::vector<TemplateFault>& faults) {
    using K = TemplateFaultKind;
    auto fault = [&](K kind) { faults.push_back(Fault(item, kind)); };
    if (p.hasRange && !IsWellFormedRange(p.range)) fault(K::MalformedRange);
    std::string bare;
    if (!StripModifiers(p.pluginPart, bare)) {
        fault(K::UnknownModifier);
        for (const char* modifier : kFieldModifiers) bare = ReplaceAll(bare, modifier, "", true);
    }
    if (IsDifferencePlugin(bare)) {
        if (!FindDifferenceField(p.fieldName)) return fault(K::UnknownField);
        if (p.unitName != "0") fault(K::UnknownUnit);
        return;
    }
    ContentPlugin* plugin = LoadedSlot(table, bare);
    if (!plugin) return fault(K::UnknownPlugin);
    if (!plugin->FieldsRead) plugin->ReadFields();
    const auto at = std::find_if(plugin->FieldNames.begin(), plugin->FieldNames.end(),
                                 [&](const std::string& n) { return SameText(n, p.fieldName); });
    if (at == plugin->FieldNames.end()) return fault(K::UnknownField);
    if (p.unitName == "0") return;
    if (!Listed(plugin->UnitList(int(at - plugin->FieldNames.begin())), p.unitName)) fault(K::UnknownUnit);
}

void CheckTextItem(const std::string& item, CodeSet codes, std::vector<TemplateFault>& faults) {
    std::string text, range;
    if (items::SplitBracketed(item, text, range) && !IsWellFormedRange(range))
        faults.push_back(Fault(item, TemplateFaultKind::MalformedRange));
    const std::string stray = StrayPercent(item, codes);
    if (!stray.empty()) faults.push_back(Fault(stray, TemplateFaultKind::StrayPercent));
}

}  // namespace

void CheckTemplate(const std::string& templ, CodeSet codes, PluginTable& table,
                   std::vector<TemplateFault>& faults) {
    // Only an entry's templates have items; elsewhere the whole text is percent codes.
    if (codes != CodeSet::Entry) return CheckTextItem(templ, codes, faults);
    for (const items::TemplateItem& item : items::SplitIntoItems(templ, LineTemplate::kTemplateCapacity).items) {
        if (item.isPlugin)
            CheckPluginItem(item.text, item.plugin, table, faults);
        else
            CheckTextItem(item.text, codes, faults);
    }
}

}  // namespace fs
