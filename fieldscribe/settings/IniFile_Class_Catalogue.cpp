// TMyIni: the plug-in catalogue, section [PluginList] of the settings file.
#include "IniFile_Class.h"

#include "Platform.h"
#include "Profile.h"

namespace fs {

namespace {
const char kPluginList[] = "PluginList";
const char kPluginPathList[] = "PluginPathList";
const char kPathListWord[] = "List_Of_Path_In_Ini_File";
const char kCommanderPath[] = "%COMMANDER_PATH%";
const char kWdxMask[] = "*.wdx";
constexpr size_t kPathCapacity = 259;

std::string DropOneTrailingDelim(std::string folder) {
    if (!folder.empty() && folder.back() == plat::PathDelim()) folder.pop_back();
    return folder;
}

// Searches one folder tree and writes what it finds, key by key, so that a refused
// write leaves the entries before it in the catalogue.
void CatalogueTree(const std::string& settingsFile, const std::string& folder) {
    const std::string expanded = ExpandEnvPath(folder);
    // An empty folder would mean the root of the drive (or of the whole file system).
    if (expanded.empty()) return;
    StringList names, paths;
    TMyIni::SearchFolder(expanded, kWdxMask, names, paths, true, plat::AttrNone);
    for (size_t i = 0; i < names.size(); ++i)
        profile::WriteString(settingsFile, kPluginList, names[i], paths[i]);
}
}  // namespace

void TMyIni::BrowseWdxFolder() {
    std::string chosen;
    if (plat::ChooseFolder("Choose Your Wdx Folder", chosen)) {
        WdxFolder = Cut(chosen, kPathCapacity);
        return;
    }
    const std::string d(1, plat::PathDelim());
    WdxFolder = kCommanderPath + d + "plugins" + d + "wdx";
}

void TMyIni::ScanWdxFolder() {
    BrowseWdxFolder();
    CatalogueTree(FileName, WdxFolder);
}

void TMyIni::RebuildPluginList() {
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
    profile::EraseSection(FileName, kPluginList);
    for (const std::string& folder : folders) CatalogueTree(FileName, folder);
}

int TMyIni::CountPlugins() const {
    return int(profile::ReadSectionKeys(FileName, kPluginList).size());
}

void TMyIni::ReadPluginList(StringList& names, StringList& paths) const {
    const profile::Document doc(FileName);
    names = doc.ReadSectionKeys(kPluginList);
    SortIgnoringCase(names);
    for (const std::string& name : names)
        paths.push_back(ExpandEnvPath(doc.ReadString(kPluginList, name, "")));
}

void TMyIni::SearchFolder(const std::string& folder, const std::string& mask, StringList& names,
                          StringList& paths, bool recurse, unsigned attributes) {
    const std::string base = DropOneTrailingDelim(folder);
    SearchFolderFiles(base, mask, names, paths, attributes);
    if (!recurse) return;
    const std::string prefix = base + plat::PathDelim();
    // Asking for folders only: hidden and system folders stay out, with all they hold.
    for (const plat::DirEntry& e : plat::ListDirectory(prefix, "*.*", plat::AttrDirectory)) {
        if (!e.isDirectory || e.name == "." || e.name == "..") continue;
        SearchFolder(prefix + e.name, mask, names, paths, recurse, attributes);
    }
}

void TMyIni::SearchFolderFiles(const std::string& folder, const std::string& mask,
                               StringList& names, StringList& paths, unsigned attributes) {
    const std::string prefix = DropOneTrailingDelim(folder) + plat::PathDelim();
    for (const plat::DirEntry& e : plat::ListDirectory(prefix, mask, attributes)) {
        // An empty file cannot be a plug-in.
        if (e.isDirectory || e.size == 0) continue;
        const std::string path = prefix + e.name;
        names.push_back(ExtractFileName(path));
        paths.push_back(path);
    }
}

}  // namespace fs
