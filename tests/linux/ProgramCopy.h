// A copy of Scribedrop in a folder of its own, set up as a user installs it: its
// Scribedrop.ini beside it naming the settings file there and the built plug-in.
#pragma once

#include "TestSupport.h"

#include <filesystem>
#include <string>

namespace fstest {

// Copies the built program into `app` (made), writes its Scribedrop.ini and the
// Fieldscribe.ini `settings`; the copy's path.
inline std::string InstallScribedrop(const std::string& app, const std::string& settings) {
    MakeDir(app);
    const std::string exe = Join(app, "scribedrop");
    std::filesystem::copy_file(BinFile("scribedrop"), exe);
    WriteFile(Join(app, "Scribedrop.ini"), "[Main]\npathSend2Wdx=" + Join(app, "contplug.ini") +
                                               "\nFieldscribe.ini=" + Join(app, "Fieldscribe.ini") +
                                               "\nFieldscribe.wcx=" + BinFile(WcxName()) + "\n");
    WriteFile(Join(app, "Fieldscribe.ini"), settings);
    return exe;
}

// A settings file cataloguing the built fileprops.wdx alone.
inline std::string SettingsWithFileprops() {
    return "[Main]\n[PluginList]\nfileprops.wdx=" + BinFile("fileprops.wdx") + "\n";
}

}  // namespace fstest
