// The installed program's first run: a user without settings gets the plug-in's
// starter schemes, so that the first command lists instead of naming missing files.
#pragma once

#include <string>

namespace scribedrop {

// Makes `settingsFolder` (and the folders above it) and writes there what is missing of
// Scheme.ini (the starter schemes), Fieldscribe.ini (the last scheme Paths, the sample
// content plug-in found in `pluginFolder` catalogued) and scheme.use (naming Paths,
// when the starter schemes were written). A file that exists is never touched. True
// with `report` saying in one line what was made; false with `error` naming what failed.
bool PrepareFirstRun(const std::string& settingsFolder, const std::string& pluginFolder,
                     std::string& report, std::string& error);

}  // namespace scribedrop
