// fileprops' folder totals against sums the test makes itself of a generated tree
// (apparent sizes of the regular files below, as du -b counts them; links and their
// targets never followed), and the rule that a listing run walks a tree once.
#include "FilePropsFixture.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace {

namespace stdfs = std::filesystem;

const bool kWindows = plat::PathDelim() == '\\';

struct Sums {
    uint64_t bytes = 0, files = 0, folders = 0;
    stdfs::file_time_type newest = stdfs::file_time_type::min();
};

// The totals of a folder from std::filesystem's own walk.
Sums SumsOf(const std::string& folder) {
    Sums s;
    for (auto it = stdfs::recursive_directory_iterator(stdfs::u8path(folder));
         it != stdfs::recursive_directory_iterator(); ++it) {
        const auto status = it->symlink_status();
        if (stdfs::is_regular_file(status)) {
            s.bytes += it->file_size();
            ++s.files;
        } else if (stdfs::is_directory(status)) {
            ++s.folders;
        } else {
            continue;
        }
        s.newest = std::max(s.newest, stdfs::last_write_time(it->path()));
    }
    return s;
}

class FilePropsTotals : public FilePropsFixture {
protected:
    // A tree of folders at several depths, empty ones among them, files of many sizes
    // (one sparse and past 4 GiB), and where the system makes them, links to a file and
    // to a folder, which count as neither and are not followed.
    std::string Tree(const std::string& name) {
        const std::string top = Folder(name);
        const char* const folders[] = {"a", "a/b", "a/b/c", "a/b/c/d", "a/empty", "e", "e/f", "g"};
        for (const char* f : folders) fstest::MakeDir(top + plat::PathDelim() + f);
        const char* const homes[] = {"", "a/", "a/b/c/d/", "a/b/c/d/", "e/f/", "e/f/", "e/f/", "g/"};
        for (size_t i = 0; i < std::size(homes); ++i)
            File(name + "/" + homes[i] + "file" + std::to_string(i) + ".txt", std::string((i + 1) * 37, 'x'));
        const std::string large = dir_ / (name + "/e/large.bin");
        File(name + "/e/large.bin", "");
        stdfs::resize_file(stdfs::u8path(large), (uint64_t(5) << 30) + 7);
        std::error_code ec;
        stdfs::create_symlink(stdfs::u8path(large), stdfs::u8path(top + "/a/b/link-to-file"), ec);
        stdfs::create_directory_symlink(stdfs::u8path(top + "/e"), stdfs::u8path(top + "/g/link-to-folder"), ec);
        // Dates a day apart, the newest deep down. (Some runtimes cannot date a folder:
        // the sums read back whatever dates the entries have.)
        const auto base = stdfs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
        int day = 0;
        for (auto it = stdfs::recursive_directory_iterator(stdfs::u8path(top));
             it != stdfs::recursive_directory_iterator(); ++it)
            if (!it->is_symlink()) stdfs::last_write_time(it->path(), base + std::chrono::hours(24 * ++day), ec);
        stdfs::last_write_time(stdfs::u8path(top + "/a/b/c/d/file2.txt"), base + std::chrono::hours(24 * 100));
        return top;
    }
    uint64_t Count(const std::string& folder, const std::string& field) {
        return Number<uint64_t>(folder, field, wdx::ft_numeric_64);
    }
    uint64_t Newest(const std::string& folder) {
        const auto t = Number<wdx::tfiletime>(folder, "NewestModified", wdx::ft_datetime);
        return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    }
    // A file time of std::filesystem's clock, as the plug-in reports it.
    uint64_t FileTime(stdfs::file_time_type t) {
        const auto now = stdfs::file_time_type::clock::now();
        const auto sys = std::chrono::system_clock::now() +
                         std::chrono::duration_cast<std::chrono::system_clock::duration>(t - now);
        const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(sys.time_since_epoch()).count();
        return 116444736000000000ULL + uint64_t(ticks / 100);
    }
};

TEST_F(FilePropsTotals, TotalsOfEveryFolderOfATree) {
    const std::string top = Tree("tree");
    const std::string D(1, plat::PathDelim());
    for (const char* f : {"", "a", "a/b", "a/b/c", "a/b/c/d", "a/empty", "e", "e/f", "g"}) {
        std::string folder = fstest::Join(top, f);
        if (folder.back() == plat::PathDelim()) folder.pop_back();
        const Sums s = SumsOf(folder);
        EXPECT_EQ(Count(folder, "TotalSize"), s.bytes) << f;
        EXPECT_EQ(Count(folder, "FileCount"), s.files) << f;
        EXPECT_EQ(Count(folder, "FolderCount"), s.folders) << f;
        EXPECT_EQ(Count(folder, "UnreadableFolders"), 0u) << f;
        // Both clocks agree to within a second (whole seconds on some runtimes).
        if (s.files + s.folders > 0) {
            const uint64_t newest = Newest(folder), expected = FileTime(s.newest);
            EXPECT_LT((newest > expected ? newest - expected : expected - newest), 10000000u) << f;
        }
    }
    // The tree holds what the table says: the sums above are not empty by mistake.
    const Sums all = SumsOf(top);
    EXPECT_EQ(all.files, 9u);
    EXPECT_EQ(all.folders, 8u);
    EXPECT_EQ(all.bytes, (uint64_t(5) << 30) + 7 + 37 * (1 + 2 + 3 + 4 + 5 + 6 + 7 + 8));

    char buffer[1024];
    struct Case {
        std::string path, field;
        int expected;
    } cases[] = {
        {top + D + "a" + D + "empty", "NewestModified", wdx::ft_fieldempty},  // nothing below
        {top + D + "a" + D + "empty", "TotalSize", wdx::ft_numeric_64},
        {top + D + "file0.txt", "TotalSize", wdx::ft_fieldempty},  // a file has no totals
        {top + D + "file0.txt", "FileCount", wdx::ft_fieldempty},
        {top + D + "gone", "TotalSize", wdx::ft_fileerror},
        // A walk is worth a delay when the host offers one.
    };
    for (const Case& c : cases) EXPECT_EQ(Raw(c.path, c.field, buffer), c.expected) << c.path << " " << c.field;
    EXPECT_EQ(Raw(top, "FileCount", buffer, 0, wdx::CONTENT_DELAYIFSLOW), wdx::ft_delayed);
    EXPECT_EQ(Value(top, "TotalSize", "Gbytes", true), "5");
    EXPECT_EQ(Value(top, "TotalSizeText", nullptr, true), "5.0 GiB");
}

TEST_F(FilePropsTotals, SizesForPeople) {
    struct Case {
        uint64_t bytes;
        std::string expected;
    } cases[] = {
        {0, "0 bytes"},           {1, "1 byte"},
        {1023, "1023 bytes"},     {1024, "1.0 KiB"},
        {1536, "1.5 KiB"},        {1024 * 1023 + 972, "1023.9 KiB"},
        {1024 * 1023 + 973, "1.0 MiB"},  // 1023.95 KiB rounds up to the next unit
        {(uint64_t(3) << 30) / 10 * 7, "2.1 GiB"},
        {(uint64_t(1) << 34) + (uint64_t(3) << 29), "17.5 GiB"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string folder = Folder("sized" + std::to_string(n++));
        const std::string file = folder + plat::PathDelim() + "data";
        fstest::WriteFile(file, "");
        std::error_code ec;
        stdfs::resize_file(stdfs::u8path(file), c.bytes, ec);
        if (ec) {
            ADD_FAILURE() << "cannot make a sparse file of " << c.bytes << " bytes: " << ec.message();
            continue;
        }
        EXPECT_EQ(Value(folder, "TotalSizeText", nullptr, true), c.expected) << c.bytes;
    }
}

// A listing asks for a folder and then for each folder below it: the tree is walked
// once per run, not once per folder asked.
TEST_F(FilePropsTotals, ATreeIsWalkedOncePerRun) {
    Load("fileprops_counting");
    const std::string top = Tree("tree");
    const std::string other = Tree("other");
    const long long folders = 1 + 8;  // the top and the folders below, links not entered
    const std::string D(1, plat::PathDelim());
    const long long start = Reads(1);
    EXPECT_EQ(Count(top, "FileCount"), 9u);
    EXPECT_EQ(Reads(1) - start, folders);
    // Every folder below, in a listing's order, any field: no folder read again.
    for (const char* f : {"a", "a/b", "a/b/c", "a/b/c/d", "a/empty", "e", "e/f", "g"}) {
        const std::string folder = fstest::Join(top, f);
        EXPECT_EQ(Count(folder, "FolderCount"), uint64_t(SumsOf(folder).folders)) << f;
        EXPECT_EQ(Count(folder, "TotalSize"), SumsOf(folder).bytes) << f;
    }
    EXPECT_EQ(Count(top, "TotalSize"), SumsOf(top).bytes);
    EXPECT_EQ(Reads(1) - start, folders);

    // A folder below the tree that the walk did not enter (a link to a folder, which a
    // listing may follow): walked on its own, the tree's records kept.
    const std::string link = fstest::Join(top, "g/link-to-folder");
    long long reads = folders;
    if (stdfs::is_symlink(stdfs::u8path(link))) {
        EXPECT_EQ(Count(link, "FileCount"), 4u);
        EXPECT_EQ(Reads(1) - start, reads += 2);
        EXPECT_EQ(Count(link, "FolderCount"), 1u);
        EXPECT_EQ(Count(fstest::Join(top, "a/b"), "FileCount"), 2u);
        EXPECT_EQ(Reads(1) - start, reads);
    }

    // A folder outside the tree walked: another selection, walked on its own; going
    // back to the first tree walks it again.
    EXPECT_EQ(Count(fstest::Join(other, "e"), "FileCount"), 4u);
    EXPECT_EQ(Reads(1) - start, reads += 2);
    EXPECT_EQ(Count(fstest::Join(top, "e"), "FileCount"), 4u);
    EXPECT_EQ(Reads(1) - start, reads += 2);
    EXPECT_EQ(Count(top, "FileCount"), 9u);
    EXPECT_EQ(Reads(1) - start, reads += folders);
}

// A file added between two runs shows in the second: a run starts afresh.
TEST_F(FilePropsTotals, NeverStaleAcrossRuns) {
    const std::string top = Tree("tree");
    const std::string deep = fstest::Join(top, "a/b/c/d");
    EXPECT_EQ(Count(top, "FileCount"), 9u);
    EXPECT_EQ(Count(deep, "FileCount"), 2u);
    File("tree/a/b/c/d/added.txt", "12345");
    Load();  // the next run
    EXPECT_EQ(Count(deep, "FileCount"), 3u);
    EXPECT_EQ(Count(top, "FileCount"), 10u);
    EXPECT_EQ(Count(top, "TotalSize"), SumsOf(top).bytes);
}

// A folder that cannot be read counts as a folder; what lies in it is not counted, and
// the count of unreadable folders says so. The folder itself gives a file error.
TEST_F(FilePropsTotals, UnreadableFoldersCountWhatCanBeRead) {
    const std::string top = Folder("top");
    fstest::MakeDir(top + plat::PathDelim() + "readable");
    File("top/readable/a.txt", std::string(100, 'a'));
    fstest::MakeDir(fstest::Join(top, "locked/inner"));
    File("top/locked/b.txt", std::string(50, 'b'));
    const std::string locked = fstest::Join(top, "locked");
    fstest::Unreadable lock(locked);
    ASSERT_TRUE(lock.ok());
    char buffer[1024];
    EXPECT_EQ(Raw(locked, "TotalSize", buffer), wdx::ft_fileerror);
    EXPECT_EQ(Count(top, "TotalSize"), 100u);
    EXPECT_EQ(Count(top, "FileCount"), 1u);
    EXPECT_EQ(Count(top, "FolderCount"), 2u);
    EXPECT_EQ(Count(top, "UnreadableFolders"), 1u);
    EXPECT_EQ(Count(fstest::Join(top, "readable"), "UnreadableFolders"), 0u);
}

// A folder whose names can be read but whose entries cannot be examined (read right,
// no search right) is unreadable too: its files are missing from the totals, and the
// count says so.
TEST_F(FilePropsTotals, AFolderWhoseEntriesCannotBeExaminedCountsAsUnreadable) {
    if (plat::PathDelim() != '/') GTEST_SKIP() << "a folder without the search right is a POSIX notion";
    const std::string top = Folder("top");
    File("top/a.txt", std::string(100, 'a'));
    fstest::MakeDir(fstest::Join(top, "closed"));
    File("top/closed/b.txt", std::string(50, 'b'));
    const std::string closed = fstest::Join(top, "closed");
    fstest::Unreadable lock(closed);
    ASSERT_TRUE(lock.ok());
    std::error_code error;
    std::filesystem::permissions(closed, std::filesystem::perms::owner_read, std::filesystem::perm_options::replace,
                                 error);
    ASSERT_FALSE(error);
    EXPECT_EQ(Count(top, "FileCount"), 1u);
    EXPECT_EQ(Count(top, "UnreadableFolders"), 1u);
}

}  // namespace
