// fileprops' hash fields against digests the system's own tools computed (sha256sum,
// sha1sum, md5sum, zlib's crc32, xxhsum -H2) of the same bytes; one read of a file
// for all the hashes of an entry; a hash stopped by the host.
#include "FilePropsFixture.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace stdfs = std::filesystem;

const char* const kHashFields[] = {"SHA256", "SHA1", "MD5", "CRC32", "XXH128"};

struct Digests {
    std::string sha256, sha1, md5, crc32, xxh128;
    const std::string& of(const std::string& field) const {
        return field == "SHA256" ? sha256 : field == "SHA1" ? sha1 : field == "MD5" ? md5 : field == "CRC32" ? crc32 : xxh128;
    }
};

const Digests kEmpty = {"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
                        "da39a3ee5e6b4b0d3255bfef95601890afd80709", "d41d8cd98f00b204e9800998ecf8427e",
                        "00000000", "99aa06d3014798d86001c324468d497f"};
const Digests kOneByte = {"ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb",
                          "86f7e437faa5a7fce15d1ddcb9eaeaea377667b8", "0cc175b9c0f1b6a831c399e269772661",
                          "e8b7be43", "a96faf705af16834e6c632b61e964e1f"};  // "a"
const Digests kFox = {"d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592",
                      "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12", "9e107d9d372bb6826bd81d3542a419d6",
                      "414fa339", "ddd650205ca3e7fa24a1cc2e3a8a7651"};
const std::string kFoxText = "The quick brown fox jumps over the lazy dog";
// SHA-256 of 256 MiB of zeros.
const std::string kZeros256MiB = "a6d72ac7690f53be6ae46ba88506bd97302a093f7108472bd9efc3cefda06484";

class FilePropsHashes : public FilePropsFixture {
protected:
    // A file of `zeros` zero bytes followed by `tail`, holding no blocks for the zeros
    // where the file system can (made as truncate makes it).
    std::string Sparse(const std::string& name, uint64_t zeros, const std::string& tail) {
        const std::string path = File(name, "");
        stdfs::resize_file(stdfs::u8path(path), zeros);
        std::ofstream f(stdfs::u8path(path), std::ios::binary | std::ios::app);
        f << tail;
        return path;
    }
};

TEST_F(FilePropsHashes, DigestsOfKnownBytes) {
    const std::string empty = File("empty", "");
    const std::string one = File("one.txt", "a");
    const std::string fox = File("fox.txt", kFoxText);
    struct Case {
        std::string path;
        const Digests& expected;
    } cases[] = {{empty, kEmpty}, {one, kOneByte}, {fox, kFox}};
    for (const Case& c : cases)
        for (const char* field : kHashFields) EXPECT_EQ(Value(c.path, field), c.expected.of(field)) << c.path << " " << field;
    // The same in any order, each field asked again: nothing kept is served twice.
    for (const Case& c : cases)
        for (int i = 4; i >= 0; --i) EXPECT_EQ(Value(c.path, kHashFields[i]), c.expected.of(kHashFields[i]));
}

TEST_F(FilePropsHashes, WhatHasNoHash) {
    const std::string folder = Folder("folder");
    const std::string file = File("big", std::string(2 << 20, 'b'));
    const std::string unreadable = File("locked.bin", kFoxText);
    const std::string missing = dir_ / "missing";
    char buffer[1024];
    fstest::Unreadable lock(unreadable);
    ASSERT_TRUE(lock.ok());
    struct Case {
        std::string path;
        int flags;
        int expected;
    } cases[] = {
        {folder, 0, wdx::ft_fieldempty},
        {missing, 0, wdx::ft_fileerror},
        {unreadable, 0, wdx::ft_fileerror},
        // A large file is worth a delay when the host offers one.
        {file, wdx::CONTENT_DELAYIFSLOW, wdx::ft_delayed},
        {file, 0, wdx::ft_string},
    };
    for (const Case& c : cases)
        for (const char* field : kHashFields)
            EXPECT_EQ(Raw(c.path, field, buffer, 0, c.flags), c.expected) << c.path << " " << field;
    for (const char* field : kHashFields) {
        EXPECT_EQ(Value(unreadable, field), "") << field;
        EXPECT_EQ(Value(folder, field, nullptr, true), "") << field;
    }
    // A file without a hash has no line in a checksum list: no name for one either.
    for (const char* field : {"SumsName", "SumsMark"}) {
        EXPECT_EQ(Raw(unreadable, field, buffer, 0, 0), wdx::ft_fileerror) << field;
        EXPECT_EQ(Value(unreadable, field), "") << field;
    }
    EXPECT_EQ(Raw(file, "SumsName", buffer, 0, 0), wdx::ft_string);
}

// A size past 32 bits is carried whole: in the Size field, in the choice to delay a
// hash, and in what tells a file from the one whose digests are kept. The file was
// "end" (3 bytes) when hashed, then grows by exactly 4 GiB with its time stamp kept: a
// size cut to 32 bits would take it for the same file and serve the old digest. The
// file is sparse and read only in part (the hash is stopped): reading 4 GiB took minutes
// under Wine, and the digests' own arithmetic past 2^32 bytes is the libraries', fed
// 256 KiB at a time.
TEST_F(FilePropsHashes, AFilePast4GiB) {
    const std::string fox = File("fox.txt", kFoxText);
    for (const char* field : {"SHA256", "CRC32"}) ASSERT_EQ(Value(fox, field), kFox.of(field));
    const std::string large = File("large.bin", "end");
    const auto stamp = stdfs::last_write_time(stdfs::u8path(large));
    ASSERT_FALSE(Value(large, "SHA256").empty());  // CRC32 of "end" is kept, not served yet

    stdfs::resize_file(stdfs::u8path(large), (uint64_t(4) << 30) + 3);
    std::ofstream(stdfs::u8path(large), std::ios::binary | std::ios::in | std::ios::out).seekp(std::streamoff(uint64_t(4) << 30)) << "end";
    stdfs::last_write_time(stdfs::u8path(large), stamp);
    ASSERT_EQ(Value(fox, "Size"), std::to_string(kFoxText.size()));  // another entry: the status is asked anew
    EXPECT_EQ(Value(large, "Size"), "4294967299");
    char buffer[1024];
    EXPECT_EQ(Raw(large, "CRC32", buffer, 0, wdx::CONTENT_DELAYIFSLOW), wdx::ft_delayed);

    std::atomic<bool> done{false};
    int type = 0;
    std::thread hashing([&] {
        type = Raw(large, "CRC32", buffer);
        done = true;
    });
    while (!done) {
        Stop(large);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    hashing.join();
    EXPECT_EQ(type, wdx::ft_fieldempty) << "served without reading: " << buffer;
}

// A host's stop ends a hash at its next block: the value comes back empty, and is not
// kept, so the next request computes it whole.
TEST_F(FilePropsHashes, AStoppedHashIsEmptyAndNotKept) {
    const std::string large = Sparse("zeros.bin", uint64_t(256) << 20, "");
    std::atomic<bool> done{false};
    int type = 0;
    char buffer[1024];
    std::thread hashing([&] {
        type = Raw(large, "SHA256", buffer);
        done = true;
    });
    // Asked until the hash has ended: a stop that comes before the hash starts is
    // forgotten by it, one that comes while it runs ends it.
    while (!done) {
        Stop(large);
        std::this_thread::yield();
    }
    hashing.join();
    EXPECT_EQ(type, wdx::ft_fieldempty);
    EXPECT_EQ(Value(large, "SHA256"), kZeros256MiB);
}

// The hashes of one entry share one read of the file; the set of hashes a pass computes
// grows with the fields asked of the run.
TEST_F(FilePropsHashes, OneReadPerEntryForAllItsHashes) {
    Load("fileprops_counting");
    const std::string fox = File("fox.txt", kFoxText);
    const std::string one = File("one.txt", "a");
    const std::string empty = File("empty", "");
    const long long start = Reads(0);
    struct Step {
        std::string path, field, expected;
        long long reads;  // since the start
    } steps[] = {
        {fox, "SHA256", kFox.sha256, 1},
        {fox, "MD5", kFox.md5, 2},  // a hash not asked before: read again, for both
        {one, "SHA256", kOneByte.sha256, 3},
        {one, "MD5", kOneByte.md5, 3},  // from the same read
        {empty, "MD5", kEmpty.md5, 4},
        {empty, "SHA256", kEmpty.sha256, 4},
        {empty, "SHA256", kEmpty.sha256, 5},  // asked again: read again
        {one, "MD5", kOneByte.md5, 6},        // another file: read
        {one, "XXH128", kOneByte.xxh128, 7},
        {one, "SHA256", kOneByte.sha256, 7},
        {one, "MD5", kOneByte.md5, 7},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(Value(s.path, s.field), s.expected) << s.path << " " << s.field;
        EXPECT_EQ(Reads(0) - start, s.reads) << s.path << " " << s.field;
    }
    // A new run (the plug-in handed its parameters again) starts with no hashes kept.
    Load("fileprops_counting");
    const long long again = Reads(0);
    EXPECT_EQ(Value(one, "SHA256"), kOneByte.sha256);
    EXPECT_EQ(Value(one, "MD5"), kOneByte.md5);
    EXPECT_EQ(Reads(0) - again, 2);
}

// A checksum-list line asks the mark, the hash and the name of one file. The first
// line opens its file once to learn it can be read and once for its hash; once a hash
// has been asked, the mark's look is the hash pass itself, so every later line opens
// its file once. An answer is served once.
TEST_F(FilePropsHashes, AChecksumLineOpensItsFileOnce) {
    Load("fileprops_counting");
    const std::string fox = File("fox.txt", kFoxText);
    const std::string dog = File("dog.txt", kFoxText);
    const std::string locked = File("locked.bin", kFoxText);
    fstest::Unreadable lock(locked);
    ASSERT_TRUE(lock.ok());
    const long long hashes = Reads(0), checks = Reads(2);
    struct Step {
        std::string path, field;
        long long hashReads, checks;  // since the start
    } steps[] = {
        {fox, "SumsMark", 0, 1},  // no hash asked yet: an open to learn it can be read
        {fox, "SHA256", 1, 1},
        {fox, "SumsName", 1, 1},  // the hash pass read it: readable
        {fox, "SumsName", 1, 2},  // asked again, just hashed: opened again
        {dog, "SumsMark", 2, 2},  // the hash pass answers the mark ...
        {dog, "SHA256", 2, 2},    // ... and the hash
        {dog, "SumsName", 2, 2},  // ... and the name: one open for the line
        {locked, "SumsMark", 3, 2},
        {locked, "SHA256", 3, 2},  // found unreadable a moment ago: not tried again
        {locked, "SumsName", 3, 2},
        {fox, "SHA256", 4, 2},  // a hash first, then the mark and the name
        {fox, "SumsMark", 4, 2},
        {fox, "SumsName", 4, 3},
    };
    for (const Step& s : steps) {
        const bool readable = s.path != locked;
        char buffer[1024];
        // A name without an escape has no mark.
        const int wanted = !readable ? wdx::ft_fileerror : s.field == "SumsMark" ? wdx::ft_fieldempty : wdx::ft_string;
        EXPECT_EQ(Raw(s.path, s.field, buffer), wanted) << s.path << " " << s.field;
        EXPECT_EQ(Reads(0) - hashes, s.hashReads) << s.path << " " << s.field;
        EXPECT_EQ(Reads(2) - checks, s.checks) << s.path << " " << s.field;
    }
}

// A file changed between two fields of one entry is read again, not served from the
// digests of what it was.
TEST_F(FilePropsHashes, AChangedFileIsReadAgain) {
    // Both hashes asked before, so the first read of the file computes both.
    const std::string other = File("other.txt", kFoxText);
    ASSERT_EQ(Value(other, "SHA256"), kFox.sha256);
    ASSERT_EQ(Value(other, "MD5"), kFox.md5);
    const std::string path = File("changing.txt", "a");
    ASSERT_EQ(Value(path, "SHA256"), kOneByte.sha256);
    fstest::WriteFile(path, kFoxText);
    EXPECT_EQ(Value(path, "MD5"), kFox.md5);
    EXPECT_EQ(Value(path, "SHA256"), kFox.sha256);
}

// Names as the coreutils' checksum lists write them: relative to the current folder
// when below it, '/' between folders, and a backslash, line feed or carriage return
// escaped, with the mark that starts such a line.
TEST_F(FilePropsHashes, NamesAsChecksumListsWriteThem) {
    const std::string D(1, plat::PathDelim());
    fstest::TempDir elsewhere;
    const std::string outside = elsewhere / "far.txt";
    std::string outsideName = outside;
    std::replace(outsideName.begin(), outsideName.end(), plat::PathDelim(), '/');
    struct Case {
        std::string path, name, mark;
    } cases[] = {
        {dir_ / "plain.txt", "plain.txt", ""},
        {dir_ / "sub/deeper/x y.txt", "sub/deeper/x y.txt", ""},
        {outside, outsideName, ""},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    if (plat::PathDelim() == '/') {
        all.push_back({dir_ / "back\\slash", "back\\\\slash", "\\"});
        all.push_back({dir_ / "new\nline", "new\\nline", "\\"});
        all.push_back({dir_ / "sub/carriage\rreturn", "sub/carriage\\rreturn", "\\"});
        all.push_back({dir_ / "tab\tname", "tab\tname", ""});
    }
    // Only a regular file that can be read has a name in a checksum list.
    fstest::MakeDir(dir_ / "sub/deeper");
    for (const Case& c : all) fstest::WriteFile(c.path, "x");
    const stdfs::path saved = stdfs::current_path();
    stdfs::current_path(stdfs::u8path(dir_.path()));
    for (const Case& c : all) {
        EXPECT_EQ(Value(c.path, "SumsName"), c.name) << c.path;
        EXPECT_EQ(Value(c.path, "SumsMark"), c.mark) << c.path;
    }
    stdfs::current_path(saved);
}

}  // namespace
