// The plug-in catalogue: folder trees searched for content plug-ins, the
// [PluginList] section built from them, and reading it back.
#include "Settings.h"
#include "Platform.h"
#include "Profile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

using fs::StringList;
using fs::SettingsFile;
using fstest::Join;
using fstest::MakeDir;
using fstest::TempDir;
using fstest::WriteFile;

namespace {

// The section that CatalogueEntries and the tests read the catalogue from.
const char kPluginList[] = "PluginList";

// A folder tree holding plug-ins where they count and look-alikes where they must not.
//   a.wdx  B.WDX  empty.wdx (0 bytes)  notes.txt  <hidden>.wdx
//   sub1/c.wdx  sub1/deeper/d.wdx
//   sub2/a.wdx                  the same name again, found later
//   x.wdx/f.wdx                 a folder whose name matches the mask
//   <hidden folder>/e.wdx
void MakePluginTree(const std::string& root) {
    MakeDir(Join(root, "sub1/deeper"));
    MakeDir(Join(root, "sub2"));
    MakeDir(Join(root, "x.wdx"));
    WriteFile(Join(root, "a.wdx"), "plugin a");
    WriteFile(Join(root, "B.WDX"), "plugin b");
    WriteFile(Join(root, "empty.wdx"), "");
    WriteFile(Join(root, "notes.txt"), "not a plug-in");
    // The hidden file is both named through HiddenName and marked with MakeHidden. TreeCatalogue
    // expects neither this file nor e.wdx in the hidden folder.
    const std::string hiddenFile = Join(root, fstest::HiddenName("h.wdx"));
    WriteFile(hiddenFile, "hidden plug-in");
    fstest::MakeHidden(hiddenFile);
    WriteFile(Join(root, "sub1/c.wdx"), "plugin c");
    WriteFile(Join(root, "sub1/deeper/d.wdx"), "plugin d");
    WriteFile(Join(root, "sub2/a.wdx"), "plugin a, second copy");
    WriteFile(Join(root, "x.wdx/f.wdx"), "plugin f");
    const std::string hiddenDir = Join(root, fstest::HiddenName("secret"));
    MakeDir(hiddenDir);
    WriteFile(Join(hiddenDir, "e.wdx"), "plugin in a hidden folder");
    fstest::MakeHidden(hiddenDir);
}

// Equality and the stream operator let gtest compare vectors of entries and print the ones that
// differ.
struct Entry {
    std::string key, value;
    bool operator==(const Entry& o) const { return key == o.key && value == o.value; }
};
std::ostream& operator<<(std::ostream& os, const Entry& e) { return os << e.key << "=" << e.value; }

// Keys come in the order the settings file holds them, and each value is read with "" as its
// default.
std::vector<Entry> CatalogueEntries(const std::string& settings) {
    std::vector<Entry> entries;
    for (const std::string& key : profile::ReadSectionKeys(settings, kPluginList))
        entries.push_back({key, profile::ReadString(settings, kPluginList, key, "")});
    return entries;
}

// Keys are compared in upper case, so the order ignores case. In byte order "B.WDX" would come
// before "a.wdx", because 0x42 is less than 0x61; here "a.wdx" comes first.
std::vector<Entry> Sorted(std::vector<Entry> v) {
    std::sort(v.begin(), v.end(), [](const Entry& a, const Entry& b) {
        return fs::UpperAscii(a.key) < fs::UpperAscii(b.key);
    });
    return v;
}

// The catalogue of MakePluginTree(root), in the order a depth-first search finds it
// when a folder lists its entries by name.
std::vector<Entry> TreeCatalogue(const std::string& root) {
    // The catalogue leaves out empty.wdx, notes.txt and both hidden plug-ins. The folder x.wdx is
    // searched, not catalogued. The a.wdx found first at the root keeps its key and its place, but
    // takes the path of the copy in sub2 found later.
    return {{"a.wdx", Join(root, "sub2/a.wdx")},  // first position, later path
            {"B.WDX", Join(root, "B.WDX")},
            {"c.wdx", Join(root, "sub1/c.wdx")},
            {"d.wdx", Join(root, "sub1/deeper/d.wdx")},
            {"f.wdx", Join(root, "x.wdx/f.wdx")}};
}

// The case-blind sorted comparison runs on every platform. The exact order is checked only where
// folder listings promise it.
void ExpectCatalogue(const std::string& settings, const std::vector<Entry>& expected) {
    const std::vector<Entry> got = CatalogueEntries(settings);
    EXPECT_EQ(Sorted(got), Sorted(expected));
#ifndef _WIN32
    // Only here does the platform promise the order in which a folder lists its entries.
    EXPECT_EQ(got, expected);
#endif
}

// Scripts the folder chooser for one test and records what it was shown.
class ScriptedChooser {
public:
    // The lambda records the caption and the folder it was offered before it changes f. It writes
    // the folder back only when choose is true, and returns choose.
    ScriptedChooser(bool choose, std::string folder) {
        // The lambda captures this, so the chooser object must outlive every call made through it.
        plat::SetFolderChooser([this, choose, folder](const std::string& caption, std::string& f) {
            captions.push_back(caption);
            preselected.push_back(f);
            if (choose) f = folder;
            return choose;
        });
    }
    // Clearing the chooser keeps later tests from calling into a ScriptedChooser that has been
    // destroyed.
    ~ScriptedChooser() { plat::SetFolderChooser(nullptr); }
    StringList captions, preselected;
};

class PluginCatalogue : public ::testing::Test {
protected:
    // The settings file gets a name inside the temporary folder, but it is not created here. Tests
    // that need it write it themselves.
    void SetUp() override {
        commanderPath = plat::GetEnv("COMMANDER_PATH");
        settings.FileName = dir / "Fieldscribe.ini";
    }
    // Tests change COMMANDER_PATH, so TearDown puts back the value saved in SetUp. An empty saved
    // value is restored by unsetting the variable.
    void TearDown() override {
        if (commanderPath.empty())
            fstest::UnsetEnv("COMMANDER_PATH");
        else
            fstest::SetEnv("COMMANDER_PATH", commanderPath);
    }
    std::string commanderPath;
    TempDir dir;
    SettingsFile settings;
};

// The rebuild replaces the whole [PluginList] section, so the stale.wdx entry is gone afterwards.
TEST_F(PluginCatalogue, RebuildSearchesTheWholeTreeOfOneFolder) {
    const std::string root = dir / "plugins";
    MakePluginTree(root);
    WriteFile(settings.FileName, "[PluginList]\nstale.wdx=gone\n");
    // The search works without the trailing delimiter, yet the stored WdxFolder keeps it, as the
    // last check shows.
    settings.WdxFolder = root + plat::PathDelim();  // a trailing delimiter is dropped
    settings.RebuildPluginList();
    ExpectCatalogue(settings.FileName, TreeCatalogue(root));
    // CountPlugins agrees with the five catalogued entries.
    EXPECT_EQ(settings.CountPlugins(), 5);
    EXPECT_EQ(settings.WdxFolder, root + plat::PathDelim());
}

// The plug-in that ships beside Fieldscribe stays catalogued whatever folder a rebuild
// searches; a plug-in of that name found by the search is the user's and wins, and a
// catalogue that never held it does not gain it.
TEST_F(PluginCatalogue, ARebuildKeepsThePluginShippedBesideFieldscribe) {
    const std::string shipped = dir / "fieldscribe", searched = dir / "searched", bare = dir / "bare";
    const std::string own = dir / "own", empty = dir / "empty";
    for (const std::string& f : {shipped, searched, bare, own, empty}) MakeDir(f);
    WriteFile(Join(shipped, "fileprops.wdx"), "shipped");
    WriteFile(Join(searched, "other.wdx"), "other");
    WriteFile(Join(own, "FILEPROPS.WDX"), "the user's own build");
    const std::string twice = dir / "twice";
    MakeDir(Join(twice, "sub"));
    WriteFile(Join(twice, "x.wdx"), "x");
    WriteFile(Join(twice, "sub/X.WDX"), "x again");
    // The starting state: a stale entry, plus the shipped plug-in catalogued at its own path.
    const std::string kept = "[PluginList]\nstale.wdx=gone\nfileprops.wdx=" + Join(shipped, "fileprops.wdx") + "\n";
    struct Case {
        const char* why;
        std::string before, folder, shippedFolder;
        // found is what RebuildPluginList returns. It counts only what the search found, so the
        // kept shipped entry adds nothing to it, as the second case shows.
        int found;
        std::vector<Entry> catalogue;
    } cases[] = {
        {"kept beside what the search found", kept, searched, shipped, 1,
         {{"other.wdx", Join(searched, "other.wdx")}, {"fileprops.wdx", Join(shipped, "fileprops.wdx")}}},
        {"kept when the search finds nothing", kept, empty, shipped + plat::PathDelim(), 0,
         {{"fileprops.wdx", Join(shipped, "fileprops.wdx")}}},
        {"the found one wins", kept, own, shipped, 1, {{"FILEPROPS.WDX", Join(own, "FILEPROPS.WDX")}}},
        {"never catalogued", "[PluginList]\nstale.wdx=gone\n", searched, shipped, 1,
         {{"other.wdx", Join(searched, "other.wdx")}}},
        {"catalogued from elsewhere", "[PluginList]\nfileprops.wdx=" + Join(bare, "fileprops.wdx") + "\n",
         searched, shipped, 1, {{"other.wdx", Join(searched, "other.wdx")}}},
        {"no longer shipped", kept, searched, bare, 1, {{"other.wdx", Join(searched, "other.wdx")}}},
        {"no shipped folder given", kept, searched, "", 1, {{"other.wdx", Join(searched, "other.wdx")}}},
        {"a name found twice counts once", kept, twice, shipped, 1,
         {{"x.wdx", Join(twice, "sub/X.WDX")}, {"fileprops.wdx", Join(shipped, "fileprops.wdx")}}},
    };
    // Every case writes its own starting file, so no case depends on the catalogue left by the one
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        WriteFile(settings.FileName, c.before);
        settings.WdxFolder = c.folder;
        // A shipped folder given with a trailing delimiter still matches. "Catalogued from
        // elsewhere" and "no longer shipped" drop the entry because the catalogued path and the
        // shipped folder disagree.
        EXPECT_EQ(settings.RebuildPluginList(c.shippedFolder), c.found);
        ExpectCatalogue(settings.FileName, c.catalogue);
    }
}

// An empty folder makes the rebuild search the folder in COMMANDER_PATH. The record is then stored
// in its unexpanded form.
TEST_F(PluginCatalogue, AnEmptyFolderMeansTheCommanderFolder) {
    const std::string root = dir / "tc";
    MakePluginTree(root);
    fstest::SetEnv("COMMANDER_PATH", root);
    settings.WdxFolder = "";
    settings.RebuildPluginList();
    EXPECT_EQ(settings.WdxFolder, "%COMMANDER_PATH%");
    ExpectCatalogue(settings.FileName, TreeCatalogue(root));
}

// Each value under [PluginPathList] is a folder. The folders are searched in file order ("z"
// before "a"), not in key order. Environment references are expanded, and a missing folder is
// passed over. shared.wdx keeps the spelling first found but the path found later.
TEST_F(PluginCatalogue, ThePathListSearchesEveryFolderInFileOrder) {
    const std::string tc = dir / "tc";
    MakeDir(Join(tc, "plugins/wdx/one"));
    WriteFile(Join(tc, "plugins/wdx/one/shared.wdx"), "first copy");
    WriteFile(Join(tc, "plugins/wdx/one/only1.wdx"), "1");
    const std::string second = dir / "second";
    MakeDir(Join(second, "deep"));
    WriteFile(Join(second, "deep/SHARED.wdx"), "second copy");
    WriteFile(Join(second, "only2.wdx"), "2");
    fstest::SetEnv("COMMANDER_PATH", tc);
    const std::string d(1, plat::PathDelim());
    WriteFile(settings.FileName, "[PluginPathList]\n"
                                 "z=%COMMANDER_PATH%" + d + "plugins" + d + "wdx\n"
                                 "a=" + second + "\n"
                                 "missing=" + Join(dir.path(), "not there") + "\n");
    // This exact word selects the path list, and the record keeps the word afterwards.
    settings.WdxFolder = "List_Of_Path_In_Ini_File";
    settings.RebuildPluginList();
    ExpectCatalogue(settings.FileName,
                    {{"only1.wdx", Join(tc, "plugins/wdx/one/only1.wdx")},
                     {"shared.wdx", Join(second, "deep/SHARED.wdx")},  // the later folder wins
                     {"only2.wdx", Join(second, "only2.wdx")}});
    EXPECT_EQ(settings.WdxFolder, "List_Of_Path_In_Ini_File");
}

// Only the exact spelling counts. Here the word is taken as a folder name that does not exist, so
// nothing is found and the section is removed entirely rather than left empty.
TEST_F(PluginCatalogue, ThePathListWordIsMatchedWithCase) {
    const std::string root = dir / "listed";
    MakePluginTree(root);
    WriteFile(settings.FileName, "[PluginPathList]\np=" + root + "\n[PluginList]\nold.wdx=x\n");
    settings.WdxFolder = "list_of_path_in_ini_file";  // a folder name, and no such folder
    settings.RebuildPluginList();
    EXPECT_EQ(settings.CountPlugins(), 0);
    EXPECT_FALSE(profile::SectionExists(settings.FileName, kPluginList));
}

// The chooser is asked once. It is offered an empty folder, because WdxFolder starts empty.
// Entries already in the catalogue stay, and newly found names follow them in search order.
TEST_F(PluginCatalogue, ScanAddsTheChosenFolderToWhatIsThere) {
    const std::string root = dir / "chosen";
    MakePluginTree(root);
    WriteFile(settings.FileName, "[PluginList]\nkept.wdx=k\nB.wdx=old\n");
    ScriptedChooser chooser(true, root);
    settings.ScanWdxFolder();
    EXPECT_EQ(chooser.captions, StringList{"Choose Your Wdx Folder"});
    EXPECT_EQ(chooser.preselected, StringList{""});
    EXPECT_EQ(settings.WdxFolder, root);
    // A name found again keeps its key, spelling and place; only its path changes.
    ExpectCatalogue(settings.FileName, {{"kept.wdx", "k"},
                                        {"B.wdx", Join(root, "B.WDX")},
                                        {"a.wdx", Join(root, "sub2/a.wdx")},
                                        {"c.wdx", Join(root, "sub1/c.wdx")},
                                        {"d.wdx", Join(root, "sub1/deeper/d.wdx")},
                                        {"f.wdx", Join(root, "x.wdx/f.wdx")}});
}

// Cancelling falls back to plugins/wdx below COMMANDER_PATH, stored unexpanded. outside.wdx shows
// that nothing above that folder is searched.
TEST_F(PluginCatalogue, CancellingTheChooserScansTheCommanderPluginFolder) {
    const std::string tc = dir / "tc";
    MakePluginTree(Join(tc, "plugins/wdx"));
    WriteFile(Join(tc, "outside.wdx"), "not below plugins/wdx");
    fstest::SetEnv("COMMANDER_PATH", tc);
    ScriptedChooser chooser(false, "");
    settings.ScanWdxFolder();
    const std::string d(1, plat::PathDelim());
    EXPECT_EQ(settings.WdxFolder, "%COMMANDER_PATH%" + d + "plugins" + d + "wdx");
    ExpectCatalogue(settings.FileName, TreeCatalogue(Join(tc, "plugins/wdx")));
}

// A chosen 300-character folder is stored cut to its first 259 characters. Cancelling stores the
// default plug-in folder. Neither outcome writes the settings file.
TEST_F(PluginCatalogue, BrowseOnlyChangesTheRecord) {
    {
        ScriptedChooser chooser(true, std::string(300, 'f'));
        settings.BrowseWdxFolder();
        EXPECT_EQ(settings.WdxFolder, std::string(259, 'f'));
    }
    {
        ScriptedChooser chooser(false, "");
        settings.BrowseWdxFolder();
        const std::string d(1, plat::PathDelim());
        EXPECT_EQ(settings.WdxFolder, "%COMMANDER_PATH%" + d + "plugins" + d + "wdx");
    }
    EXPECT_FALSE(plat::FileExists(settings.FileName));
}

// The "stale" entry shows that names is replaced, not appended to. "Alpha.wdx" sorts before
// "ALPHA2.wdx" because in upper case '.' (0x2E) is less than '2' (0x32). paths stays parallel to
// names, with %COMMANDER_PATH% expanded and the outer quotes removed while the blanks inside them
// are kept.
TEST_F(PluginCatalogue, ReadPluginListSortsNamesAndExpandsPaths) {
    fstest::SetEnv("COMMANDER_PATH", dir.path());
    const std::string d(1, plat::PathDelim());
    WriteFile(settings.FileName, "[PluginList]\n"
                                 "zeta.wdx=" + Join(dir.path(), "z.wdx") + "\n"
                                 "Alpha.wdx=%COMMANDER_PATH%" + d + "plugins" + d + "alpha.wdx\n"
                                 "beta.wdx=" + Join(dir.path(), "b.wdx") + "\n"
                                 "ALPHA2.wdx=\"  quoted  \"\n");
    StringList names = {"stale"}, paths;
    settings.ReadPluginList(names, paths);
    EXPECT_EQ(names, (StringList{"Alpha.wdx", "ALPHA2.wdx", "beta.wdx", "zeta.wdx"}));
    EXPECT_EQ(paths, (StringList{Join(dir.path(), "plugins/alpha.wdx"), "  quoted  ",
                                 Join(dir.path(), "b.wdx"), Join(dir.path(), "z.wdx")}));
    // The count is the number of keys in the section: four here.
    EXPECT_EQ(settings.CountPlugins(), 4);
}

// A missing section, an empty one and a binary file each count zero and read as two empty lists.
// The empty [PluginList] must not take in the a=b line under [Next].
TEST_F(PluginCatalogue, CountIsZeroWithoutACatalogue) {
    const std::pair<const char*, std::string> files[] = {
        {"no PluginList", "[Main]\nKnownPlugin=1\n"},
        {"empty PluginList", "[PluginList]\n[Next]\na=b\n"},
        {"binary", std::string("\0\x01\xff[\x02", 5)},
    };
    for (const auto& [what, bytes] : files) {
        WriteFile(settings.FileName, bytes);
        EXPECT_EQ(settings.CountPlugins(), 0) << what;
        StringList names, paths;
        settings.ReadPluginList(names, paths);
        EXPECT_TRUE(names.empty() && paths.empty()) << what;
    }
    SettingsFile absent;
    absent.FileName = dir / "absent.ini";
    EXPECT_EQ(absent.CountPlugins(), 0);
}

// Without subfolders, only the two regular plug-in files at the root are found, appended after
// what the lists already held. empty.wdx, notes.txt, the hidden file and the folder x.wdx are all
// left out.
TEST_F(PluginCatalogue, SearchFolderAppendsFilesThenSubfolders) {
    const std::string root = dir / "tree";
    MakePluginTree(root);
    StringList names = {"given"}, paths = {"given"};
    SettingsFile::SearchFolder(root, "*.wdx", names, paths, false, plat::AttrNone);
    EXPECT_EQ(names, (StringList{"given", "a.wdx", "B.WDX"}));
    EXPECT_EQ(paths, (StringList{"given", Join(root, "a.wdx"), Join(root, "B.WDX")}));

    names.clear();
    paths.clear();
    // A folder given with a trailing delimiter still yields a path with a single delimiter.
    SettingsFile::SearchFolderFiles(Join(root, "sub1") + plat::PathDelim(), "*.wdx", names, paths,
                              plat::AttrNone);
    EXPECT_EQ(names, StringList{"c.wdx"});
    EXPECT_EQ(paths, StringList{Join(root, "sub1/c.wdx")});

    names.clear();
    paths.clear();
    // A missing folder adds nothing and raises nothing, even with subfolders asked for.
    SettingsFile::SearchFolder(dir / "no such folder", "*.wdx", names, paths, true, plat::AttrNone);
    EXPECT_TRUE(names.empty() && paths.empty());
}

// A symbolic link to a folder; false when this system (or user) cannot make one.
bool LinkFolder(const std::string& target, const std::string& link) {
    std::error_code ec;
    std::filesystem::create_directory_symlink(target, link, ec);
    return !ec;
}

// The links make two loops and one second name for sub. The rebuild still lists each plug-in once,
// under the path reached first.
TEST_F(PluginCatalogue, LinkedFoldersAreSearchedOnceAndLoopsEnd) {
    // plugins/a.wdx  plugins/sub/b.wdx  and links: plugins/self -> .  plugins/sub/up -> ..
    // plugins/sub2 -> sub (the same folder under another name)
    const std::string root = dir / "plugins";
    MakeDir(Join(root, "sub"));
    WriteFile(Join(root, "a.wdx"), "plugin a");
    WriteFile(Join(root, "sub/b.wdx"), "plugin b");
    // Only the first link decides whether links work here. Once it succeeds, the other two must
    // succeed as well.
    if (!LinkFolder(".", Join(root, "self"))) GTEST_SKIP() << "no symbolic links here";
    ASSERT_TRUE(LinkFolder("..", Join(root, "sub/up")));
    ASSERT_TRUE(LinkFolder("sub", Join(root, "sub2")));
    const std::vector<Entry> expected = {{"a.wdx", Join(root, "a.wdx")}, {"b.wdx", Join(root, "sub/b.wdx")}};

    settings.WdxFolder = root;
    settings.RebuildPluginList();
    ExpectCatalogue(settings.FileName, expected);

    // Entering below the loop: the walk still ends, each real folder searched once.
    StringList names, paths;
    // Starting at sub/up, the root is reached through the link. Paths keep that route, and sub is
    // entered once even though sub2 also names it.
    SettingsFile::SearchFolder(Join(root, "sub/up"), "*.wdx", names, paths, true, plat::AttrNone);
    EXPECT_EQ(names, (StringList{"a.wdx", "b.wdx"}));
    EXPECT_EQ(paths, (StringList{Join(root, "sub/up/a.wdx"), Join(root, "sub/up/sub/b.wdx")}));
}

// The mask "*.wdx*" matches both builds of a pair. PAIR.WDX64 matches pair.wdx only when case is
// ignored, and it still folds into pair.wdx.
TEST_F(PluginCatalogue, APairOfBuildsIsOnePlugin) {
    // x.wdx64 is the 64-bit half of x.wdx: one entry, under the 32-bit name. A 64-bit
    // file alone is still a plug-in.
    const std::string root = dir / "pairs";
    MakeDir(root);
    for (const char* name : {"pair.wdx", "PAIR.WDX64", "only64.wdx64", "other.wdx"})
        WriteFile(Join(root, name), "plug-in bytes");
    StringList names, paths;
    SettingsFile::SearchFolderFiles(root, "*.wdx*", names, paths, plat::AttrNone);
    // The names are sorted because the order a folder lists its files in is not promised
    // everywhere.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (StringList{"only64.wdx64", "other.wdx", "pair.wdx"}));

    settings.WdxFolder = root;
    settings.RebuildPluginList();
    for (const std::string& key : profile::ReadSectionKeys(settings.FileName, kPluginList))
        EXPECT_NE(fs::UpperAscii(key), "PAIR.WDX64");
    EXPECT_EQ(profile::ReadString(settings.FileName, kPluginList, "pair.wdx", ""), Join(root, "pair.wdx"));
}

// The write fails because the settings file's folder does not exist. The error must be a
// profile::WriteError whose message contains the file's name.
TEST_F(PluginCatalogue, ARefusedWriteNamesTheSettingsFile) {
    const std::string root = dir / "plugins";
    MakePluginTree(root);
    settings.FileName = dir / "missing folder/Fieldscribe.ini";
    settings.WdxFolder = root;
    try {
        settings.RebuildPluginList();
        // Reached only if the rebuild returned without throwing.
        FAIL() << "writing into a missing folder must be refused";
    } catch (const profile::WriteError& e) {
        EXPECT_NE(std::string(e.what()).find(settings.FileName), std::string::npos) << e.what();
    }
}

}  // namespace
