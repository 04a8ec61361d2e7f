// The sample content plug-in fileprops, loaded through the real loader and asked
// about real files and folders: its field table, the text a host makes of each
// value, and the raw type codes and file times it hands over.
#include "Platform.h"
#include "TestSupport.h"
#include "ContentPlugin.h"
#include "FilePropsFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>

using fstest::BinFile;
using fstest::WdxName;

namespace {

namespace stdfs = std::filesystem;

const bool kWindows = plat::PathDelim() == '\\';

class FilePropsTest : public ::testing::Test {
protected:
    void SetUp() override {
        wdx::ContentDefaultParamStruct p{};
        p.size = sizeof p;
        p.PluginInterfaceVersionLow = 40;
        p.PluginInterfaceVersionHi = 1;
        std::strncpy(p.DefaultIniName, (dir_ / "contplug.ini").c_str(), sizeof p.DefaultIniName - 1);
        ASSERT_TRUE(w_.Load("fileprops", BinFile(WdxName("fileprops")), p));
        w_.Loaded = true;
        w_.ReadFields();
        ASSERT_TRUE(w_.FieldsRead);
        getValue_ = reinterpret_cast<wdx::ContentGetValueFn>(plat::LibSymbol(w_.Module, "ContentGetValue"));
        ASSERT_NE(getValue_, nullptr);
    }

    std::string File(const std::string& name, const std::string& bytes) {
        const std::string path = dir_ / name;
        fstest::WriteFile(path, bytes);
        return path;
    }
    std::string Folder(const std::string& name) {
        const std::string path = dir_ / name;
        fstest::MakeDir(path);
        return path;
    }
    std::string Value(const std::string& path, const std::string& field, const char* unit = nullptr) {
        const std::string u = unit ? unit : "";
        return w_.GetFieldValue(path, field, unit ? &u : nullptr, false);
    }
    // The raw answer: type code and buffer, as a host receives them.
    int Raw(const std::string& path, const std::string& field, char (&buffer)[1024], int unit = 0,
            int flags = 0) {
        std::memset(buffer, 0, sizeof buffer);
        std::string name = path;
        return getValue_(&name[0], w_.FindField(field), unit, buffer, int(sizeof buffer) - 1, flags);
    }
    uint64_t FileTime(const std::string& path, const std::string& field) {
        char buffer[1024];
        EXPECT_EQ(Raw(path, field, buffer), wdx::ft_datetime) << field;
        wdx::tfiletime t;
        std::memcpy(&t, buffer, sizeof t);
        return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    }

    fstest::TempDir dir_;
    fs::ContentPlugin w_;
    wdx::ContentGetValueFn getValue_ = nullptr;
};

TEST_F(FilePropsTest, FieldTable) {
    EXPECT_EQ(w_.FieldNames,
              (fs::StringList{"Name", "Extension", "Size", "Modified", "Created", "Accessed", "Attributes",
                              "Type", "Lines", "Hidden", "SHA256", "SHA1", "MD5", "CRC32", "XXH128",
                              "TotalSize", "TotalSizeText", "FileCount", "FolderCount", "NewestModified",
                              "UnreadableFolders", "SumsName", "SumsMark", "ModifiedUTC"}));
    for (const char* sized : {"Size", "TotalSize"})
        EXPECT_EQ(w_.UnitList(w_.FindField(sized)), (fs::StringList{"bytes", "kbytes", "Mbytes", "Gbytes"}));
    EXPECT_TRUE(w_.UnitList(w_.FindField("Type")).empty());  // choices, not units

    auto getField = reinterpret_cast<wdx::ContentGetSupportedFieldFn>(
        plat::LibSymbol(w_.Module, "ContentGetSupportedField"));
    ASSERT_NE(getField, nullptr);
    const int types[] = {wdx::ft_string,   wdx::ft_string,   wdx::ft_numeric_64, wdx::ft_datetime,
                         wdx::ft_datetime, wdx::ft_datetime, wdx::ft_string,     wdx::ft_multiplechoice,
                         wdx::ft_numeric_32, wdx::ft_boolean,
                         wdx::ft_string,   wdx::ft_string,   wdx::ft_string,     wdx::ft_string,
                         wdx::ft_string,   wdx::ft_numeric_64, wdx::ft_string,   wdx::ft_numeric_64,
                         wdx::ft_numeric_64, wdx::ft_datetime, wdx::ft_numeric_64, wdx::ft_string,
                         wdx::ft_string,   wdx::ft_string,   wdx::ft_nomorefields};
    for (int i = 0; i < int(std::size(types)); ++i) {
        char name[64], units[64];
        EXPECT_EQ(getField(i, name, units, sizeof name), types[i]) << i;
        if (types[i] == wdx::ft_multiplechoice) {
            EXPECT_STREQ(units, "file|folder|link|other");
        }
    }
    // A short buffer gets a cut, terminated text.
    char tiny[4];
    std::memset(tiny, 'x', sizeof tiny);
    char units[64];
    getField(3, tiny, units, sizeof tiny);
    EXPECT_STREQ(tiny, "Mod");
}

TEST_F(FilePropsTest, NamesSizesTypesAndLines) {
    const std::string notes = File("notes.txt", "one\ntwo\r\nthree\rfour");
    const std::string ended = File("ended.log", "a\nb\n");
    const std::string blanks = File("blanks", "\n\n\r\n");
    const std::string empty = File("empty.dat", "");
    const std::string binary = File("image.bin", std::string("line\n\0line\n", 11));
    const std::string kilo = File("kilo.txt", std::string(1536, 'k'));
    const std::string dotted = File(".profile", "x");
    const std::string folder = Folder("dir.d");
    // 1.5 MiB of "x\r\n": the CR LF pairs straddle the plug-in's read blocks.
    std::string big;
    for (int i = 0; i < 524288; ++i) big += "x\r\n";
    const std::string large = File("large.txt", big);
    const std::string missing = dir_ / "no such file";

    struct Case {
        std::string path, field;
        const char* unit;
        std::string expected;
    } cases[] = {
        {notes, "Name", nullptr, "notes.txt"},
        {notes, "Extension", nullptr, "txt"},
        {notes, "Type", nullptr, "file"},
        {notes, "Lines", nullptr, "4"},
        {notes, "Size", nullptr, "19"},
        {ended, "Lines", nullptr, "2"},
        {blanks, "Lines", nullptr, "3"},
        {blanks, "Extension", nullptr, ""},
        {empty, "Lines", nullptr, "0"},
        {empty, "Size", "kbytes", "0"},
        {binary, "Lines", nullptr, ""},
        {kilo, "Size", "bytes", "1536"},
        {kilo, "Size", "kbytes", "2"},  // 1.5 rounds up
        {kilo, "Size", "Mbytes", "0"},
        {large, "Size", "kbytes", "1536"},
        {large, "Size", "Mbytes", "2"},
        {large, "Size", "Gbytes", "0"},
        {large, "Lines", nullptr, "524288"},
        {dotted, "Extension", nullptr, ""},  // a leading dot starts no extension
        {dotted, "Name", nullptr, ".profile"},
        {folder, "Name", nullptr, "dir.d"},
        {folder + plat::PathDelim(), "Name", nullptr, "dir.d"},
        {folder, "Extension", nullptr, ""},
        {folder, "Type", nullptr, "folder"},
        {folder, "Size", nullptr, ""},
        {folder, "Lines", nullptr, ""},
        {missing, "Name", nullptr, "no such file"},
        {missing, "Size", nullptr, ""},
        {missing, "Type", nullptr, ""},
        {missing, "Modified", nullptr, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Value(c.path, c.field, c.unit), c.expected) << c.path << " " << c.field;
}

// A long name in a folder makes a path past the old 260-character limit of Windows:
// every field still reaches the file, through the wide and the ANSI entry points.
TEST_F(FilePropsTest, PathsPastTheOldWindowsLimitAreReached) {
    const std::string folder = Folder(std::string(60, 'f'));
    const std::string name = std::string(236, 'n') + ".txt";
    const std::string path = folder + plat::PathDelim() + name;
    ASSERT_GT(path.size(), 300u);
    std::string error;
    ASSERT_TRUE(plat::WriteFileAtomic(path, "one\ntwo\n", error)) << error;
    struct Case {
        std::string field, expected;
    } cases[] = {{"Name", name}, {"Extension", "txt"}, {"Size", "8"}, {"Lines", "2"}, {"Type", "file"}};
    for (const Case& c : cases) EXPECT_EQ(Value(path, c.field), c.expected) << c.field;
    char buffer[1024];
    ASSERT_EQ(Raw(path, "Size", buffer), wdx::ft_numeric_64) << "the ANSI entry point";
    int64_t size = 0;
    std::memcpy(&size, buffer, sizeof size);
    EXPECT_EQ(size, 8);
    EXPECT_EQ(Raw(path, "Lines", buffer), wdx::ft_numeric_32) << "the ANSI entry point";
}

TEST_F(FilePropsTest, TypeCodesAHostCanRelyOn) {
    const std::string text = File("a.txt", "a\n");
    const std::string binary = File("b.bin", std::string("\0", 1));
    const std::string folder = Folder("sub");
    std::string big(2 << 20, 'y');
    const std::string large = File("large.txt", big);
    char buffer[1024];

    struct Case {
        std::string path, field;
        int flags;
        int expected;
    } cases[] = {
        {text, "Lines", 0, wdx::ft_numeric_32},
        {text, "Type", 0, wdx::ft_multiplechoice},
        {text, "Hidden", 0, wdx::ft_boolean},
        {text, "Size", 0, wdx::ft_numeric_64},
        {binary, "Lines", 0, wdx::ft_fieldempty},
        {folder, "Lines", 0, wdx::ft_fieldempty},
        {folder, "Size", 0, wdx::ft_fieldempty},
        {dir_ / "gone", "Size", 0, wdx::ft_fileerror},
        // Counting a large file is worth a delay when the host offers one.
        {large, "Lines", wdx::CONTENT_DELAYIFSLOW, wdx::ft_delayed},
        {text, "Lines", wdx::CONTENT_DELAYIFSLOW, wdx::ft_numeric_32},
        {large, "Lines", 0, wdx::ft_numeric_32},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Raw(c.path, c.field, buffer, 0, c.flags), c.expected) << c.path << " " << c.field;

    std::string name = text;
    EXPECT_EQ(getValue_(&name[0], 24, 0, buffer, 1023, 0), wdx::ft_nosuchfield);
    EXPECT_EQ(getValue_(&name[0], -1, 0, buffer, 1023, 0), wdx::ft_nosuchfield);
}

TEST_F(FilePropsTest, FileTimesAreWindowsFileTimes) {
    const std::string older = File("older.txt", "o");
    const std::string newer = File("newer.txt", "n");
    // Some runtimes read file times in whole seconds: set both, so both are exact.
    const auto stamp = stdfs::last_write_time(newer);
    stdfs::last_write_time(newer, stamp);
    stdfs::last_write_time(older, stamp - std::chrono::hours(24));

    // Exactly one day apart, in 100 ns steps.
    EXPECT_EQ(FileTime(newer, "Modified") - FileTime(older, "Modified"), 864000000000ULL);

    // Every time lies within a day of the wall clock (1601-based, 100 ns steps).
    const uint64_t now = (uint64_t(std::time(nullptr)) + 11644473600ULL) * 10000000ULL;
    const uint64_t day = 864000000000ULL;
    for (const char* field : {"Modified", "Created", "Accessed"}) {
        const uint64_t t = FileTime(newer, field);
        EXPECT_LT(t, now + day) << field;
        EXPECT_GT(t, now - day) << field;
    }
    // The older file was created (or changed) now but last written a day earlier.
    // Wine on Linux reports no creation time later than the last write, so this
    // holds only where the system itself answers.
    if (!kWindows) {
        EXPECT_GT(FileTime(older, "Created"), FileTime(older, "Modified"));
    }

    // A host writes the local date and time of the value. The file is dated
    // 2009-03-05 07:04:09.5 UTC (half a second in, so no rounding of the clocks'
    // offset below crosses a second); ctest runs this suite in the time zone UTC.
    using namespace std::chrono;
    const auto offset = system_clock::time_point(seconds(1236236649) + milliseconds(500)) - system_clock::now();
    stdfs::last_write_time(newer, stdfs::file_time_type::clock::now() +
                                      duration_cast<stdfs::file_time_type::duration>(offset));
    EXPECT_EQ(Value(newer, "Modified"), fstest::InLocale("05/03/2009 07:04:09", "05.03.2009 07:04:09"));
}

// ModifiedUTC is the last write in ISO 8601, UTC, to the sub-second the file system
// keeps: one text for one instant (no trailing zeros, no fraction for a whole second),
// the same in every time zone. Each time is set exactly: the file is first put on a
// whole second, which the plug-in reads back as a file time, and moved from there.
TEST_F(FilePropsTest, ModifiedUtcIsIsoWithTheSubSecondPart) {
    const std::string file = File("stamped.txt", "s");
    const std::string folder = Folder("stamped folder");
    struct Case {
        uint64_t fileTime;  // 100 ns steps since 1601
        const char* expected;
    } cases[] = {
        {128807102495000000ULL, "2009-03-05T07:04:09.5Z"},
        {128807102490000000ULL, "2009-03-05T07:04:09Z"},
        {128807102491234567ULL, "2009-03-05T07:04:09.1234567Z"},
        {125963423990000001ULL, "2000-02-29T23:59:59.0000001Z"},  // a leap day, 100 ns in
        {125911583999000000ULL, "1999-12-31T23:59:59.9Z"},
        {133536816000000000ULL, "2024-02-29T12:00:00Z"},
        {157784543980000000ULL, "2100-12-31T23:59:58Z"},  // past 2038, and 2100 is no leap year
    };
    for (const std::string& path : {file, folder}) {
        auto stamp = stdfs::last_write_time(path);
        stamp -= stamp.time_since_epoch() % std::chrono::seconds(1);
        // MinGW's runtime cannot set a folder's time (Windows opens a folder only
        // with backup semantics): there the file alone is checked.
        std::error_code refused;
        stdfs::last_write_time(path, stamp, refused);
        if (refused && path == folder && kWindows) continue;
        ASSERT_FALSE(refused) << path << ": " << refused.message();
        const uint64_t whole = FileTime(path, "Modified");
        ASSERT_EQ(whole % 10000000ULL, 0u) << path;
        // (Asked here, every later ask of the field queries the file again: the plug-in
        // shares one status between different fields of an entry only.)
        const std::string wholeText = Value(path, "ModifiedUTC");
        EXPECT_EQ(wholeText.size(), std::string("2009-03-05T07:04:09Z").size()) << wholeText;
        for (const Case& c : cases) {
            const auto steps = std::chrono::duration<int64_t, std::ratio<1, 10000000>>(int64_t(c.fileTime) - int64_t(whole));
            stdfs::last_write_time(path, stamp + std::chrono::duration_cast<stdfs::file_time_type::duration>(steps));
            // A runtime that sets file times in whole seconds (MinGW's) leaves no
            // fraction to show: then the whole second is the text.
            std::string expected = c.expected;
            const uint64_t set = FileTime(path, "Modified");
            if (set != c.fileTime) {
                ASSERT_EQ(set, c.fileTime / 10000000ULL * 10000000ULL) << path;
                const size_t dot = expected.find('.');
                if (dot != std::string::npos) expected = expected.substr(0, dot) + "Z";
            }
            EXPECT_EQ(Value(path, "ModifiedUTC"), expected) << path;
        }
    }
    EXPECT_EQ(Value(dir_ / "gone", "ModifiedUTC"), "");
}

TEST_F(FilePropsTest, AttributesAndHidden) {
    const std::string plain = File("plain.txt", "p");
    const std::string locked = File("locked.txt", "l");
    fstest::SetReadOnly(locked, true);
    const std::string hidden = File(fstest::HiddenName("secret"), "s");
    fstest::MakeHidden(hidden);

    EXPECT_EQ(Value(plain, "Hidden"), "FALSE");
    EXPECT_EQ(Value(hidden, "Hidden"), "TRUE");
    const std::string plainAttr = Value(plain, "Attributes");
    const std::string lockedAttr = Value(locked, "Attributes");
    const std::string hiddenAttr = Value(hidden, "Attributes");
    if (kWindows) {
        ASSERT_EQ(plainAttr.size(), 4u);
        EXPECT_EQ(plainAttr[0], '-');
        EXPECT_EQ(lockedAttr[0], 'r');
        EXPECT_EQ(hiddenAttr.substr(2), "h-");
        return;
    }
    EXPECT_EQ(lockedAttr, "r--r--r--");
    struct Case {
        stdfs::perms perms;
        std::string expected;
    } cases[] = {
        {stdfs::perms(0755), "rwxr-xr-x"},
        {stdfs::perms(0640), "rw-r-----"},
        {stdfs::perms(04755), "rwsr-xr-x"},
        {stdfs::perms(02644), "rw-r-Sr--"},
        {stdfs::perms(01777), "rwxrwxrwt"},
    };
    for (const auto& c : cases) {
        stdfs::permissions(plain, c.perms, stdfs::perm_options::replace);
        EXPECT_EQ(Value(plain, "Attributes"), c.expected);
    }
}

TEST_F(FilePropsTest, LinksAreReportedAsLinksWhereTheSystemMakesThemSoNeverUnderWine) {
    const std::string target = File("target.txt", "t\nu\n");
    const std::string link = dir_ / "link.txt";
    std::error_code ec;
    stdfs::create_symlink(target, link, ec);
    // Wine makes no symbolic links, so the Windows build never meets one here.
    if (ec) GTEST_SKIP() << "this system refuses symbolic links: " << ec.message();
    EXPECT_EQ(Value(link, "Type"), "link");
    EXPECT_EQ(Value(link, "Name"), "link.txt");
    if (!kWindows) {
        // Every other field follows the link to its target.
        EXPECT_EQ(Value(link, "Lines"), "2");
        EXPECT_EQ(Value(link, "Size"), "4");
        EXPECT_EQ(Value("/dev/null", "Type"), "other");
        EXPECT_EQ(Value("/dev/null", "Lines"), "");
    }
}

// The fields of one entry share one status query, asked in any order: the entry
// itself is queried first, and only a link's target is queried once more, for the
// fields that follow it. Type reads the link itself, Size and Attributes its target
// (a link's own size is its target's name, its own permissions rwxrwxrwx).
class FilePropsStatus : public FilePropsFixture {};

TEST_F(FilePropsStatus, OneQueryAnEntryAndALinksTargetOnlyWhereAFieldFollowsIt) {
    Load("fileprops_counting");
    const std::string plain = File("plain.txt", "abc");
    const std::string target = File("target.txt", "t\nu\n");
    const std::string folder = Folder("sub");
    stdfs::permissions(stdfs::u8path(plain), stdfs::perms(0600), stdfs::perm_options::replace);
    stdfs::permissions(stdfs::u8path(target), stdfs::perms(0640), stdfs::perm_options::replace);
    struct Case {
        std::string path, linkTo;  // a link is made to `linkTo` when set
        std::string type, size, attributes;
        long long queries;  // for the three fields, in either order
    } cases[] = {
        {plain, "", "file", "3", "rw-------", 1},
        {folder, "", "folder", "", "rwxr-xr-x", 1},
        {dir_ / "tofile", target, "link", "4", "rw-r-----", 2},
        {dir_ / "todir", folder, "link", "", "rwxr-xr-x", 2},
        {dir_ / "tolink", dir_ / "tofile", "link", "4", "rw-r-----", 2},
        {dir_ / "dangling", dir_ / "gone", "link", "", "", 2},
    };
    if (kWindows) GTEST_SKIP() << "Windows permissions and links differ; the Linux build checks this";
    stdfs::permissions(stdfs::u8path(folder), stdfs::perms(0755), stdfs::perm_options::replace);
    for (const Case& c : cases) {
        if (c.linkTo.empty()) continue;
        std::error_code ec;
        stdfs::create_symlink(stdfs::u8path(c.linkTo), stdfs::u8path(c.path), ec);
        ASSERT_FALSE(ec) << c.path << ": " << ec.message();
    }
    const char* const orders[][3] = {{"Type", "Size", "Attributes"}, {"Size", "Attributes", "Type"},
                                     {"Attributes", "Type", "Size"}};
    for (const Case& c : cases)
        for (const auto& order : orders) {
            const long long before = Reads(3);
            for (const char* field : order) {
                const std::string& wanted = std::string(field) == "Type"   ? c.type
                                            : std::string(field) == "Size" ? c.size
                                                                           : c.attributes;
                EXPECT_EQ(Value(c.path, field), wanted) << c.path << " " << field << " after " << order[0];
            }
            EXPECT_EQ(Reads(3) - before, c.queries) << c.path << ", first " << order[0];
        }
}

}  // namespace
