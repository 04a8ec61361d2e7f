// The program's command line: one table of its switches, from which both the reading
// of the arguments and the usage text come, and the table of its exit codes.
#pragma once

#include "TextUtil.h"

#include <string>
#include <vector>

namespace scribedrop {

using fs::StringList;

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

// One switch. An argument is matched against the switches that must lead it, then
// those found anywhere in it, then the whole words, each kind in table order; the
// first match takes it, and an argument nothing matches is passed over.
struct Switch {
    enum class Match {
        Leading,          // the argument starts with the marker, in either case
        Anywhere,         // the marker anywhere in the argument, in either case
        Whole,            // the whole argument, in either case
        WholeAsWritten,   // the whole argument, exactly
    };
    std::vector<const char*> markers;
    Match match;
    // `value` is what follows the marker (empty for a whole word); `arg` the argument.
    void (*take)(Arguments& a, const std::string& value, const std::string& arg);
    // The usage text's lines for the switch, each a name column and its description;
    // "{delim}" stands for the system's path delimiter.
    const char* usage;
};
const std::vector<Switch>& Switches();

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
    kExitSomeLeftOut = 14,   // the listing is written, but entries named on standard error are not in it
    kExitDifferences = 15,   // a comparison found differences (0: none)
    kExitBadSnapshot = 16,   // a snapshot to compare cannot be read, or is none
    kExitSwitchesClash = 17, // switches that do not go together
};
struct ExitCodeText {
    ExitCode code;
    const char* meaning;
};
// Every exit code and what it means, as the usage text and the guide say it.
const std::vector<ExitCodeText>& ExitCodes();

// The program's name as the packages ship it, and the plug-in library it loads.
bool OnWindows();
std::string ProgramName();
std::string LibraryName();

std::string UsageText();

}  // namespace scribedrop
