// The plug-in set of a run: which content plug-ins a scheme names, loading them from
// the catalogue, and letting them go again.
#include "ListingRun.h"

#include "Platform.h"
#include "PluginApi.h"

#include <algorithm>
#include <cstring>

namespace fs {

namespace {

// Handed to every content plug-in a run loads; rewritten at the start of each run.
wdx::ContentDefaultParamStruct g_contentDefaults{};

bool LessIgnoringCase(const std::string& a, const std::string& b) {
    return UpperAscii(a) < UpperAscii(b);
}

std::string BareName(const std::string& needed) {
    std::string bare = needed;
    for (const char* modifier : kFieldModifiers) bare = ReplaceAll(bare, modifier, "", true);
    return bare;
}

}  // namespace

StringList ListingRun::CollectSchemePlugins() const {
    StringList needed;  // sorted ignoring case, each name once
    for (const SchemeUse use : kSchemeUses) {
        // Plug-in fields are read in the templates of an entry's line only.
        const SchemeKey* key = EntryTemplateKey(UseLetter(use));
        if (!key || !Uses(use)) continue;
        const std::string* templ = &(scheme_.get()->*key->text);
        if (templ->find("@Mod=") == std::string::npos) continue;
        // Blanks are protected, because the splits below also separate at blanks. The
        // markers go as rendering drops them, so "x.wdx/IFE/" names the plug-in x.wdx.
        const std::string t = ReplaceAll(
            ReplaceAll(ReplaceAll(*templ, " ", "1_1"), "@Mod=", "", true), "/IFE/", "", true);
        for (const std::string& item : SplitText(';', t)) {
            if (item.find('@') == std::string::npos) continue;
            const StringList pieces = SplitText('@', item);
            if (pieces.size() < 2) continue;
            const std::string name = ReplaceAll(pieces[1], "1_1", " ");
            // The built-in plug-in of a comparison's values is no library to load.
            if (IsDifferencePlugin(BareName(name))) continue;
            auto at = std::lower_bound(needed.begin(), needed.end(), name, LessIgnoringCase);
            if (at == needed.end() || !SameText(*at, name)) needed.insert(at, name);
        }
    }
    return needed;
}

PluginTable ListingRun::LoadRunPlugins() {
    StringList names, paths;
    settings_->ReadPluginList(names, paths);
    const StringList needed = CollectSchemePlugins();
    PluginTable table(needed.size());
    StringList bare;
    for (const std::string& n : needed) bare.push_back(UpperAscii(BareName(n)));

    g_contentDefaults = wdx::ContentDefaultParamStruct{};
    g_contentDefaults.size = sizeof g_contentDefaults;
    g_contentDefaults.PluginInterfaceVersionLow = 40;
    g_contentDefaults.PluginInterfaceVersionHi = 1;
    SetDefaultIniName(g_contentDefaults, contentDefaultsFile_);

    for (size_t k = 0; k < names.size() && k < paths.size(); ++k) {
        const std::string catalogueName = UpperAscii(names[k]);
        for (size_t i = 0; i < table.size(); ++i) {
            if (bare[i] != catalogueName) continue;
            table[i] = std::make_unique<ContentPlugin>();
            table[i]->Loaded = table[i]->Load(names[k], paths[k], g_contentDefaults);
        }
    }
    return table;
}

PluginTable ListingRun::BorrowRunPlugins(SharedPlugins& shared, const StringList& names,
                                         const StringList& paths) {
    const StringList needed = CollectSchemePlugins();
    PluginTable table(needed.size());
    if (shared.Defaults.size == 0) {
        shared.Defaults.size = sizeof shared.Defaults;
        shared.Defaults.PluginInterfaceVersionLow = 40;
        shared.Defaults.PluginInterfaceVersionHi = 1;
        SetDefaultIniName(shared.Defaults, contentDefaultsFile_);
    }
    for (size_t i = 0; i < table.size(); ++i) {
        // The last catalogue entry of the name wins, as in LoadRunPlugins.
        const std::string bare = UpperAscii(BareName(needed[i]));
        size_t k = names.size();
        for (size_t j = 0; j < names.size() && j < paths.size(); ++j)
            if (UpperAscii(names[j]) == bare) k = j;
        if (k == names.size()) continue;
        const std::string key = UpperAscii(names[k]) + '\n' + paths[k];
        const auto idle = shared.Idle.find(key);
        if (idle != shared.Idle.end()) {
            table[i] = std::move(idle->second);
            shared.Idle.erase(idle);
            continue;
        }
        table[i] = std::make_unique<ContentPlugin>();
        table[i]->Loaded = table[i]->Load(names[k], paths[k], shared.Defaults);
    }
    return table;
}

void ListingRun::ReturnRunPlugins(SharedPlugins& shared, PluginTable& table) {
    for (auto& slot : table)
        if (slot) shared.Idle.emplace(UpperAscii(slot->PluginName) + '\n' + slot->LibraryPath, std::move(slot));
    table.clear();
}

namespace {

// Each plug-in of the first `count` slots is unloaded, told first when the unloading
// list (a file of names, relative to the settings file's folder) names it.
void UnloadPlugins(const std::string& settingsFile, const std::string& unloadingFile, PluginTable& table,
                   int count) {
    std::string file = ExpandEnvPath(unloadingFile);
    if (!plat::IsAbsolutePath(file)) file = ExtractFilePath(settingsFile) + file;
    StringList unloading;
    bool haveList = false;
    std::string text;
    if (!file.empty() && plat::FileExists(file) && plat::ReadWholeFile(file, text)) {
        unloading = SplitLines(text);
        haveList = true;
    }
    const size_t slots = std::min(table.size(), size_t(std::max(count, 0)));
    for (size_t i = 0; i < slots; ++i) {
        if (!table[i]) continue;
        const bool listed =
            haveList && std::any_of(unloading.begin(), unloading.end(), [&](const std::string& n) {
                return SameText(n, table[i]->PluginName);
            });
        table[i]->Unload(listed);
    }
    table.clear();
}

}  // namespace

void ListingRun::UnloadRunPlugins(PluginTable& table, int count) {
    UnloadPlugins(settings_->FileName, settings_->UnloadingFile, table, count);
}

void ListingRun::UnloadKeptPlugins(const std::string& settingsFile, const std::string& unloadingFile,
                                   PluginTable& table) {
    UnloadPlugins(settingsFile, unloadingFile, table, int(table.size()));
}

}  // namespace fs
