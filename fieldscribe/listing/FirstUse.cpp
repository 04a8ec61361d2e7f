// First use: the starter schemes and the sample content plug-in.
#include "FirstUse.h"

#include "Platform.h"
#include "Profile.h"

namespace fs {

namespace {

bool CatalogueHas(const SettingsFile& settings, const std::string& name) {
    StringList names, paths;
    settings.ReadPluginList(names, paths);
    for (const std::string& n : names)
        if (UpperAscii(n) == UpperAscii(name)) return true;
    return false;
}

// The folder above `folder` (which ends with its delimiter), with its delimiter.
std::string Parent(const std::string& folder) {
    // Drops the trailing delimiter and takes the path of what remains, so "a/b/c/" gives "a/b/"; a
    // folder of one character or none gives an empty string.
    return folder.size() > 1 ? ExtractFilePath(folder.substr(0, folder.size() - 1)) : std::string();
}

}  // namespace

std::string SamplePluginFolder(const std::string& moduleFolder) {
    const char d = plat::PathDelim();
    std::string own = moduleFolder;
    if (own.empty() || own.back() != d) own += d;
    if (plat::FileExists(own + kSamplePlugin)) return own;
    // Two levels up from the module folder: for ".../plugins/wcx/x/" this is ".../plugins/", where
    // the wdx/fileprops folder is looked for.
    const std::string plugins = Parent(Parent(own));
    if (!plugins.empty()) {
        const std::string installed = plugins + "wdx" + d + "fileprops" + d;
        if (plat::FileExists(installed + kSamplePlugin)) return installed;
    }
    return own;
}

// Returns false when no scheme file name is set or something already stands at that name.
bool PrepareFirstUse(SettingsFile& settings, const SchemeStore& scheme, const std::string& pluginFolder) {
    // A settings folder with a scheme file has been set up already.
    if (scheme.FileName.empty() || plat::FileExists(scheme.FileName) ||
        plat::DirectoryExists(scheme.FileName))
        return false;
    std::string error;
    for (size_t i = 0; i < kStarterFileCount; ++i) {
        const std::string path = ExtractFilePath(scheme.FileName) + kStarterFiles[i].name;
        // A starter file already present is kept. A failed write throws before the scheme file
        // exists, so the next start is still a first use.
        if (!plat::FileExists(path) && !plat::WriteFileAtomic(path, kStarterFiles[i].text, error))
            throw profile::WriteError(error);
    }
    if (!plat::WriteFileAtomic(scheme.FileName, kStarterSchemes, error))
        throw profile::WriteError(error);
    // A last scheme the user already chose is kept, and the settings are written only when this
    // changes it.
    if (settings.LastScheme.empty()) {
        settings.SetLastScheme(kStarterScheme);
        settings.WriteSettings();
    }
    CatalogueSamplePlugin(settings, pluginFolder);
    return true;
}

void CatalogueSamplePlugin(SettingsFile& settings, const std::string& pluginFolder) {
    if (pluginFolder.empty()) return;
    std::string folder = pluginFolder;
    if (folder.back() != plat::PathDelim()) folder += plat::PathDelim();
    const std::string sample = folder + kSamplePlugin;
    // Nothing is catalogued when the plug-in file is absent or a catalogue name already matches it
    // in any letter case; the entry stores the full path.
    if (plat::FileExists(sample) && !CatalogueHas(settings, kSamplePlugin))
        profile::WriteString(settings.FileName, "PluginList", kSamplePlugin, sample);
}

}  // namespace fs
