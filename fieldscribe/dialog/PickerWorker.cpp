// PickerWorker: the field picker's worker and the insertion of field references.
#include "PickerWorker.h"

#include "Platform.h"
#include "PluginApi.h"
#include "Profile.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace fs {

PickerWorker::PickerWorker(PopupMenu& menu, const std::string& contPlugPath, ControlModel& button11,
               ControlModel& edit7, const SettingsFile& settings, std::function<void()> built)
    : menu_(menu), button11_(button11), edit7_(edit7), built_(std::move(built)) {
    button11_.Enabled = false;
    contPlugPath_ = Cut(contPlugPath, kContPlugCapacity);
    menu_.Items.clear();
    section_ = Cut(settings.Wdx_lng, kSectionCapacity);
    settingsFile_ = settings.FileName;
    unloadingFile_ = settings.UnloadingFile;
    settings.ReadPluginList(names_, paths_);
    worker_ = std::thread([this] { Execute(); });
}

PickerWorker::~PickerWorker() { WaitFor(); }

void PickerWorker::WaitFor() {
    if (worker_.joinable()) worker_.join();
}

bool PickerWorker::Deliver() {
    if (delivered_) return true;
    if (!Finished()) return false;
    WaitFor();
    menu_.Items = std::move(entries_);
    entries_.clear();
    button11_.Enabled = true;
    delivered_ = true;
    return true;
}

void PickerWorker::Execute() {
    // Nothing is reported to the user: whatever could not be read stays out of the menu.
    try {
        BuildMenu();
    } catch (...) {
    }
    finished_.store(true, std::memory_order_release);
    if (built_) built_();
}

void PickerWorker::BuildMenu() {
    const StringList& names = names_;
    const StringList& paths = paths_;
    const size_t count = std::min(names.size(), paths.size());

    wdx::ContentDefaultParamStruct params{};
    params.size = sizeof params;
    params.PluginInterfaceVersionLow = 40;
    params.PluginInterfaceVersionHi = 1;
    SetDefaultIniName(params, contPlugPath_);

    // Every plug-in is loaded first, then the menu is built, then they all go again.
    std::vector<std::unique_ptr<ContentPlugin>> plugins;
    for (size_t i = 0; i < count; ++i) {
        auto wdx = std::make_unique<ContentPlugin>();
        wdx->Loaded = wdx->Load(names[i], paths[i], params);
        wdx->ReadFields();
        plugins.push_back(std::move(wdx));
    }

    std::vector<MenuItem> entries;
    for (size_t i = 0; i < count; ++i) {
        const std::string languageFile = section_.empty() ? std::string() : LanguageFileOf(paths[i]);
        entries.push_back(BuildPluginEntry(names[i], *plugins[i], languageFile, section_));
    }

    std::string file = ExpandEnvPath(unloadingFile_);
    if (!plat::IsAbsolutePath(file)) file = ExtractFilePath(settingsFile_) + file;
    StringList unloading;
    bool haveList = false;
    std::string text;
    if (!unloadingFile_.empty() && plat::FileExists(file) && plat::ReadWholeFile(file, text)) {
        unloading = SplitLines(text);
        haveList = true;
    }
    for (const auto& wdx : plugins) {
        const bool listed =
            haveList && std::any_of(unloading.begin(), unloading.end(), [&](const std::string& n) {
                return SameText(n, wdx->PluginName);
            });
        wdx->Unload(listed);
    }
    plugins.clear();
    entries_ = std::move(entries);
}

std::string PickerWorker::LanguageFileOf(const std::string& pluginPath) {
    const std::string ext = ExtractFileExt(pluginPath);
    return pluginPath.substr(0, pluginPath.size() - ext.size()) + ".lng";
}

MenuItem PickerWorker::BuildPluginEntry(const std::string& pluginName, const ContentPlugin& wdx,
                                   const std::string& languageFile, const std::string& section) {
    // An empty translation would leave an entry without a caption: the name stays.
    // A plug-in's language file is UTF-8 when it says so or is valid UTF-8, else in the
    // ANSI code page; one read serves every field.
    const profile::Document lng(section.empty() ? std::string() : languageFile,
                                profile::Document::NoMark::Utf8IfValid);
    auto caption = [&](const std::string& name) {
        if (section.empty()) return name;
        const std::string translated = lng.ReadString(section, name, "");
        return translated.empty() ? name : translated;
    };
    MenuItem plugin;
    plugin.Level = MenuItem::Kind::Plugin;
    plugin.Caption = pluginName;
    for (size_t f = 0; f < wdx.FieldNames.size(); ++f) {
        MenuItem field;
        field.Level = MenuItem::Kind::Field;
        field.Caption = caption(wdx.FieldNames[f]);
        field.Hint = wdx.FieldNames[f];
        const StringList& units = wdx.UnitList(int(f));
        if (units.size() >= 2) {
            for (const std::string& u : units) {
                MenuItem unit;
                unit.Level = MenuItem::Kind::Unit;
                unit.Caption = caption(u);
                unit.Hint = u;
                field.Items.push_back(std::move(unit));
            }
        }
        plugin.Items.push_back(std::move(field));
    }
    return plugin;
}

namespace {

// Where text typed after a field reference begins, or npos. A reference item runs to
// its plug-in's name and the modifiers and empty-field marker after it; anything more
// in the same item is not part of the reference, and the template language would drop
// it, so a user who picks a field, types " - " and picks the next one would lose the
// text.
size_t TypedTextAfterReference(const std::string& item, const std::vector<MenuItem>& plugins) {
    if (item.compare(0, 5, "@Mod=") != 0) return std::string::npos;
    const size_t at = item.find('@', 5);
    if (at == std::string::npos) return std::string::npos;
    for (const MenuItem& plugin : plugins) {
        const std::string& name = plugin.Caption;
        if (name.empty() || item.compare(at + 1, name.size(), name) != 0) continue;
        size_t end = at + 1 + name.size();
        for (bool more = true; more && end < item.size();) {
            more = false;
            for (const char* mark : {"->R", "->B", "->F", "->ISO", "->UTC", "/IFE/", "/ife/"}) {
                const size_t n = std::char_traits<char>::length(mark);
                if (item.compare(end, n, mark) == 0) {
                    end += n;
                    more = true;
                }
            }
        }
        return end < item.size() ? end : std::string::npos;
    }
    return std::string::npos;
}

}  // namespace

// A new reference is its own item after the ones already there. Text typed after the
// last reference becomes an item of its own first, so it reaches the listing.
void PickerWorker::AppendReference(const std::string& reference) {
    std::string& text = edit7_.Text;
    if (text.empty()) {
        text = reference;
        return;
    }
    const size_t itemStart = text.rfind(';') == std::string::npos ? 0 : text.rfind(';') + 1;
    const size_t typed = TypedTextAfterReference(text.substr(itemStart), menu_.Items);
    if (typed != std::string::npos) text.insert(itemStart + typed, ";");
    text += ";" + reference;
}

void PickerWorker::InsertField(const MenuItem& plugin, const MenuItem& field) {
    AppendReference("@Mod=" + field.Hint + "@" + plugin.Caption);
}

void PickerWorker::InsertFieldUnit(const MenuItem& plugin, const MenuItem& field,
                             const MenuItem& unit) {
    AppendReference("@Mod=" + field.Hint + "." + unit.Hint + "@" + plugin.Caption);
}

}  // namespace fs

