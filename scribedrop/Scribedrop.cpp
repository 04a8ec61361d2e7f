#include "Scribedrop.h"

#include "ListingEncoding.h"
#include "ListingOutput.h"
#include "Platform.h"
#include "IniFile_Class.h"
#include "Profile.h"
#include "TextCodec.h"
#include "Version.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <new>
#include <cstdlib>

namespace scribedrop {
namespace {

using PackSetDefaultParamsFn = void(FS_STDCALL*)(wcx::PackDefaultParamStruct* params);
using CopyWdxInfoToClipFn = int32_t(FS_STDCALL*)(const char* addList, const char* schemeName,
                                                  const char* contPlugPath, const char* targetName,
                                                  const char* settingsRef, const char* srcPath,
                                                  FsListingOutput* output);

const char kWarningIni[] = "Invalid Fieldscribe.ini path in your Scribedrop.ini";
const char kWarningWcx[] = "Invalid Fieldscribe.wcx path in your Scribedrop.ini";

bool OnWindows() { return plat::PathDelim() == '\\'; }

std::string ProgramName() { return OnWindows() ? "Scribedrop.exe" : "scribedrop"; }

// The library this build of the program can load: a 64-bit Windows program needs
// the 64-bit plug-in.
std::string LibraryName() {
    return OnWindows() && sizeof(void*) == 8 ? "Fieldscribe.wcx64" : "Fieldscribe.wcx";
}

// The second item of an argument split at '=' by the shared split rules.
std::string SecondItem(const std::string& escaped) {
    const StringList items = SplitText('=', escaped);
    return items.size() > 1 ? items[1] : std::string();
}

void Complain(const std::string& line) { std::fprintf(stderr, "scribedrop: %s\n", line.c_str()); }

struct Delivery {
    std::string output;
    fs::ListingEncoding encoding;  // of the output file and standard output
    plat::StdoutToStderr* pluginOutput = nullptr;
    int result = -1;
};
int Deliver(std::string_view listing, const Delivery& delivery);

// The plug-in hands the listing over in UTF-8. Standard output is the listing's own
// for that moment; before and after it, what content plug-ins print goes to standard
// error.
void FS_STDCALL DeliverListing(void* owner, const char* bytes, size_t size) {
    auto* d = static_cast<Delivery*>(owner);
    if (size == 0) return;
    if (d->pluginOutput) d->pluginOutput->Pause();
    d->result = Deliver(std::string_view(bytes, size), *d);
    if (d->pluginOutput) d->pluginOutput->Resume();
}

// Puts the listing where the command line asked for it: a file or standard output in
// the plug-in's listing encoding, as a packing run writes its listing file; the
// clipboard takes text, not bytes.
int Deliver(std::string_view listing, const Delivery& delivery) {
    const std::string& output = delivery.output;
    std::string error;
    // ASCII is the same in UTF-8 and every code page: such a listing goes out as the
    // plug-in's bytes, without a copy.
    const fs::ListingEncoding encoding = delivery.encoding;
    // So is any listing where the code page is UTF-8 (Linux): automatic and ANSI both
    // mean the bytes as they are.
    const bool asIs = encoding == fs::ListingEncoding::Utf8 ||
                      ((encoding == fs::ListingEncoding::Auto || encoding == fs::ListingEncoding::Ansi) &&
                       (plat::AnsiIsUtf8() || plat::IsAscii(listing)));
    const std::string encoded =
        asIs || output.empty() ? std::string() : fs::EncodeListing(encoding, std::string(listing));
    const std::string_view bytes = asIs ? listing : std::string_view(encoded);
    if (output == "-") {
        if (plat::WriteStandardOutput(bytes)) return kExitOk;
        Complain("cannot write the listing to standard output; make sure it is open for writing");
        return kExitOutputNotWritable;
    }
    if (!output.empty()) {
        if (plat::WriteFileAtomic(output, bytes, error)) return kExitOk;
        Complain(error + "; give /O= a file in a folder you can write to");
        return kExitOutputNotWritable;
    }
    if (CopyStreamToClipboard(std::string(listing), listing.size(), error)) return kExitOk;
    Complain(error + " (or write the listing with /O=<file> or /O=- instead)");
    return kExitNoClipboard;
}

// Bytes that grow in place where the allocator can: realloc moves the page mappings
// of a large block instead of copying it, so a name block of a million names is
// written once and its pages are touched once.
class GrowableBlock {
public:
    GrowableBlock() = default;
    GrowableBlock(const GrowableBlock&) = delete;
    GrowableBlock& operator=(const GrowableBlock&) = delete;
    ~GrowableBlock() { std::free(data_); }

    void Append(std::string_view bytes) {
        Reserve(size_ + bytes.size());
        if (!bytes.empty()) std::memcpy(data_ + size_, bytes.data(), bytes.size());
        size_ += bytes.size();
    }
    void Push(char c) {
        Reserve(size_ + 1);
        data_[size_++] = c;
    }
    const char* data() const { return data_ ? data_ : ""; }

private:
    void Reserve(size_t wanted) {
        if (wanted <= capacity_) return;
        const size_t capacity = std::max(wanted, std::max(capacity_ * 2, size_t(1) << 20));
        void* grown = std::realloc(data_, capacity);
        if (!grown) throw std::bad_alloc();
        data_ = static_cast<char*>(grown);
        capacity_ = capacity;
        plat::PreferLargePages(data_, capacity_);
    }
    char* data_ = nullptr;
    size_t size_ = 0, capacity_ = 0;
};

// Each entry of the walk goes straight into the name block.
class NameBlockSink : public EntrySink {
public:
    NameBlockSink(GrowableBlock& block, const std::string& base) : block_(block), base_(base) {}
    void Add(const std::string& path) override {
        block_.Append(RelativeName(path, base_));
        block_.Push('\0');
    }

private:
    GrowableBlock& block_;
    const std::string& base_;
};

}  // namespace

Arguments ReadArguments(const StringList& args) {
    Arguments a;
    std::string escapedList;
    for (const std::string& arg : args) {
        if (fs::Contains(arg, "/L=")) {
            // Blanks and underscores must survive a split that separates at blanks.
            escapedList = SecondItem(fs::ReplaceAll(fs::ReplaceAll(arg, "_", "1@1"), " ", "_"));
        } else if (fs::Contains(arg, "/S=")) {
            a.scheme = fs::ReplaceAll(SecondItem(fs::ReplaceAll(arg, " ", "2_2")), "2_2", " ");
        } else if (fs::Contains(arg, "/O=")) {
            // Taken as written: any file name, blanks and '=' included.
            a.output = arg.substr(arg.find("/O=") + 3);
        } else if (arg == "/?" || arg == "-h" || arg == "--help") {
            a.help = true;
        } else if (arg == "--version") {
            a.version = true;
        }
    }
    a.listFile = fs::ReplaceAll(fs::ReplaceAll(escapedList, "_", " "), "1@1", "_");
    return a;
}

Settings ReadSettings(const std::string& programFolder) {
    return ReadSettings(programFolder, programFolder);
}

Settings ReadSettings(const std::string& programFolder, const std::string& settingsFolder) {
    const std::string ini = settingsFolder + "Scribedrop.ini";
    // Total Commander's usual home on Windows; elsewhere the settings folder.
    const std::string home = OnWindows() ? std::string("c:\\totalcmd\\") : settingsFolder;
    Settings s;
    s.pathSend2Wdx = profile::ReadString(ini, "Main", "pathSend2Wdx", home + "contplug.ini");
    s.fieldscribeIni = profile::ReadString(ini, "Main", "Fieldscribe.ini", home + "Fieldscribe.ini");
    s.fieldscribeWcx = profile::ReadString(ini, "Main", "Fieldscribe.wcx", programFolder + LibraryName());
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
    block += RelativeName(entry, base);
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

std::string UsageText() {
    const std::string d(1, plat::PathDelim());
    const std::string home = OnWindows() ? "c:\\totalcmd\\" : "<settings folder>" + d;
    const std::string where =
        OnWindows() ? "beside the program"
                    : "and scheme.use in the settings folder: the program's folder when either\n"
                      "is there, else $XDG_CONFIG_HOME/fieldscribe/ (~/.config/fieldscribe/)";
    return "Scribedrop puts a listing of files and folders on the clipboard, written by the\n"
           "Fieldscribe plug-in with one of its schemes.\n"
           "\n"
           "Usage: " + ProgramName() + " [/L=<list file>] [/S=<scheme>] [/O=<file> | /O=-]\n"
           "\n"
           "  /L=<list file>  one full path per line; a line ending in \"" + d + "\" names a folder,\n"
           "                  listed with its files, then each subfolder and its contents.\n"
           "                  Without /L= the list is read from standard input.\n"
           "  /S=<scheme>     the scheme to use. Without /S= the key \"scheme\" of section\n"
           "                  [Main] of scheme.use names it.\n"
           "  /O=<file>       write the listing to <file> instead of the clipboard; the file\n"
           "                  is written whole or not at all\n"
           "  /O=-            write the listing to standard output\n"
           "  /?, -h, --help  show this text\n"
           "  --version       show the version\n"
           "\n"
           "An empty listing changes nothing: the clipboard or the output file stays as it was.\n"
           "\n"
           "Settings: Scribedrop.ini " + where + ", section [Main]:\n"
           "  pathSend2Wdx     the host's contplug.ini (default " + home + "contplug.ini)\n"
           "  Fieldscribe.ini  the plug-in's settings file (default " + home + "Fieldscribe.ini)\n"
           "  Fieldscribe.wcx  the plug-in library (default " + LibraryName() + " beside the program)\n"
           "\n"
           "Exit codes: 0 done, also when the listing is empty; 2 the list cannot be read\n"
           "or names nothing; 3 no file at the Fieldscribe.ini path; 4 no file at the\n"
           "Fieldscribe.wcx path; 5 no clipboard; 6 the output cannot be written; 7 no\n"
           "scheme named; 8 no scheme of that name; 9 the Fieldscribe.wcx file does not load;\n"
           "10 a path in Scribedrop.ini is longer than 259 characters.\n";
}

namespace {
// Whether the plug-in's scheme file holds the scheme. The plug-in renders nothing for a
// name it does not know, just as for a scheme that lists nothing; only the first is
// the user's mistake.
bool SchemeKnown(const std::string& pluginSettings, const std::string& scheme) {
    fs::TMyIni settings;
    settings.FileName = pluginSettings;
    settings.ReadSettings();
    return profile::SectionExists(settings.ResolveSchemeFile(), scheme);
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

    if (!plat::FileExists(s.fieldscribeIni)) {
        plat::ShowMessage(kWarningIni, "Warning", plat::MsgOk | plat::MsgIconWarning);
        Complain("no file at " + s.fieldscribeIni + "; set Fieldscribe.ini in section [Main] of " +
                 iniFile + " to the plug-in's settings file");
        return kExitNoSettingsFile;
    }
    if (!plat::FileExists(s.fieldscribeWcx)) {
        plat::ShowMessage(kWarningWcx, "Warning", plat::MsgOk | plat::MsgIconWarning);
        Complain("no file at " + s.fieldscribeWcx + "; set Fieldscribe.wcx in section [Main] of " +
                 iniFile + " to the plug-in library");
        return kExitNoPluginFile;
    }

    std::string scheme = a.scheme;
    if (scheme.empty()) scheme = profile::ReadString(settingsFolder + "scheme.use", "Main", "scheme", "");
    if (scheme.empty()) {
        Complain("no scheme named: give one with /S=<scheme> or set key scheme of section [Main] in " +
                 settingsFolder + "scheme.use");
        return kExitNoScheme;
    }

    Selection selection;
    std::string error;
    if (!ReadSelection(a.listFile, selection, error)) {
        Complain(error + "; give /L= a text file naming one file or folder per line");
        return kExitBadListFile;
    }
    const std::string base = BaseFolder(selection.First());
    // The walk writes the name block as it goes: no list of full paths is ever held.
    GrowableBlock block;
    NameBlockSink sink(block, base);
    ExpandSelection(selection, sink);
    block.Push('\0');
    selection = Selection();
    wcx::PackDefaultParamStruct params = DefaultParams(s.pathSend2Wdx);

    // From loading the plug-in to unloading it, content plug-ins may print: that goes to
    // standard error, so that /O=- carries the listing alone.
    plat::StdoutToStderr pluginOutput;
    plat::LibHandle lib = plat::LoadLib(s.fieldscribeWcx);
    auto setDefaults =
        lib ? reinterpret_cast<PackSetDefaultParamsFn>(plat::LibSymbol(lib, "PackSetDefaultParams")) : nullptr;
    auto copy = lib ? reinterpret_cast<CopyWdxInfoToClipFn>(plat::LibSymbol(lib, "CopyWdxInfoToClip")) : nullptr;
    if (!setDefaults || !copy) {
        if (lib) plat::FreeLib(lib);
        Complain(s.fieldscribeWcx + (lib ? " is not the Fieldscribe plug-in (it lacks its exports)"
                                         : " does not load: it must be the " + LibraryName() +
                                               " built for this system"));
        return kExitPluginNotLoaded;
    }
    setDefaults(&params);
    // The plug-in reads its settings from Fieldscribe.ini in that file's folder.
    const std::string pluginSettings = fs::ExtractFilePath(s.fieldscribeIni) + "Fieldscribe.ini";
    Delivery delivery{a.output,
                      fs::ListingEncodingFromText(profile::ReadString(pluginSettings, "Main", "ListingEncoding", "")),
                      &pluginOutput};
    FsListingOutput output{&delivery, &DeliverListing};
    const int32_t size = copy(block.data(), scheme.c_str(), s.pathSend2Wdx.c_str(), "",
                              s.fieldscribeIni.c_str(), base.c_str(), &output);
    plat::FreeLib(lib);
    if (size == 0 && !SchemeKnown(pluginSettings, scheme)) {
        Complain("no scheme \"" + scheme + "\" in the scheme file of " + s.fieldscribeIni +
                 "; check the name given with /S= or in scheme.use");
        return kExitUnknownScheme;
    }
    if (size == FS_EXPORT_PATH_TOO_LONG) {
        Complain("the plug-in cannot hold the settings path " + s.fieldscribeIni + "; move it to a shorter path");
        return kExitPathTooLong;
    }
    return delivery.result >= 0 ? delivery.result : int(kExitOk);
}

}  // namespace scribedrop
