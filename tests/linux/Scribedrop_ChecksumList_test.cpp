// The ready schemes SHA256SUMS and FolderSizes through the real Scribedrop and the
// real fileprops: a checksum list of a tree of awkward names that the coreutils'
// sha256sum writes the same and verifies with -c, and folder totals that agree with
// du over a tree listed with a depth limit.
#include "FirstUse.h"
#include "Platform.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace stdfs = std::filesystem;
using fstest::Join;
using fstest::WriteFile;

// Runs a shell command line; its exit code.
int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// A path quoted for the shell.
std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class ChecksumList : public ::testing::Test {
protected:
    void SetUp() override {
        if (Shell("command -v sha256sum >/dev/null && command -v du >/dev/null") != 0)
            GTEST_SKIP() << "no coreutils";
        app_ = root_ / "app";
        fstest::MakeDir(app_);
        exe_ = Join(app_, "scribedrop");
        stdfs::copy_file(fstest::BinFile("scribedrop"), exe_);
        WriteFile(Join(app_, "Scribedrop.ini"), "[Main]\npathSend2Wdx=" + Join(app_, "contplug.ini") +
                                                    "\nFieldscribe.ini=" + Join(app_, "Fieldscribe.ini") +
                                                    "\nFieldscribe.wcx=" + fstest::BinFile("Fieldscribe.wcx") + "\n");
        WriteFile(Join(app_, "Fieldscribe.ini"),
                  "[Main]\n[PluginList]\nfileprops.wdx=" + fstest::BinFile("fileprops.wdx") + "\n");
        // The ready schemes as shipped, and FolderSizes again with a depth limit.
        WriteFile(Join(app_, "Scheme.ini"), std::string(fs::kStarterSchemes) +
                                                "\n[FolderSizesOneDeep]\n" + Section("FolderSizes") +
                                                "Use=\"akl\"\nRecursionDepth=1\n");
    }
    // The keys of a ready scheme but its Use, as a scheme file holds them.
    static std::string Section(const std::string& name) {
        const std::string all = fs::kStarterSchemes;
        const size_t start = all.find("[" + name + "]");
        EXPECT_NE(start, std::string::npos) << name;
        const size_t body = all.find('\n', start) + 1;
        const size_t end = all.find("\n[", body);
        std::string keys;
        for (const std::string& line : LinesOf(all.substr(body, end == std::string::npos ? end : end - body + 1)))
            if (line.rfind("Use=", 0) != 0) keys += line + "\n";
        return keys;
    }
    // Scribedrop run in `folder` on the selection `selected`; its exit code.
    // `wrapper` is a command line put in front of the program's.
    int Scribedrop(const std::string& folder, const std::string& selected, const std::string& scheme,
                   const std::string& target, const std::string& wrapper = "") {
        return Shell("cd " + Quoted(folder) + " && printf '%s\\n' " + Quoted(selected) + " | " + wrapper +
                     Quoted(exe_) +
                     " /S=" + scheme + " /O=" + Quoted(target) + " 2>" + Quoted(root_ / "err.txt"));
    }

    fstest::TempDir root_;
    std::string app_, exe_;
};

TEST_F(ChecksumList, Sha256SumsReadsBackWithSha256sum) {
    const std::string data = root_ / "data";
    fstest::MakeDir(Join(data, "folder one/deeper"));
    fstest::MakeDir(Join(data, "back\\slash folder"));
    const char* const names[] = {"plain.txt", "with space.txt", "back\\slash.txt", "new\nline.txt",
                                 "empty", "carriage\rreturn", "tab\tname", "-dash",
                                 "Gr\xC3\xBC\xC3\x9F" "e.txt", "folder one/deeper/inner.txt",
                                 "back\\slash folder/x\\y\n.txt", "folder one/a.txt"};
    for (size_t i = 0; i < std::size(names); ++i)
        WriteFile(Join(data, names[i]), std::string(i * 1000, char('a' + i)));

    const std::string list = root_ / "SHA256SUMS";
    ASSERT_EQ(Scribedrop(root_.path(), data + "/", "SHA256SUMS", list), 0) << fstest::ReadFile(root_ / "err.txt");
    // sha256sum over the same files, named from the same folder.
    ASSERT_EQ(Shell("cd " + Quoted(root_.path()) + " && find data -type f -print0 | xargs -0 sha256sum >" +
                    Quoted(root_ / "expected")),
              0);
    std::vector<std::string> got = LinesOf(fstest::ReadFile(list));
    std::vector<std::string> expected = LinesOf(fstest::ReadFile(root_ / "expected"));
    ASSERT_EQ(expected.size(), std::size(names));
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    // And sha256sum checks every file of it, strict about the format.
    EXPECT_EQ(Shell("cd " + Quoted(root_.path()) + " && sha256sum --strict --quiet -c " + Quoted(list)), 0);
    // A file changed since: the check fails, so it did check.
    WriteFile(Join(data, "plain.txt"), "changed");
    EXPECT_NE(Shell("cd " + Quoted(root_.path()) + " && sha256sum --strict --quiet -c " + Quoted(list) +
                    " >/dev/null 2>&1"),
              0);
}

// A file that cannot be read has no hash: its line is left out, so the list of the
// files that could be read still verifies, strictly.
TEST_F(ChecksumList, Sha256SumsLeavesOutAFileThatCannotBeRead) {
    const std::string data = root_ / "data";
    fstest::MakeDir(Join(data, "sub"));
    for (const char* f : {"before.txt", "locked.bin", "sub/after.txt", "sub/back\\slash"})
        WriteFile(Join(data, f), std::string("bytes of ") + f);
    // Root gets its power over permissions back when it starts a program; taken out of
    // the bounding set, it stays away from Scribedrop too.
    std::string wrapper;
    if (geteuid() == 0) {
        if (Shell("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "root without setpriv";
        wrapper = "setpriv --bounding-set=-dac_override,-dac_read_search ";
    }
    const std::string list = root_ / "SHA256SUMS";
    {
        fstest::Unreadable locked(Join(data, "locked.bin"));
        ASSERT_TRUE(locked.ok());
        ASSERT_EQ(Scribedrop(root_.path(), data + "/", "SHA256SUMS", list, wrapper), 0)
            << fstest::ReadFile(root_ / "err.txt");
    }
    const std::vector<std::string> lines = LinesOf(fstest::ReadFile(list));
    EXPECT_EQ(lines.size(), 3u);
    for (const std::string& line : lines) EXPECT_EQ(line.find("locked"), std::string::npos) << line;
    EXPECT_EQ(Shell("cd " + Quoted(root_.path()) + " && sha256sum --strict --quiet -c " + Quoted(list)), 0);
}

TEST_F(ChecksumList, FolderSizesAgreeWithDuAtAnyDepthLimit) {
    const std::string data = root_ / "data";
    for (const char* f : {"a/b/c/d", "a/empty", "e/f", "g"}) fstest::MakeDir(Join(data, f));
    int n = 0;
    for (const char* f : {"a/1", "a/b/2", "a/b/c/d/3", "a/b/c/d/4", "e/f/5", "g/6"})
        WriteFile(Join(data, f), std::string(size_t(++n) * 4099, 'x'));
    // du counts folders' own sizes and links too; the regular files alone are what
    // TotalSize sums: du -b over the files found below each folder.
    auto expectedBytes = [&](const std::string& folder) {
        const std::string out = root_ / "du.txt";
        Shell("find " + Quoted(folder) + " -type f -print0 | du -b --apparent-size -c --files0-from=- | tail -1 >" +
              Quoted(out));
        return std::strtoull(fstest::ReadFile(out).c_str(), nullptr, 10);
    };
    for (const char* scheme : {"FolderSizes", "FolderSizesOneDeep"}) {
        SCOPED_TRACE(scheme);
        const std::string listing = root_ / (std::string(scheme) + ".txt");
        ASSERT_EQ(Scribedrop(root_.path(), data + "/", scheme, listing), 0) << fstest::ReadFile(root_ / "err.txt");
        const std::vector<std::string> lines = LinesOf(fstest::ReadFile(listing));
        ASSERT_FALSE(lines.empty());
        size_t checked = 0;
        for (size_t i = 1; i < lines.size(); ++i) {  // after the header
            std::vector<std::string> cells;
            std::stringstream row(lines[i]);
            for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
            ASSERT_EQ(cells.size(), 5u) << lines[i];
            const std::string folder = Join(root_.path(), cells[0]);
            EXPECT_EQ(std::strtoull(cells[1].c_str(), nullptr, 10), expectedBytes(folder)) << cells[0];
            ++checked;
        }
        // Every folder, or those within the limit; the totals always reach all depths.
        if (std::string(scheme) == "FolderSizes") {
            EXPECT_EQ(checked, 9u);
        } else {
            EXPECT_GT(checked, 0u);
            EXPECT_LT(checked, 9u);
        }
    }
}

}  // namespace
