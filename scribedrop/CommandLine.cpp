// The switch table, the reading of the arguments and the usage text made from it.
#include "CommandLine.h"

#include "Platform.h"

namespace scribedrop {

namespace {

// A path as /L= takes one: a pair of double quotes around it goes.
std::string Unquoted(const std::string& path) {
    // Quotes are removed only when both ends hold one; a lone quote is kept. Example: "a b" with
    // its quotes becomes a b.
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') return path.substr(1, path.size() - 2);
    return path;
}

using M = Switch::Match;

// In the order the usage text lists them.
const std::vector<Switch> kSwitches = {
    {{"/L="}, M::Anywhere,
     // The whole rest is the path, '=' and blanks included.
     [](Arguments& a, const std::string& value, const std::string&) { a.listFile = Unquoted(value); },
     "/L=<list file>  one full path per line; a line ending in \"{delim}\" names a folder,\n"
     "                listed with its files, then each subfolder and its contents.\n"
     "                Without /L= the list is read from standard input.\n"},
    {{"/S="}, M::Anywhere,
     // The argument's second item between '=' by the shared split rules, its blanks
     // carried through the split as "2_2" (as scheme names have always been read, so a
     // name holding those three characters reads them as a blank).
     [](Arguments& a, const std::string&, const std::string& arg) {
         // Blanks are swapped for 2_2 before the split and back after it. items[1] is the second
         // item as SplitText divides the argument, and with fewer items the scheme is empty.
         const StringList items = fs::SplitText('=', fs::ReplaceAll(arg, " ", "2_2"));
         a.scheme = items.size() > 1 ? fs::ReplaceAll(items[1], "2_2", " ") : std::string();
     },
     "/S=<scheme>     the scheme to use. Without /S= the key \"scheme\" of section\n"
     "                [Main] of scheme.use names it.\n"},
    {{"/O="}, M::Anywhere,
     // Taken as written: any file name, blanks and '=' included.
     [](Arguments& a, const std::string& value, const std::string&) { a.output = value; },
     "/O=<file>       write the listing to <file> instead of the clipboard; the file\n"
     "                is written whole or not at all\n"
     "/O=-            write the listing to standard output\n"},
    {{"/Q"}, M::Whole, [](Arguments& a, const std::string&, const std::string&) { a.quiet = true; },
     "/Q              no progress line (shown on standard error when that is a\n"
     "                terminal, a few times a second, and gone when the run ends)\n"},
    {{"/H"}, M::Whole, [](Arguments& a, const std::string&, const std::string&) { a.hiddenFolders = true; },
     "/H              walk into hidden and system folders too (on Linux: folders\n"
     "                whose name starts with a dot); without it they are left out\n"},
    {{"/C="}, M::Leading,
     // Only a leading marker counts, so a snapshot in a folder named "/L=x" stays one.
     [](Arguments& a, const std::string& value, const std::string&) { a.snapshots.push_back(Unquoted(value)); },
     "/C=<snapshot>   compare the selection as it is now with a snapshot made by the\n"
     "                scheme Snapshot or SnapshotQuick (listed again with the same\n"
     "                scheme); with two /C=, compare the two snapshots without\n"
     "                reading the files. The differences are written with the scheme\n"
     "                /S= names, by default Changes: a JSON line each,\n"
     "                {\"change\":\"added|removed|changed|moved\",\"path\":...,\n"
     "                \"from\":<a move's old path or null>,\"what\":\"size,modified,...\"}\n"
     "                (ChangesHTML: one HTML page); no difference empties an /O= file\n"},
    {{"/V"}, M::Whole, [](Arguments& a, const std::string&, const std::string&) { a.verify = true; },
     "/V              with one /C=: verify the files against the snapshot's hashes;\n"
     "                a file that cannot be read is {\"change\":\"unreadable\",...}\n"},
    {{"/U="}, M::Leading,
     [](Arguments& a, const std::string& value, const std::string&) { a.previous = Unquoted(value); },
     "/U=<snapshot>   make a snapshot (scheme Snapshot) of the selection again: a file\n"
     "                whose path, type, size and modification time are those in\n"
     "                <snapshot> keeps its hash from there, unread; the rest are read.\n"
     "                Without /U= (/S=Snapshot) every file is read\n"},
    {{"/?", "-h", "--help"}, M::WholeAsWritten,
     [](Arguments& a, const std::string&, const std::string&) { a.help = true; },
     "/?, -h, --help  show this text\n"},
    {{"--version"}, M::WholeAsWritten, [](Arguments& a, const std::string&, const std::string&) { a.version = true; },
     "--version       show the version\n"},
};

// The usage text lists the codes in this order, each as its number and meaning.
const std::vector<ExitCodeText> kExitCodes = {
    {kExitOk, "done, also when the listing is empty"},
    {kExitUnexpected, "an unexpected error (its message says which)"},
    {kExitBadListFile, "the list cannot be read or names nothing"},
    {kExitNoSettingsFile, "no file at the Fieldscribe.ini path"},
    {kExitNoPluginFile, "no file at the Fieldscribe.wcx path"},
    {kExitNoClipboard, "no clipboard"},
    {kExitOutputNotWritable, "the output cannot be written"},
    {kExitNoScheme, "no scheme named"},
    {kExitUnknownScheme, "no scheme of that name"},
    {kExitPluginNotLoaded, "the Fieldscribe.wcx file does not load"},
    {kExitPathTooLong, "a path in Scribedrop.ini is longer than 259 characters"},
    {kExitInterrupted, "stopped by Ctrl+C or a signal, the output unchanged"},
    {kExitNothingReadable, "nothing listed as folders could not be read"},
    {kExitSchemeFile, "a header or footer file of the scheme cannot be read"},
    {kExitSomeLeftOut, "the listing is written, but entries named on standard error were left out of it"},
    {kExitDifferences, "a comparison found differences (0: none)"},
    {kExitBadSnapshot, "a snapshot cannot be read or is none"},
    {kExitSwitchesClash,
     "switches that do not go together (/U= with /S= or /C=, /V without one /C=, /C= with "
     "/S=Snapshot or /S=SnapshotQuick)"},
};

// Only ASCII letters change; other bytes, UTF-8 sequences included, pass through as they are.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// Words filled into lines of at most `width` characters.
std::string Filled(const std::string& text, size_t width) {
    std::string out, line;
    // The width counts bytes, not characters.
    for (const std::string& word : fs::SplitText(' ', text)) {
        // A line breaks before a word that would pass width. A word longer than width still gets a
        // line of its own, so lines can exceed width. Example: width 10 and "aaaa bbbb cccc" give
        // "aaaa bbbb" and "cccc".
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    // The last line is always added, so an empty text gives a single newline.
    return out + line + "\n";
}

// The markers are written in upper case and tested against `upper`, so Leading, Anywhere and Whole
// accept either case. WholeAsWritten compares the argument exactly, and `value` is cut from `arg`,
// so its case is kept.
bool Matches(const Switch& s, const std::string& arg, const std::string& upper, std::string& value) {
    for (const char* marker : s.markers) {
        const std::string m(marker);
        switch (s.match) {
            case M::Leading:
                // rfind(m, 0) is a starts-with test.
                if (upper.rfind(m, 0) != 0) continue;
                value = arg.substr(m.size());
                return true;
            case M::Anywhere: {
                // The first place the marker occurs counts, and the value is everything after it.
                // Example: "X/O=out.txt" gives "out.txt".
                const size_t at = upper.find(m);
                if (at == std::string::npos) continue;
                value = arg.substr(at + m.size());
                return true;
            }
            case M::Whole:
                // The argument must be the marker alone, in either case: "/q" matches, "/Qx" does
                // not.
                if (upper != m) continue;
                value.clear();
                return true;
            case M::WholeAsWritten:
                if (arg != m) continue;
                value.clear();
                return true;
        }
    }
    return false;
}

}  // namespace

// Both tables are built once as namespace-scope vectors; these return references to them.
const std::vector<Switch>& Switches() { return kSwitches; }
const std::vector<ExitCodeText>& ExitCodes() { return kExitCodes; }

// The path delimiter stands for the platform: a backslash only on Windows.
bool OnWindows() { return plat::PathDelim() == '\\'; }

// As the packages ship it: the 64-bit Windows program beside the 32-bit one has a name
// of its own.
std::string ProgramName() {
    if (!OnWindows()) return "scribedrop";
    // The pointer size tells a 64-bit build from a 32-bit one.
    return sizeof(void*) == 8 ? "Scribedrop64.exe" : "Scribedrop.exe";
}

// The library this build of the program can load: a 64-bit Windows program needs
// the 64-bit plug-in.
std::string LibraryName() { return OnWindows() && sizeof(void*) == 8 ? "Fieldscribe.wcx64" : "Fieldscribe.wcx"; }

// Each argument is tried kind by kind (Leading, then Anywhere, Whole and WholeAsWritten), and
// within a kind in table order. So "/C=/L=x" is a snapshot named "/L=x", not a list file. An
// argument no switch matches is passed over. A repeated /C= adds a snapshot, while every other
// switch that is repeated overwrites its field.
Arguments ReadArguments(const StringList& args) {
    Arguments a;
    for (const std::string& arg : args) {
        // The markers in either case, as Windows programs take their switches.
        const std::string upper = fs::UpperAscii(arg);
        std::string value;
        // Once a switch has taken the argument, taken ends the outer loop, so each argument feeds
        // at most one switch.
        bool taken = false;
        for (const M kind : {M::Leading, M::Anywhere, M::Whole, M::WholeAsWritten}) {
            for (const Switch& s : kSwitches) {
                if (s.match != kind || !Matches(s, arg, upper, value)) continue;
                // The whole argument goes along with the value, because /S= reads the argument
                // itself.
                s.take(a, value, arg);
                taken = true;
                break;
            }
            if (taken) break;
        }
    }
    return a;
}

std::string UsageText() {
    const std::string program = ProgramName();
    const std::string where =
        OnWindows() ? "beside the program"
                    : "and scheme.use in the settings folder: the program's folder when either "
                      "is there, else $XDG_CONFIG_HOME/fieldscribe/ (~/.config/fieldscribe/)";
    const std::string defaults =
        OnWindows()
            ? "  pathSend2Wdx     the host's contplug.ini\n"
              "  Fieldscribe.ini  the plug-in's settings file\n"
              "                   (each by default the first found in the folder of %COMMANDER_INI%,\n"
              "                   in %APPDATA%\\GHISLER\\, beside the program, in c:\\totalcmd\\;\n"
              "                   contplug.ini found nowhere: beside Fieldscribe.ini)\n"
            : "  pathSend2Wdx     the host's contplug.ini (default <settings folder>/contplug.ini)\n"
              "  Fieldscribe.ini  the plug-in's settings file (default <settings folder>/Fieldscribe.ini)\n";
    std::string switches, eitherCase;
    for (const Switch& s : kSwitches) {
        // Each usage line is indented two spaces, and {delim} becomes the platform's path
        // delimiter, the one a folder line of the list ends in.
        for (const std::string& line : fs::SplitLines(s.usage))
            switches += "  " + fs::ReplaceAll(line, "{delim}", std::string(1, plat::PathDelim())) + "\n";
        // Switches matched exactly as written stay out of the either-case list.
        if (s.match == M::WholeAsWritten) continue;
        // Example: the list comes out as /l=, /s=, /o=, /q, /h, /c=, /v, /u=.
        for (const char* marker : s.markers)
            eitherCase += (eitherCase.empty() ? "" : ", ") + Lower(marker);
    }
    std::string exitCodes;
    for (const ExitCodeText& e : kExitCodes)
        exitCodes += (exitCodes.empty() ? "" : "; ") + std::to_string(int(e.code)) + " " + e.meaning;
    // Only the prose goes through Filled; the switch lines and the settings defaults keep their
    // own layout.
    return "Scribedrop puts a listing of files and folders on the clipboard, written by the\n"
           "Fieldscribe plug-in with one of its schemes.\n"
           "\n"
           "Usage: " + program + " [/L=<list file>] [/S=<scheme>] [/O=<file> | /O=-] [/Q] [/H]\n"
           "       " + program + " /C=<snapshot> [/L=<list file>] [/S=<scheme>] [/O=...]\n"
           "       " + program + " /C=<old snapshot> /C=<new snapshot> [/S=<scheme>] [/O=...]\n"
           "       " + program + " /C=<snapshot> /V [/L=<list file>] [/S=<scheme>] [/O=...]\n"
           "       " + program + " /U=<previous snapshot> [/L=<list file>] [/O=...]\n"
           "\n" + switches +
           Filled("The switches may be written in either case (" + eitherCase +
                      "); a value runs to the end of its argument, '=' included.",
                  80) +
           "\n"
           "An empty listing changes nothing: the clipboard or the output file stays as it was.\n"
           "Every message is a line on standard error; a message box shows only when the\n"
           "program has neither standard output nor standard error, and never with /Q.\n"
           "\n" +
           Filled("Settings: Scribedrop.ini " + where + ", section [Main]:", 80) + defaults +
           "  Fieldscribe.wcx  the plug-in library (default " + LibraryName() + " beside the program)\n"
           "\n" + Filled("Exit codes: " + exitCodes + ".", 80);
}

}  // namespace scribedrop
