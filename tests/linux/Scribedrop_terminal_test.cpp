// Scribedrop on a terminal: the real program, its standard error on a pseudo-terminal,
// shows its progress line while a long run goes on and leaves the screen clean
// however the run ends; with standard error a file, or with /Q, it writes exactly the
// bytes it always wrote. The run is held at two files by the gate plug-in (inside
// the plug-in's value, as a long hash would hold it) until the test lets it on.
#include "Platform.h"
#include "ProgramCopy.h"
#include "SpawnAsShell.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <pty.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace stdfs = std::filesystem;
using fstest::Join;
using fstest::WriteFile;

const char kErase[] = "\r\x1b[K";

// Where the program's standard error goes; with BothToTerminal standard output too.
enum class ErrorTo { Terminal, File, BothToTerminal };

// The program started with standard error on a fresh pseudo-terminal of 200 columns,
// or in a file; what reaches the terminal is collected while it runs.
class StartedProgram {
public:
    StartedProgram(const std::string& exe, const std::vector<std::string>& args, ErrorTo to,
                   const std::string& errorFile) {
        int slave = -1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (to != ErrorTo::BothToTerminal) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        if (to != ErrorTo::File) {
            struct winsize size {};
            size.ws_row = 24;
            size.ws_col = 200;
            if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
                ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
                posix_spawn_file_actions_destroy(&actions);
                return;
            }
            fcntl(master_, F_SETFD, FD_CLOEXEC);
            fcntl(slave, F_SETFD, FD_CLOEXEC);
            posix_spawn_file_actions_adddup2(&actions, slave, 2);
            if (to == ErrorTo::BothToTerminal) posix_spawn_file_actions_adddup2(&actions, slave, 1);
        } else {
            posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int spawned = fstest::SpawnAsShell(pid_, exe, &actions, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (slave >= 0) close(slave);  // the program holds the only one: its end ends the reading
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << exe << ": " << std::strerror(spawned);
            pid_ = 0;
            return;
        }
        if (master_ >= 0) reader_ = std::thread([this] { Read(); });
    }
    ~StartedProgram() {
        if (pid_ > 0 && !Ended()) kill(pid_, SIGKILL);
        Wait();
        if (master_ >= 0) close(master_);
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    void Signal(int signal) { kill(pid_, signal); }
    bool Ended() { return Reap(WNOHANG); }
    // The exit code, once the program has ended.
    int Wait() {
        Reap(0);
        if (reader_.joinable()) reader_.join();
        return code_;
    }
    std::string Terminal() {
        std::lock_guard<std::mutex> hold(lock_);
        return terminal_;
    }

private:
    void Read() {
        char buf[4096];
        for (;;) {
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;  // EIO: the program and its terminal are gone
            std::lock_guard<std::mutex> hold(lock_);
            terminal_.append(buf, size_t(n));
        }
    }
    bool Reap(int flags) {
        if (reaped_ || pid_ <= 0) return true;
        reaped_ = fstest::ReapChild(pid_, flags, code_);
        return reaped_;
    }

    pid_t pid_ = 0;
    int master_ = -1;
    bool reaped_ = false;
    int code_ = -1;
    std::mutex lock_;
    std::string terminal_;
    std::thread reader_;
};

// Splits what a terminal received between two fixed texts into progress lines: each
// "\r<text>\x1b[K", the text on one line. False when something else is there.
bool ProgressLines(std::string between, std::vector<std::string>& texts) {
    texts.clear();
    const std::string end = "\x1b[K";
    while (!between.empty()) {
        const size_t stop = between.find(end);
        if (between[0] != '\r' || stop == std::string::npos) return false;
        const std::string text = between.substr(1, stop - 1);
        if (text.find_first_of("\r\n\x1b") != std::string::npos) return false;
        texts.push_back(text);
        between.erase(0, stop + end.size());
    }
    return true;
}

bool StartsWith(const std::string& s, const std::string& start) { return s.rfind(start, 0) == 0; }
bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

class TerminalRun : public ::testing::Test {
protected:
    void SetUp() override {
        app_ = root_ / "app";
        exe_ = fstest::InstallScribedrop(app_, "[Main]\nRun=1\nListingEncoding=utf8\n[PluginList]\ngate.wdx=" +
                                                    fstest::BinFile(fstest::WdxName("testplugin_gate")) + "\n");
        // A scheme that hashes files gets the bytes listed on its progress line (no
        // fileprops is catalogued here: the item writes its error text, the same in every
        // run).
        WriteFile(Join(app_, "Scheme.ini"),
                  "[gated]\nUse=ck\nName=\"@Mod=%N=;Name@gate.wdx; ;@Mod=SHA256@fileprops.wdx\"\nDirectoryText=%N\n");
        // Walked in this order: data/, a.txt, gate1.txt, z.txt, sub/, sub/gate2.txt.
        fstest::MakeDir(root_ / "data/sub");
        WriteFile(root_ / "data/a.txt", std::string(1000, 'a'));
        WriteFile(root_ / "data/gate1.txt", "");
        WriteFile(root_ / "data/z.txt", std::string(2000, 'z'));
        WriteFile(root_ / "data/sub/gate2.txt", "");
        // A file that is not there: named on standard error before the listing starts.
        WriteFile(root_ / "list.txt", (root_ / "gone.txt") + "\n" + (root_ / "data/") + "\n");
        complaint_ = "scribedrop: no file or folder " + (root_ / "gone.txt") + " (listed all the same)";
        fstest::MakeDir(root_ / "out");
        target_ = root_ / "out/listing.txt";
        gate_ = root_ / "gate.flag";
        fstest::SetEnv("FSTEST_WDX_GATE", gate_);
    }
    void TearDown() override { fstest::UnsetEnv("FSTEST_WDX_GATE"); }

    std::unique_ptr<StartedProgram> Start(ErrorTo to, bool quiet = false) {
        const std::string output = to == ErrorTo::BothToTerminal ? "-" : target_;
        std::vector<std::string> args{"/L=" + (root_ / "list.txt"), "/S=gated", "/O=" + output};
        if (quiet) args.push_back("/Q");
        return std::make_unique<StartedProgram>(exe_, args, to, root_ / "errors.txt");
    }
    // Waits until the program stands at a gate; false when it ended before.
    bool AtTheGate(StartedProgram& program) {
        for (int step = 0; step < 12000; ++step) {
            if (plat::FileExists(gate_)) return true;
            if (program.Ended()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void OpenTheGate() { stdfs::remove(stdfs::u8path(gate_)); }
    // Holds the program at the first gate for longer than the progress line waits
    // between updates, so the next entry brings one; lets it on to the second gate.
    bool ToTheSecondGate(StartedProgram& program) {
        if (!AtTheGate(program)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        OpenTheGate();
        return AtTheGate(program);
    }
    // The progress line the entry after the first gate brings: the four entries before
    // it (the missing file counts, as it is listed), the bytes of a.txt, its folder.
    void ExpectTheLineAfterTheFirstGate(const std::vector<std::string>& lines) {
        const std::string folder = root_ / "data/";
        bool seen = false;
        for (const std::string& line : lines)
            seen |= StartsWith(line, "4 entries, ") && EndsWith(line, "/s, 1000 B in " + folder);
        EXPECT_TRUE(seen) << ::testing::PrintToString(lines);
    }

    fstest::TempDir root_;
    std::string app_, exe_, target_, gate_, complaint_;
};

TEST_F(TerminalRun, TheProgressLineShowsAndGoesWhenTheRunEnds) {
    std::string listing;
    {
        // Standard error a file: exactly what it always was, however long the run.
        std::unique_ptr<StartedProgram> program = Start(ErrorTo::File);
        ASSERT_TRUE(ToTheSecondGate(*program));
        OpenTheGate();
        EXPECT_EQ(program->Wait(), 0);
        EXPECT_EQ(fstest::ReadFile(root_ / "errors.txt"), complaint_ + "\n");
        listing = fstest::ReadFile(target_);
        EXPECT_NE(listing.find("gate2.txt="), std::string::npos) << listing;
    }
    {
        std::unique_ptr<StartedProgram> program = Start(ErrorTo::Terminal);
        ASSERT_TRUE(ToTheSecondGate(*program)) << program->Terminal();
        OpenTheGate();
        EXPECT_EQ(program->Wait(), 0);
        const std::string screen = program->Terminal();
        // The terminal turns each line end into CR LF.
        ASSERT_TRUE(StartsWith(screen, complaint_ + "\r\n")) << screen;
        ASSERT_TRUE(EndsWith(screen, kErase)) << "the line is not cleared at the end: " << screen;
        std::vector<std::string> lines;
        const size_t start = complaint_.size() + 2;
        EXPECT_TRUE(ProgressLines(screen.substr(start, screen.size() - start - (sizeof kErase - 1)), lines))
            << screen;
        ExpectTheLineAfterTheFirstGate(lines);
        EXPECT_EQ(fstest::ReadFile(target_), listing);
    }
    {
        // The listing on the same terminal: it starts on a clean line too.
        std::unique_ptr<StartedProgram> program = Start(ErrorTo::BothToTerminal);
        ASSERT_TRUE(ToTheSecondGate(*program)) << program->Terminal();
        OpenTheGate();
        EXPECT_EQ(program->Wait(), 0);
        const std::string screen = program->Terminal();
        std::string shown;  // the listing as the terminal shows it, each LF after a CR
        for (char c : listing) shown += c == '\n' ? std::string("\r\n") : std::string(1, c);
        const std::string end = kErase + shown;
        ASSERT_TRUE(StartsWith(screen, complaint_ + "\r\n")) << screen;
        ASSERT_TRUE(EndsWith(screen, end)) << screen;
        std::vector<std::string> lines;
        const size_t start = complaint_.size() + 2;
        EXPECT_TRUE(ProgressLines(screen.substr(start, screen.size() - start - end.size()), lines)) << screen;
        ExpectTheLineAfterTheFirstGate(lines);
    }
    {
        // /Q: nothing but what it always said.
        std::unique_ptr<StartedProgram> program = Start(ErrorTo::Terminal, true);
        ASSERT_TRUE(ToTheSecondGate(*program)) << program->Terminal();
        OpenTheGate();
        EXPECT_EQ(program->Wait(), 0);
        EXPECT_EQ(program->Terminal(), complaint_ + "\r\n");
        EXPECT_EQ(fstest::ReadFile(target_), listing);
    }
}

// Ctrl+C while the plug-in is inside a value, the progress line on the screen: the
// line goes, and the farewell starts on a clean line.
TEST_F(TerminalRun, AnInterruptionSaysWhyOnACleanLine) {
    WriteFile(target_, "old contents");
    std::unique_ptr<StartedProgram> program = Start(ErrorTo::Terminal);
    ASSERT_TRUE(ToTheSecondGate(*program)) << program->Terminal();
    for (int step = 0; step < 12000 && program->Terminal().find("4 entries, ") == std::string::npos; ++step)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    program->Signal(SIGINT);
    for (int step = 0; step < 12000 && !program->Ended(); ++step)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool stopped = program->Ended();
    OpenTheGate();  // lets a program that did not stop finish: the case has failed
    EXPECT_TRUE(stopped) << "the program did not stop";
    EXPECT_EQ(program->Wait(), 11);
    const std::string screen = program->Terminal();
    const std::string farewell = std::string(kErase) +
                                 "scribedrop: stopped by SIGINT (Ctrl+C); the listing is not finished and an "
                                 "output file stays as it was\r\n";
    ASSERT_TRUE(StartsWith(screen, complaint_ + "\r\n")) << screen;
    ASSERT_TRUE(EndsWith(screen, farewell)) << screen;
    std::vector<std::string> lines;
    const size_t start = complaint_.size() + 2;
    EXPECT_TRUE(ProgressLines(screen.substr(start, screen.size() - start - farewell.size()), lines)) << screen;
    ExpectTheLineAfterTheFirstGate(lines);
    EXPECT_EQ(fstest::ReadFile(target_), "old contents");
    std::vector<std::string> names;
    for (const plat::DirEntry& e : plat::ListDirectory(root_ / "out", "*.*", plat::AttrAny)) names.push_back(e.name);
    EXPECT_EQ(names, std::vector<std::string>{"listing.txt"});
}

}  // namespace
