// The settings file (Fieldscribe.ini): its [Main] options and the plug-in catalogue.
#pragma once

#include "ListingEncoding.h"
#include "TextUtil.h"

#include <string>

namespace fs {

// The content plug-in that ships beside Fieldscribe: catalogued on first use, and kept
// there by every rebuild, wherever the rebuild searches.
constexpr const char* kShippedPlugin = "fileprops.wdx";
constexpr const char* kChooseWdxTitle = "Choose Your Wdx Folder";

// The room of every path the settings file keeps (FileName and the [Main] paths).
constexpr size_t kPathCapacity = 259;

// The [Main] options of Fieldscribe.ini plus the catalogue operations.
// Every call reaches the file at once; a refused write throws profile::WriteError.
class SettingsFile {
public:
    std::string FileName;  // at most 259 characters
    std::string LastScheme, TCIni, WdxFolder, SchemeFile, UnloadingFile, Language;  // 259 each
    std::string Wdx_lng;  // 4
    bool KnownPlugin = false, RememberLast = false, CheckBeforeSave = false, Run = false,
         AssocSchemExt = false, VerifyWdx = false, MaskEditBox = false,
         DisableEditBoxCompletly = false;
    // How listings are written; kept by hand in the file, never written back.
    fs::ListingEncoding ListingEncoding = fs::ListingEncoding::Auto;

    // The settings file for a reference path (the host's DefaultIniName or the dialog's
    // contplug.ini): beside it, in a "Fieldscribe" folder there, beside the plug-in or
    // beside the host program; the last one that exists and is writable wins.
    static std::string FindSettingsFile(const std::string& referencePath);

    void ReadSettings();
    void WriteSettings();
    // SchemeFile, or "-1" when it is empty.
    std::string GetSchemeFile() const;
    // The scheme file path: "Scheme.ini" beside the settings file when SchemeFile is
    // empty, SchemeFile itself when it is absolute, else beside the settings file.
    std::string ResolveSchemeFile() const;
    void SetLastScheme(const std::string& text);
    void SetLanguage(const std::string& text);
    void SetTCIni(const std::string& text);

    // Plug-in catalogue (section PluginList).
    // Asks for the folder; a chosen one becomes WdxFolder, a cancelled chooser leaves
    // WdxFolder as it was and answers false.
    // `title` heads the chooser (the dialog gives it in the user's language).
    // `clicked`: the user asked for the chooser (see plat::ChooseFolder).
    bool ChooseWdxFolder(const std::string& title = kChooseWdxTitle, bool clicked = true);
    // The same, but a cancelled chooser gives the host's own plug-in folder.
    void BrowseWdxFolder(const std::string& title = kChooseWdxTitle);
    void ScanWdxFolder(const std::string& title = kChooseWdxTitle);
    // Replaces the catalogue with the plug-ins found below WdxFolder (or the folders of
    // [PluginPathList]). The catalogue's kShippedPlugin in `shippedFolder` stays when the
    // search found none of that name. Answers how many plug-ins the search found (a name
    // found twice counts once).
    int RebuildPluginList(const std::string& shippedFolder = std::string());
    int CountPlugins() const;
    // `names` is replaced by the catalogue's keys, sorted; their expanded paths are
    // appended to `paths`.
    void ReadPluginList(StringList& names, StringList& paths) const;
    static void SearchFolder(const std::string& folder, const std::string& mask, StringList& names,
                             StringList& paths, bool recurse, unsigned attributes);
    static void SearchFolderFiles(const std::string& folder, const std::string& mask,
                                  StringList& names, StringList& paths, unsigned attributes);
};

}  // namespace fs
