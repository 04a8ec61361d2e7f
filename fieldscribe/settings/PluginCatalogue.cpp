// SettingsFile: the plug-in catalogue, section [PluginList] of the settings file.
#include "Settings.h"
#include "SortIgnoringCase.h"

#include "Platform.h"
#include "Profile.h"

#include <set>
#include <vector>

namespace fs {

namespace {
const char kPluginList[] = "PluginList";
const char kPluginPathList[] = "PluginPathList";
const char kPathListWord[] = "List_Of_Path_In_Ini_File";
const char kCommanderPath[] = "%COMMANDER_PATH%";
const char kWdxMask[] = "*.wdx";

std::string DropOneTrailingDelim(std::string folder) {
    if (!folder.empty() && folder.back() == plat::PathDelim()) folder.pop_back();
    return folder;
}

// Searches one folder tree, adding what it finds to the lists.
void SearchTree(const std::string& folder, StringList& names, StringList& paths) {
    const std::string expanded = ExpandEnvPath(folder);
    // An empty folder would mean the root of the drive (or of the whole file system).
    if (expanded.empty()) return;
    SettingsFile::SearchFolder(expanded, kWdxMask, names, paths, true, plat::AttrNone);
}

// Writes the found plug-ins key by key: a name found again keeps its key and place.
void WriteCatalogue(const std::string& settingsFile, const StringList& names,
                    const StringList& paths) {
    for (size_t i = 0; i < names.size(); ++i)
        profile::WriteString(settingsFile, kPluginList, names[i], paths[i]);
}

// "x.wdx64" beside "x.wdx" is the 64-bit half of one plug-in: the pair is catalogued
// once, under "x.wdx" (Windows' short names let "*.wdx" find both).
bool IsSecondHalfOfPair(const std::string& name, const std::set<std::string>& upperNames) {
    const std::string upper = UpperAscii(name);
    const std::string wide = ".WDX64";
    if (upper.size() <= wide.size() || upper.compare(upper.size() - wide.size(), wide.size(), wide) != 0)
        return false;
    return upperNames.count(upper.substr(0, upper.size() - 2)) != 0;
}

// The starter schemes read the plug-in that ships beside Fieldscribe: a rebuild from a
// folder that lacks it must not leave them "missing". It stays only where the catalogue
// held it before, so a catalogue that never had it looks as it always did; a plug-in of
// that name the search found is the user's and wins.
bool KeepShippedPlugin(const std::string& settingsFile, const std::string& shippedFolder,
                       StringList& names, StringList& paths) {
    if (shippedFolder.empty()) return false;
    for (const std::string& n : names)
        if (UpperAscii(n) == UpperAscii(kShippedPlugin)) return false;
    const std::string shipped = DropOneTrailingDelim(shippedFolder) + plat::PathDelim() + kShippedPlugin;
    if (!plat::FileExists(shipped)) return false;
    const profile::Document doc(settingsFile);
    for (const std::string& key : doc.ReadSectionKeys(kPluginList)) {
        if (UpperAscii(key) != UpperAscii(kShippedPlugin)) continue;
        const std::string stored = doc.ReadString(kPluginList, key, "");
        if (ExpandEnvPath(stored) != shipped) continue;
        names.push_back(key);
        paths.push_back(stored);
        return true;
    }
    return false;
}

void SearchFolderOnce(const std::string& folder, const std::string& mask, StringList& names,
                      StringList& paths, bool recurse, unsigned attributes,
                      std::set<plat::FolderId>& entered) {
    const std::string base = DropOneTrailingDelim(folder);
    // A folder reached again through a symbolic link (or a junction) is not searched
    // again: a link to a folder above would never end.
    plat::FolderId id;
    if (plat::GetFolderId(base.empty() ? std::string(1, plat::PathDelim()) : base, id) &&
        !entered.insert(id).second)
        return;
    SettingsFile::SearchFolderFiles(base, mask, names, paths, attributes);
    if (!recurse) return;
    const std::string prefix = base + plat::PathDelim();
    // Asking for folders only: hidden and system folders stay out, with all they hold.
    for (const plat::DirEntry& e : plat::ListDirectory(prefix, "*.*", plat::AttrDirectory)) {
        if (!e.isDirectory || e.name == "." || e.name == "..") continue;
        SearchFolderOnce(prefix + e.name, mask, names, paths, recurse, attributes, entered);
    }
}
}  // namespace

bool SettingsFile::ChooseWdxFolder(const std::string& title, bool clicked) {
    std::string chosen = WdxFolder;
    if (!plat::ChooseFolder(title, chosen, clicked)) return false;
    WdxFolder = Cut(chosen, kPathCapacity);
    return true;
}

void SettingsFile::BrowseWdxFolder(const std::string& title) {
    if (ChooseWdxFolder(title, false)) return;
    const std::string d(1, plat::PathDelim());
    WdxFolder = kCommanderPath + d + "plugins" + d + "wdx";
}

void SettingsFile::ScanWdxFolder(const std::string& title) {
    BrowseWdxFolder(title);
    StringList names, paths;
    SearchTree(WdxFolder, names, paths);
    WriteCatalogue(FileName, names, paths);
}

int SettingsFile::RebuildPluginList(const std::string& shippedFolder) {
    StringList folders;
    if (WdxFolder.empty()) {
        WdxFolder = kCommanderPath;
        folders.push_back(WdxFolder);
    } else if (WdxFolder == kPathListWord) {
        for (const std::string& key : profile::ReadSectionKeys(FileName, kPluginPathList))
            folders.push_back(profile::ReadString(FileName, kPluginPathList, key, kCommanderPath));
    } else {
        folders.push_back(WdxFolder);
    }
    // The whole search first: the old catalogue is replaced only by a complete new one.
    StringList names, paths;
    for (const std::string& folder : folders) SearchTree(folder, names, paths);
    const bool kept = KeepShippedPlugin(FileName, shippedFolder, names, paths);
    profile::EraseSection(FileName, kPluginList);
    WriteCatalogue(FileName, names, paths);
    // A name found twice is one plug-in: the later path is catalogued.
    return CountPlugins() - (kept ? 1 : 0);
}

int SettingsFile::CountPlugins() const {
    return int(profile::ReadSectionKeys(FileName, kPluginList).size());
}

void SettingsFile::ReadPluginList(StringList& names, StringList& paths) const {
    const profile::Document doc(FileName);
    names = doc.ReadSectionKeys(kPluginList);
    SortIgnoringCase(names);
    for (const std::string& name : names)
        paths.push_back(ExpandEnvPath(doc.ReadString(kPluginList, name, "")));
}

void SettingsFile::SearchFolder(const std::string& folder, const std::string& mask, StringList& names,
                          StringList& paths, bool recurse, unsigned attributes) {
    std::set<plat::FolderId> entered;
    SearchFolderOnce(folder, mask, names, paths, recurse, attributes, entered);
}

void SettingsFile::SearchFolderFiles(const std::string& folder, const std::string& mask,
                               StringList& names, StringList& paths, unsigned attributes) {
    const std::string prefix = DropOneTrailingDelim(folder) + plat::PathDelim();
    const std::vector<plat::DirEntry> entries = plat::ListDirectory(prefix, mask, attributes);
    std::set<std::string> upperNames;
    for (const plat::DirEntry& e : entries) upperNames.insert(UpperAscii(e.name));
    for (const plat::DirEntry& e : entries) {
        // An empty file cannot be a plug-in.
        if (e.isDirectory || e.size == 0 || IsSecondHalfOfPair(e.name, upperNames)) continue;
        const std::string path = prefix + e.name;
        names.push_back(ExtractFileName(path));
        paths.push_back(path);
    }
}

}  // namespace fs
