// Scribedrop, the clipboard copier: its steps one by one (arguments, list file and
// folder trees, base folder, name block, default parameters), then the real program
// started as a process from a folder of its own, with the real Fieldscribe library
// and the sample content plug-in, for listings, silent ends and error stops.
#include "FirstUse.h"
#include "HostHarness.h"
#include "Platform.h"
#include "PlatformFaults.h"
#include "Profile.h"
#include "SameBytes.h"
#include "Scribedrop.h"
#include "Selection.h"
#include "SnapshotReader.h"
#include "StartedProgram.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <vector>


namespace {

namespace stdfs = std::filesystem;
using fstest::Join;
using fstest::WriteFile;
using scribedrop::StringList;
using fstest::EnvChanges;
using fstest::Interruption;
using fstest::Outcome;
using fstest::RunProgram;
using fstest::StartedProgram;
using fstest::kInterruptions;
using fstest::ThisProcess;

const bool kWindows = plat::PathDelim() == '\\';
const std::string D(1, plat::PathDelim());


std::string ProgramFile() { return kWindows ? "Scribedrop.exe" : "scribedrop"; }

// ---- the steps ---------------------------------------------------------------------------

TEST(ScribedropArguments, EscapingKeepsBlanksAndUnderscores) {
    struct Case {
        StringList args;
        std::string list, scheme, output;
        bool help;
        bool quiet = false;
        StringList snapshots = {};
        std::string previous = "";
        bool verify = false;
    } cases[] = {
        {{"/L=my list_1.txt"}, "my list_1.txt", "", "", false},
        {{"/L=a1@1b.txt"}, "a1@1b.txt", "", "", false},  // taken as written
        {{"/L=list=2.txt"}, "list=2.txt", "", "", false},  // '=' and all: the whole path
        {{"/L=C:\\a=b\\my = list.txt"}, "C:\\a=b\\my = list.txt", "", "", false},
        {{"/L=\"quoted list.txt\""}, "quoted list.txt", "", "", false},
        {{"/l=lower=case.txt"}, "lower=case.txt", "", "", false},  // markers in either case
        {{"/s=lower scheme"}, "", "lower scheme", "", false},
        {{"/o=-"}, "", "", "-", false},
        {{"/S=a", "/s=b"}, "", "b", "", false},
        {{"/S=my scheme"}, "", "my scheme", "", false},
        {{"/S=v1_1 b"}, "", "v1_1 b", "", false},  // underscores as written
        {{"/S=\"quoted name\""}, "", "quoted name", "", false},
        {{"/S=a", "/S=b"}, "", "b", "", false},              // the last wins
        {{"/L=x/S=y"}, "x/S=y", "", "", false},              // both markers: a list file
        {{"-L=x", "S=y", "plain", "l=lower"}, "", "", "", false},  // no marker: ignored
        {{"/S="}, "", "", "", false},
        {{"/O=out file=1.txt"}, "", "", "out file=1.txt", false},  // taken as written
        {{"/O=-", "/S=s", "/L=l"}, "l", "s", "-", false},
        {{"/?"}, "", "", "", true},
        {{"-h"}, "", "", "", true},
        {{"--help"}, "", "", "", true},
        {{"/Q", "/S=s"}, "", "s", "", false, true},
        {{"/q"}, "", "", "", false, true},       // in either case
        {{"/Quiet"}, "", "", "", false, false},  // the whole argument, nothing more
        {{"/S=/Q"}, "", "/Q", "", false, false},
        // Snapshots to compare, in order, each path as written.
        {{"/C=old.snapshot", "/c=\"new = one.snapshot\""}, "", "", "", false, false, {"old.snapshot", "new = one.snapshot"}},
        {{"/C=x/L=y/S=z"}, "", "", "", false, false, {"x/L=y/S=z"}},  // only a leading /C= marks one
        {{"/L=x/C=y"}, "x/C=y", "", "", false, false, {}},
        // The snapshot a new one takes its hashes from, as /C= takes one; a verification.
        {{"/U=\"last = week.snapshot\"", "/S=s"}, "", "s", "", false, false, {}, "last = week.snapshot"},
        {{"/u=x/L=y"}, "", "", "", false, false, {}, "x/L=y"},
        {{"/C=a", "/V"}, "", "", "", false, false, {"a"}, "", true},
        {{"/v"}, "", "", "", false, false, {}, "", true},
        {{"/Verify"}, "", "", "", false, false, {}, "", false},
    };
    for (const auto& c : cases) {
        const scribedrop::Arguments a = scribedrop::ReadArguments(c.args);
        const std::string what = c.args.front();
        EXPECT_EQ(a.listFile, c.list) << what;
        EXPECT_EQ(a.scheme, c.scheme) << what;
        EXPECT_EQ(a.output, c.output) << what;
        EXPECT_EQ(a.help, c.help) << what;
        EXPECT_EQ(a.quiet, c.quiet) << what;
        EXPECT_EQ(a.snapshots, c.snapshots) << what;
        EXPECT_EQ(a.previous, c.previous) << what;
        EXPECT_EQ(a.verify, c.verify) << what;
    }
}

TEST(ScribedropSteps, ParentPrefixLength) {
    const std::tuple<char, std::string, int> cases[] = {
        {'\\', "C:\\a\\b\\", 6}, {'\\', "C:\\a\\", 4}, {'\\', "C:\\", 1},   {'\\', "abc", 1},
        {'\\', "", 1},           {'\\', "\\\\", 2},    {'/', "/a/b/", 4},   {'/', "/data/x.txt", 2},
    };
    for (const auto& [separator, path, expected] : cases)
        EXPECT_EQ(scribedrop::ParentPrefixLength(separator, path), expected) << path;
}

TEST(ScribedropSteps, BaseFolderAndRelativeNames) {
    const std::pair<std::string, std::string> bases[] = {
        {D + "sel" + D + "tree" + D, D + "sel" + D},  // a folder: its parent
        {D + "sel" + D + "one.txt", D + "sel" + D},   // a file: its folder
        {"one.txt", ""},
        {"tree" + D, ""},
        {D + "opt" + D, D},       // a top-level folder
        {D + "vmlinuz", D},       // a file directly in the root
    };
    for (const auto& [first, base] : bases) EXPECT_EQ(scribedrop::BaseFolder(first), base) << first;

    // The base goes where it begins a name, letters of either case, and nowhere else.
    using namespace std::string_literals;
    const StringList entries = {D + "Sel" + D + "a", D + "SEL" + D + "t" + D, "x" + D + "sel" + D + "y",
                                D + "other" + D + "sel" + D + "z"};
    EXPECT_EQ(scribedrop::NameBlock(entries, D + "sel" + D),
              "a\0t"s + D + "\0x"s + D + "sel" + D + "y\0"s + D + "other" + D + "sel" + D + "z\0\0"s);
    // A base of the root folder takes the leading delimiter only.
    EXPECT_EQ(scribedrop::NameBlock({D + "opt" + D, D + "opt" + D + "a" + D + "b.txt"}, D),
              "opt"s + D + "\0opt"s + D + "a" + D + "b.txt\0\0"s);
}

TEST(ScribedropSteps, NameBlockIsTheAddListForm) {
    using namespace std::string_literals;
    EXPECT_EQ(scribedrop::NameBlock({"/b/a.txt", "/b/sub/", "/b/sub/b"}, "/b/"), "a.txt\0sub/\0sub/b\0\0"s);
    EXPECT_EQ(scribedrop::NameBlock({}, "/b/"), "\0"s);
}

TEST(ScribedropSteps, DefaultParameterRecord) {
    const wcx::PackDefaultParamStruct p = scribedrop::DefaultParams("c:\\tc\\contplug.ini");
    EXPECT_EQ(p.size, 272);
    EXPECT_EQ(p.PluginInterfaceVersionLow, 4u);
    EXPECT_EQ(p.PluginInterfaceVersionHi, 1u);
    EXPECT_STREQ(p.DefaultIniName, "c:\\tc\\contplug.ini");
    const wcx::PackDefaultParamStruct cut = scribedrop::DefaultParams(std::string(300, 'x'));
    EXPECT_EQ(std::string(cut.DefaultIniName), std::string(259, 'x'));
}

// On Windows the settings are looked for where a Total Commander install keeps them:
// the first found of the host's settings folder (%COMMANDER_INI%), %APPDATA%\GHISLER,
// beside the program and c:\totalcmd; what Scribedrop.ini names comes first of all.
TEST(ScribedropSteps, SettingsAreFoundWhereTotalCommanderKeepsThem) {
    if (!kWindows) GTEST_SKIP() << "Linux keeps both in the settings folder";
    fstest::TempDir dir;
    const std::string host = dir / "host\\", ghisler = dir / "appdata\\GHISLER\\", program = dir / "program\\";
    for (const std::string& folder : {host, ghisler, program}) fstest::MakeDir(folder);
    const std::string oldIni = plat::GetEnv("COMMANDER_INI"), oldAppData = plat::GetEnv("APPDATA");
    fstest::SetEnv("COMMANDER_INI", host + "wincmd.ini");
    fstest::SetEnv("APPDATA", dir / "appdata");
    const auto read = [&] { return scribedrop::ReadSettings(program); };

    // Found nowhere: the old default, and contplug.ini beside it.
    scribedrop::Settings s = read();
    EXPECT_EQ(s.fieldscribeIni, "c:\\totalcmd\\Fieldscribe.ini");
    EXPECT_EQ(s.pathSend2Wdx, "c:\\totalcmd\\contplug.ini");
    EXPECT_EQ(s.fieldscribeWcx, program + (sizeof(void*) == 8 ? "Fieldscribe.wcx64" : "Fieldscribe.wcx"));

    // Each folder found in turn takes over from the ones after it; a contplug.ini found
    // nowhere is the one beside Fieldscribe.ini.
    WriteFile(program + "Fieldscribe.ini", "[Main]\n");
    s = read();
    EXPECT_EQ(s.fieldscribeIni, program + "Fieldscribe.ini");
    EXPECT_EQ(s.pathSend2Wdx, program + "contplug.ini");
    WriteFile(ghisler + "Fieldscribe.ini", "[Main]\n");
    WriteFile(ghisler + "contplug.ini", "");
    s = read();
    EXPECT_EQ(s.fieldscribeIni, ghisler + "Fieldscribe.ini");
    EXPECT_EQ(s.pathSend2Wdx, ghisler + "contplug.ini");
    WriteFile(host + "Fieldscribe.ini", "[Main]\n");
    s = read();
    EXPECT_EQ(s.fieldscribeIni, host + "Fieldscribe.ini");
    EXPECT_EQ(s.pathSend2Wdx, ghisler + "contplug.ini");  // each file on its own
    WriteFile(host + "contplug.ini", "");
    EXPECT_EQ(read().pathSend2Wdx, host + "contplug.ini");

    // Without %COMMANDER_INI% (Scribedrop started outside the host): the profile's folder.
    fstest::UnsetEnv("COMMANDER_INI");
    EXPECT_EQ(read().fieldscribeIni, ghisler + "Fieldscribe.ini");

    // Scribedrop.ini's own word wins over every search.
    WriteFile(program + "Scribedrop.ini", "[Main]\nFieldscribe.ini=" + program + "Fieldscribe.ini\npathSend2Wdx=x:\\c.ini\n");
    s = read();
    EXPECT_EQ(s.fieldscribeIni, program + "Fieldscribe.ini");
    EXPECT_EQ(s.pathSend2Wdx, "x:\\c.ini");

    if (oldIni.empty()) fstest::UnsetEnv("COMMANDER_INI"); else fstest::SetEnv("COMMANDER_INI", oldIni);
    if (oldAppData.empty()) fstest::UnsetEnv("APPDATA"); else fstest::SetEnv("APPDATA", oldAppData);
}

// A selection on disk with one file and at most one visible subfolder per folder, so
// the expected order is the same whatever order the system lists entries in.
class Selection : public ::testing::Test {
protected:
    void SetUp() override {
        fstest::MakeDir(root_ / "sel/tree/sub/deep");
        WriteFile(root_ / "sel/one.txt", "one\n");
        WriteFile(root_ / "sel/two.txt", "1\n2\n3\n");
        WriteFile(root_ / "sel/tree/a.txt", "a\r\nb\r\n");
        WriteFile(root_ / "sel/tree/sub/b.txt", "b");
        hiddenFile_ = fstest::HiddenName("h.txt");
        WriteFile(root_ / ("sel/tree/sub/deep/" + hiddenFile_), "h\n");
        fstest::MakeHidden(root_ / ("sel/tree/sub/deep/" + hiddenFile_));
        const std::string secret = root_ / ("sel/tree/sub/deep/" + fstest::HiddenName("secret"));
        fstest::MakeDir(secret);
        WriteFile(Join(secret, "x.txt"), "x");
        fstest::MakeHidden(secret);
        sel_ = root_ / "sel" + D;
    }
    // The expanded form of the list: files first, then each folder and its tree.
    StringList Expanded() const {
        const std::string t = sel_ + "tree" + D;
        return {sel_ + "one.txt",  sel_ + "two.txt",      t,
                t + "a.txt",       t + "sub" + D,         t + "sub" + D + "b.txt",
                t + "sub" + D + "deep" + D, t + "sub" + D + "deep" + D + hiddenFile_};
    }
    std::string ListText(const std::string& end = "\n") const {
        return sel_ + "one.txt" + end + sel_ + "tree" + D + end + end + sel_ + "two.txt" + end;
    }
    fstest::TempDir root_;
    std::string sel_, hiddenFile_;
};

TEST_F(Selection, ReadListFileExpandsFoldersDepthFirst) {
    for (const char* end : {"\n", "\r\n"}) {
        WriteFile(root_ / "list.txt", ListText(end));
        StringList list;
        std::string error;
        ASSERT_TRUE(scribedrop::ReadListFile(root_ / "list.txt", list, error)) << error;
        EXPECT_EQ(list, Expanded());
    }
}

TEST_F(Selection, ReadListFileEndsALineAtANul) {
    // What follows the NUL would name the folder's own parent to the system, below
    // itself, without end.
    WriteFile(root_ / "list.txt", sel_ + "one.txt\n" + sel_ + "tree" + D + std::string(1, '\0') +
                                      "x" + D + "\n" + std::string(1, '\0') + "y\n" + sel_ +
                                      "two.txt" + std::string(1, '\0') + "z\n");
    StringList list;
    std::string error;
    ASSERT_TRUE(scribedrop::ReadListFile(root_ / "list.txt", list, error)) << error;
    EXPECT_EQ(list, Expanded());
}

TEST_F(Selection, ReadListFileRefusesWhatNamesNothing) {
    WriteFile(root_ / "blank.txt", "\n\r\n\n");
    const std::pair<std::string, std::string> cases[] = {
        {root_ / "missing.txt", "cannot read the list file"},
        {root_ / "blank.txt", "names no file or folder"},
        {root_ / "sel", "cannot read the list file"},  // a folder is no list
    };
    for (const auto& [name, message] : cases) {
        StringList list;
        std::string error;
        EXPECT_FALSE(scribedrop::ReadListFile(name, list, error)) << name;
        EXPECT_NE(error.find(message), std::string::npos) << error;
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
}

// The list files a file manager writes: UTF-16 LE or BE with BOM, UTF-8 with and
// without BOM, the ANSI code page (1252 under Wine; on Linux the bytes stay as they are).
TEST(ScribedropSteps, ListTextInEveryFormBecomesUtf8) {
    const std::string wide = std::string("\xFF\xFE") +
                             std::string("C\0:\0\\\0\xE5\x65\x2C\x67\\\0\x34\xD8\x1E\xDD\r\0\n\0", 20);
    std::string wideBigEndian = wide;  // the same text with each unit's bytes swapped
    for (size_t i = 0; i + 1 < wideBigEndian.size(); i += 2) std::swap(wideBigEndian[i], wideBigEndian[i + 1]);
    const std::pair<std::string, std::string> cases[] = {
        {wide, "C:\\日本\\𝄞\r\n"},
        {wideBigEndian, "C:\\日本\\𝄞\r\n"},
        {"\xFE\xFF", ""},
        {"\xEF\xBB\xBFr\xC3\xA9sum\xC3\xA9.txt\n", "résumé.txt\n"},
        {"r\xC3\xA9sum\xC3\xA9.txt\n日本.txt\n", "résumé.txt\n日本.txt\n"},
        {"r\xE9sum\xE9.txt\n", kWindows ? "résumé.txt\n" : "r\xE9sum\xE9.txt\n"},
        {"plain.txt", "plain.txt"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(scribedrop::ListTextToUtf8(bytes), text) << bytes;
}

TEST_F(Selection, FolderStepsWithMaskAndWithoutRecursion) {
    WriteFile(root_ / "sel/notes.md", "m");
    StringList files;
    scribedrop::ListFolderFiles(sel_, "*.txt", plat::AttrAny, files);
    EXPECT_EQ(files, (StringList{sel_ + "one.txt", sel_ + "two.txt"}));

    StringList flat;
    scribedrop::ScanFolderTree(sel_ + "tree" + D, "*.*", plat::AttrAny, flat, false);
    EXPECT_EQ(flat, StringList{sel_ + "tree" + D + "a.txt"});

    // Without the hidden attribute asked for, hidden files stay out too.
    StringList visible;
    scribedrop::ScanFolderTree(sel_ + "tree", "*.*", plat::AttrNone, visible, true);
    const std::string t = sel_ + "tree" + D;
    EXPECT_EQ(visible, (StringList{t + "a.txt", t + "sub" + D, t + "sub" + D + "b.txt",
                                   t + "sub" + D + "deep" + D}));
}

// A walk that gives up after a number of entries: a walk whose loop guard fails runs
// on for as long as paths grow, so a test stops it at once rather than wait for it.
class BoundedSink : public scribedrop::EntrySink {
public:
    struct TooMany {};
    explicit BoundedSink(std::function<void(const std::string&)> add, size_t cap = 100)
        : add_(std::move(add)), left_(cap) {}
    void Add(const std::string& path) override {
        if (left_ == 0) throw TooMany();
        --left_;
        add_(path);
    }

private:
    std::function<void(const std::string&)> add_;
    size_t left_;
};

// The tree below `folder` as ScanFolderTree lists it, stopped after `cap` entries.
::testing::AssertionResult WalkEnds(const std::string& folder, StringList& walked, size_t cap = 100) {
    walked.clear();
    BoundedSink sink([&](const std::string& path) { walked.push_back(path); }, cap);
    try {
        scribedrop::ScanFolderTree(folder, "*.*", plat::AttrAny, sink, true);
    } catch (const BoundedSink::TooMany&) {
        return ::testing::AssertionFailure() << "the walk of " << folder << " went past " << cap
                                             << " entries; the last: " << walked.back();
    }
    return ::testing::AssertionSuccess();
}

// The names in a folder, sorted.
StringList NamesIn(const std::string& folder) {
    StringList names;
    for (const plat::DirEntry& e : plat::ListDirectory(folder, "*.*", plat::AttrAny)) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
}

// The names in a folder that are temporary files of writers of `target`.
StringList TemporaryFilesOf(const std::string& target) {
    StringList names;
    for (const std::string& name : NamesIn(fs::ExtractFilePath(target)))
        if (plat::IsTemporaryFileOf(name, target)) names.push_back(name);
    return names;
}

// A walk into a list.
struct WalkList : scribedrop::EntrySink {
    StringList entries;
    void Add(const std::string& path) override { entries.push_back(path); }
};

// The walk leaves out the file a listing is written to and the temporary files of its
// writers (here one held open while the walk runs), known by the folder that holds
// them whichever path names it; names like theirs stay.
TEST_F(Selection, TheOutputFileAndItsTemporaryFilesAreLeftOut) {
    const std::string t = sel_ + "tree" + D;
    const std::string output = t + "zz.lst";
    WriteFile(output, "old listing");
    const StringList alike = {"zz.lst.bak", "zz.lst.~123_0", "~fs00000000_1_0.tmp", "ZZ.lst"};
    for (const std::string& n : alike)
        if (!kWindows || n != "ZZ.lst") WriteFile(t + n, "x");
    std::error_code noLink;
    stdfs::create_symlink(stdfs::u8path(output), stdfs::u8path(sel_ + "link.lst"), noLink);
    plat::AtomicFileWriter writer;
    std::string err;
    ASSERT_TRUE(writer.Open(output, err)) << err;
    const StringList temporary = TemporaryFilesOf(output);
    ASSERT_EQ(temporary.size(), 1u);

    WalkList all;
    scribedrop::ScanFolderTree(sel_, "*.*", plat::AttrAny, all, true);
    struct Case {
        std::string what, output;
        StringList leftOut;
        bool needsLink;
    } cases[] = {
        {"no output", "", {}, false},
        {"the output as written", output, {output, t + temporary[0]}, false},
        {"the output through another path to its folder", t + "sub" + D + ".." + D + "zz.lst",
         {output, t + temporary[0]}, false},
        {"the output through a link", sel_ + "link.lst", {sel_ + "link.lst", output, t + temporary[0]}, true},
    };
    for (const Case& c : cases) {
        if (c.needsLink && noLink) continue;
        StringList expected;
        for (const std::string& e : all.entries)
            if (std::find(c.leftOut.begin(), c.leftOut.end(), e) == c.leftOut.end()) expected.push_back(e);
        const scribedrop::OutputFiles leaveOut(c.output);
        WalkList walked;
        scribedrop::ScanFolderTree(sel_, "*.*", plat::AttrAny, walked, true, &leaveOut);
        EXPECT_EQ(walked.entries, expected) << c.what;
    }
    // Nothing was left out of the walk without an output.
    for (const std::string& n : alike) {
        if (kWindows && n == "ZZ.lst") continue;
        EXPECT_NE(std::find(all.entries.begin(), all.entries.end(), t + n), all.entries.end()) << n;
    }
    EXPECT_NE(std::find(all.entries.begin(), all.entries.end(), t + temporary[0]), all.entries.end());
}

// Folder links that lead back up the tree: "self" to the folder that holds it, "up" to
// its parent. The walk lists each link once and never enters a folder it is inside.
class LinkLoops : public ::testing::Test {
protected:
    // top/t.txt, top/loop/a.txt and the links asked for inside top/loop.
    bool MakeTree(bool self, bool up) {
        std::vector<std::pair<std::string, std::string>> links;
        if (self) links.push_back({"loop/self", "."});
        if (up) links.push_back({"loop/up", ".."});
        return MakeTree(links);
    }
    // top/t.txt, top/loop/a.txt and folder links (a name below top, its target).
    bool MakeTree(const std::vector<std::pair<std::string, std::string>>& links) {
        fstest::MakeDir(root_ / "top/loop");
        WriteFile(root_ / "top/t.txt", "t");
        WriteFile(root_ / "top/loop/a.txt", "a");
        std::error_code error;
        for (const auto& [link, target] : links) {
            const stdfs::path at = root_ / ("top/" + link);
            stdfs::create_directories(at.parent_path(), error);
            if (!error) stdfs::create_directory_symlink(target, at, error);
            if (error) return false;
        }
        return true;
    }
    fstest::TempDir root_;
};

TEST_F(LinkLoops, EveryRealEntryOnceAndTheWalkEnds) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;
        std::string start;    // below top
        StringList expected;  // below start
    } cases[] = {
        {"a link to itself", {{"loop/self", "."}}, "loop", {"a.txt", "self" + D}},
        // "up" is top, which the walk started below: entered once, and the way back
        // into loop stops there.
        {"a link to the parent",
         {{"loop/up", ".."}},
         "loop",
         {"a.txt", "up" + D, "up" + D + "t.txt", "up" + D + "loop" + D}},
        {"both",
         {{"loop/self", "."}, {"loop/up", ".."}},
         "loop",
         {"a.txt", "self" + D, "up" + D, "up" + D + "t.txt", "up" + D + "loop" + D}},
        // No loop: the walk has left loop when it comes to the link, so it goes in again.
        {"a link to a sibling walked before",
         {{"side/link", "../loop"}},
         "",
         {"t.txt", "loop" + D, "loop" + D + "a.txt", "side" + D, "side" + D + "link" + D,
          "side" + D + "link" + D + "a.txt"}},
    };
    for (const Case& c : cases) {
        stdfs::remove_all(root_ / "top");
        if (!MakeTree(c.links)) GTEST_SKIP() << "folder links cannot be made here";
        const std::string start = root_ / "top" + D + (c.start.empty() ? "" : c.start + D);
        StringList walked;
        const ::testing::AssertionResult ended = WalkEnds(start, walked);
        EXPECT_TRUE(ended) << c.what;
        if (!ended) continue;
        StringList expected;
        for (const std::string& e : c.expected) expected.push_back(start + e);
        EXPECT_EQ(walked, expected) << c.what;
    }
}

TEST_F(LinkLoops, SelectionWithLoopsListsTheTreeOnce) {
    if (!MakeTree(true, true)) GTEST_SKIP() << "folder links cannot be made here";
    using namespace std::string_literals;
    scribedrop::Selection selection;
    selection.folders = {root_ / "top" + D};
    std::string block;
    BoundedSink sink([&](const std::string& path) { scribedrop::AppendRelativeName(block, path, ""); });
    ASSERT_NO_THROW(scribedrop::ExpandSelection(selection, sink)) << "the walk went on past 100 entries";
    const std::string top = root_ / "top" + D, loop = top + "loop" + D;
    EXPECT_EQ(block, top + "\0"s + top + "t.txt\0"s + loop + "\0"s + loop + "a.txt\0"s + loop +
                         "self" + D + "\0"s + loop + "up" + D + "\0"s);
}

#ifndef _WIN32
// A chain of folders whose deepest path is longer than the system takes (PATH_MAX),
// with a file inside. No call takes the whole path, so it is made, and removed, a
// folder at a time from the one above.
class DeepFolder {
public:
    explicit DeepFolder(const std::string& top) : path_(top) {
        fstest::MakeDir(top);
        int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Folders up to a path the system still takes, then one name that passes the limit.
        while (path_.size() + 1 < 3900)
            fd = Down(fd, std::string(std::min<size_t>(3900 - path_.size() - 1, 200), char('a' + names_.size() % 26)));
        fd = Down(fd, std::string(250, 'z'));
        EXPECT_GT(path_.size(), size_t(PATH_MAX));
        close(openat(fd, "inside.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        close(fd);
    }
    ~DeepFolder() {
        std::vector<int> fds{open(top().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
        for (const std::string& name : names_) fds.push_back(openat(fds.back(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        unlinkat(fds.back(), "inside.txt", 0);
        for (size_t i = names_.size(); i > 0; --i) {
            close(fds[i]);
            unlinkat(fds[i - 1], names_[i - 1].c_str(), AT_REMOVEDIR);
        }
        close(fds[0]);
    }
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;
    // The deepest folder, with its delimiter.
    std::string path() const { return path_ + "/"; }

private:
    std::string top() const {
        size_t length = path_.size();
        for (const std::string& name : names_) length -= name.size() + 1;
        return path_.substr(0, length);
    }
    int Down(int fd, const std::string& name) {
        EXPECT_EQ(mkdirat(fd, name.c_str(), 0755), 0) << std::strerror(errno);
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        names_.push_back(name);
        path_ += "/" + name;
        return next;
    }
    std::string path_;
    StringList names_;
};
#endif

// ---- the program -------------------------------------------------------------------------

// The program copied into a folder of its own, beside its Scribedrop.ini, which
// points at the real plug-in library and a settings folder cataloguing the sample
// content plug-in.
class Program : public Selection {
protected:
    void SetUp() override {
        Selection::SetUp();
        ASSERT_TRUE(plat::FileExists(fstest::BinFile(fstest::WcxName())))
            << "the Fieldscribe library is not built";
        app_ = root_ / "app";
        fstest::MakeDir(app_);
        exe_ = Join(app_, ProgramFile());
        stdfs::copy_file(fstest::BinFile(ProgramFile()), exe_);
        wdx_ = fstest::WdxName("fileprops");
        Settings(Join(app_, "Fieldscribe.ini"), fstest::BinFile(fstest::WcxName()));
        WriteFile(Join(app_, "Fieldscribe.ini"),
                  "[Main]\nRun=1\n[PluginList]\n" + wdx_ + "=" + fstest::BinFile(wdx_) +
                      "\nchatty.wdx=" + fstest::BinFile(fstest::WdxName("testplugin_chatty")) + "\n");
        WriteFile(Join(app_, "Scheme.ini"),
                  "[where]\nUse=ck\nName=%P|%N\nDirectoryText=%P|%N\n"
                  "[my scheme]\nUse=c\nName=blank:%N\n"
                  "[props]\nUse=cek\nName=%N\nwdxinfo=\"@Mod=%T;Lines@" + wdx_ + ";%T;Type@" + wdx_ + "\"\n"
                  "DirectoryText=\"@Mod=%N;%T;Type@" + wdx_ + "\"\n"
                  "[silent]\nUse=x\n"
                  "[chatty]\nUse=c\nName=\"@Mod=%N=;Name@chatty.wdx\"\n"
                  "[RunTemp]\nUse=c\nName=handed over by a dialog\n");
        WriteFile(root_ / "list.txt", ListText());
    }
    void Settings(const std::string& fieldscribeIni, const std::string& wcx, std::string contPlug = "") {
        if (contPlug.empty()) contPlug = Join(app_, "contplug.ini");
        WriteFile(Join(app_, "Scribedrop.ini"), "[Main]\npathSend2Wdx=" + contPlug +
                                                    "\nFieldscribe.ini=" + fieldscribeIni +
                                                    "\nFieldscribe.wcx=" + wcx + "\n");
    }
    Outcome Run(const StringList& args, const std::string& input = "", const EnvChanges& env = {}) {
        return RunProgram(exe_, args, input, env);
    }
    // The listing of scheme "where": base folder and relative name on every line.
    static std::string WhereListing(const std::string& base, const StringList& names) {
        std::string s;
        for (const std::string& n : names) s += base + "|" + n + "\r\n";
        return s;
    }
    // ... for the list of ListText(), relative to the selection folder.
    std::string WhereListing() const {
        StringList names;
        for (const std::string& e : Expanded()) names.push_back(e.substr(sel_.size()));
        return WhereListing(sel_, names);
    }
    std::string app_, exe_, wdx_;
};

TEST_F(Program, ListingsOnStandardOutput) {
    const std::string list = "/L=" + (root_ / "list.txt");
    WriteFile(root_ / "my list_1.txt", ListText());
    WriteFile(root_ / "a1@1b.txt", ListText());
    WriteFile(root_ / "list=2 x.txt", ListText());
    WriteFile(root_ / "folder first.txt", sel_ + "tree" + D + "sub" + D + "\n");
    const std::string t = "tree" + D, s = t + "sub" + D, deep = s + "deep" + D;

    struct Case {
        std::string what;
        StringList args;
        std::string input, schemeUse, expected;
    } cases[] = {
        {"list file", {list, "/S=where", "/O=-"}, "", "", WhereListing()},
        {"standard input", {"/S=where", "/O=-"}, ListText(), "", WhereListing()},
        {"blanks and underscores", {"/L=" + (root_ / "my list_1.txt"), "/S=where", "/O=-"}, "", "",
         WhereListing()},
        {"1@1 in the name", {"/L=" + (root_ / "a1@1b.txt"), "/S=where", "/O=-"}, "", "", WhereListing()},
        {"'=' in the name, lower-case switches", {"/l=" + (root_ / "list=2 x.txt"), "/s=where", "/o=-"}, "", "",
         WhereListing()},
        {"first line a folder", {"/L=" + (root_ / "folder first.txt"), "/S=where", "/O=-"}, "", "",
         WhereListing(sel_ + t, {"sub" + D, "sub" + D + "b.txt", "sub" + D + "deep" + D,
                                 "sub" + D + "deep" + D + hiddenFile_})},
        {"scheme with a blank", {list, "/S=my scheme", "/O=-"}, "", "",
         "blank:one.txt\r\nblank:two.txt\r\nblank:" + t + "a.txt\r\nblank:" + s + "b.txt\r\nblank:" +
             deep + hiddenFile_ + "\r\n"},
        {"scheme.use", {list, "/O=-"}, "", "[Main]\nscheme=where\n", WhereListing()},
        {"sample plug-in", {list, "/S=props", "/O=-"}, "", "",
         "one.txt\t1\tfile\r\ntwo.txt\t3\tfile\r\n" + t + "\tfolder\r\n" + t + "a.txt\t2\tfile\r\n" + s +
             "\tfolder\r\n" + s + "b.txt\t1\tfile\r\n" + deep + "\tfolder\r\n" + deep + hiddenFile_ +
             "\t1\tfile\r\n"},
    };
    for (const auto& c : cases) {
        WriteFile(Join(app_, "scheme.use"), c.schemeUse);
        const Outcome o = Run(c.args, c.input);
        EXPECT_EQ(o.code, 0) << c.what << ": " << o.err;
        EXPECT_EQ(o.out, c.expected) << c.what;
        EXPECT_EQ(o.err, "") << c.what;
    }
}

TEST_F(Program, LinkLoopsEndWithEveryEntryOnce) {
    fstest::MakeDir(root_ / "top/loop");
    WriteFile(root_ / "top/t.txt", "t");
    WriteFile(root_ / "top/loop/a.txt", "a");
    std::error_code error;
    stdfs::create_directory_symlink(".", root_ / "top/loop/self", error);
    if (!error) stdfs::create_directory_symlink("..", root_ / "top/loop/up", error);
    if (error) GTEST_SKIP() << "folder links cannot be made here";
    // The program walks as ScanFolderTree does: a walk that does not end here would keep
    // the program running as long as the paths grow.
    StringList walked;
    ASSERT_TRUE(WalkEnds(root_ / "top", walked));
    const std::string l = "top" + D + "loop" + D;
    const Outcome o = Run({"/S=where", "/O=-"}, (root_ / "top") + D + "\n");
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, WhereListing(root_.path() + D, {"top" + D, "top" + D + "t.txt", l, l + "a.txt",
                                                     l + "self" + D, l + "up" + D}));
}

TEST_F(Program, PluginOutputStaysOffTheListing) {
    // The plug-in prints on loading and with every value, through the C library and
    // straight to the process's output: all of it lands on standard error.
    WriteFile(root_ / "two.txt", sel_ + "one.txt\n" + sel_ + "two.txt\n");
    const Outcome o = Run({"/L=" + (root_ / "two.txt"), "/S=chatty", "/O=-"});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, "one.txt=one.txt\r\ntwo.txt=two.txt\r\n");
    EXPECT_NE(o.err.find("chatty plug-in: loaded"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("chatty plug-in: " + sel_ + "two.txt"), std::string::npos) << o.err;
}

TEST_F(Program, DefaultParametersReachThePlugin) {
    const Outcome o = Run({"/L=" + (root_ / "list.txt"), "/S=where", "/O=-"});
    ASSERT_EQ(o.code, 0) << o.err;
    // PackSetDefaultParams ran first: the hand-over scheme is gone, the flag cleared.
    const std::string schemes = fstest::ReadFile(Join(app_, "Scheme.ini"));
    EXPECT_EQ(schemes.find("RunTemp"), std::string::npos);
    EXPECT_NE(fstest::ReadFile(Join(app_, "Fieldscribe.ini")).find("Run=0"), std::string::npos);
}

// A scheme whose header file cannot be read: its own exit code, the file named, the
// output left as it was; with the file in place the header comes from it.
TEST_F(Program, HeaderFileOfTheScheme) {
    const std::string target = root_ / "out.txt";
    WriteFile(target, "old contents");
    WriteFile(Join(app_, "Scheme.ini"), "[page]\nUse=ac\nName=%N\nHeaderFile=parts/head.txt\n");
    const std::string list = "/L=" + (root_ / "list.txt");
    Outcome o = Run({list, "/S=page", "/O=" + target});
    EXPECT_EQ(o.code, scribedrop::kExitSchemeFile) << o.err;
    EXPECT_NE(o.err.find("\"parts/head.txt\""), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("was not found"), std::string::npos) << o.err;
    EXPECT_EQ(fstest::ReadFile(target), "old contents");

    fstest::MakeDir(Join(app_, "parts"));
    WriteFile(Join(Join(app_, "parts"), "head.txt"), "head of %O");
    o = Run({list, "/S=page", "/O=" + target});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(fstest::ReadFile(target).rfind("head of \r\n", 0), 0u) << fstest::ReadFile(target);
}

// A header file that leads out of the scheme's folder, would block the open or reads
// without end: refused at once, exit code 13 and the reason on standard error, the
// output left as it was. A UTF-16 file of either byte order is read by its mark.
TEST_F(Program, HeaderFilesThatReachOutOrBlockAreRefused) {
    const std::string target = root_ / "out.txt";
    const std::string list = "/L=" + (root_ / "list.txt");
    fstest::MakeDir(Join(app_, "folder.html"));
    WriteFile(Join(app_, "big.html"), std::string(1024 * 1024 + 1, 'b'));
    fstest::MakeDir(root_ / "elsewhere");
    WriteFile(root_ / "elsewhere/secret.txt", "secret");
#ifndef _WIN32
    ASSERT_EQ(mkfifo(Join(app_, "hf.fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", Join(app_, "zero.html").c_str()), 0);
    ASSERT_EQ(symlink((root_ / "elsewhere/secret.txt").c_str(), Join(app_, "page.html").c_str()), 0);
    ASSERT_EQ(symlink((root_ / "elsewhere").c_str(), Join(app_, "etc").c_str()), 0);
#endif
    struct Case {
        std::string value;
        const char* reason;
    } cases[] = {
        {"folder.html", "is not a regular file"},
        {"big.html", "is larger than 1 MiB"},
#ifdef _WIN32
        {"CON", "is not a regular file"},
#else
        {"hf.fifo", "is not a regular file"},
        {"zero.html", "is outside the scheme's folder"},
        {"page.html", "is outside the scheme's folder"},
        {"etc/secret.txt", "is outside the scheme's folder"},
#endif
    };
    for (const Case& c : cases) {
        WriteFile(Join(app_, "Scheme.ini"), "[page]\nUse=ac\nName=%N\nHeaderFile=" + c.value + "\n");
        WriteFile(target, "old contents");
        StartedProgram program(exe_, {list, "/S=page", "/O=" + target});
        const bool ended = program.EndsWithin(20);
        if (!ended) program.Kill();
        EXPECT_TRUE(ended) << c.value << ": the program did not end";
        const Outcome o = program.Wait();
        EXPECT_EQ(o.code, scribedrop::kExitSchemeFile) << c.value << ": " << o.err;
        EXPECT_NE(o.err.find("\"" + c.value + "\""), std::string::npos) << o.err;
        EXPECT_NE(o.err.find(c.reason), std::string::npos) << c.value << ": " << o.err;
        EXPECT_EQ(fstest::ReadFile(target), "old contents") << c.value;
    }

    for (const std::string& marked : {std::string("\xFE\xFF\0b\0e\0 \0%\0O", 12),
                                      std::string("\xFF\xFE" "b\0e\0 \0%\0O\0", 12)}) {
        WriteFile(Join(app_, "utf16.txt"), marked);
        WriteFile(Join(app_, "Scheme.ini"), "[page]\nUse=ac\nName=%N\nHeaderFile=utf16.txt\n");
        const Outcome o = Run({list, "/S=page", "/O=" + target});
        EXPECT_EQ(o.code, 0) << o.err;
        EXPECT_EQ(fstest::ReadFile(target).rfind("be \r\n", 0), 0u) << fstest::ReadFile(target);
    }
}

TEST_F(Program, OutputFileIsWrittenWholeAndOnlyWithAListing) {
    const std::string target = root_ / "out.txt";
    WriteFile(target, "old contents");
    const std::string list = "/L=" + (root_ / "list.txt");
    Outcome o = Run({list, "/S=where", "/O=" + target});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(fstest::ReadFile(target), WhereListing());

    // An empty listing changes nothing, and neither does a scheme that is not there.
    WriteFile(target, "old contents");
    o = Run({list, "/S=silent", "/O=" + target});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(fstest::ReadFile(target), "old contents");
    o = Run({list, "/S=no such scheme", "/O=" + target});
    EXPECT_EQ(o.code, scribedrop::kExitUnknownScheme) << o.err;
    EXPECT_EQ(fstest::ReadFile(target), "old contents");

    // A name with blanks, taken as written.
    const std::string blanks = root_ / "my out_1.txt";
    o = Run({list, "/S=where", "/O=" + blanks});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(fstest::ReadFile(blanks), WhereListing());
}

// Names in any script: the host's three list-file forms, the output file in each
// listing encoding, standard output by the same rule.
class UnicodeProgram : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        fstest::MakeDir(root_ / "uni");
        for (const char* n : {"résumé.txt", "日本 ☃.txt", "𝄞 clef.txt"}) WriteFile(root_ / (std::string("uni/") + n), "x");
        uni_ = root_ / "uni" + D;
        WriteFile(Join(app_, "Scheme.ini"), "[names]\nUse=c\nName=%N\n");
    }
    void UseEncoding(const std::string& value) {
        WriteFile(Join(app_, "Fieldscribe.ini"), "[Main]\nListingEncoding=" + value + "\n");
    }
    std::string uni_;
};

#ifdef _WIN32
// /O=- to a console in code page 437 shows every name as it is: the listing goes to
// the console as characters, never as bytes the console would draw in its code page
// (Ünïcödé as ▄nnc÷dΘ). Standard output that is not a console still gets bytes.
TEST_F(UnicodeProgram, StandardOutputToAConsoleShowsEveryCharacter) {
    UseEncoding("ansi");
    WriteFile(root_ / "uni/\xC3\x9Cn\xC3\xAF" "c\xC3\xB6" "d\xC3\xA9.txt", "x");  // Ünïcödé.txt
    WriteFile(root_ / "list.txt", uni_ + "\xC3\x9Cn\xC3\xAF" "c\xC3\xB6" "d\xC3\xA9.txt\n" + uni_ + "日本 ☃.txt\n");
    FreeConsole();
    if (!AllocConsole()) GTEST_SKIP() << "no console can be made here";
    SetConsoleOutputCP(437);
    const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(screen, INVALID_HANDLE_VALUE);
    COORD size{200, 50};
    SetConsoleScreenBufferSize(screen, size);
    const COORD home{0, 0};
    wchar_t probe[4] = {};
    DWORD probed = 0;
    if (!ReadConsoleOutputCharacterW(screen, probe, 4, home, &probed)) {
        CloseHandle(screen);
        FreeConsole();
        GTEST_SKIP() << "this console cannot be read back (Wine's console without a window)";
    }
    SetConsoleCursorPosition(screen, home);
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, screen);
    ::testing::internal::CaptureStderr();
    const int code = scribedrop::Run({"/L=" + (root_ / "list.txt"), "/S=names", "/O=-"}, app_ + D);
    const std::string said = ::testing::internal::GetCapturedStderr();
    SetStdHandle(STD_OUTPUT_HANDLE, out);
    EXPECT_EQ(code, 0) << said;
    std::wstring row(200, L' ');
    DWORD read = 0;
    std::wstring shown;
    for (SHORT y = 0; y < 2; ++y) {
        ASSERT_TRUE(ReadConsoleOutputCharacterW(screen, &row[0], DWORD(row.size()), COORD{0, y}, &read));
        shown += row.substr(0, row.find_last_not_of(L' ') + 1) + L"\n";
    }
    CloseHandle(screen);
    FreeConsole();
    EXPECT_EQ(shown, L"\u00DCn\u00EFc\u00F6d\u00E9.txt\n\u65E5\u672C \u2603.txt\n");
}
#endif

TEST_F(UnicodeProgram, ListFilesOfTheHost) {
    UseEncoding("utf8");
    const std::string lines = uni_ + "résumé.txt\r\n" + uni_ + "日本 ☃.txt\r\n" + uni_ + "𝄞 clef.txt\r\n";
    const std::string expected = "résumé.txt\r\n日本 ☃.txt\r\n𝄞 clef.txt\r\n";
    std::string wide = "\xFF\xFE";
    for (char16_t c : fstest::Utf16(lines)) wide += {char(c & 0xFF), char(c >> 8)};
    WriteFile(root_ / "wl.txt", wide);                  // %WL
    WriteFile(root_ / "ul.txt", lines);                 // %UL
    WriteFile(root_ / "ulbom.txt", "\xEF\xBB\xBF" + lines);
    // %L: the ANSI code page, which holds only the Latin name.
    WriteFile(root_ / "l.txt", kWindows ? uni_ + "r\xE9sum\xE9.txt\r\n" : uni_ + "résumé.txt\r\n");
    const std::pair<std::string, std::string> cases[] = {
        {"wl.txt", expected}, {"ul.txt", expected}, {"ulbom.txt", expected}, {"l.txt", "résumé.txt\r\n"}};
    for (const auto& [list, listing] : cases) {
        const Outcome o = Run({"/L=" + (root_ / list), "/S=names", "/O=-"});
        EXPECT_EQ(o.code, 0) << list << ": " << o.err;
        EXPECT_EQ(o.out, listing) << list;
    }
    // The same list on standard input, and a folder line expanded through the system.
    Outcome o = Run({"/S=names", "/O=-"}, wide);
    EXPECT_EQ(o.out, expected);
    o = Run({"/S=names", "/O=-"}, "\xEF\xBB\xBF" + root_ / "uni" + D + "\n");
    EXPECT_EQ(o.code, 0) << o.err;
    for (const char* n : {"résumé.txt", "日本 ☃.txt", "𝄞 clef.txt"})
        EXPECT_NE(o.out.find(std::string("uni") + D + n + "\r\n"), std::string::npos) << n << " in " << o.out;
}

TEST_F(UnicodeProgram, OutputFileFollowsTheListingEncoding) {
    WriteFile(root_ / "ul.txt", uni_ + "résumé.txt\n" + uni_ + "日本 ☃.txt\n");
    const std::string target = root_ / "出力.txt";  // a name outside the code page
    std::string utf16 = "\xFF\xFE";
    for (char16_t c : std::u16string(u"résumé.txt\r\n日本 ☃.txt\r\n")) utf16 += {char(c & 0xFF), char(c >> 8)};
    const std::pair<std::string, std::string> cases[] = {
        {"auto", kWindows ? "\xEF\xBB\xBFrésumé.txt\r\n日本 ☃.txt\r\n" : "résumé.txt\r\n日本 ☃.txt\r\n"},
        {"utf8bom", "\xEF\xBB\xBFrésumé.txt\r\n日本 ☃.txt\r\n"},
        {"utf16", utf16},
    };
    for (const auto& [encoding, bytes] : cases) {
        UseEncoding(encoding);
        const Outcome o = Run({"/L=" + (root_ / "ul.txt"), "/S=names", "/O=" + target});
        EXPECT_EQ(o.code, 0) << encoding << ": " << o.err;
        EXPECT_EQ(fstest::ReadFile(target), bytes) << encoding;
        // Standard output by the same rule.
        EXPECT_EQ(Run({"/L=" + (root_ / "ul.txt"), "/S=names", "/O=-"}).out, bytes) << encoding;
    }
    // Names that fit the code page: today's bytes.
    UseEncoding("auto");
    WriteFile(root_ / "latin.txt", uni_ + "résumé.txt\n");
    const Outcome o = Run({"/L=" + (root_ / "latin.txt"), "/S=names", "/O=" + target});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(fstest::ReadFile(target), kWindows ? "r\xE9sum\xE9.txt\r\n" : "résumé.txt\r\n");
}

// A listing far larger than one piece of the hand-over: every piece in its place,
// the byte order mark once, no character cut between two pieces.
TEST_F(UnicodeProgram, AListingOfManyPiecesIsTheWholeListing) {
    fstest::MakeDir(root_ / "many");
    StringList lines;
    for (int i = 0; i < 6000; ++i) {
        char name[80];
        std::snprintf(name, sizeof name, "n%04d 日本語のファイル résumé ☃.txt", i);
        WriteFile(root_ / (std::string("many/") + name), "");
        lines.push_back("many" + D + name);
    }
    WriteFile(root_ / "many.txt", root_ / "many" + D + "\n");
    const std::string list = "/L=" + (root_ / "many.txt");
    UseEncoding("utf8");
    const Outcome plain = Run({list, "/S=names", "/O=-"});
    ASSERT_EQ(plain.code, 0) << plain.err;
    ASSERT_GT(plain.out.size(), 300000u);
    // The order is the walk's (on Windows the file system's): the same names, each once.
    StringList listed;
    for (size_t at = 0, end; (end = plain.out.find("\r\n", at)) != std::string::npos; at = end + 2)
        listed.push_back(plain.out.substr(at, end - at));
    StringList sorted = listed;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, lines);
    if (!kWindows) {
        EXPECT_EQ(listed, lines);
    }
    std::string utf16 = "\xFF\xFE";
    for (char16_t c : fstest::Utf16(plain.out)) utf16 += {char(c & 0xFF), char(c >> 8)};
    const std::pair<std::string, std::string> cases[] = {
        {"utf8", plain.out}, {"utf8bom", "\xEF\xBB\xBF" + plain.out}, {"utf16", utf16}};
    const std::string target = root_ / "big.txt";
    for (const auto& [encoding, bytes] : cases) {
        UseEncoding(encoding);
        const Outcome o = Run({list, "/S=names", "/O=" + target});
        EXPECT_EQ(o.code, 0) << encoding << ": " << o.err;
        EXPECT_TRUE(fstest::SameBytes(bytes, fstest::ReadFile(target))) << encoding;
        EXPECT_TRUE(fstest::SameBytes(bytes, Run({list, "/S=names", "/O=-"}).out)) << encoding;
    }
}

// Snapshots and comparisons of names outside the code page (Chinese, Cyrillic, emoji
// past the first plane) in a tree whose deepest path is past MAX_PATH: a snapshot
// holds each entry once in UTF-8 with its hash, two snapshots and a snapshot with the
// tree name each change with its kind, a snapshot made again with /U= is the one
// made afresh, and a verification finds nothing changed. The selection comes as the
// host's UTF-16 list file (%WL). (Wine takes a long path in any form: only Windows
// itself holds the program to the "\\?\" form past MAX_PATH.)
TEST_F(UnicodeProgram, SnapshotsAndComparisonsOfNamesOutsideTheCodePageAndPastMaxPath) {
    WriteFile(Join(app_, "Fieldscribe.ini"),
              "[Main]\nRun=1\n[PluginList]\nfileprops.wdx=" + fstest::BinFile(wdx_) + "\n");
    WriteFile(Join(app_, "Scheme.ini"), fs::kStarterSchemes);
    // Windows takes a path past MAX_PATH in the test's own calls only in the "\\?\" form.
    auto reach = [](const std::string& path) { return stdfs::u8path(kWindows ? "\\\\?\\" + path : path); };
    const std::string top = "快照";
    std::string deep = top;
    for (int i = 0; i < 6; ++i) {
        deep += D + "Папка " + std::to_string(i) + " ";
        for (int k = 0; k < 20; ++k) deep += "深い";
    }
    const std::pair<std::string, std::string> files[] = {
        {top + D + "数据 中文.txt", "chinese"}, {top + D + "Привет мир.txt", "cyrillic"},
        {top + D + "🎉 party.txt", "emoji"},   {top + D + "gone ☃.txt", "gone"},
        {deep + D + "far 🎉.txt", "far"}};
    stdfs::create_directories(reach(root_ / deep));
    for (const auto& [name, bytes] : files) WriteFile(reach(root_ / name).u8string(), bytes);
    ASSERT_GT(fstest::Utf16(root_ / files[4].first).size(), 260u);
    std::string list = "\xFF\xFE";  // the host's %WL
    for (char16_t c : fstest::Utf16(root_ / top + D + "\r\n")) list += {char(c & 0xFF), char(c >> 8)};
    WriteFile(root_ / "list.txt", list);
    const std::string selection = "/L=" + (root_ / "list.txt");

    const std::string before = root_ / "前.snapshot", after = root_ / "後.snapshot";
    Outcome o = Run({selection, "/S=Snapshot", "/O=" + before});
    ASSERT_EQ(o.code, 0) << o.err;
    // Each entry once, in UTF-8 with LF, its hash where it is a file.
    std::map<std::string, scribedrop::SnapshotEntry> entries;
    const std::string text = fstest::ReadFile(before);
    EXPECT_NE(text.rfind("\xEF\xBB\xBF", 0), 0u);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        scribedrop::SnapshotEntry e;
        std::string why;
        ASSERT_TRUE(scribedrop::ParseSnapshotLine(text.substr(at, end - at), e, why)) << why;
        EXPECT_TRUE(entries.emplace(e.path, e).second) << e.path << " twice";
    }
    std::map<std::string, std::string> expected;  // path: type
    for (std::string folder = deep;; folder.resize(folder.rfind(D))) {
        expected[folder + D] = "folder";
        if (folder == top) break;
    }
    for (const auto& [name, bytes] : files) expected[name] = "file";
    std::map<std::string, std::string> listed;
    for (const auto& [path, e] : entries) listed[path] = e.type;
    EXPECT_EQ(listed, expected) << text;
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        EXPECT_EQ(entries[name].size, std::to_string(bytes.size()));
        EXPECT_EQ(entries[name].sha256.size(), 64u);
    }
    EXPECT_EQ(entries[files[4].first].sha256, "512eea46ceb3921dff4363c7069d89d4964d1d9fccaa0f411851a7aa60a5c868");
    EXPECT_EQ(entries[files[2].first].sha256, "4030f0c0b99ba5e189b6fe295448a8ca31ca589a55930175de18032545c11501");

    // A move past MAX_PATH, a rename to another emoji, a change, a removal, an addition.
    stdfs::rename(reach(root_ / files[0].first), reach(root_ / deep + D + "数据 中文.txt"));
    stdfs::rename(reach(root_ / files[2].first), reach(root_ / top + D + "🎊 party.txt"));
    WriteFile(root_ / files[1].first, "cyrillic, and longer");
    stdfs::remove(reach(root_ / files[3].first));
    WriteFile(reach(root_ / deep + D + "🎉 new.txt").u8string(), "new");
    auto json = [](const std::string& path) {
        std::string out = "\"";
        for (const char c : path) out += c == '\\' ? "\\\\" : std::string(1, c);
        return out + "\"";
    };
    auto line = [&](const char* change, const std::string& path, const std::string& from, const char* what) {
        return std::string("{\"change\":\"") + change + "\",\"path\":" + json(path) +
               ",\"from\":" + (from.empty() ? "null" : json(from)) + ",\"what\":" + what + "}";
    };
    std::vector<std::string> changes = {
        line("changed", top + D, "", "\"modified\""),
        line("changed", files[1].first, "", "\"size,modified,sha256\""),
        line("changed", deep + D, "", "\"modified\""),
        line("removed", files[3].first, "", "null"),
        line("moved", deep + D + "数据 中文.txt", files[0].first, "null"),
        line("moved", top + D + "🎊 party.txt", files[2].first, "null"),
        line("added", deep + D + "🎉 new.txt", "", "null")};
    std::sort(changes.begin(), changes.end());
    o = Run({selection, "/S=Snapshot", "/O=" + after});
    ASSERT_EQ(o.code, 0) << o.err;
    const std::string differences = root_ / "変化.jsonl";
    for (const StringList& compare : {StringList{"/C=" + before, "/C=" + after}, StringList{selection, "/C=" + before}}) {
        SCOPED_TRACE(compare.back());
        StringList args = compare;
        args.push_back("/O=" + differences);
        o = Run(args);
        EXPECT_EQ(o.code, scribedrop::kExitDifferences) << o.err;
        EXPECT_EQ(o.err, "");
        StringList got;
        const std::string written = fstest::ReadFile(differences);
        for (size_t at = 0, end; (end = written.find('\n', at)) != std::string::npos; at = end + 1)
            got.push_back(written.substr(at, end - at));
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, changes) << written;
    }
    // Made again from the one before: the same bytes as made afresh; and nothing to verify.
    const std::string updated = root_ / "更新.snapshot";
    o = Run({selection, "/U=" + before, "/O=" + updated});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_TRUE(fstest::SameBytes(fstest::ReadFile(after), fstest::ReadFile(updated)));
    o = Run({selection, "/C=" + after, "/V", "/O=" + differences});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(fstest::ReadFile(differences), "");
}

// Each step of writing the output file refused as the system would refuse it: the
// file is created, written, then put in the old one's place. Whichever fails, the old
// file stays as it was, no temporary file is left beside it, and the stop is told.
// Both ways to the file: the listing written piece by piece, and written whole (a
// UTF-8 listing goes piece by piece, the ANSI code page of "auto" on Windows whole).
TEST_F(Program, AnOutputFileThatCannotBeWrittenStaysAsItWas) {
    const std::string target = root_ / "full.txt";
    struct Case {
        plat::WriteStep step;
        plat::Refusal how;
        std::string message;
    } cases[] = {
        {plat::WriteStep::Create, plat::Refusal::AccessDenied, "Cannot create file "},
        {plat::WriteStep::Write, plat::Refusal::DiskFull, "Cannot write file "},
        {plat::WriteStep::Replace, plat::Refusal::AccessDenied, "Cannot replace file "},
    };
    for (const char* encoding : {"auto", "utf8"}) {
        WriteFile(Join(app_, "Fieldscribe.ini"), std::string("[Main]\nListingEncoding=") + encoding + "\n");
        for (const Case& c : cases) {
            const std::string what = c.message + "(" + encoding + ")";
            WriteFile(target, "old contents");
            plat::RefuseWriteStep refuse(c.step, c.how, "full.txt");
            ::testing::internal::CaptureStderr();
            const int code =
                scribedrop::Run({"/S=where", "/L=" + (root_ / "list.txt"), "/O=" + target}, app_ + D);
            const std::string err = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(code, scribedrop::kExitOutputNotWritable) << what;
            EXPECT_GE(refuse.refusals(), 1) << what;
            EXPECT_NE(err.find(c.message + target), std::string::npos) << what << ": " << err;
            EXPECT_NE(err.find("give /O= a file in a folder you can write to"), std::string::npos) << err;
            EXPECT_EQ(fstest::ReadFile(target), "old contents") << what;
            // No temporary file is left beside it.
            StringList left;
            for (const auto& e : stdfs::directory_iterator(stdfs::u8path(root_.path())))
                left.push_back(e.path().filename().u8string());
            std::sort(left.begin(), left.end());
            EXPECT_EQ(left, (StringList{"app", "full.txt", "list.txt", "sel"})) << what;
        }
    }
}

// An output file whose name is as long as the file system allows, or nearly.
TEST_F(Program, AnOutputFileWithTheLongestNameIsWritten) {
    for (const size_t length : {size_t(250), size_t(255)}) {
        const std::string out = root_ / ("out" + std::to_string(length));
        fstest::MakeDir(out);
        const std::string name(length, 'n');
        const std::string target = Join(out, name);
        const Outcome o = Run({"/L=" + (root_ / "list.txt"), "/S=where", "/O=" + target});
        EXPECT_EQ(o.code, 0) << length << ": " << o.err;
        std::string written;
        EXPECT_TRUE(plat::ReadWholeFile(target, written)) << length;
        EXPECT_EQ(written, WhereListing()) << length;
        EXPECT_EQ(NamesIn(out), StringList{name}) << length;
    }
}

// A listing of the folder that holds its output: far more names ahead of the
// output's folder than the walk may run ahead of the listing, so the output file is
// open when the walk reads that folder. Neither it nor the old listing is listed.
TEST_F(Program, AListingLeavesOutItsOwnOutputFile) {
    fstest::MakeDir(root_ / "big/out");
    StringList names;
    for (int i = 0; i < 8000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%04d ", i);
        names.push_back("big" + D + name + std::string(110, 'x') + ".txt");
        WriteFile(root_ / names.back(), "");
    }
    names.push_back("big" + D + "out" + D);
    const std::string target = root_ / "big/out/zz.lst";
    WriteFile(target, "old listing");
    const Outcome o = Run({"/S=where", "/O=" + target}, (root_ / "big") + D + "\n");
    ASSERT_EQ(o.code, 0) << o.err;
    std::string listing;
    ASSERT_TRUE(plat::ReadWholeFile(target, listing));
    StringList lines;
    for (size_t at = 0, end; (end = listing.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(listing.substr(at, end - at));
    StringList expected;
    expected.push_back(root_.path() + D + "|big" + D);
    for (const std::string& n : names) expected.push_back(root_.path() + D + "|" + n);
    // The order is the walk's (on Windows the file system's): what is there and
    // should not be, what should be and is not.
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    StringList extra, missing;
    std::set_difference(lines.begin(), lines.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    std::set_difference(expected.begin(), expected.end(), lines.begin(), lines.end(), std::back_inserter(missing));
    EXPECT_EQ(extra, StringList{});
    EXPECT_EQ(missing, StringList{});
    EXPECT_EQ(lines.size(), expected.size());
    EXPECT_EQ(NamesIn(root_ / "big/out"), StringList{"zz.lst"});
}

// Folders that cannot be read: each is named on standard error with the system's
// reason, and what could be read is listed. When nothing at all could be listed,
// the run stops with its own code and the output stays as it was.
TEST_F(Program, FoldersThatCannotBeReadAreToldOneLineEach) {
    struct Case {
        std::string what;
        std::function<std::string()> make;  // makes the folder; its path with the delimiter
        std::string reason;
    };
    std::vector<Case> cases = {
        {"a folder that is not there", [&] { return root_ / "gone" + D; },
         kWindows ? "" : "No such file or directory"},
    };
#ifndef _WIN32
    std::unique_ptr<DeepFolder> deep;
    cases.push_back({"a path longer than the system's limit", [&] {
                         deep = std::make_unique<DeepFolder>(root_ / "deep");
                         return deep->path();
                     },
                     "File name too long"});
    // Root reads any folder: only for another user does mode 000 lock it.
    if (geteuid() != 0)
        cases.push_back({"a folder without rights", [&] {
                             fstest::MakeDir(root_ / "locked");
                             WriteFile(root_ / "locked/inside.txt", "x");
                             stdfs::permissions(stdfs::u8path(root_ / "locked"), stdfs::perms::none);
                             return root_ / "locked" + D;
                         },
                         "Permission denied"});
#endif
    const std::string target = root_ / "out.txt";
    for (const Case& c : cases) {
        const std::string folder = c.make();
        const std::string line = "scribedrop: cannot read folder " + folder + ", its contents are not listed: ";
        // Listed with a file, by a scheme that lists files: that file alone.
        WriteFile(root_ / "with.txt", sel_ + "one.txt\n" + folder + "\n");
        Outcome o = Run({"/L=" + (root_ / "with.txt"), "/S=my scheme", "/O=-"});
        EXPECT_EQ(o.code, 0) << c.what << ": " << o.err;
        EXPECT_EQ(o.out, "blank:one.txt\r\n") << c.what;
        EXPECT_EQ(o.err.rfind(line + c.reason, 0), 0u) << c.what << ": " << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << c.what << ": one line: " << o.err;

        // Alone, with a scheme that lists files only: nothing listed, the output as it was.
        WriteFile(target, "old contents");
        WriteFile(root_ / "alone.txt", folder + "\n");
        o = Run({"/L=" + (root_ / "alone.txt"), "/S=my scheme", "/O=" + target});
        EXPECT_EQ(o.code, scribedrop::kExitNothingReadable) << c.what << ": " << o.err;
        EXPECT_EQ(o.err.rfind(line, 0), 0u) << c.what << ": " << o.err;
        EXPECT_NE(o.err.find("\nscribedrop: nothing listed: "), std::string::npos) << c.what << ": " << o.err;
        EXPECT_EQ(fstest::ReadFile(target), "old contents") << c.what;
    }
}

// A folder line naming the folder the names are relative to (it holds the first
// file of the list): the folder has no name of its own there, and its tree follows.
TEST_F(Program, TheBaseFolderItselfIsLeftOutAndItsTreeFollows) {
    WriteFile(root_ / "base.txt", sel_ + "one.txt\n" + sel_ + "\n");
    const Outcome o = Run({"/L=" + (root_ / "base.txt"), "/S=where", "/O=-"});
    EXPECT_EQ(o.code, 0) << o.err;
    const std::string t = "tree" + D;
    EXPECT_EQ(o.out, WhereListing(sel_, {"one.txt", "one.txt", "two.txt", t, t + "a.txt", t + "sub" + D,
                                         t + "sub" + D + "b.txt", t + "sub" + D + "deep" + D,
                                         t + "sub" + D + "deep" + D + hiddenFile_}));
}

// A scheme name that is none of the file's: the message names the ones there are, a
// screen line's worth at most.
TEST_F(Program, AnUnknownSchemeIsAnsweredWithTheSchemesThereAre) {
    const std::string list = "/L=" + (root_ / "list.txt");
    std::string many;
    for (int i = 14; i >= 1; --i) many += "[s" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "]\nUse=c\nName=%N\n";
    const struct {
        std::string schemes, said;
    } cases[] = {
        {many, "(its schemes: s01, s02, s03, s04, s05, s06, s07, s08, s09, s10, s11, s12 and 2 more)"},
        {"", "(the file holds no scheme)"},
    };
    for (const auto& c : cases) {
        WriteFile(Join(app_, "Scheme.ini"), c.schemes);
        const Outcome o = Run({list, "/S=nothing", "/O=-"});
        EXPECT_EQ(o.code, scribedrop::kExitUnknownScheme);
        EXPECT_NE(o.err.find(c.said), std::string::npos) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    }
}

TEST_F(Program, SilentEndsAndErrorStops) {
    const std::string list = "/L=" + (root_ / "list.txt");
    WriteFile(root_ / "blank.txt", "\n\n");
    const std::string wcx = fstest::BinFile(fstest::WcxName());
    const std::string ini = Join(app_, "Fieldscribe.ini");
    const std::string unwritable = root_ / "no such folder/out.txt";

    struct Case {
        std::string what;
        StringList args;
        std::string input;
        std::string fieldscribeIni, library;  // Scribedrop.ini values
        EnvChanges env;
        int code;
        std::string stderrHas;
        bool posixOnly = false;
        std::string contPlug = "";
    } cases[] = {
        {"no scheme", {list, "/O=-"}, "", ini, wcx, {}, scribedrop::kExitNoScheme,
         "no scheme named: give one with /S=<scheme> or set key scheme of section [Main] in"},
        {"unknown scheme", {list, "/S=nothing", "/O=-"}, "", ini, wcx, {}, scribedrop::kExitUnknownScheme,
         "no scheme \"nothing\" in the scheme file of " + ini},
        {"misspelt scheme: the ones there are named", {list, "/S=wher", "/O=-"}, "", ini, wcx, {},
         scribedrop::kExitUnknownScheme,
         "no scheme \"wher\" in the scheme file of " + ini +
             " (its schemes: chatty, my scheme, props, silent, where); check the name"},
        {"library that does not load", {list, "/S=where", "/O=-"}, "", ini,
         fstest::BinFile("notalibrary.wdx"), {}, scribedrop::kExitPluginNotLoaded,
         fstest::BinFile("notalibrary.wdx") + " does not load"},
        {"library without the exports", {list, "/S=where", "/O=-"}, "", ini, fstest::BinFile(wdx_), {},
         scribedrop::kExitPluginNotLoaded, fstest::BinFile(wdx_) + " is not the Fieldscribe plug-in"},
        {"settings path too long", {list, "/S=where", "/O=-"}, "", Join(app_, std::string(250, 'i')), wcx, {},
         scribedrop::kExitPathTooLong, "the Fieldscribe.ini path in " + Join(app_, "Scribedrop.ini") + " is "},
        {"contplug.ini path too long", {list, "/S=where", "/O=-"}, "", ini, wcx, {},
         scribedrop::kExitPathTooLong, "the pathSend2Wdx path in", false, Join(app_, std::string(250, 'c'))},
        {"missing list file", {"/L=" + (root_ / "gone.txt"), "/S=where", "/O=-"}, "", ini, wcx, {},
         scribedrop::kExitBadListFile, "cannot read the list file " + (root_ / "gone.txt")},
        {"blank list file", {"/L=" + (root_ / "blank.txt"), "/S=where", "/O=-"}, "", ini, wcx, {},
         scribedrop::kExitBadListFile, "names no file or folder"},
        {"empty standard input", {"/S=where", "/O=-"}, "", ini, wcx, {}, scribedrop::kExitBadListFile,
         "the list on standard input names no file or folder"},
        {"missing settings file", {list, "/S=where", "/O=-"}, "", Join(app_, "nope.ini"), wcx, {},
         scribedrop::kExitNoSettingsFile, "set Fieldscribe.ini in section [Main] of"},
        {"missing plug-in file", {list, "/S=where", "/O=-"}, "", ini, Join(app_, "nope.wcx"), {},
         scribedrop::kExitNoPluginFile, "set Fieldscribe.wcx in section [Main] of"},
        {"output not writable", {list, "/S=where", "/O=" + unwritable}, "", ini, wcx, {},
         scribedrop::kExitOutputNotWritable, unwritable},
        {"no display", {list, "/S=where"}, "", ini, wcx, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
         scribedrop::kExitNoClipboard, "neither WAYLAND_DISPLAY nor DISPLAY is set (or write the listing with /O=",
         true},
        {"display not reachable", {list, "/S=where"}, "", ini, wcx,
         {{"DISPLAY", ":4321"}, {"WAYLAND_DISPLAY", ""}}, scribedrop::kExitNoClipboard,
         "could not set the clipboard (exit status", true},
        {"no clipboard tool", {list, "/S=where"}, "", ini, wcx,
         {{"DISPLAY", ":4321"}, {"WAYLAND_DISPLAY", ""}, {"PATH", root_ / "sel"}},
         scribedrop::kExitNoClipboard, "No clipboard tool: install xclip or xsel", true},
    };
    for (const auto& c : cases) {
        if (c.posixOnly && kWindows) continue;
        Settings(c.fieldscribeIni, c.library, c.contPlug);
        const Outcome o = Run(c.args, c.input, c.env);
        EXPECT_EQ(o.code, c.code) << c.what << ": " << o.err;
        EXPECT_EQ(o.out, "") << c.what;
        if (c.stderrHas.empty()) {
            EXPECT_EQ(o.err, "") << c.what;
            continue;
        }
        EXPECT_NE(o.err.find(c.stderrHas), std::string::npos) << c.what << ": " << o.err;
        // One line that says what to fix, after the warning where a message box shows as text.
        EXPECT_EQ(o.err.find("scribedrop: "), o.err.rfind("scribedrop: ")) << c.what << ": " << o.err;
        EXPECT_EQ(o.err.back(), '\n') << c.what;
    }
    EXPECT_FALSE(plat::FileExists(unwritable));
}

// Standard output and standard error closed for the span of a call, as for a program
// started without any (on Windows: from a window, with no console).
class NoStandardStreams {
public:
    NoStandardStreams() {
        std::fflush(stdout);
        std::fflush(stderr);
#ifdef _WIN32
        out_ = GetStdHandle(STD_OUTPUT_HANDLE);
        err_ = GetStdHandle(STD_ERROR_HANDLE);
        SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
        SetStdHandle(STD_ERROR_HANDLE, nullptr);
#else
        out_ = dup(STDOUT_FILENO);
        err_ = dup(STDERR_FILENO);
        close(STDOUT_FILENO);
        close(STDERR_FILENO);
#endif
    }
    ~NoStandardStreams() {
#ifdef _WIN32
        SetStdHandle(STD_OUTPUT_HANDLE, out_);
        SetStdHandle(STD_ERROR_HANDLE, err_);
#else
        std::clearerr(stdout);
        std::clearerr(stderr);
        dup2(out_, STDOUT_FILENO);
        dup2(err_, STDERR_FILENO);
        close(out_);
        close(err_);
#endif
    }
    NoStandardStreams(const NoStandardStreams&) = delete;
    NoStandardStreams& operator=(const NoStandardStreams&) = delete;

private:
#ifdef _WIN32
    HANDLE out_, err_;
#else
    int out_, err_;
#endif
};

// A message box waits for a click: with standard error or output to a console, a
// file or a pipe, or with /Q, a warning is a line on standard error and the exit
// code, never a box. Only a start without any of them gets the box.
TEST_F(Program, WarningsAreBoxesOnlyWithoutStandardStreams) {
    const std::string wcx = fstest::BinFile(fstest::WcxName());
    const std::string ini = Join(app_, "Fieldscribe.ini");
    struct Case {
        std::string fieldscribeIni, library, text, line;
        int code;
    } cases[] = {
        {Join(app_, "nope.ini"), wcx, "Invalid Fieldscribe.ini path in your Scribedrop.ini",
         "no file at " + Join(app_, "nope.ini"), scribedrop::kExitNoSettingsFile},
        {Join(app_, "nope.ini"), Join(app_, "nope.wcx"), "Invalid Fieldscribe.ini path in your Scribedrop.ini",
         "no file at " + Join(app_, "nope.ini"), scribedrop::kExitNoSettingsFile},
        {ini, Join(app_, "nope.wcx"), "Invalid Fieldscribe.wcx path in your Scribedrop.ini",
         "no file at " + Join(app_, "nope.wcx"), scribedrop::kExitNoPluginFile},
    };
    const StringList args = {"/S=where", "/L=" + (root_ / "list.txt")};
    for (const auto& c : cases) {
        Settings(c.fieldscribeIni, c.library);
        // In-process, with the message box scripted: what a user on Windows would see.
        std::vector<std::tuple<std::string, std::string, unsigned>> shown;
        plat::SetMessageHandler([&](const std::string& text, const std::string& caption, unsigned flags) {
            shown.emplace_back(text, caption, flags);
            return plat::IdOk;
        });
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(scribedrop::Run(args, app_ + D), c.code);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(shown.empty()) << "a box with standard error open: " << c.text;
        EXPECT_NE(said.find(c.line), std::string::npos) << said;

        struct Start {
            const char* what;
            StringList extra;
            size_t boxes;
        } starts[] = {{"without standard streams", {}, 1u}, {"without standard streams, /Q", {"/Q"}, 0u}};
        for (const Start& start : starts) {
            shown.clear();
            StringList withExtra = args;
            withExtra.insert(withExtra.end(), start.extra.begin(), start.extra.end());
            int code = -1;
            {
                const NoStandardStreams none;
                code = scribedrop::Run(withExtra, app_ + D);
            }
            EXPECT_EQ(code, c.code) << start.what;
            ASSERT_EQ(shown.size(), start.boxes) << start.what << ": " << c.text;
            if (start.boxes)
                EXPECT_EQ(shown[0], std::make_tuple(c.text, std::string("Warning"),
                                                    unsigned(plat::MsgOk | plat::MsgIconWarning)));
        }
        plat::SetMessageHandler(nullptr);

        // As a process with its standard error to a pipe: it ends at once with one line
        // and its exit code (a box would hold it until someone clicks).
        const fstest::Watchdog watchdog(60, "Scribedrop with a warning and standard error to a pipe");
        const Outcome o = Run(args);
        EXPECT_EQ(o.code, c.code);
        EXPECT_EQ(o.err.find("Warning: "), std::string::npos) << o.err;
        EXPECT_EQ(o.err.rfind("scribedrop: " + c.line, 0), 0u) << o.err;
    }
}

TEST_F(Program, UsageTextNamesEverySwitchAndExitCode) {
    // The few words that differ between the builds, each as the user reads it.
    // The 64-bit Windows program ships as Scribedrop64.exe beside the 32-bit one.
    const std::string program = !kWindows ? "scribedrop" : sizeof(void*) == 8 ? "Scribedrop64.exe" : "Scribedrop.exe";
    const std::string library = kWindows && sizeof(void*) == 8 ? "Fieldscribe.wcx64" : "Fieldscribe.wcx";
    const std::string usage = Run({"/?"}).out;
    for (const char* ask : {"/?", "-h", "--help"}) {
        const Outcome o = Run({ask});
        EXPECT_EQ(o.code, 0) << ask;
        EXPECT_EQ(o.out, usage) << ask;
    }
    // The text with its lines joined, for sentences a line break may split.
    std::string joined;
    for (const std::string& line : fs::SplitLines(usage)) joined += line + " ";

    EXPECT_EQ(usage.rfind("Scribedrop puts a listing", 0), 0u) << usage;
    EXPECT_TRUE(fs::Contains(usage, "\nUsage: " + program + " ")) << usage;
    EXPECT_TRUE(fs::Contains(usage, "(default " + library + " beside the program)")) << usage;
    EXPECT_TRUE(fs::Contains(usage, std::string("a line ending in \"") + (kWindows ? "\\" : "/") + "\" names a folder"))
        << usage;
    EXPECT_TRUE(fs::Contains(usage, kWindows ? "%COMMANDER_INI%" : "$XDG_CONFIG_HOME")) << usage;
    // Every switch has its line, starting with its marker, and those read in either
    // case are said to be.
    for (const scribedrop::Switch& s : scribedrop::Switches()) {
        EXPECT_TRUE(fs::Contains(usage, std::string("\n  ") + s.markers.front())) << s.markers.front();
        if (s.match == scribedrop::Switch::Match::WholeAsWritten) continue;
        std::string lower = s.markers.front();
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(fs::Contains(joined, lower + ",") || fs::Contains(joined, lower + ")")) << lower;
    }
    // Every exit code with its meaning, in order.
    size_t at = joined.find("Exit codes: ");
    ASSERT_NE(at, std::string::npos) << usage;
    for (const scribedrop::ExitCodeText& e : scribedrop::ExitCodes()) {
        const size_t next = joined.find(std::to_string(int(e.code)) + " " + e.meaning, at);
        EXPECT_NE(next, std::string::npos) << e.code << " " << e.meaning;
        if (next != std::string::npos) at = next;
    }
}

TEST_F(Program, VersionNamesTheProjectVersion) {
    const Outcome o = Run({"--version"});
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out, "Scribedrop 1.4.1\n");
    EXPECT_EQ(o.err, "");
}

// Installed system-wide on Linux the program's folder is not the user's: with no
// Scribedrop.ini and no scheme.use beside it, both come from the user's configuration
// folder, where the plug-in's settings default to as well.
TEST_F(Program, AProgramWithoutSettingsBesideItReadsTheUsersConfigurationFolder) {
    if (kWindows) GTEST_SKIP() << "a Windows program keeps its settings beside itself";
    const std::string config = root_ / "config";
    const std::string mine = config + "/fieldscribe/";
    fstest::MakeDir(mine);
    stdfs::rename(Join(app_, "Fieldscribe.ini"), mine + "Fieldscribe.ini");
    stdfs::rename(Join(app_, "Scheme.ini"), mine + "Scheme.ini");
    stdfs::remove(Join(app_, "Scribedrop.ini"));
    // The library beside the program, as the package installs it.
    stdfs::copy_file(fstest::BinFile(fstest::WcxName()), Join(app_, fstest::WcxName()));
    WriteFile(mine + "scheme.use", "[Main]\nscheme=where\n");
    const std::string list = "/L=" + (root_ / "list.txt");

    Outcome o = Run({list, "/O=-"}, "", {{"XDG_CONFIG_HOME", config}, {"HOME", root_ / "nohome"}});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, WhereListing());

    // Without XDG_CONFIG_HOME: ~/.config.
    fstest::MakeDir(root_ / "home");
    stdfs::rename(config, root_ / "home/.config");
    o = Run({list, "/O=-"}, "", {{"XDG_CONFIG_HOME", ""}, {"HOME", root_ / "home"}});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, WhereListing());

    // A scheme.use beside the program keeps every setting there.
    WriteFile(Join(app_, "scheme.use"), "[Main]\nscheme=where\n");
    o = Run({list, "/O=-"}, "", {{"XDG_CONFIG_HOME", ""}, {"HOME", root_ / "home"}});
    EXPECT_EQ(o.code, scribedrop::kExitNoSettingsFile);
    EXPECT_NE(o.err.find("no file at " + Join(app_, "Fieldscribe.ini")), std::string::npos) << o.err;
}

// A listing caught in the middle: "many/" holds 200 files whose lines make well over
// one piece of output, so the output file is open, and then "many/later/gate.txt", at
// whose value the gate plug-in waits until the test removes its flag file.
class GatedProgram : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        // UTF-8 goes out piece by piece on every system: the output file is open early.
        WriteFile(Join(app_, "Fieldscribe.ini"), "[Main]\nRun=1\nListingEncoding=utf8\n[PluginList]\ngate.wdx=" +
                                                     fstest::BinFile(fstest::WdxName("testplugin_gate")) + "\n");
        WriteFile(Join(app_, "Scheme.ini"), "[where]\nUse=ck\nName=%P|%N\nDirectoryText=%P|%N\n"
                                            "[gated]\nUse=c\nName=\"@Mod=" + std::string(900, '.') +
                                                "%N=;Name@gate.wdx\"\n");
        fstest::MakeDir(root_ / "many/later");
        for (int i = 0; i < 200; ++i) WriteFile(root_ / ("many/f" + std::to_string(1000 + i) + ".txt"), "");
        WriteFile(root_ / "many/later/gate.txt", "");
        WriteFile(root_ / "gated.txt", root_ / "many" + D + "\n");
        fstest::MakeDir(root_ / "out");
        target_ = root_ / "out/listing.txt";
        gate_ = root_ / "gate.flag";
        fstest::SetEnv("FSTEST_WDX_GATE", gate_);
    }
    void TearDown() override { fstest::UnsetEnv("FSTEST_WDX_GATE"); }

    // The gated listing into target_, started in the background.
    std::unique_ptr<StartedProgram> Start() {
        return std::make_unique<StartedProgram>(
            exe_, StringList{"/L=" + (root_ / "gated.txt"), "/S=gated", "/O=" + target_}, "", EnvChanges{}, true);
    }
    // Waits until the program stands at the gate; false when it ended before.
    bool AtTheGate(StartedProgram& program) {
        for (int step = 0; step < 12000; ++step) {
            if (plat::FileExists(gate_)) return true;
            if (program.EndsWithin(0)) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void OpenTheGate() { stdfs::remove(stdfs::u8path(gate_)); }

    std::string target_, gate_;
};

// Ctrl+C, a request to stop or the end of the terminal in the middle of writing the
// output file: the old file stays, the temporary file goes, the program says why it
// stopped and ends with its own code.
TEST_F(GatedProgram, AnInterruptionLeavesTheOutputAsItWas) {
    for (const Interruption& how : kInterruptions) {
        WriteFile(target_, "old contents");
        std::unique_ptr<StartedProgram> program = Start();
        ASSERT_TRUE(AtTheGate(*program)) << how.what << ": " << program->Wait().err;
        ASSERT_EQ(TemporaryFilesOf(target_).size(), 1u) << how.what << ": the output file is not open";
        program->Interrupt(how);
        const bool stopped = program->EndsWithin(120);
        if (!stopped) OpenTheGate();  // lets it finish: the case has failed
        EXPECT_TRUE(stopped) << how.what << ": the program did not stop";
        const Outcome o = program->Wait();
        OpenTheGate();
        EXPECT_EQ(o.code, scribedrop::kExitInterrupted) << how.what << ": " << o.err;
        EXPECT_NE(o.err.find("scribedrop: stopped by " + how.cause + "; "), std::string::npos)
            << how.what << ": " << o.err;
        EXPECT_EQ(fstest::ReadFile(target_), "old contents") << how.what;
        EXPECT_EQ(NamesIn(root_ / "out"), StringList{"listing.txt"}) << how.what;
    }
}

// A program killed without a chance to clean up leaves its temporary file; the next
// run to the same output removes it, and only it: not one of a process that lives
// (this test's) nor one of another output.
TEST_F(GatedProgram, TheNextRunRemovesATemporaryFileThatAKilledRunLeft) {
    WriteFile(target_, "old contents");
    {
        std::unique_ptr<StartedProgram> program = Start();
        ASSERT_TRUE(AtTheGate(*program)) << program->Wait().err;
        program->Kill();
        program->Wait();
        OpenTheGate();
    }
    const StringList left = TemporaryFilesOf(target_);
    ASSERT_EQ(left.size(), 1u) << "the killed program left no temporary file";
    // "~fs<hash>_<process>_<n>.tmp": the same name for this process, and for another output.
    const std::string stale = left[0];
    const size_t process = stale.find('_') + 1, number = stale.find('_', process);
    ASSERT_NE(number, std::string::npos) << stale;
    const std::string live = stale.substr(0, process) + std::to_string(ThisProcess()) + stale.substr(number);
    std::string other = stale;
    other[3] = other[3] == '0' ? '1' : '0';
    WriteFile(root_ / ("out/" + live), "a live writer's");
    WriteFile(root_ / ("out/" + other), "another output's");

    const Outcome o = Run({"/L=" + (root_ / "list.txt"), "/S=where", "/O=" + target_});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(fstest::ReadFile(target_), WhereListing());
    StringList expected{"listing.txt", live, other};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn(root_ / "out"), expected);
}

#ifndef _WIN32
// A stop signal that comes before the program has set up its handlers ends it as any
// interruption does: exit code 11 and its message, the output as it was, no temporary
// file. The program is started with the signal blocked, as a parent may leave it, and
// the signal sent at once: it waits, pending, until the program lets it through, which
// must be after its handlers are in place. The program then waits for its list on
// standard input, so only the signal can end it early.
TEST_F(Program, AStopSignalBeforeTheHandlersAreSetUpEndsTheRunCleanly) {
    const std::string target = root_ / "out.txt";
    for (const Interruption& how : kInterruptions) {
        WriteFile(target, "old contents");
        const std::string err = root_ / "err.txt";
        int in[2];
        ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t stops, blocked;
        sigemptyset(&stops);
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, signal);
        sigemptyset(&blocked);
        sigaddset(&blocked, how.signal);
        posix_spawnattr_setsigdefault(&attributes, &stops);
        posix_spawnattr_setsigmask(&attributes, &blocked);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        std::vector<std::string> args{exe_, "/S=where", "/O=" + target};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, exe_.c_str(), &actions, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        close(in[0]);
        ASSERT_EQ(spawned, 0) << std::strerror(spawned);
        kill(pid, how.signal);

        int code = -1;
        bool ended = false;
        for (int step = 0; step < 2000 && !(ended = fstest::ReapChild(pid, WNOHANG, code)); ++step)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        close(in[1]);  // an empty list: the program ends on its own
        if (!ended) fstest::ReapChild(pid, 0, code);
        EXPECT_TRUE(ended) << how.what << ": the signal did not stop the program";
        EXPECT_EQ(code, scribedrop::kExitInterrupted) << how.what << ": " << fstest::ReadFile(err);
        EXPECT_NE(fstest::ReadFile(err).find("scribedrop: stopped by " + how.cause + "; "), std::string::npos)
            << how.what << ": " << fstest::ReadFile(err);
        EXPECT_EQ(fstest::ReadFile(target), "old contents") << how.what;
        EXPECT_TRUE(TemporaryFilesOf(target).empty()) << how.what;
    }
}
#endif

// The installed program's first run: the plug-in and the sample content plug-in beside
// it, nothing of the user's yet. It sets up the user's folder once, says so once, and
// lists; later runs say nothing more.
class InstalledProgram : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        if (kWindows) GTEST_SKIP() << "a Windows program keeps its settings beside itself";
        for (const char* f : {"Scribedrop.ini", "Fieldscribe.ini", "Scheme.ini"}) stdfs::remove(Join(app_, f));
        stdfs::copy_file(fstest::BinFile(fstest::WcxName()), Join(app_, fstest::WcxName()));
        stdfs::copy_file(fstest::BinFile(wdx_), Join(app_, wdx_));
        fstest::MakeDir(root_ / "data");
        WriteFile(root_ / "data/notes.txt", "hello\nworld\n");
        list_ = (root_ / "data/notes.txt") + "\n";
    }
    Outcome RunAs(const StringList& args, const EnvChanges& env) { return Run(args, list_, env); }
    std::string list_;
};

TEST_F(InstalledProgram, AFirstRunSetsUpTheUsersFolderOnceAndLists) {
    struct Case {
        const char* why;
        EnvChanges env;
        std::string folder;
    } cases[] = {
        {"XDG_CONFIG_HOME, folders above missing too", {{"XDG_CONFIG_HOME", root_ / "xdg/config"}, {"HOME", root_ / "nohome"}},
         root_ / "xdg/config/fieldscribe/"},
        {"~/.config", {{"XDG_CONFIG_HOME", ""}, {"HOME", root_ / "home"}}, root_ / "home/.config/fieldscribe/"},
        {"a folder of the user's without schemes", {{"XDG_CONFIG_HOME", root_ / "empty"}, {"HOME", root_ / "nohome"}},
         root_ / "empty/fieldscribe/"},
    };
    fstest::MakeDir(root_ / "home");
    fstest::MakeDir(root_ / "empty/fieldscribe");
    // A page of the user's own is never replaced.
    WriteFile(root_ / "empty/fieldscribe/HTML-header.html", "my own page");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string settings = c.folder + "Fieldscribe.ini", schemes = c.folder + "Scheme.ini",
                          use = c.folder + "scheme.use";
        Outcome o = RunAs({"/O=-"}, c.env);
        EXPECT_EQ(o.code, 0) << o.err;
        EXPECT_EQ(o.out, "notes.txt\r\n");
        EXPECT_EQ(o.err, "scribedrop: first use: created " + schemes +
                             " with the starter schemes Paths, Inventory, Markdown, CSV, JSONLines, HTML, SHA256SUMS, Snapshot, SnapshotQuick, Changes, ChangesHTML and FolderSizes, " + settings +
                             " cataloguing " + Join(app_, wdx_) + " and " + use + " naming Paths\n");
        EXPECT_EQ(profile::ReadString(schemes, "Markdown", "Extension", ""), ".md");
        const std::string page = fstest::ReadFile(c.folder + "HTML-header.html");
        if (c.folder == root_ / "empty/fieldscribe/")
            EXPECT_EQ(page, "my own page");
        else
            EXPECT_NE(page.find("<script id=\"entries\""), std::string::npos)
                << "the HTML scheme's header file beside the schemes";
        EXPECT_NE(fstest::ReadFile(c.folder + "Changes-header.html").find("<script id=\"entries\""), std::string::npos)
            << "the ChangesHTML scheme's header file beside the schemes";
        EXPECT_EQ(profile::ReadString(use, "Main", "scheme", ""), "Paths");

        // The catalogue reaches the sample plug-in: sizes, not "missing".
        o = RunAs({"/S=Inventory", "/O=-"}, c.env);
        EXPECT_EQ(o.code, 0) << o.err;
        EXPECT_EQ(o.err, "") << "said once";
        EXPECT_EQ(o.out.rfind("Path\tSize\tModified\r\nnotes.txt\t12\t", 0), 0u) << o.out;
    }
}

TEST_F(InstalledProgram, TheUsersFilesAreNeverTouched) {
    const std::string config = root_ / "config", mine = config + "/fieldscribe/";
    const EnvChanges env = {{"XDG_CONFIG_HOME", config}, {"HOME", root_ / "nohome"}};
    fstest::MakeDir(mine);
    // Schemes of the user's own: kept; a settings file appears cataloguing the installed
    // sample plug-in (their fields read it, not "the wanted plugin is missing"), and no
    // scheme.use names a starter scheme the file does not have.
    const std::string schemes = "[mine]\nUse=c\nName=\"mine:%N ;@Mod=Size.bytes@fileprops.wdx\"\n";
    WriteFile(mine + "Scheme.ini", schemes);
    Outcome o = RunAs({"/S=mine", "/O=-"}, env);
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, "mine:notes.txt 12\r\n");
    const std::string made = "scribedrop: first use: created " + mine + "Fieldscribe.ini cataloguing ";
    EXPECT_EQ(o.err.rfind(made, 0), 0u) << o.err;
    EXPECT_NE(o.err.find("fileprops.wdx\n", made.size()), std::string::npos) << o.err;
    EXPECT_EQ(fstest::ReadFile(mine + "Scheme.ini"), schemes);
    EXPECT_FALSE(plat::FileExists(mine + "scheme.use"));

    // A Scribedrop.ini of the user's decides alone, even when its paths are wrong.
    stdfs::remove(mine + "Fieldscribe.ini");
    WriteFile(mine + "Scribedrop.ini", "[Main]\nFieldscribe.ini=" + mine + "elsewhere.ini\n");
    o = RunAs({"/S=mine", "/O=-"}, env);
    EXPECT_EQ(o.code, scribedrop::kExitNoSettingsFile);
    EXPECT_FALSE(plat::FileExists(mine + "Fieldscribe.ini"));
    EXPECT_FALSE(plat::FileExists(mine + "elsewhere.ini"));
}

TEST_F(InstalledProgram, ASettingsFolderThatCannotBeMadeIsOneLine) {
    WriteFile(root_ / "config", "a file where the folder should be");
    const Outcome o = RunAs({"/O=-"}, {{"XDG_CONFIG_HOME", root_ / "config"}, {"HOME", root_ / "nohome"}});
    EXPECT_EQ(o.code, scribedrop::kExitNoSettingsFile);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_EQ(o.err.rfind("scribedrop: cannot create the folder " + (root_ / "config") + ": ", 0), 0u) << o.err;
}

// A path of the list that is not there is named on standard error and listed as
// before; only a list of which nothing exists stops.
TEST_F(Program, AMissingPathIsNamedAndTheRestListed) {
    // Missing folders are the walk's to name (FoldersThatCannotBeReadAreToldOneLineEach).
    const std::string gone = sel_ + "gone.txt", alsoGone = sel_ + "gone too.txt";
    // Standard error in text mode ends a Windows line in CR LF.
    const auto lines = [](std::string s) {
        s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
        return s;
    };
    Outcome o = Run({"/S=where", "/O=-"}, sel_ + "one.txt\n" + gone + "\n");
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, WhereListing(sel_, {"one.txt", "gone.txt"}));
    EXPECT_EQ(lines(o.err), "scribedrop: no file or folder " + gone + " (listed all the same)\n");

    o = Run({"/S=where", "/O=-"}, gone + "\n" + alsoGone + "\n");
    EXPECT_EQ(o.code, scribedrop::kExitBadListFile);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(lines(o.err), "scribedrop: no file or folder " + gone + " (listed all the same)\n"
                            "scribedrop: no file or folder " + alsoGone + " (listed all the same)\n"
                            "scribedrop: no file or folder of the list exists; give one full path per line\n");
}

#ifdef _WIN32
// The Windows clipboard, read back with the system's own functions.
TEST_F(Program, ListingReachesTheClipboard) {
    const Outcome o = Run({"/L=" + (root_ / "list.txt"), "/S=where"});
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, "");
    ASSERT_TRUE(OpenClipboard(nullptr));
    std::string text;
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(h))) {
            text = p;
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    EXPECT_EQ(text, WhereListing());  // whole, the last byte included
}

// Both clipboard forms: Unicode text keeps every name, ANSI text has '?' for what the
// code page lacks.
TEST_F(UnicodeProgram, ClipboardHoldsUnicodeText) {
    WriteFile(root_ / "ul.txt", uni_ + "résumé.txt\n" + uni_ + "日本 ☃.txt\n");
    const Outcome o = Run({"/L=" + (root_ / "ul.txt"), "/S=names"});
    ASSERT_EQ(o.code, 0) << o.err;
    ASSERT_TRUE(OpenClipboard(nullptr));
    std::u16string unicode;
    std::string ansi;
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const char16_t*>(GlobalLock(h))) {
            unicode = p;
            GlobalUnlock(h);
        }
    }
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(h))) {
            ansi = p;
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    EXPECT_EQ(unicode, u"résumé.txt\r\n日本 ☃.txt\r\n");
    EXPECT_EQ(ansi, "r\xE9sum\xE9.txt\r\n?? ?.txt\r\n");
}
#endif

}  // namespace
