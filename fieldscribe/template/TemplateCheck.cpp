#include "TemplateCheck.h"

#include "TemplateItems.h"

#include <algorithm>

namespace fs {

namespace {

const char* Codes(CodeSet set) {
    switch (set) {
        case CodeSet::Entry: return "PpNnMDOEIT L%#";
        case CodeSet::HeaderFooter: return "PDOTL% ";
        case CodeSet::Plain: return "TL% ";
    }
    return "";
}

// A percent sign at the end, or before a character that is no code of the set: the
// run drops both characters without a word. The answer is that bad code ("%Q", or "%"
// at the end), so the user sees which of the item's codes is meant; empty when none.
std::string StrayPercent(const std::string& text, CodeSet set) {
    const std::string codes = Codes(set);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        if (i + 1 == text.size()) return "%";
        if (codes.find(text[i + 1]) == std::string::npos) return Utf8Substr(text.substr(i), 0, 2);
        ++i;
    }
    return std::string();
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

void CheckPluginItem(const std::string& item, PluginTable& table, std::vector<TemplateFault>& faults) {
    const items::PluginItem p = items::ParsePluginItem(item);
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
    if (codes != CodeSet::Entry || templ.find("@Mod=") == std::string::npos)
        return CheckTextItem(templ, codes, faults);
    const std::string stripped =
        ReplaceAll(ReplaceAll(templ, "@Mod=", "", true), "/IFE/", "", true);
    StringList items;
    SplitText(';', stripped, items, /*blanksSeparate=*/false);
    for (const std::string& item : items) {
        if (item.empty()) continue;
        if (item.find('@') != std::string::npos)
            CheckPluginItem(item, table, faults);
        else
            CheckTextItem(item, codes, faults);
    }
}

}  // namespace fs
