#include "Scribedrop.h"

#include "BackgroundWalk.h"
#include "Clipboard.h"
#include "CompareRun.h"
#include "Delivery.h"
#include "FirstRun.h"
#include "GrowingBuffer.h"
#include "HashAhead.h"
#include "ListingEncoding.h"
#include "ListingOutput.h"
#include "Platform.h"
#include "Profile.h"
#include "ProgressLine.h"
#include "SchemeKeys.h"
#include "SchemeStore.h"
#include "SnapshotUpdate.h"
#include "SchemeTextFiles.h"
#include "Settings.h"
#include "SortIgnoringCase.h"
#include "StandardErrorScreen.h"
#include "Terminal.h"
#include "TextCodec.h"
#include "Version.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>
#include <exception>
#include <functional>

namespace scribedrop {
namespace {

using PackSetDefaultParamsFn = void(FS_STDCALL*)(wcx::PackDefaultParamStruct* params);
using CopyWdxInfoToClipFn = int32_t(FS_STDCALL*)(const char* addList, const char* schemeName,
                                                  const char* contPlugPath, const char* targetName,
                                                  const char* settingsRef, const char* srcPath,
                                                  FsListingOutput* output);
using CopyWdxInfoInPiecesFn = int32_t(FS_STDCALL*)(const FsNameSource* source, const char* schemeName,
                                                    const char* contPlugPath, const char* targetName,
                                                    const char* settingsRef, const char* srcPath,
                                                    const FsListingPieces* output);
using CopyWdxInfoInPiecesExFn = int32_t(FS_STDCALL*)(const FsNameSource* source, const char* schemeName,
                                                      const char* contPlugPath, const char* targetName,
                                                      const char* settingsRef, const char* srcPath,
                                                      const FsListingPieces* output, const FsListingNotes* notes);

using CopyDifferencesInPiecesFn = int32_t(FS_STDCALL*)(const FsDifferenceSource* source, const char* schemeName,
                                                        const char* contPlugPath, const char* targetName,
                                                        const char* settingsRef, const char* srcPath,
                                                        const FsListingPieces* output, const FsListingNotes* notes);

const char kWarningIni[] = "Invalid Fieldscribe.ini path in your Scribedrop.ini";
const char kWarningWcx[] = "Invalid Fieldscribe.wcx path in your Scribedrop.ini";


// Total Commander's folder of old, the last place its settings are looked for.
const char kOldHostFolder[] = "c:\\totalcmd\\";

int32_t FS_STDCALL WritePiece(void* owner, const char* bytes, size_t size) {
    auto* delivery = static_cast<ListingSink*>(owner);
    try {
        return delivery->Piece(std::string_view(bytes, size)) ? 1 : 0;
    } catch (...) {
        delivery->Unexpected();
        return 0;
    }
}

// What the plug-in tells of a listing besides its bytes: each said on standard error
// as it comes, and counted for the exit code.
struct ListingNotes {
    ListingNotes(ListingSink& out, Selection& walked) : delivery(out), selection(walked) {}
    ListingSink& delivery;
    Selection& selection;  // walked once the plug-in asks for the names
    size_t leftOut = 0;
    // The plug-in's scheme file holds no scheme of the name asked: the names it holds.
    bool unknownScheme = false;
    StringList schemeNames;
    std::string schemeFileError;  // why a header or footer file of the scheme cannot be read
};

void FS_STDCALL TakeNote(void* owner, int32_t kind, int64_t count, const char* text) {
    auto* notes = static_cast<ListingNotes*>(owner);
    try {
        const std::string what = text ? text : "";
        switch (kind) {
            case FS_NOTE_ENCODING:
                notes->delivery.UseEncoding(fs::ListingEncodingFromText(what));
                break;
            case FS_NOTE_UNKNOWN_FIELD:
                Complain("no field " + what + ": its plug-in does not have it, so its values are empty");
                break;
            case FS_NOTE_LEFT_OUT:
                ++notes->leftOut;
                // The plug-in leaves out an entry whose fields all came out empty in a
                // scheme that keeps an error log; in a checksum list that is a file
                // without a hash.
                Complain(what + ": left out of the listing, its fields came out empty (in a checksum list: "
                                "no regular file that can be read)");
                break;
            case FS_NOTE_HIDDEN_FOLDERS:
                notes->selection.hiddenFolders = true;
                break;
            case FS_NOTE_UNKNOWN_SCHEME:
                notes->unknownScheme = true;
                notes->schemeNames = fs::SplitLines(what);
                break;
            case FS_NOTE_SCHEME_FILE:
                notes->schemeFileError = what;
                break;
            case FS_NOTE_LINES_CUT:
                Complain(std::to_string(count) + (count == 1 ? " line was" : " lines were") +
                         " cut to the scheme's capacity, the first for " + what +
                         " (a scheme with Escape= or Data=1 never cuts)");
                break;
            default:
                break;
        }
    } catch (...) {
    }
}

// A plug-in without the export in pieces hands the whole listing over at once.
void FS_STDCALL ReplaceListing(void* owner, const char* bytes, size_t size) {
    WritePiece(owner, bytes, size);
}

// The walk, run when the plug-in asks for the names, on a thread of its own while
// this one hands each piece on. Nothing thrown here may reach the plug-in: a failure
// is kept and raised again once the plug-in has returned.
struct NameSource {
    const Selection& selection;
    const std::string& base;
    const OutputFiles& leaveOut;  // the listing's own output file is never listed
    ProgressLine* progress;       // null: no progress line
    SnapshotUpdate* update;       // null: no snapshot made again, which needs the names
    std::exception_ptr failure;
    size_t unreadable = 0;  // folders that could not be read
};

// Hands a piece of names to the plug-in; false when the listing has stopped. With a
// progress line the names go one at a time, so that the line follows each entry, and
// the walk tells each file's size.
bool HandPiece(NameSource& source, const std::string& piece, const std::vector<uint64_t>& sizes,
               const FsNameSink* sink, std::string& one) {
    if (source.update)
        for (const char* p = piece.data(); *p; p += std::strlen(p) + 1) source.update->Handed(p);
    if (!source.progress) return sink->add(sink->session, piece.data()) != 0;
    size_t index = 0;
    for (const char* p = piece.data(); *p; ++index) {
        one.assign(p);
        p += one.size() + 1;
        source.progress->Next(plat::IsAbsolutePath(one) ? one : source.base + one,
                              index < sizes.size() ? sizes[index] : 0);
        one += '\0';  // the name's NUL; c_str's ends the piece
        if (sink->add(sink->session, one.c_str()) == 0) return false;
    }
    return true;
}

void FS_STDCALL ProduceNames(void* owner, const FsNameSink* sink) {
    auto* source = static_cast<NameSource*>(owner);
    try {
        BackgroundWalk walk(source->selection, source->base, source->leaveOut,
                            source->progress && source->progress->CountsBytes());
        std::string piece, one;
        std::vector<uint64_t> sizes;
        bool refused = false;
        while (!refused && walk.Next(piece, &sizes)) refused = !HandPiece(*source, piece, sizes, sink, one);
        if (refused)
            walk.Stop();
        else
            source->failure = walk.Failure();
        source->unreadable = walk.UnreadableFolders();
    } catch (...) {
        source->failure = std::current_exception();
    }
}

// A comparison, run when the plug-in asks for the differences, handing each over to
// it. Nothing thrown here may reach the plug-in: a failure is kept and raised again
// once the plug-in has returned.
struct DifferenceSource {
    DifferenceHandOver& out;
    std::function<void()> compare;
    std::exception_ptr failure;
};

void FS_STDCALL ProduceDifferences(void* owner, const FsDifferenceSink* sink) {
    auto* source = static_cast<DifferenceSource*>(owner);
    source->out.SetSink(sink);
    try {
        source->compare();
    } catch (...) {
        source->failure = std::current_exception();
    }
    source->out.SetSink(nullptr);
}

// The whole add list at once, for a plug-in without the export in pieces.
int32_t FS_STDCALL AppendNames(void* session, const char* names) {
    auto* block = static_cast<fs::GrowingBuffer*>(session);
    for (const char* p = names; *p;) {
        const size_t n = std::strlen(p) + 1;  // the name and its NUL
        block->Append(std::string_view(p, n));
        p += n;
    }
    return 1;
}

}  // namespace

void Complain(const std::string& line) { StandardErrorScreen::Instance().Say("scribedrop: " + line); }

void SayInterrupted(const char* cause) {
    StandardErrorScreen::Instance().Close();
    Complain(std::string("stopped by ") + cause + "; the listing is not finished and an output file stays as it was");
}

namespace {
// Where a Total Commander install keeps the host's settings, in the order they are
// looked in: the folder of the host's settings file (%COMMANDER_INI%), its usual
// folder in the user's profile, beside this program (the plug-in's own folder), and
// the old default last.
std::vector<std::string> HostSettingsFolders(const std::string& programFolder) {
    std::vector<std::string> folders;
    const std::string commanderIni = plat::GetEnv("COMMANDER_INI");
    if (!commanderIni.empty()) folders.push_back(fs::ExtractFilePath(fs::ExpandEnvPath(commanderIni)));
    std::string appData = plat::GetEnv("APPDATA");
    if (!appData.empty()) {
        if (appData.back() != '\\') appData += '\\';
        folders.push_back(appData + "GHISLER\\");
    }
    folders.push_back(programFolder);
    folders.push_back(kOldHostFolder);
    return folders;
}

// The first of the folders that holds `name`; none: the last folder's.
std::string FirstExisting(const std::vector<std::string>& folders, const std::string& name) {
    for (const std::string& folder : folders)
        if (!folder.empty() && plat::FileExists(folder + name)) return folder + name;
    return folders.back() + name;
}
}  // namespace

Settings ReadSettings(const std::string& programFolder) {
    return ReadSettings(programFolder, programFolder);
}

Settings ReadSettings(const std::string& programFolder, const std::string& settingsFolder) {
    const std::string ini = settingsFolder + "Scribedrop.ini";
    Settings s;
    s.fieldscribeWcx = profile::ReadString(ini, "Main", "Fieldscribe.wcx", programFolder + LibraryName());
    if (!OnWindows()) {
        // Elsewhere the settings folder holds both.
        s.pathSend2Wdx = profile::ReadString(ini, "Main", "pathSend2Wdx", settingsFolder + "contplug.ini");
        s.fieldscribeIni = profile::ReadString(ini, "Main", "Fieldscribe.ini", settingsFolder + "Fieldscribe.ini");
        return s;
    }
    const std::vector<std::string> folders = HostSettingsFolders(programFolder);
    s.fieldscribeIni = profile::ReadString(ini, "Main", "Fieldscribe.ini", "");
    if (s.fieldscribeIni.empty()) s.fieldscribeIni = FirstExisting(folders, "Fieldscribe.ini");
    s.pathSend2Wdx = profile::ReadString(ini, "Main", "pathSend2Wdx", "");
    if (s.pathSend2Wdx.empty()) {
        // No contplug.ini anywhere (no content plug-in installed yet): the one the host
        // would write beside the plug-in's settings.
        s.pathSend2Wdx = FirstExisting(folders, "contplug.ini");
        if (!plat::FileExists(s.pathSend2Wdx)) s.pathSend2Wdx = fs::ExtractFilePath(s.fieldscribeIni) + "contplug.ini";
    }
    return s;
}

std::string SettingsFolder(const std::string& programFolder) {
    if (OnWindows() || plat::FileExists(programFolder + "Scribedrop.ini") ||
        plat::FileExists(programFolder + "scheme.use"))
        return programFolder;
    std::string config = plat::GetEnv("XDG_CONFIG_HOME");
    if (config.empty() || !plat::IsAbsolutePath(config)) {
        const std::string home = plat::GetEnv("HOME");
        if (home.empty()) return programFolder;
        config = home + "/.config";
    }
    if (config.back() != '/') config += '/';
    return config + "fieldscribe/";
}

std::string VersionText() { return "Scribedrop " FS_VERSION "\n"; }

std::string BaseFolder(const std::string& firstEntry) {
    const char d = plat::PathDelim();
    if (!firstEntry.empty() && firstEntry.back() == d)
        return firstEntry.substr(0, size_t(ParentPrefixLength(d, firstEntry) - 1));
    const size_t last = firstEntry.rfind(d);
    return last == std::string::npos ? std::string() : firstEntry.substr(0, last + 1);
}

std::string_view RelativeName(std::string_view entry, const std::string& base) {
    if (base.empty() || entry.size() < base.size()) return entry;
    // The walk's names carry the base as written: an exact match settles almost every entry.
    if (std::memcmp(entry.data(), base.data(), base.size()) != 0) {
        auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; };
        for (size_t i = 0; i < base.size(); ++i)
            if (fold(entry[i]) != fold(base[i])) return entry;
    }
    return entry.substr(base.size());
}

void AppendRelativeName(std::string& block, const std::string& entry, const std::string& base) {
    const std::string_view name = RelativeName(entry, base);
    // The base folder itself has no name in the list: an empty name would end it there.
    if (name.empty()) return;
    block += name;
    block += '\0';
}

std::string NameBlock(const StringList& entries, const std::string& base) {
    size_t total = 1;
    for (const std::string& e : entries) total += e.size() + 1;
    std::string block;
    block.reserve(total);
    for (const std::string& e : entries) AppendRelativeName(block, e, base);
    block += '\0';
    return block;
}

wcx::PackDefaultParamStruct DefaultParams(const std::string& pathSend2Wdx) {
    wcx::PackDefaultParamStruct p;
    std::memset(&p, 0, sizeof p);
    p.size = int32_t(sizeof p);
    p.PluginInterfaceVersionLow = 4;
    p.PluginInterfaceVersionHi = 1;
    const std::string name = fs::Cut(pathSend2Wdx, sizeof p.DefaultIniName - 1);
    std::memcpy(p.DefaultIniName, name.data(), name.size());
    return p;
}

namespace {
// The schemes the plug-in's scheme file holds, for a name that is none of them: at most
// a screen line's worth.
std::string SchemeNamesText(const StringList& names) {
    if (names.empty()) return "the file holds no scheme";
    constexpr size_t kNamesShown = 12;
    std::string text = "its schemes: ";
    for (size_t i = 0; i < names.size() && i < kNamesShown; ++i) text += (i ? ", " : "") + names[i];
    if (names.size() > kNamesShown) text += " and " + std::to_string(names.size() - kNamesShown) + " more";
    return text;
}

// Why the plug-in could not read the scheme's header or footer file, as it said.
std::string SchemeFileError(const ListingNotes& notes) {
    return notes.schemeFileError.empty() ? "a header or footer file of the scheme cannot be read"
                                         : notes.schemeFileError;
}

// Takes nothing: a listing asked for its notes alone.
class NullSink : public ListingSink {
public:
    bool Piece(std::string_view) override { return false; }
    void Unexpected() override {}
};

// Asks the plug-in whether it has the scheme: a listing of no names, which renders
// nothing anyone sees, and tells of a scheme the scheme file lacks.
bool PluginHasScheme(CopyWdxInfoInPiecesExFn copyInPiecesEx, const std::string& scheme, const Settings& s,
                     StringList& names) {
    if (!copyInPiecesEx) return true;
    Selection none;
    NullSink nothing;
    ListingNotes notes{nothing, none};
    const FsNameSource noNames{nullptr, nullptr};
    const FsListingPieces pieces{static_cast<ListingSink*>(&nothing), &WritePiece};
    const FsListingNotes said{&notes, &TakeNote};
    copyInPiecesEx(&noNames, scheme.c_str(), s.pathSend2Wdx.c_str(), "", s.fieldscribeIni.c_str(), "", &pieces,
                   &said);
    names = notes.schemeNames;
    return !notes.unknownScheme;
}

// The scheme as the plug-in will read it from its scheme file.
fs::SchemeStore PluginScheme(const std::string& pluginSettings, const std::string& scheme) {
    fs::SettingsFile settings;
    settings.FileName = pluginSettings;
    settings.ReadSettings();
    fs::SchemeStore store;
    store.FileName = settings.ResolveSchemeFile();
    store.LoadScheme(scheme);
    return store;
}

// Whether the scheme reads whole files (a hash field of fileprops): only then is the
// progress line worth the bytes listed, which cost the walk one status query a file.
bool SchemeHashesFiles(const std::string& pluginSettings, const std::string& scheme) {
    const fs::SchemeStore store = PluginScheme(pluginSettings, scheme);
    std::string templates = store.Before + store.Name + store.Between + store.WdxInfo + store.After;
    for (char& c : templates) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const char* field : {"=SHA256", "=SHA1", "=MD5", "=CRC32", "=XXH128"})
        for (size_t at = templates.find(field); at != std::string::npos; at = templates.find(field, at + 1)) {
            const char next = at + std::strlen(field) < templates.size() ? templates[at + std::strlen(field)] : '\0';
            if (next == '@' || next == '.') return true;
        }
    return false;
}

// Whether the scheme file's Snapshot is its SnapshotQuick with the "sha256" member last,
// and nothing else told apart but the extension and the comment (as the ready schemes
// are): then a full snapshot is the quick listing with each file's hash added, and the
// files are read ahead of their lines. A scheme of that name edited otherwise is run
// as it stands.
bool SnapshotIsQuickWithHashes(const std::string& pluginSettings) {
    const fs::SchemeStore full = PluginScheme(pluginSettings, "Snapshot");
    const fs::SchemeStore quick = PluginScheme(pluginSettings, "SnapshotQuick");
    // A scheme the file lacks loads with nothing switched on, as one that writes nothing.
    if (full.Use.empty() || quick.Use.empty()) return false;
    const std::string member = ",\"sha256\":;@Mod=SHA256@fileprops.wdx;";
    auto withHash = [&member](const std::string& quickTemplate) {
        const size_t close = quickTemplate.rfind('}');
        if (close == std::string::npos) return std::string();
        return quickTemplate.substr(0, close) + member + quickTemplate.substr(close);
    };
    for (const fs::SchemeKey& key : fs::SchemeKeys()) {
        switch (key.kind) {
            case fs::SchemeKey::Kind::Text:
                if (key.text == &fs::SchemeStore::Extension || key.text == &fs::SchemeStore::DisplayComment) break;
                if (key.text == &fs::SchemeStore::Name || key.text == &fs::SchemeStore::DirectoryText) {
                    if (full.*key.text != withHash(quick.*key.text)) return false;
                } else if (full.*key.text != quick.*key.text) {
                    return false;
                }
                break;
            case fs::SchemeKey::Kind::Flag:
                if (full.*key.flag != quick.*key.flag) return false;
                break;
            case fs::SchemeKey::Kind::Number:
                if (full.*key.number != quick.*key.number) return false;
                break;
            case fs::SchemeKey::Kind::Special:
                if (key.write(full) != key.write(quick)) return false;
                break;
        }
    }
    return true;
}
}  // namespace

int Run(const StringList& args, const std::string& programFolder) {
    const Arguments a = ReadArguments(args);
    if (a.help) {
        plat::WriteStandardOutput(UsageText());
        return kExitOk;
    }
    if (a.version) {
        plat::WriteStandardOutput(VersionText());
        return kExitOk;
    }
    if (a.snapshots.size() > 2) {
        Complain("/C= names a snapshot to compare the selection with, or two to compare with each other: not " +
                 std::to_string(a.snapshots.size()));
        return kExitBadSnapshot;
    }
    // A snapshot made again is the scheme Snapshot's, and a verification reads the
    // files as they are now.
    const bool updating = !a.previous.empty();
    if (updating && (!a.snapshots.empty() || !a.scheme.empty())) {
        Complain(std::string("/U= makes a snapshot of the scheme Snapshot: leave out ") +
                 (a.snapshots.empty() ? "/S=" : "/C=") + ", or make the snapshot first and compare it then");
        return kExitSwitchesClash;
    }
    if (a.verify && a.snapshots.size() != 1) {
        Complain("/V verifies the selection as it is now against one snapshot: give it with /C=<snapshot>");
        return kExitSwitchesClash;
    }
    // A comparison writes its differences with a scheme of its own (/S=); the selection
    // is listed again as the snapshot was made. A snapshot scheme writes entries, not
    // differences: named with /C=, it is the old meaning of /S=.
    const bool comparing = !a.snapshots.empty();
    const bool twoFiles = a.snapshots.size() == 2;
    if (comparing && (a.scheme == "Snapshot" || a.scheme == "SnapshotQuick")) {
        Complain("with /C=, /S= names the scheme the differences are written with (" + std::string(kChangesScheme) +
                 " when none is named); the selection is listed the way the snapshot was made: leave out /S=" +
                 a.scheme);
        return kExitSwitchesClash;
    }
    const std::string changesScheme = a.scheme.empty() ? std::string(kChangesScheme) : a.scheme;
    const std::string settingsFolder = SettingsFolder(programFolder);
    const std::string iniFile = settingsFolder + "Scribedrop.ini";
    const Settings s = ReadSettings(programFolder, settingsFolder);
    for (const auto& [key, path] : {std::pair<const char*, const std::string*>{"Fieldscribe.ini", &s.fieldscribeIni},
                                    {"pathSend2Wdx", &s.pathSend2Wdx}}) {
        if (path->size() <= kPathCapacity) continue;
        Complain("the " + std::string(key) + " path in " + iniFile + " is " + std::to_string(path->size()) +
                 " characters long; the plug-in holds at most " + std::to_string(kPathCapacity) +
                 ": move the file to a shorter path");
        return kExitPathTooLong;
    }

    // The installed program with no settings of the user's yet: it sets up the user's
    // folder as the plug-in does in a file manager, and says so once.
    if (settingsFolder != programFolder && !plat::FileExists(iniFile) && !plat::FileExists(s.fieldscribeIni)) {
        std::string report, error;
        if (!PrepareFirstRun(settingsFolder, fs::ExtractFilePath(s.fieldscribeWcx), report, error)) {
            Complain(error + "; make " + settingsFolder + " writable, or set Fieldscribe.ini in section [Main] of " +
                     iniFile);
            return kExitNoSettingsFile;
        }
        if (!report.empty()) Complain(report);
    }
    // A message box waits for a click: a script, a button-bar command or a pipe would
    // hang on it. Only a start without any standard stream, where a line on standard
    // error reaches nobody, gets one, and never with /Q.
    const bool boxes = !a.quiet && !plat::StandardStreamsOpen();
    if (!plat::FileExists(s.fieldscribeIni)) {
        if (boxes) plat::ShowMessage(kWarningIni, "Warning", plat::MsgOk | plat::MsgIconWarning);
        Complain("no file at " + s.fieldscribeIni + "; set Fieldscribe.ini in section [Main] of " +
                 iniFile + " to the plug-in's settings file");
        return kExitNoSettingsFile;
    }
    if (!plat::FileExists(s.fieldscribeWcx)) {
        if (boxes) plat::ShowMessage(kWarningWcx, "Warning", plat::MsgOk | plat::MsgIconWarning);
        Complain("no file at " + s.fieldscribeWcx + "; set Fieldscribe.wcx in section [Main] of " +
                 iniFile + " to the plug-in library");
        return kExitNoPluginFile;
    }
    // The plug-in reads its settings from Fieldscribe.ini in that file's folder.
    const std::string pluginSettings = fs::ExtractFilePath(s.fieldscribeIni) + "Fieldscribe.ini";

    // A comparison with a snapshot lists the selection as that snapshot was made.
    const bool live = comparing && !twoFiles;
    std::string scheme = updating ? "SnapshotQuick" : comparing ? std::string() : a.scheme;
    if (live) {
        std::string error;
        if (!SchemeOfSnapshot(a.snapshots[0], scheme, error)) {
            Complain(error + "; compare with a snapshot written by the scheme Snapshot or SnapshotQuick");
            return kExitBadSnapshot;
        }
        if (a.verify && scheme != "Snapshot") {
            Complain(a.snapshots[0] + " holds no hashes to verify the files with; verify with a snapshot written by "
                                      "the scheme Snapshot");
            return kExitBadSnapshot;
        }
    }
    if (!comparing && scheme.empty()) scheme = profile::ReadString(settingsFolder + "scheme.use", "Main", "scheme", "");
    if (!twoFiles && scheme.empty()) {
        Complain("no scheme named: give one with /S=<scheme> or set key scheme of section [Main] in " +
                 settingsFolder + "scheme.use");
        return kExitNoScheme;
    }

    // Two snapshots need no selection: the files are not read.
    Selection selection;
    std::string base;
    if (!twoFiles) {
        std::string error;
        if (!ReadSelection(a.listFile, selection, error)) {
            Complain(error + "; give /L= a text file naming one file or folder per line");
            return kExitBadListFile;
        }
        // A file that is not there is named and listed all the same, as before; only a
        // list of files none of which exists stops. A folder line is the walk's: a folder
        // it cannot read (gone, no rights, too long a path) it names with the reason.
        size_t missing = 0;
        for (const std::string& path : selection.files)
            if (!plat::FileExists(path) && !plat::DirectoryExists(path)) {
                ++missing;
                Complain("no file or folder " + path + " (listed all the same)");
            }
        if (selection.folders.empty() && missing == selection.files.size()) {
            Complain("no file or folder of the list exists; give one full path per line");
            return kExitBadListFile;
        }
        selection.hiddenFolders = a.hiddenFolders;
        base = BaseFolder(selection.First());
    }
    wcx::PackDefaultParamStruct params = DefaultParams(s.pathSend2Wdx);

    const bool console = plat::StandardOutputIsConsole();
    // From loading the plug-in to unloading it, content plug-ins may print: that goes to
    // standard error, so that /O=- carries the listing alone.
    plat::StdoutToStderr pluginOutput;
    plat::LibHandle lib = plat::LoadLib(s.fieldscribeWcx);
    auto setDefaults =
        lib ? reinterpret_cast<PackSetDefaultParamsFn>(plat::LibSymbol(lib, "PackSetDefaultParams")) : nullptr;
    auto copy = lib ? reinterpret_cast<CopyWdxInfoToClipFn>(plat::LibSymbol(lib, "CopyWdxInfoToClip")) : nullptr;
    auto copyInPieces =
        lib ? reinterpret_cast<CopyWdxInfoInPiecesFn>(plat::LibSymbol(lib, "CopyWdxInfoInPieces")) : nullptr;
    auto copyInPiecesEx =
        lib ? reinterpret_cast<CopyWdxInfoInPiecesExFn>(plat::LibSymbol(lib, "CopyWdxInfoInPiecesEx")) : nullptr;
    auto copyDifferences =
        lib ? reinterpret_cast<CopyDifferencesInPiecesFn>(plat::LibSymbol(lib, "CopyDifferencesInPieces")) : nullptr;
    if (!setDefaults || !copy || (comparing && !copyDifferences)) {
        if (lib) plat::FreeLib(lib);
        Complain(s.fieldscribeWcx + (!lib ? " does not load: it must be the " + LibraryName() + " built for this system"
                                     : setDefaults && copy
                                         ? " cannot write differences (it lacks CopyDifferencesInPieces): it is "
                                           "older than this program"
                                         : " is not the Fieldscribe plug-in (it lacks its exports)"));
        return kExitPluginNotLoaded;
    }
    setDefaults(&params);
    // A scheme the plug-in does not know renders nothing: a comparison would find
    // everything removed, or write nothing of what it found.
    for (const std::string* needed : {static_cast<const std::string*>(&scheme), &changesScheme}) {
        StringList names;
        if (!comparing || needed->empty() || PluginHasScheme(copyInPiecesEx, *needed, s, names)) continue;
        plat::FreeLib(lib);
        Complain("no scheme \"" + *needed + "\" in the scheme file of " + s.fieldscribeIni + " (" +
                 SchemeNamesText(names) + "); copy the section [" + *needed +
                 "] of the ready schemes (examples/Scheme.ini) into it" +
                 (needed == &changesScheme ? ", or name a scheme with /S=" : ""));
        return kExitUnknownScheme;
    }
    // A snapshot made again is data, UTF-8 as the snapshots are; a comparison's
    // differences are in the encoding their scheme says (a data scheme's: UTF-8).
    Delivery delivery(a.output,
                      updating ? fs::ListingEncoding::Utf8
                               : fs::ListingEncodingFromText(
                                     profile::ReadString(pluginSettings, "Main", "ListingEncoding", "")),
                      &pluginOutput, console);
    // A comparison takes the listing itself, and hands the plug-in only the differences.
    DifferenceHandOver differences;
    LiveComparison liveComparison(differences);
    if (comparing) delivery.WriteEvenWhenEmpty();
    if (live) {
        if (a.verify) liveComparison.Verify();
        std::string error;
        if (!liveComparison.Open(a.snapshots[0], error)) {
            plat::FreeLib(lib);
            Complain(error);
            return kExitBadSnapshot;
        }
    }
    // A snapshot made again takes the quick listing, and hands on the full one.
    PreviousSnapshot previous;
    FilepropsHashes hashes;
    std::unique_ptr<SnapshotUpdate> update;
    if (updating) {
        std::string error;
        if (!previous.Open(a.previous, error)) {
            plat::FreeLib(lib);
            Complain(error + "; /U= takes the snapshot made before, by the scheme Snapshot");
            return kExitBadSnapshot;
        }
        if (!hashes.Load(pluginSettings, s.pathSend2Wdx, error)) {
            plat::FreeLib(lib);
            Complain(error + "; the scheme Snapshot reads its fields from it");
            return kExitPluginNotLoaded;
        }
        update = std::make_unique<SnapshotUpdate>(delivery, previous, hashes, base);
    }
    // A full snapshot, made or listed anew to compare with one, is the quick listing
    // with each file's hash added: the files are read ahead of their lines, beside the
    // plug-in's rendering.
    const bool fullSnapshot =
        !updating && !twoFiles && fs::SameText(scheme, "Snapshot") && SnapshotIsQuickWithHashes(pluginSettings);
    FilepropsHashes hashesAhead;
    std::unique_ptr<HashAhead> ahead;
    if (fullSnapshot) {
        std::string error;
        if (!hashes.Load(pluginSettings, s.pathSend2Wdx, error) ||
            !hashesAhead.Load(pluginSettings, s.pathSend2Wdx, error)) {
            plat::FreeLib(lib);
            Complain(error + "; the scheme Snapshot reads its fields from it");
            return kExitPluginNotLoaded;
        }
        ahead = std::make_unique<HashAhead>(hashes, hashesAhead);
        update = std::make_unique<SnapshotUpdate>(live ? static_cast<ListingSink&>(liveComparison) : delivery,
                                                  *ahead, base);
    }
    const std::string runScheme = fullSnapshot ? std::string("SnapshotQuick") : scheme;
    ListingSink& listing = update ? static_cast<ListingSink&>(*update)
                           : live ? static_cast<ListingSink&>(liveComparison)
                                  : delivery;
    // The walk runs while the plug-in renders: names go in and listing comes out a piece
    // at a time. Neither the output nor a snapshot compared with or taken from is listed.
    OutputFiles leaveOut(a.output == "-" ? std::string() : a.output);
    if (live) leaveOut.Add(a.snapshots[0]);
    if (updating) leaveOut.Add(a.previous);
    NameSource source{selection, base, leaveOut, nullptr, update.get(), nullptr};
    ListingNotes notes{listing, selection};
    // The selection listed through the plug-in into `listing`: the export's result.
    auto listSelection = [&]() -> int32_t {
        if (copyInPieces || copyInPiecesEx) {
            // Only a person watching a terminal gets the progress line; scripts and files
            // get the same bytes as ever.
            std::unique_ptr<ProgressLine> progress;
            if (!a.quiet && plat::StandardErrorIsTerminal())
                progress = std::make_unique<ProgressLine>(StandardErrorScreen::Instance(), &MonotonicMillis,
                                                          SchemeHashesFiles(pluginSettings, scheme));
            source.progress = progress.get();
            const FsNameSource names{&source, &ProduceNames};
            const FsListingPieces pieces{&listing, &WritePiece};
            const FsListingNotes said{&notes, &TakeNote};
            const int32_t result = copyInPiecesEx
                                       ? copyInPiecesEx(&names, runScheme.c_str(), s.pathSend2Wdx.c_str(), "",
                                                        s.fieldscribeIni.c_str(), base.c_str(), &pieces, &said)
                                       : copyInPieces(&names, runScheme.c_str(), s.pathSend2Wdx.c_str(), "",
                                                      s.fieldscribeIni.c_str(), base.c_str(), &pieces);
            source.progress = nullptr;
            return result;
        }
        fs::GrowingBuffer block;
        const FsNameSink sink{&block, &AppendNames};
        ProduceNames(&source, &sink);
        block.Push('\0');
        FsListingOutput output{&listing, &ReplaceListing};
        if (source.failure) return 0;
        return copy(block.data(), runScheme.c_str(), s.pathSend2Wdx.c_str(), "", s.fieldscribeIni.c_str(),
                    base.c_str(), &output);
    };

    int32_t size = 0;
    // A comparison's outcome: whether it ran to its end, why not, and what it found.
    bool compared = false;
    std::string compareError;
    uint64_t found = 0;
    int32_t rendered = 0;  // the differences export's result
    Selection noSelection;
    ListingNotes changeNotes{delivery, noSelection};
    if (comparing) {
        // The plug-in renders the differences as the comparison hands them over; the
        // comparison runs when the plug-in asks for them, the selection's listing
        // (a second export) inside it.
        DifferenceSource compare{differences, [&] {
            if (twoFiles) {
                compared = CompareSnapshotFiles(a.snapshots[0], a.snapshots[1], differences, found, compareError);
                return;
            }
            size = listSelection();
            // A plug-in that rendered nothing for want of a file or path compared nothing:
            // the output stays as it was, and the cause is said below.
            if (size < 0 && size != FS_EXPORT_STOPPED) return;
            compared = liveComparison.Finish(compareError);
            found = liveComparison.Differences();
        }, nullptr};
        Selection none;
        const FsDifferenceSource produce{&compare, &ProduceDifferences};
        const FsListingPieces pieces{static_cast<ListingSink*>(&delivery), &WritePiece};
        const FsListingNotes said{&changeNotes, &TakeNote};
        rendered = copyDifferences(&produce, changesScheme.c_str(), s.pathSend2Wdx.c_str(), "",
                                   s.fieldscribeIni.c_str(), base.c_str(), &pieces, &said);
        plat::FreeLib(lib);
        if (compare.failure) std::rethrow_exception(compare.failure);
        notes.leftOut += changeNotes.leftOut;
    } else {
        size = listSelection();
        plat::FreeLib(lib);
    }
    if (source.failure) std::rethrow_exception(source.failure);
    if (rendered == FS_EXPORT_SCHEME_FILE) {
        Complain("scheme \"" + changesScheme + "\": " + SchemeFileError(changeNotes));
        return kExitSchemeFile;
    }
    if (rendered == FS_EXPORT_PATH_TOO_LONG) {
        Complain("the plug-in cannot hold the settings path " + s.fieldscribeIni + "; move it to a shorter path");
        return kExitPathTooLong;
    }
    // A scheme the plug-in does not know lists nothing: compared, everything would
    // look removed.
    if ((live || updating) && size == 0 && notes.unknownScheme) {
        Complain("no scheme \"" + scheme + "\" in the scheme file of " + s.fieldscribeIni + " (" +
                 SchemeNamesText(notes.schemeNames) + "); copy the section [" + scheme +
                 "] of the ready schemes (examples/Scheme.ini) into it" + (updating ? "" : ", or name a scheme with /S="));
        return kExitUnknownScheme;
    }
    // A snapshot made again whose lines could not all be completed is not written:
    // the output stays as it was.
    if (update && (size >= 0 || size == FS_EXPORT_STOPPED)) {
        std::string error;
        if (!update->Finish(error)) {
            Complain(error + (updating ? "; /U= needs the ready schemes Snapshot and SnapshotQuick and a snapshot "
                                         "made by the first"
                                       : "; the scheme Snapshot is read as SnapshotQuick with the hash added"));
            return kExitBadSnapshot;
        }
    }
    if (comparing && !compareError.empty()) {
        Complain(compareError + (compareError.rfind("cannot open", 0) == 0
                                     ? ""
                                     : "; compare snapshots written by the schemes Snapshot or SnapshotQuick"));
        return kExitBadSnapshot;
    }
    if (liveComparison.WentWrong()) delivery.Unexpected();
    const int delivered = !comparing || compared ? delivery.Finish() : kExitOk;
    if (delivered != kExitOk) return delivered;
    if (size == 0 && !twoFiles && notes.unknownScheme) {
        Complain("no scheme \"" + scheme + "\" in the scheme file of " + s.fieldscribeIni + " (" +
                 SchemeNamesText(notes.schemeNames) + "); check the name given with /S= or in scheme.use");
        return kExitUnknownScheme;
    }
    if (size == 0 && source.unreadable > 0) {
        Complain("nothing listed: the folders above could not be read; the output stays as it was");
        return kExitNothingReadable;
    }
    if (size == FS_EXPORT_SCHEME_FILE) {
        Complain("scheme \"" + scheme + "\": " + SchemeFileError(notes));
        return kExitSchemeFile;
    }
    if (size == FS_EXPORT_PATH_TOO_LONG) {
        Complain("the plug-in cannot hold the settings path " + s.fieldscribeIni + "; move it to a shorter path");
        return kExitPathTooLong;
    }
    if (notes.leftOut > 0) {
        Complain(std::to_string(notes.leftOut) + (notes.leftOut == 1 ? " entry was" : " entries were") +
                 " left out: the listing is written, but it is not complete");
        return kExitSomeLeftOut;
    }
    if (comparing && found > 0) return kExitDifferences;
    return kExitOk;
}

}  // namespace scribedrop
