// Shell open on Linux: xdg-open is started directly, without a shell, so an address
// reaches it as one argument whatever it holds.
#include "Platform.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace {

class ShellOpen : public ::testing::Test {
protected:
    // PATH is saved here because tests replace it, and TearDown puts it back.
    void SetUp() override {
        path_ = plat::GetEnv("PATH");
        fstest::MakeDir(dir_ / "bin");
    }
    void TearDown() override { fstest::SetEnv("PATH", path_); }

    // An xdg-open that writes its arguments, one a line, into a file.
    void FakeXdgOpen() {
        const std::string script = dir_ / "bin/xdg-open";
        // The arguments go to args.tmp and are then renamed to args, so WaitForArgs never reads a
        // half-written file.
        fstest::WriteFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                      (dir_ / "args.tmp") + "'\nmv '" + (dir_ / "args.tmp") + "' '" +
                                      (dir_ / "args") + "'\n");
        chmod(script.c_str(), 0755);
    }
    std::string WaitForArgs() {
        // ShellOpen can return before xdg-open has run, so this polls every 20 ms for up to 30
        // seconds; on timeout the text read is whatever the file holds, if anything.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!plat::FileExists(dir_ / "args") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::string text;
        plat::ReadWholeFile(dir_ / "args", text);
        return text;
    }

    std::string path_;
    fstest::TempDir dir_;
};

TEST_F(ShellOpen, HandsTheTargetToXdgOpenAsOneArgument) {
    FakeXdgOpen();
    fstest::SetEnv("PATH", dir_ / "bin" + ":" + path_);
    // Spaces, $(...) and both quote kinds would be split or expanded by a shell; getting back
    // exactly one line shows one untouched argument.
    const std::string target = "mailto:a b@example.org?subject=$(touch x);'\"";
    EXPECT_TRUE(plat::ShellOpen(target));
    EXPECT_EQ(WaitForArgs(), target + "\n");
}

TEST_F(ShellOpen, WithoutXdgOpenNothingIsOpened) {
    // PATH holds only the test's bin folder, and no fake xdg-open is written here.
    fstest::SetEnv("PATH", dir_ / "bin");
    EXPECT_FALSE(plat::ShellOpen("http://example.org/"));
}

TEST_F(ShellOpen, AReplacedOpenerTakesTheCall) {
    std::string seen;
    // The replacement's return value becomes ShellOpen's result; resetting it to nullptr
    // afterwards restores the default for later tests.
    plat::SetShellOpener([&](const std::string& target) {
        seen = target;
        return false;
    });
    EXPECT_FALSE(plat::ShellOpen("http://example.org/"));
    plat::SetShellOpener(nullptr);
    EXPECT_EQ(seen, "http://example.org/");
}

TEST(FileChooser, LinuxHasNoSystemDialogAndAReplacedChooserAnswers) {
    std::string path = "untouched";
    // Without a replaced chooser the call fails and leaves the path as it was.
    EXPECT_FALSE(plat::ChooseFile("TCMD INI|*.ini", "%COMMANDER_PATH%", path));
    EXPECT_EQ(path, "untouched");
    plat::SetFileChooser([](const std::string& filter, const std::string& folder, std::string& chosen) {
        chosen = filter + " in " + folder;
        return true;
    });
    EXPECT_TRUE(plat::ChooseFile("TCMD INI|*.ini", "%COMMANDER_PATH%", path));
    plat::SetFileChooser(nullptr);
    EXPECT_EQ(path, "TCMD INI|*.ini in %COMMANDER_PATH%");
}

}  // namespace
