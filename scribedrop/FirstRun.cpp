#include "FirstRun.h"

#include "FirstUse.h"
#include "MakeFolders.h"
#include "Platform.h"
#include "Profile.h"

namespace scribedrop {

bool PrepareFirstRun(const std::string& settingsFolder, const std::string& pluginFolder,
                     std::string& report, std::string& error) {
    if (!plat::MakeFolders(settingsFolder, error)) return false;
    fs::SettingsFile settings;
    settings.FileName = settingsFolder + "Fieldscribe.ini";
    fs::SchemeStore scheme;
    scheme.FileName = settingsFolder + "Scheme.ini";
    const std::string use = settingsFolder + "scheme.use";
    try {
        const bool hadSettings = plat::FileExists(settings.FileName);
        settings.ReadSettings();
        // The plug-in's own first use: the starter schemes, Paths as the last scheme,
        // the sample content plug-in catalogued.
        const bool starters = fs::PrepareFirstUse(settings, scheme, pluginFolder);
        fs::StringList made;
        if (starters) {
            const fs::StringList names = profile::ReadSections(scheme.FileName);
            std::string list;
            for (size_t i = 0; i < names.size(); ++i)
                list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
            made.push_back(scheme.FileName + " with the starter schemes " + list);
        }
        if (!hadSettings) {
            // Schemes of the user's own get a settings file too, cataloguing the sample
            // content plug-in as a first use does: without it every field of theirs
            // would read "the wanted plugin is missing".
            if (!plat::FileExists(settings.FileName)) settings.WriteSettings();
            fs::CatalogueSamplePlugin(settings, pluginFolder);
            std::string catalogued = profile::ReadString(settings.FileName, "PluginList", fs::kSamplePlugin, "");
            made.push_back(settings.FileName +
                           (catalogued.empty() ? std::string(" without content plug-ins")
                                               : " cataloguing " + catalogued));
        }
        if (starters && !plat::FileExists(use)) {
            profile::WriteString(use, "Main", "scheme", fs::kStarterScheme);
            made.push_back(use + " naming " + fs::kStarterScheme);
        }
        report.clear();
        for (size_t i = 0; i < made.size(); ++i)
            report += (i == 0 ? "" : i + 1 == made.size() ? " and " : ", ") + made[i];
        if (!report.empty()) report = "first use: created " + report;
        return true;
    } catch (const profile::WriteError& e) {
        error = e.what();
        return false;
    }
}

}  // namespace scribedrop
