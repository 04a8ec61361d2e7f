// Directory search with the host's attribute filter, read-only tests and the
// replaceable message box.
#include "Platform.h"
#include "PlatformFaults.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

using fstest::TempDir;
using fstest::WriteFile;

namespace {

std::vector<std::string> Names(const std::vector<plat::DirEntry>& entries) {
    std::vector<std::string> n;
    for (const auto& e : entries) n.push_back(e.name);
    return n;
}

using fstest::MakeHidden;
const std::string kHiddenFile = fstest::HiddenName("hidden.wdx");
const std::string kHiddenDir = fstest::HiddenName("hiddendir");

TEST(ListDirectory, FiltersByAttributesAndMask) {
    TempDir dir;
    WriteFile(dir / "b.wdx", "x");
    WriteFile(dir / "A.WDX", "x");
    WriteFile(dir / "c.txt", "x");
    WriteFile(dir / kHiddenFile, "x");
    MakeHidden(dir / kHiddenFile);
    fstest::MakeDir(dir / "sub");
    fstest::MakeDir(dir / kHiddenDir);
    MakeHidden(dir / kHiddenDir);

    auto plain = Names(plat::ListDirectory(dir.path(), "*.wdx", plat::AttrNone));
    std::sort(plain.begin(), plain.end());
    EXPECT_EQ(plain, (std::vector<std::string>{"A.WDX", "b.wdx"}));

    auto any = plat::ListDirectory(dir.path(), "*.*", plat::AttrAny);
    EXPECT_EQ(any.size(), 6u);
    auto dirs = plat::ListDirectory(dir.path(), "*.*", plat::AttrDirectory);
    auto dirNames = Names(dirs);
    EXPECT_NE(std::find(dirNames.begin(), dirNames.end(), "sub"), dirNames.end());
    EXPECT_EQ(std::find(dirNames.begin(), dirNames.end(), kHiddenDir), dirNames.end());
#ifndef _WIN32
    // Sorted by name, ASCII case ignored, so listings are stable.
    EXPECT_EQ(Names(any), (std::vector<std::string>{".hidden.wdx", ".hiddendir", "A.WDX", "b.wdx",
                                                    "c.txt", "sub"}));
#endif
    EXPECT_TRUE(plat::ListDirectory(dir / "missing", "*.*", plat::AttrAny).empty());
}

TEST(Files, ExistenceAndReadOnly) {
    TempDir dir;
    const std::string f = dir / "f.ini";
    WriteFile(f, "x");
    EXPECT_TRUE(plat::FileExists(f));
    EXPECT_FALSE(plat::FileExists(dir.path()));
    EXPECT_TRUE(plat::DirectoryExists(dir.path()));
    EXPECT_FALSE(plat::IsReadOnly(f));
    EXPECT_TRUE(plat::IsReadOnly(dir / "missing.ini"));
    fstest::SetReadOnly(f, true);
    EXPECT_TRUE(plat::IsReadOnly(f));
    fstest::SetReadOnly(f, false);
}

TEST(Files, AtomicWriteReplacesWhole) {
    TempDir dir;
    const std::string f = dir / "out.txt";
    std::string err;
    ASSERT_TRUE(plat::WriteFileAtomic(f, "first", err)) << err;
    ASSERT_TRUE(plat::WriteFileAtomic(f, "second", err)) << err;
    EXPECT_EQ(fstest::ReadFile(f), "second");
    EXPECT_EQ(plat::ListDirectory(dir.path(), "*.*", plat::AttrAny).size(), 1u);  // no leftovers
    EXPECT_FALSE(plat::WriteFileAtomic(dir / "no/dir/x.txt", "x", err));
    EXPECT_NE(err.find("x.txt"), std::string::npos) << err;
}

// Each step the system may refuse, made to fail through the platform's seam, so the
// cases run for root too: the old file stays whole, no temporary file is left, and
// the failure is told as the host needs it (create versus write).
TEST(Files, AtomicWriteRefusedAtEachStep) {
    struct Case {
        plat::WriteStep step;
        plat::Refusal how;
        plat::WriteFailure failure;
        std::string message;
    } cases[] = {
        {plat::WriteStep::Create, plat::Refusal::AccessDenied, plat::WriteFailure::Create, "Cannot create file "},
        {plat::WriteStep::Write, plat::Refusal::DiskFull, plat::WriteFailure::Write, "Cannot write file "},
        {plat::WriteStep::Replace, plat::Refusal::AccessDenied, plat::WriteFailure::Create, "Cannot replace file "},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string f = dir / "out.txt";
        WriteFile(f, "old");
        std::string err;
        plat::WriteFailure failure = plat::WriteFailure::None;
        {
            plat::RefuseWriteStep refuse(c.step, c.how, "out.txt");
            EXPECT_FALSE(plat::WriteFileAtomic(f, "new", err, &failure)) << c.message;
            EXPECT_EQ(refuse.refusals(), 1) << c.message;
        }
        EXPECT_EQ(failure, c.failure) << c.message;
        EXPECT_EQ(err.rfind(c.message + f + ": ", 0), 0u) << err;
        EXPECT_GT(err.size(), c.message.size() + f.size() + 2) << "no reason given: " << err;
        EXPECT_EQ(fstest::ReadFile(f), "old") << c.message;
        EXPECT_EQ(Names(plat::ListDirectory(dir.path(), "*.*", plat::AttrAny)),
                  std::vector<std::string>{"out.txt"})
            << c.message;
        // The refusal ends with its object: the same write goes through.
        ASSERT_TRUE(plat::WriteFileAtomic(f, "new", err)) << err;
        EXPECT_EQ(fstest::ReadFile(f), "new");
    }
    // Only the targets named are refused.
    TempDir dir;
    std::string err;
    plat::RefuseWriteStep refuse(plat::WriteStep::Create, plat::Refusal::AccessDenied, "locked");
    EXPECT_TRUE(plat::WriteFileAtomic(dir / "free.txt", "x", err)) << err;
    EXPECT_FALSE(plat::WriteFileAtomic(dir / "locked.txt", "x", err));
}

// A symbolic link to the file; false when this system (or user) cannot make one.
bool MakeLink(const std::string& target, const std::string& link) {
    std::error_code ec;
    std::filesystem::create_symlink(target, link, ec);
    return !ec;
}

bool IsLink(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec));
}

TEST(Files, AtomicWriteThroughALinkUpdatesTheFileItNames) {
    TempDir dir;
    fstest::MakeDir(dir / "real");
    fstest::MakeDir(dir / "links");
    const std::string d(1, plat::PathDelim());
    WriteFile(dir / "real/settings.ini", "old");
    WriteFile(dir / "real/chained.ini", "old");
    struct Case {
        const char* what;
        std::string link, target;  // target as stored in the link
        std::string real;          // the file that must receive the bytes
    } cases[] = {
        {"absolute target", dir / "links/abs.ini", dir / "real/settings.ini", dir / "real/settings.ini"},
        {"relative target in another folder", dir / "links/rel.ini", ".." + d + "real" + d + "settings.ini",
         dir / "real/settings.ini"},
        {"a link to a link", dir / "links/chain.ini", dir / "links/step.ini", dir / "real/chained.ini"},
        {"a dangling link", dir / "links/dangling.ini", dir / "real/new.ini", dir / "real/new.ini"},
    };
    if (!MakeLink(dir / "real/chained.ini", dir / "links/step.ini")) GTEST_SKIP() << "no symbolic links here";
    for (const Case& c : cases) {
        ASSERT_TRUE(MakeLink(c.target, c.link)) << c.what;
        std::string err;
        ASSERT_TRUE(plat::WriteFileAtomic(c.link, std::string("new for ") + c.what, err)) << c.what << ": " << err;
        EXPECT_TRUE(IsLink(c.link)) << c.what << ": the link was replaced by a plain file";
        EXPECT_EQ(fstest::ReadFile(c.real), std::string("new for ") + c.what) << c.what;
        EXPECT_EQ(fstest::ReadFile(c.link), std::string("new for ") + c.what) << c.what;
    }
    // The temporary files lay beside the real files and are gone.
    EXPECT_EQ(plat::ListDirectory(dir / "links", "*.*", plat::AttrAny).size(), 5u);
    EXPECT_EQ(plat::ListDirectory(dir / "real", "*.*", plat::AttrAny).size(), 3u);
}

TEST(Messages, HandlerSeesTextCaptionAndFlags) {
    std::string seen;
    plat::SetMessageHandler([&](const std::string& text, const std::string& caption, unsigned flags) {
        seen = caption + "|" + text + "|" + std::to_string(flags);
        return plat::IdYes;
    });
    EXPECT_EQ(plat::ShowMessage("Overwrite?", "C:\\x.wcx", plat::MsgYesNoCancel | plat::MsgIconQuestion),
              plat::IdYes);
    EXPECT_EQ(seen, "C:\\x.wcx|Overwrite?|35");
    plat::SetMessageHandler(nullptr);
}

TEST(Paths, ModuleAndProgram) {
    EXPECT_TRUE(plat::FileExists(plat::HostProgramPath()));
    EXPECT_EQ(plat::ModulePath(), plat::HostProgramPath());  // this code lives in the program
    EXPECT_TRUE(plat::IsAbsolutePath(plat::HostProgramPath()));
}

}  // namespace
