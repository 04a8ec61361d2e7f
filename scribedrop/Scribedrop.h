// Scribedrop, the clipboard copier: reads a list of files and folders and a scheme
// name, lets the Fieldscribe plug-in render the listing into memory and puts it on
// the clipboard (or, with /O=, into a file or onto standard output).
#pragma once

#include "PluginApi.h"
#include "Selection.h"

#include <string>
#include <string_view>

namespace scribedrop {

// Exit codes. An empty listing is a success; every stop that leaves the user without
// a listing has its own code and a line on standard error.
enum ExitCode : int {
    kExitOk = 0,
    kExitUnexpected = 1,
    kExitBadListFile = 2,
    kExitNoSettingsFile = 3,
    kExitNoPluginFile = 4,
    kExitNoClipboard = 5,
    kExitOutputNotWritable = 6,
    kExitNoScheme = 7,
    kExitUnknownScheme = 8,
    kExitPluginNotLoaded = 9,
    kExitPathTooLong = 10,
    kExitInterrupted = 11,
    kExitNothingReadable = 12,
    kExitSchemeFile = 13,
    kExitSomeLeftOut = 14,  // the listing is written, but entries named on standard error are not in it
    // A comparison found differences, as diff and cmp say so apart from an error.
    kExitDifferences = 15,
    kExitBadSnapshot = 16,  // a snapshot to compare cannot be read, or is none
    kExitSwitchesClash = 17,  // switches that do not go together (/U= with /C=, /V without /C=)
};

// "scribedrop: <line>" on standard error.
void Complain(const std::string& line);
// The line an interruption leaves on standard error (for plat::ExitCleanlyOnInterrupt).
void SayInterrupted(const char* cause);

// The longest settings path the plug-in holds (and the longest contplug.ini path its
// default-parameter record carries); a longer one is refused, never shortened.
constexpr size_t kPathCapacity = 259;

// The command line, every argument examined in order, the last of a kind winning.
struct Arguments {
    std::string listFile;  // empty: the list comes from standard input
    std::string scheme;    // empty: scheme.use decides
    std::string output;    // "/O=" value: empty for the clipboard, "-" for standard output
    StringList snapshots;  // "/C=" values, in order: one compares the selection, two each other
    std::string previous;  // "/U=": the snapshot whose hashes a new snapshot takes over
    bool verify = false;   // /V: a comparison with the selection names the files it cannot read
    bool help = false;
    bool version = false;  // --version: say which version this is and stop
    bool quiet = false;    // /Q: no progress line on a terminal
    bool hiddenFolders = false;  // /H: walk into hidden and system folders too
};
Arguments ReadArguments(const StringList& args);

// The keys of section Main of Scribedrop.ini, defaults filled in.
struct Settings {
    std::string pathSend2Wdx;    // the host's contplug.ini
    std::string fieldscribeIni;  // the plug-in's settings file
    std::string fieldscribeWcx;  // the plug-in library
};
// `settingsFolder` holds Scribedrop.ini. On Windows a key it lacks (or leaves empty)
// of pathSend2Wdx and Fieldscribe.ini is the first of those files found where a Total
// Commander install keeps them: the folder of %COMMANDER_INI%, %APPDATA%\GHISLER\,
// `programFolder`, c:\totalcmd\ (Fieldscribe.ini found nowhere: c:\totalcmd\'s;
// contplug.ini found nowhere: the one beside Fieldscribe.ini). Elsewhere both default
// to `settingsFolder`. The plug-in library defaults to the one beside the program.
Settings ReadSettings(const std::string& programFolder, const std::string& settingsFolder);
Settings ReadSettings(const std::string& programFolder);

// The folder of Scribedrop.ini and scheme.use: the program's own folder, except for a
// program installed system-wide on Linux (no Scribedrop.ini and no scheme.use beside
// it), which reads them from the user's "fieldscribe" folder under $XDG_CONFIG_HOME
// (or ~/.config).
std::string SettingsFolder(const std::string& programFolder);

// "Scribedrop <version>" and a line end.
std::string VersionText();

// The folder the names of the list are made relative to, from its first entry.
std::string BaseFolder(const std::string& firstEntry);
// Appends an entry in the add-list form: relative to `base` where the entry begins
// with it (ASCII case ignored), else as it stands; then a NUL. The base folder itself
// has no name there and is left out. Only a leading base
// goes: with a base of "/" every other slash of the name stays.
std::string_view RelativeName(std::string_view entry, const std::string& base);
void AppendRelativeName(std::string& block, const std::string& entry, const std::string& base);
// The add-list form of the entries: each relative name followed by a NUL, and one NUL
// more at the end.
std::string NameBlock(const StringList& entries, const std::string& base);
// The record handed to the plug-in's PackSetDefaultParams.
wcx::PackDefaultParamStruct DefaultParams(const std::string& pathSend2Wdx);

std::string UsageText();

// The whole program for a command line (without the program name); SettingsFolder
// of the program's folder holds Scribedrop.ini and scheme.use. Returns the exit code.
int Run(const StringList& args, const std::string& programFolder);

}  // namespace scribedrop
