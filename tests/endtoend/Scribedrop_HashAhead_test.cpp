// A full snapshot's hashes read ahead on a second thread, through fileprops loaded as
// the program loads it, over real files: each line gets its own file's hash in the
// order of the lines, a file that cannot be read is an empty hash at its own line,
// and a file that changed after it was read ahead is read again for its line.
#include "FilepropsHashes.h"
#include "HashAhead.h"
#include "Platform.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using scribedrop::FilepropsHashes;
using scribedrop::HashAhead;

const std::string kEmpty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
const std::string kOneA = "ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb";  // "a"
const std::string kOneB = "3e23e8160039594a33894f6564e1b1348bbd7a0088d42c4acb73eeaed59c009d";
const std::string kOneC = "2e7d2c03a9507ae265ecf5b5356885a53393a2029d241394997265a1a25aefc6";
const std::string kFox = "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592";
const std::string kFoxText = "The quick brown fox jumps over the lazy dog";

class HashAheadTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string ini = dir_ / "Fieldscribe.ini";
        fstest::WriteFile(ini, "[Main]\n[PluginList]\nfileprops.wdx=" + fstest::BinFile(fstest::WdxName("fileprops")) + "\n");
        std::string error;
        ASSERT_TRUE(here_.Load(ini, dir_ / "contplug.ini", error)) << error;
        ASSERT_TRUE(ahead_.Load(ini, dir_ / "contplug.ini", error)) << error;
        fstest::MakeDir(dir_ / "files");
    }
    std::string File(const std::string& name, const std::string& bytes) {
        const std::string path = dir_ / ("files/" + name);
        fstest::WriteFile(path, bytes);
        return path;
    }
    // What the line of the file writes: its size and time as they are now.
    const std::string& Take(HashAhead& hashes, const std::string& path) {
        std::string size, modified;
        here_.Status(path, size, modified);
        return hashes.Take(path, size, modified);
    }

    fstest::TempDir dir_;
    FilepropsHashes here_, ahead_;
};

TEST_F(HashAheadTest, EachLineGetsItsOwnFilesHashInOrder) {
    struct Case {
        std::string name, bytes, before;  // `before`: the bytes while the thread reads, when they change
        std::string sha256;               // empty: no hash (cannot be read)
        bool unreadable = false;
    } cases[] = {
        {"1 empty", "", "", kEmpty},
        {"2 a", "a", "", kOneA},
        {"3 locked", kFoxText, "", "", true},
        {"4 fox", kFoxText, "", kFox},
        // Read ahead as one text, then changed before the line: another size ...
        {"5 grew", kFoxText, "a", kFox},
        // ... and the same size, a later time.
        {"6 same size", "a", "b", kOneA},
    };
    // Many files behind them, so the thread and the lines' thread both read some.
    std::vector<std::string> more;
    for (int i = 0; i < 300; ++i) more.push_back(File("more " + std::to_string(i), i % 2 ? "a" : ""));
    std::vector<std::unique_ptr<fstest::Unreadable>> locks;
    std::vector<std::string> paths;
    for (const Case& c : cases) {
        paths.push_back(File(c.name, c.before.empty() ? c.bytes : c.before));
        if (c.unreadable) {
            // Before the thread starts: it takes the rights of the thread that makes it.
            locks.push_back(std::make_unique<fstest::Unreadable>(paths.back()));
            ASSERT_TRUE(locks.back()->ok());
        }
    }
    HashAhead hashes(here_, ahead_);
    for (const std::string& path : paths) hashes.Add(path);
    hashes.WaitUntilReadAhead();
    for (size_t i = 0; i < paths.size(); ++i) {
        if (cases[i].before.empty()) continue;
            fstest::WriteFile(paths[i], cases[i].bytes);
            // A change within one tick of the file system's clock shows in the time only when set.
            const auto path = std::filesystem::u8path(paths[i]);
            std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::hours(24));
    }
    for (const std::string& path : more) hashes.Add(path);
    for (size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(Take(hashes, paths[i]), cases[i].sha256) << cases[i].name;
    for (size_t i = 0; i < more.size(); ++i) EXPECT_EQ(Take(hashes, more[i]), i % 2 ? kOneA : kEmpty) << more[i];
    // Both changed files were read ahead, and read again for their lines.
    if (std::thread::hardware_concurrency() >= 2) {
        EXPECT_EQ(hashes.ReadAgain(), 2u);
    }
}

// A line whose file was never added, and files added whose lines never come: each
// line still gets its own file's hash, even beside a file of the same size and time.
TEST_F(HashAheadTest, LinesAndAddedFilesOutOfStep) {
    const std::string a = File("a", "a"), b = File("b", "b"), c = File("c", "c");
    for (const std::string& other : {b, c})
        std::filesystem::last_write_time(std::filesystem::u8path(other),
                                         std::filesystem::last_write_time(std::filesystem::u8path(a)));
    HashAhead hashes(here_, ahead_);
    hashes.Add(a);
    hashes.Add(b);
    hashes.WaitUntilReadAhead();
    EXPECT_EQ(Take(hashes, c), kOneC);  // never added: the ones before it are dropped
    hashes.Add(a);
    hashes.Add(b);
    hashes.Add(c);
    hashes.WaitUntilReadAhead();
    EXPECT_EQ(Take(hashes, b), kOneB);
    EXPECT_EQ(Take(hashes, c), kOneC);
    EXPECT_EQ(Take(hashes, a), kOneA);
}

}  // namespace
