// Hashes from fileprops.
#include "FilepropsHashes.h"

#include "Settings.h"

namespace scribedrop {

// Finds the library listed under kPluginName in the settings file's plug-in catalogue, loads it
// with default parameters that point at contPlugIni, then reads its fields; Status and Sha256
// expect a successful Load first.
bool FilepropsHashes::Load(const std::string& fieldscribeIni, const std::string& contPlugIni, std::string& error) {
    fs::SettingsFile settings;
    settings.FileName = fieldscribeIni;
    settings.ReadSettings();
    fs::StringList names, paths;
    settings.ReadPluginList(names, paths);
    std::string library;
    // Names and paths are paired by index, the loop stops at the shorter list, and a later
    // matching name overrides an earlier one.
    for (size_t i = 0; i < names.size() && i < paths.size(); ++i)
        if (fs::SameText(names[i], kPluginName)) library = paths[i];
    if (library.empty()) {
        error = std::string("no ") + kPluginName + " in the plug-in catalogue of " + fieldscribeIni;
        return false;
    }
    wdx::ContentDefaultParamStruct params{};
    params.size = sizeof params;
    params.PluginInterfaceVersionLow = 40;
    params.PluginInterfaceVersionHi = 1;
    fs::SetDefaultIniName(params, contPlugIni);
    if (!plugin_.Load(kPluginName, library, params)) {
        error = library + " does not load: it must be the " + kPluginName + " built for this system";
        return false;
    }
    plugin_.Loaded = true;
    plugin_.ReadFields();
    return true;
}

void FilepropsHashes::Status(const std::string& path, std::string& size, std::string& modified) {
    // Static, so the unit string passed by pointer outlives every call.
    static const std::string bytes = "bytes";
    plugin_.GetFieldValue(path, "Size", &bytes, false, size);
    plugin_.GetFieldValue(path, "ModifiedUTC", nullptr, false, modified);
}

// Returns value_, which every call overwrites: copy the result before asking for another file's
// hash.
const std::string& FilepropsHashes::Sha256(const std::string& path) {
    plugin_.GetFieldValue(path, "SHA256", nullptr, false, value_);
    return value_;
}

}  // namespace scribedrop
