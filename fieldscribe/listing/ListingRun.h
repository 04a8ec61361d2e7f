// The listing engine: the state and steps of one listing run.
#pragma once

#include "SchemeStore.h"
#include "Settings.h"
#include "LineTemplate.h"
#include "ListingEncoding.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace fs {

class ListingWriter;

// The content plug-ins a series of runs shares (the dialog's previews, one after the
// other): each is loaded the first time a run needs it and kept, idle, between runs.
struct SharedPlugins {
    std::multimap<std::string, std::unique_ptr<ContentPlugin>> Idle;  // by catalogue path
    wdx::ContentDefaultParamStruct Defaults{};  // handed to each plug-in at its loading
};

// The lines of a plain scheme that a capacity cut: how many, and the first one's
// entry, so that a cut is never silent.
struct CutLines {
    uint64_t count = 0;
    std::string firstEntry;
    void Count(const std::string& entry) {
        if (count++ == 0) firstEntry = entry;
    }
};

// What became of one entry's line.
struct EntryOutcome {
    bool write = true;    // false: no line (a folder without folder lines, the extension
                          // filter, or every field empty where the scheme leaves such out)
    bool logged = false;  // the entry belongs in the error log (every field empty)
};

// One listing run: its settings and scheme, the content plug-ins' defaults file, and the
// entry being rendered. A run is prepared (PrepareRun, PrepareExportRun) or made for
// a scheme the caller holds (the editor's preview), then walked entry by entry.
class ListingRun {
public:
    ListingRun() = default;
    // A run of `scheme` as it stands (not read from the scheme file) with the settings
    // file given, as the editor's preview makes one.
    ListingRun(const std::string& settingsFile, const SchemeStore& scheme, const std::string& contentDefaultsFile);

    static constexpr size_t kSettingsPathCapacity = 259;
    static constexpr size_t kSchemePathCapacity = 260;
    static constexpr size_t kSchemeNameCapacity = 50;
    static constexpr size_t kPartCapacity = 1024;
    static constexpr size_t kLineCapacity = 6144;
    static constexpr size_t kListingLineCapacity = 5120;

    SchemeStore& Scheme() { return *scheme_; }
    const SchemeStore& Scheme() const { return *scheme_; }
    SettingsFile& Settings() { return *settings_; }
    const SettingsFile& Settings() const { return *settings_; }
    // The values of the difference the next entries render (null: none), for the
    // templates' comparison fields.
    void SetDifference(const DifferenceValues* values) { entry_.Difference = values; }
    CutLines Cuts;  // of this run's entry lines
    // Fields of plug-in items that their plug-ins lack, each once (their values are empty).
    const StringList& UnknownFields() const { return EntryLine.UnknownFields; }
    // The bytes this run's listing is written in: a data scheme's are UTF-8 whatever the
    // settings say (with a byte order mark for CSV, which spreadsheets need to read it
    // as UTF-8), a plain scheme's as [Main] ListingEncoding says.
    ListingEncoding Encoding() const;

    // ---- run context -------------------------------------------------------------
    static std::string FindSettingsFile(const std::string& referencePath);
    int PrepareRun(const std::string& defaultIniName);
    void PrepareDefaults(const std::string& defaultIniName);
    int PrepareExportRun(const std::string& settingsReference, const std::string& contPlugPath);
    void StoreDefaults();
    bool CanRun(const std::string& target) const;
    std::string ChooseScheme(const std::string& target) const;
    std::string FindSchemeByExtension(const std::string& target) const;
    void LoadScheme(const std::string& name);
    // The scheme's header and footer files, for a run; false with `error` naming the
    // file that cannot be read.
    bool LoadSchemeFiles(std::string& error);
    bool WritesNothing() const;
    bool Uses(SchemeUse use) const { return scheme_->Uses(use); }

    // ---- per-entry rendering ----------------------------------------------------------
    // Renders into `line`, which is cleared first.
    EntryOutcome RenderEntry(bool folderMode, bool divider, PluginTable& table, std::string& line);
    // Nothing when the scheme has no header (footer) switched on.
    std::optional<std::string> RenderHeader(const std::string& srcPath, const std::string& target);
    std::optional<std::string> RenderFooter(const std::string& srcPath, const std::string& target);
    std::string RenderDivider();
    std::string RenderAdditionalText();

    // ---- one walk step and the frame of a listing ----------------------------------
    // Takes one add-list entry as the one being rendered and renders its line: file
    // mode, folder mode when folder lines are on, else nothing. The line is cut to a
    // listing line.
    EntryOutcome RenderAddListEntry(const std::string& subPath, const std::string& srcPath,
                                    const std::string& entry, int32_t number, PluginTable& table,
                                    bool divider, bool folderLines, std::string& line);
    // Header (with a line break) and footer (without) unless the scheme has none.
    void WriteHeader(ListingWriter& listing, const std::string& srcPath, const std::string& target);
    void WriteFooter(ListingWriter& listing, const std::string& srcPath, const std::string& target);

    // ---- plug-in set of a run ---------------------------------------------------------------
    StringList CollectSchemePlugins() const;
    PluginTable LoadRunPlugins();
    void UnloadRunPlugins(PluginTable& table, int count);
    // Unloads plug-ins a series of runs kept loaded, as after a packing run: told first
    // when the unloading list of the settings file names them.
    static void UnloadKeptPlugins(const std::string& settingsFile, const std::string& unloadingFile,
                                  PluginTable& table);
    // The same table as LoadRunPlugins, from the catalogue given, taking plug-ins that
    // are loaded already from `shared` and loading only the others.
    PluginTable BorrowRunPlugins(SharedPlugins& shared, const StringList& names, const StringList& paths);
    // Puts a borrowed table's plug-ins back, still loaded.
    static void ReturnRunPlugins(SharedPlugins& shared, PluginTable& table);

private:
    std::unique_ptr<SchemeStore> scheme_;
    std::unique_ptr<SettingsFile> settings_;
    std::string contentDefaultsFile_;  // handed to the content plug-ins (260)
    ListingEntry entry_;               // the entry being rendered
    LineTemplate EntryLine;
    std::string Part_;  // one part of an entry's line, its room kept from entry to entry
    void CreateObjects();
    int CountCatalogue();
    std::optional<std::string> HeaderOrFooter(SchemeUse use, const std::string& templ, const std::string& fileText,
                               const std::string& srcPath, const std::string& target);
    bool PassesExtensionFilter() const;
    size_t FrameRoom(const std::string& fileText) const;
};

// Appends a text (and CR LF when asked) to a stream; an empty text writes nothing.
void WriteText(const std::string& text, std::string& stream, bool lineBreak);
// 1-based search in the text from position `start`, never looking at the text's last
// character; the result is one more than the hit's position, 0 when there is none.
int PosFrom(const std::string& sub, const std::string& text, int start);
// Counts a character the depth filter's way: never the last character of the text,
// and never a character directly after a counted one.
int CountChar(const std::string& text, char c);

// Room for a listing, reserved from what its lines really take, so that a large
// listing is copied to a bigger block about once instead of at every doubling and
// nothing near names x (folder + 64) is ever asked for. At first the room is the
// names themselves; once a sample of entries is rendered, their average line (and
// the number the post-pass puts on each line) is reserved for every entry still to
// come. Longer lines later on simply make the listing grow past it.
class ListingReserve {
public:
    static constexpr size_t kSample = 1024;

    ListingReserve(const char* addList, const ListingRun& run);
    void Start(std::string& listing) const;
    // After each entry of the add list, written or not; `nameLength` is its name's,
    // `written` the bytes of all lines so far (some may not have reached `listing` yet).
    void Entry(std::string& listing, size_t nameLength, size_t written) {
        ++done_;
        doneBytes_ += nameLength;
        if (!estimated_ && (done_ == kSample || written + 512 > listing.capacity()))
            Estimate(listing, written);
    }
    size_t Entries() const { return entries_; }

private:
    void Estimate(std::string& listing, size_t written);
    size_t entries_ = 0, nameBytes_ = 0, perLineExtra_ = 0;
    size_t done_ = 0, doneBytes_ = 0;
    bool estimated_ = false;
};

}  // namespace fs
