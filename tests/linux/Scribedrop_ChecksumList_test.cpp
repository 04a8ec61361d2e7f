// The ready schemes SHA256SUMS and FolderSizes through the real Scribedrop and the
// real fileprops: a checksum list of a tree of awkward names that the coreutils'
// sha256sum writes the same and verifies with -c (a file it cannot read left out),
// Ctrl+C in the middle of a long hash, and folder totals that agree with du over a
// tree listed with a depth limit.
#include "FirstUse.h"
#include "Platform.h"
#include "Scribedrop.h"
#include "SpawnAsShell.h"
#include "TestSupport.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ProgramCopy.h"
#include "ShellCommand.h"

namespace {

namespace stdfs = std::filesystem;
using fstest::Join;
using fstest::Quoted;
using fstest::Shell;
using fstest::WriteFile;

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
        exe_ = fstest::InstallScribedrop(app_, fstest::SettingsWithFileprops());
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

// Only a regular file that can be read has a hash: a file that cannot be read, one
// in a folder that cannot be searched, a pipe, a socket and a link to a device each
// have no line (a line without a hash fails sha256sum --strict), each is named on
// standard error, and the exit code says the list is not complete, so a script does
// not take it for a checked tree.
TEST_F(ChecksumList, Sha256SumsLeavesOutAndNamesWhatIsNoReadableFile) {
    const std::string data = root_ / "data";
    fstest::MakeDir(Join(data, "sub"));
    fstest::MakeDir(Join(data, "closed"));
    for (const char* f : {"before.txt", "locked.bin", "sub/after.txt", "sub/back\\slash", "closed/inside.txt"})
        WriteFile(Join(data, f), std::string("bytes of ") + f);
    ASSERT_EQ(mkfifo(Join(data, "pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/null", Join(data, "device-link").c_str()), 0);
    // A socket bound in the tree (its path is short enough: the test folder is).
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = Join(data, "sock");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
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
        // Names can be read in "closed", but nothing of its entries examined.
        ASSERT_EQ(chmod(Join(data, "closed").c_str(), 0600), 0);
        EXPECT_EQ(Scribedrop(root_.path(), data + "/", "SHA256SUMS", list, wrapper), scribedrop::kExitSomeLeftOut)
            << fstest::ReadFile(root_ / "err.txt");
        chmod(Join(data, "closed").c_str(), 0700);
    }
    close(sock);
    const std::vector<std::string> lines = LinesOf(fstest::ReadFile(list));
    EXPECT_EQ(lines.size(), 3u) << fstest::ReadFile(list);
    for (const std::string& line : lines)
        for (const char* gone : {"locked", "pipe", "sock", "device", "inside"})
            EXPECT_EQ(line.find(gone), std::string::npos) << line;
    EXPECT_EQ(Shell("cd " + Quoted(root_.path()) + " && sha256sum --strict --quiet -c " + Quoted(list)), 0);
    const std::string err = fstest::ReadFile(root_ / "err.txt");
    for (const char* named : {"locked.bin", "pipe", "sock", "device-link"})
        EXPECT_NE(err.find(Join(data, named) + ": left out of the listing"), std::string::npos)
            << named << "\n" << err;
    EXPECT_NE(err.find("5 entries were left out"), std::string::npos) << err;
}

// Scribedrop says what the plug-in tells of a listing besides its bytes: how many
// lines a plain scheme cut (with the first one's entry) and a field its plug-in does
// not have; a data scheme's lines are whole.
TEST_F(ChecksumList, CutLinesAndUnknownFieldsAreNamed) {
    const std::string data = root_ / "data";
    std::string deep = Join(data, std::string(200, 'd'));
    for (int i = 0; i < 5; ++i) deep = Join(deep, std::string(200, 'd'));
    fstest::MakeDir(deep);
    WriteFile(Join(deep, "file.txt"), "abc");
    WriteFile(Join(app_, "Scheme.ini"), std::string(fs::kStarterSchemes) +
                                            "\n[Typo]\nUse=c\nName=\"%N ;@Mod=Sise.bytes@fileprops.wdx\"\n");
    const std::string out = root_ / "out.txt";
    ASSERT_EQ(Scribedrop(root_.path(), data + "/", "Paths", out), 0) << fstest::ReadFile(root_ / "err.txt");
    const std::string err = fstest::ReadFile(root_ / "err.txt");
    // Every line that reached the capacity was cut, and they are counted.
    size_t cut = 0;
    for (const std::string& line : LinesOf(fstest::ReadFile(out))) {
        EXPECT_LE(line.size(), 1024u);
        cut += line.size() == 1024;
    }
    ASSERT_GT(cut, 0u);
    EXPECT_NE(err.find(std::to_string(cut) + (cut == 1 ? " line was" : " lines were") +
                       " cut to the scheme's capacity, the first for " + data),
              std::string::npos)
        << err;

    ASSERT_EQ(Scribedrop(root_.path(), data + "/", "JSONLines", out), 0) << fstest::ReadFile(root_ / "err.txt");
    EXPECT_EQ(fstest::ReadFile(root_ / "err.txt"), "");
    EXPECT_NE(fstest::ReadFile(out).find(Join(deep.substr(root_.path().size() + 1), "file.txt")), std::string::npos);

    ASSERT_EQ(Scribedrop(root_.path(), data + "/", "Typo", out), 0) << fstest::ReadFile(root_ / "err.txt");
    EXPECT_EQ(LinesOf(fstest::ReadFile(root_ / "err.txt")).front(),
              "scribedrop: no field Sise.bytes@fileprops.wdx: its plug-in does not have it, so its values are empty");
}

// Hidden folders (a dot starts their name) are left out of the walk with all below
// them, while hidden files are listed; /H, or the scheme's HiddenFolders=1, walks into
// them too, and then the listing counts what FolderSizes counts.
TEST_F(ChecksumList, HiddenFoldersAreWalkedWhenAskedFor) {
    const std::string data = root_ / "data";
    for (const char* f : {"a.txt", ".dotfile", ".hid/b.txt", ".hid/deeper/c.txt", "vis/d.txt"}) {
        fstest::MakeDir(fs::ExtractFilePath(Join(data, f)));
        WriteFile(Join(data, f), "x");
    }
    WriteFile(Join(app_, "Scheme.ini"), std::string(fs::kStarterSchemes) + "\n[PathsAll]\n" + Section("Paths") +
                                            "Use=\"ck\"\nHiddenFolders=1\n");
    const std::string out = root_ / "out.txt";
    auto listed = [&](const std::string& scheme, const std::string& options) {
        EXPECT_EQ(Shell("cd " + Quoted(root_.path()) + " && printf '%s\\n' " + Quoted(data + "/") + " | " +
                        Quoted(exe_) + " " + options + " /S=" + scheme + " /O=" + Quoted(out)),
                  0);
        std::vector<std::string> lines = LinesOf(fstest::ReadFile(out));
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    const std::vector<std::string> visible = {"data/", "data/.dotfile", "data/a.txt", "data/vis/", "data/vis/d.txt"};
    const std::vector<std::string> all = {"data/",          "data/.dotfile",          "data/.hid/",
                                          "data/.hid/b.txt", "data/.hid/deeper/",      "data/.hid/deeper/c.txt",
                                          "data/a.txt",     "data/vis/",              "data/vis/d.txt"};
    EXPECT_EQ(listed("Paths", ""), visible);
    EXPECT_EQ(listed("Paths", "/H"), all);
    EXPECT_EQ(listed("PathsAll", ""), all);
    // FolderSizes of the top folder counts the files the listing with /H holds.
    WriteFile(Join(app_, "Scheme.ini"), std::string(fs::kStarterSchemes) + "\n[Top]\nUse=k\nRecursionDepth=0\n" +
                                            "DirectoryText=\"%N ;@Mod=FileCount@fileprops.wdx\"\n");
    EXPECT_EQ(listed("Top", "/H").front(), "data/ 5");
}

// Where the open file `path` of process `pid` has got to; -1 while it is not open.
long long ReadPosition(pid_t pid, const std::string& path) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code error;
    for (const auto& fd : stdfs::directory_iterator(fds, error)) {
        std::error_code gone;
        if (stdfs::read_symlink(fd.path(), gone).string() != path) continue;
        std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + fd.path().filename().string());
        for (std::string key; info >> key;) {
            long long value = -1;
            info >> value;
            if (key == "pos:") return value;
        }
    }
    return -1;
}

// Ctrl+C while a file far too large to hash in a test's time is being hashed: the
// program stops at once, with its own code, and the listing file it was writing
// stays as it was, without a temporary file beside it.
TEST_F(ChecksumList, CtrlCInTheMiddleOfAHashLeavesTheListAsItWas) {
    // Piece by piece: the lines of the small files come first, so the temporary file
    // of the list is open while the large one is hashed.
    WriteFile(Join(app_, "Fieldscribe.ini"), "[Main]\nListingEncoding=utf8\n[PluginList]\nfileprops.wdx=" +
                                                 fstest::BinFile("fileprops.wdx") + "\n");
    const std::string data = root_ / "data";
    fstest::MakeDir(data);
    std::string selection;
    for (int i = 0; i < 1000; ++i) {
        const std::string name = Join(data, std::string(200, 'n') + std::to_string(1000 + i));
        WriteFile(name, std::to_string(i));
        selection += name + "\n";
    }
    // A sparse file: no disk space, but every byte of it is read for the hash.
    const std::string large = Join(data, "large.bin");
    const long long largeSize = 1ll << 40;
    {
        std::error_code error;
        std::ofstream(large).close();
        stdfs::resize_file(large, uintmax_t(largeSize), error);
        if (error) GTEST_SKIP() << "no sparse file of 1 TiB here: " << error.message();
    }
    selection += large + "\n";
    WriteFile(root_ / "selection.txt", selection);
    fstest::MakeDir(root_ / "out");
    const std::string target = root_ / "out/list.sha256";
    WriteFile(target, "the list as it was\n");

    // Started with the stop signals as a shell leaves them.
    std::string listArg = "/L=" + (root_ / "selection.txt"), schemeArg = "/S=SHA256SUMS",
                outputArg = "/O=" + target;
    const std::string errors = root_ / "err.txt";
    char* argv[] = {&exe_[0], &listArg[0], &schemeArg[0], &outputArg[0], nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = fstest::SpawnAsShell(pid, exe_, &actions, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0) << std::strerror(spawned);

    int status = 0;
    bool ended = false;
    // Whether the program has ended, waiting at most that long.
    auto endsWithin = [&](std::chrono::seconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!ended) {
            pid_t got = waitpid(pid, &status, WNOHANG);
            if (got == pid || (got < 0 && errno != EINTR)) ended = true;
            if (ended || std::chrono::steady_clock::now() >= until) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return ended;
    };
    struct Reaper {
        pid_t pid;
        bool& ended;
        ~Reaper() {
            if (ended) return;
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } reaper{pid, ended};

    // Inside the hash: a good part of the large file read, far from all of it. The
    // bound only keeps a broken run from holding the test forever.
    const long long inside = 64ll << 20;
    long long position = -1;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while ((position = ReadPosition(pid, large)) < inside && std::chrono::steady_clock::now() < giveUp)
        if (endsWithin(std::chrono::seconds(0))) break;
    ASSERT_GE(position, inside) << (ended ? "the program ended first: " : "no hash under way: ")
                                << fstest::ReadFile(errors);
    std::vector<std::string> beside;
    for (const auto& entry : stdfs::directory_iterator(root_ / "out")) beside.push_back(entry.path().filename());
    ASSERT_EQ(beside.size(), 2u) << "the list's temporary file is not open";

    ASSERT_EQ(kill(pid, SIGINT), 0);
    // A liveness guard, not a measure of speed: the rest of the hash takes far longer.
    EXPECT_TRUE(endsWithin(std::chrono::seconds(60))) << "still running after Ctrl+C";
    if (!ended) return;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), scribedrop::kExitInterrupted) << fstest::ReadFile(errors);
    EXPECT_NE(fstest::ReadFile(errors).find("stopped by SIGINT"), std::string::npos) << fstest::ReadFile(errors);
    EXPECT_EQ(fstest::ReadFile(target), "the list as it was\n");
    beside.clear();
    for (const auto& entry : stdfs::directory_iterator(root_ / "out")) beside.push_back(entry.path().filename());
    EXPECT_EQ(beside, std::vector<std::string>{"list.sha256"});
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
