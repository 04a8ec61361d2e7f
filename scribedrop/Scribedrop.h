// Scribedrop, the clipboard copier: reads a list of files and folders and a scheme
// name, lets the Fieldscribe plug-in render the listing into memory and puts it on
// the clipboard (or, with /O=, into a file or onto standard output).
#pragma once

#include "CommandLine.h"
#include "PluginApi.h"
#include "Selection.h"

#include <string>
#include <string_view>

namespace scribedrop {

// "scribedrop: <line>" on standard error.
void Complain(const std::string& line);
// The line an interruption leaves on standard error (for plat::ExitCleanlyOnInterrupt).
void SayInterrupted(const char* cause);

// The longest settings path the plug-in holds (and the longest contplug.ini path its
// default-parameter record carries); a longer one is refused, never shortened.
constexpr size_t kPathCapacity = 259;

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

// The whole program for a command line (without the program name); SettingsFolder
// of the program's folder holds Scribedrop.ini and scheme.use. Returns the exit code.
int Run(const StringList& args, const std::string& programFolder);

}  // namespace scribedrop
