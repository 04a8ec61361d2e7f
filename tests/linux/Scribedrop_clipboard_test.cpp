// Scribedrop puts its listing on a real X clipboard: a private Xvfb display, the
// real program with the real Fieldscribe library, and xclip reading the clipboard
// back as any other program would.
#include "Platform.h"
#include "Clipboard.h"
#include "Selection.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using fstest::Join;
using fstest::WriteFile;

// The current environment with DISPLAY set to `display` and no Wayland display.
std::vector<std::string> EnvironmentFor(const std::string& display) {
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string var = *e;
        if (var.rfind("DISPLAY=", 0) != 0 && var.rfind("WAYLAND_DISPLAY=", 0) != 0) vars.push_back(var);
    }
    vars.push_back("DISPLAY=" + display);
    return vars;
}

// Runs a program (looked up on PATH) and returns its exit code and standard output.
int RunOnDisplay(const std::vector<std::string>& args, const std::string& display, std::string& out) {
    std::vector<std::string> vars = EnvironmentFor(display);
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (std::string& v : vars) envp.push_back(&v[0]);
    envp.push_back(nullptr);
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    out.clear();
    if (spawned != 0) {
        close(pipeFds[0]);
        return -1;
    }
    char buf[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) out.append(buf, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// xclip hands its selection to a background process of its own, which takes over the
// clipboard a moment after the setting call returned; read until the expected text
// shows up or a generous deadline passes.
std::string ReadClipboard(const std::string& display, const std::string& expected) {
    std::string clip;
    for (int attempt = 0; attempt < 100; ++attempt) {
        clip.clear();
        if (RunOnDisplay({"xclip", "-o", "-selection", "clipboard"}, display, clip) == 0 &&
            clip == expected)
            break;
        usleep(50 * 1000);
    }
    return clip;
}

// A virtual X display of our own; the server tells us its number once it accepts
// connections, so nothing waits on a clock.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
        const char* argv[] = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "320x200x24",
                              nullptr};
        const int spawned = posix_spawnp(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        if (spawned != 0) {
            pid_ = 0;
            close(ready[0]);
            return;
        }
        std::string number;
        char c;
        while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        close(ready[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~VirtualDisplay() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status;
        waitpid(pid_, &status, 0);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = 0;
    std::string name_;
};

TEST(ScribedropClipboard, ListingReachesTheXClipboardWhole) {
    ASSERT_TRUE(plat::FileExists(fstest::BinFile(fstest::WcxName()))) << "the Fieldscribe library is not built";
    fstest::TempDir dir;
    const std::string app = dir / "app";
    fstest::MakeDir(app);
    fstest::MakeDir(dir / "sel/sub");
    WriteFile(dir / "sel/a.txt", "a");
    WriteFile(dir / "sel/sub/b.txt", "b");
    const std::string exe = Join(app, "scribedrop");
    std::filesystem::copy_file(fstest::BinFile("scribedrop"), exe);
    WriteFile(Join(app, "Scribedrop.ini"), "[Main]\nFieldscribe.wcx=" + fstest::BinFile(fstest::WcxName()) + "\n");
    WriteFile(Join(app, "Fieldscribe.ini"), "[Main]\n");
    WriteFile(Join(app, "Scheme.ini"),
              "[names]\nUse=ck\nName=%N\nDirectoryText=%N\n"
              "[framed]\nUse=acg\nHeader=Files of %P\nName=- %N\nfooter=end\n");
    WriteFile(dir / "list.txt", (dir / "sel") + "/\n");

    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";

    struct Case {
        std::string scheme, expected;
    } cases[] = {
        // The listing's last bytes, the line end included, reach the clipboard.
        {"names", "sel/\r\nsel/a.txt\r\nsel/sub/\r\nsel/sub/b.txt\r\n"},
        // A second listing replaces the first; the footer ends without a line break.
        {"framed", "Files of " + dir.path() + "/\r\n- sel/a.txt\r\n- sel/sub/b.txt\r\nend"},
    };
    for (const auto& c : cases) {
        std::string out;
        ASSERT_EQ(RunOnDisplay({exe, "/L=" + (dir / "list.txt"), "/S=" + c.scheme}, display.name(), out), 0) << c.scheme;
        EXPECT_EQ(out, "");
        EXPECT_EQ(ReadClipboard(display.name(), c.expected), c.expected) << c.scheme;
    }
}

TEST(ScribedropClipboard, CopyStreamToClipboardTakesTheTextUpToSizeAndNul) {
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    fstest::SetEnv("DISPLAY", display.name());
    fstest::UnsetEnv("WAYLAND_DISPLAY");
    using namespace std::string_literals;
    struct Case {
        std::string stream;
        size_t size;
        std::string expected;
    } cases[] = {
        {"line 1\r\nline 2\r\n", 16, "line 1\r\nline 2\r\n"},
        {"abcdef", 4, "abcd"},
        {"abc\0def"s, 7, "abc"},
    };
    for (const auto& c : cases) {
        std::string error;
        ASSERT_TRUE(scribedrop::CopyStreamToClipboard(c.stream, c.size, error)) << error;
        EXPECT_EQ(ReadClipboard(display.name(), c.expected), c.expected);
    }
    fstest::UnsetEnv("DISPLAY");
}

}  // namespace
