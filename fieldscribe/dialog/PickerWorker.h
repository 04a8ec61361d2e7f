// The field picker: a worker thread loads every catalogued content plug-in, reads its
// fields and units and builds the pop-up menu that writes field references into the
// field template.
#pragma once

#include "Settings.h"
#include "FormControls.h"
#include "ContentPlugin.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fs {

class PickerWorker {
public:
    static constexpr size_t kContPlugCapacity = 260;
    static constexpr size_t kSectionCapacity = 4;

    // On the interface thread: disables `button11`, clears the menu and starts the
    // worker. The catalogue and what else the worker needs of the settings are read
    // now, so the worker never reads the settings file while the dialog rewrites it.
    // `built` is called on the worker thread when the menu data is complete; the view
    // then has Deliver run on the interface thread.
    PickerWorker(PopupMenu& menu, const std::string& contPlugPath, ControlModel& button11,
           ControlModel& edit7, const SettingsFile& settings, std::function<void()> built);
    // Waits for the worker.
    ~PickerWorker();
    PickerWorker(const PickerWorker&) = delete;
    PickerWorker& operator=(const PickerWorker&) = delete;

    bool Finished() const { return finished_.load(std::memory_order_acquire); }
    void WaitFor();
    // Interface thread: once the worker has finished, its entries go into the menu and
    // `button11` is enabled. False while the worker still runs.
    bool Deliver();

    // Click on a level-2 entry: "@Mod=" + the field entry's hint + "@" + the plug-in
    // entry's caption into the field template, after ";" when it already holds text
    // (text typed after the last reference is made an item of its own first).
    void InsertField(const MenuItem& plugin, const MenuItem& field);
    // Click on a level-3 entry: the same with "." + the unit entry's hint after the field.
    void InsertFieldUnit(const MenuItem& plugin, const MenuItem& field, const MenuItem& unit);

    // The level-1 entry of one plug-in with its fields and units. With a translation
    // section, captions come from that section of `languageFile`; hints keep the names.
    static MenuItem BuildPluginEntry(const std::string& pluginName, const ContentPlugin& wdx,
                                      const std::string& languageFile,
                                      const std::string& section);
    // The plug-in's own language file: its path with the file name's extension
    // replaced by ".lng".
    static std::string LanguageFileOf(const std::string& pluginPath);

private:
    void Execute();
    void BuildMenu();
    void AppendReference(const std::string& reference);

    PopupMenu& menu_;
    ControlModel& button11_;
    ControlModel& edit7_;
    std::string contPlugPath_;
    StringList names_, paths_;  // the catalogue: plug-in names, sorted, and their paths
    std::string settingsFile_;
    std::string unloadingFile_;
    std::string section_;
    std::function<void()> built_;

    std::vector<MenuItem> entries_;  // written by the worker, read after it ended
    std::atomic<bool> finished_{false};
    bool delivered_ = false;
    std::thread worker_;
};

}  // namespace fs
