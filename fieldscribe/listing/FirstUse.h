// The first start in a settings folder that holds no schemes yet: a starter scheme
// file and the sample content plug-in catalogued, so the first pack writes a useful
// listing without any file being edited. Nothing the user already has is replaced.
#pragma once

#include "SchemeStore.h"
#include "Settings.h"

#include <string>

namespace fs {

// The ready schemes written on first use (Paths, Inventory, Markdown, CSV, JSONLines,
// HTML, SHA256SUMS, Snapshot, SnapshotQuick, Changes, ChangesHTML, FolderSizes).
extern const char* const kStarterSchemes;
// The files those schemes take text from (HeaderFile=), written beside the scheme file.
struct StarterFile {
    const char* name;
    const char* text;
};
extern const StarterFile kStarterFiles[];
extern const size_t kStarterFileCount;
// The scheme a first pack uses when the target's extension chooses none.
constexpr const char* kStarterScheme = "Paths";
// The sample content plug-in looked for beside Fieldscribe.
constexpr const char* kSamplePlugin = kShippedPlugin;

// When `scheme.FileName` does not exist, writes the starter schemes there (and the
// starter files beside it, each unless one of its name is there), makes Paths
// the last scheme when none is set, and catalogues the fileprops.wdx that lies in
// `pluginFolder` unless the catalogue has one. True when this was a first use. A refused write throws profile::WriteError, like every settings write.
bool PrepareFirstUse(SettingsFile& settings, const SchemeStore& scheme, const std::string& pluginFolder);

// Catalogues the fileprops.wdx that lies in `pluginFolder` unless the catalogue has one
// (a settings file made anew beside schemes of the user's own gets it too).
void CatalogueSamplePlugin(SettingsFile& settings, const std::string& pluginFolder);

// The folder the sample content plug-in ships in, for the plug-in in `moduleFolder`:
// that folder itself when it holds it (the Linux package, a build), else the folder
// Total Commander's installer puts the zip's "fileprops" folder in (plugins\wdx\fileprops
// beside plugins\wcx\<the plug-in's folder>); `moduleFolder` when neither holds it.
std::string SamplePluginFolder(const std::string& moduleFolder);

}  // namespace fs
