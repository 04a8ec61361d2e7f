// Directory search with the host's attribute filter, read-only tests and the
// replaceable message box.
#include "Platform.h"
#include "PlatformFaults.h"
#include "SameBytes.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

using fstest::TempDir;
using fstest::WriteFile;

namespace {

std::vector<std::string> Names(const std::vector<plat::DirEntry>& entries) {
    std::vector<std::string> n;
    for (const auto& e : entries) n.push_back(e.name);
    return n;
}

// The names in a folder, sorted: a temporary file left behind shows here.
std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> n = Names(plat::ListDirectory(folder, "*.*", plat::AttrAny));
    std::sort(n.begin(), n.end());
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

// A folder that cannot be read is told apart from one that is empty or holds nothing
// that matches, with the system's reason.
TEST(ListDirectory, ReadDirectoryTellsAFolderThatCannotBeRead) {
    TempDir dir;
    fstest::MakeDir(dir / "empty");
    WriteFile(dir / "file.txt", "x");
    struct Case {
        std::string what, folder, mask;
        bool read;
    } cases[] = {
        {"an empty folder", dir / "empty", "*.*", true},
        {"nothing that matches", dir.path(), "*.none", true},
        {"a missing folder", dir / "missing", "*.*", false},
        {"a file", dir / "file.txt", "*.*", false},
    };
    for (const Case& c : cases) {
        std::vector<plat::DirEntry> entries(1);  // left from before: cleared
        std::string reason;
        EXPECT_EQ(plat::ReadDirectory(c.folder, c.mask, plat::AttrAny, false, entries, reason), c.read) << c.what;
        EXPECT_TRUE(entries.empty()) << c.what;
        EXPECT_EQ(reason.empty(), c.read) << c.what << ": " << reason;
    }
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

// The steps of writing a file whole, each refused as the system would refuse it, and
// what the caller is told.
struct RefusalCase {
    plat::WriteStep step;
    plat::Refusal how;
    plat::WriteFailure failure;
    std::string message;
};
const RefusalCase kRefusals[] = {
    {plat::WriteStep::Create, plat::Refusal::AccessDenied, plat::WriteFailure::Create, "Cannot create file "},
    {plat::WriteStep::Write, plat::Refusal::DiskFull, plat::WriteFailure::Write, "Cannot write file "},
    {plat::WriteStep::Replace, plat::Refusal::AccessDenied, plat::WriteFailure::Create, "Cannot replace file "},
};

// Each step the system may refuse, made to fail through the platform's seam, so the
// cases run for root too: the old file stays whole, no temporary file is left, and
// the failure is told as the host needs it (create versus write).
TEST(Files, AtomicWriteRefusedAtEachStep) {
    for (const RefusalCase& c : kRefusals) {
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

// The pieces go to one temporary file beside the target; the target changes only at
// Commit, whether it existed before or not, and keeps who may read it.
TEST(AtomicFileWriter, PiecesReplaceTheTargetOnlyAtCommit) {
    const std::string a(5 << 20, 'a'), b(5 << 20, 'b');  // together past one write-back step
    struct Case {
        const char* what;
        bool exists;
        std::vector<std::string> pieces;
        std::string expected;
    } cases[] = {
        {"over an old file", true, {"one,", "two,", "three"}, "one,two,three"},
        {"a new file", false, {"one,", "", "three"}, "one,three"},
        {"large pieces", true, {a, b, "tail"}, a + b + "tail"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string f = dir / "out.txt";
        if (c.exists) {
            WriteFile(f, "old");
#ifndef _WIN32
            std::filesystem::permissions(f, std::filesystem::perms(0640), std::filesystem::perm_options::replace);
#endif
        }
        plat::AtomicFileWriter writer;
        std::string err;
        plat::WriteFailure failure = plat::WriteFailure::Create;
        ASSERT_TRUE(writer.Open(f, err, &failure)) << c.what << ": " << err;
        EXPECT_EQ(failure, plat::WriteFailure::None) << c.what;
        EXPECT_TRUE(writer.IsOpen()) << c.what;
        for (const std::string& piece : c.pieces) ASSERT_TRUE(writer.Write(piece, err)) << c.what << ": " << err;

        if (c.exists) {
            EXPECT_EQ(fstest::ReadFile(f), "old") << c.what;
        } else {
            EXPECT_FALSE(plat::FileExists(f)) << c.what;
        }
        std::vector<std::string> names = FolderNames(dir.path());
        names.erase(std::remove(names.begin(), names.end(), "out.txt"), names.end());
        ASSERT_EQ(names.size(), 1u) << c.what << ": one temporary file beside the target";
        EXPECT_TRUE(plat::IsTemporaryFileOf(names[0], f)) << names[0];

        ASSERT_TRUE(writer.Commit(err, &failure)) << c.what << ": " << err;
        EXPECT_EQ(failure, plat::WriteFailure::None) << c.what;
        EXPECT_FALSE(writer.IsOpen()) << c.what;
        const std::string written = fstest::ReadFile(f);
        EXPECT_EQ(written.size(), c.expected.size()) << c.what;
        EXPECT_TRUE(fstest::SameBytes(c.expected, written)) << c.what;
        EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"out.txt"}) << c.what;
#ifndef _WIN32
        if (c.exists) {
            EXPECT_EQ(std::filesystem::status(f).permissions(), std::filesystem::perms(0640)) << c.what;
        }
#endif
        // A committed writer is done: nothing more reaches the file.
        EXPECT_FALSE(writer.Write("more", err)) << c.what;
        EXPECT_FALSE(writer.Commit(err)) << c.what;
        EXPECT_TRUE(fstest::SameBytes(c.expected, fstest::ReadFile(f))) << c.what;
    }
}

// A target whose name is as long as the file system allows (255 bytes on Linux, 255
// UTF-16 units on Windows), or nearly, is written: the temporary file beside it has a
// short name of its own, not the target's name with more after it.
TEST(AtomicFileWriter, TargetsWithTheLongestNamesAreWritten) {
    for (const size_t length : {size_t(247), size_t(250), size_t(255)}) {
        TempDir dir;
        const std::string name = std::string(length - 4, 'n') + ".lst";
        const std::string f = dir / name;
        std::string err, read;
        ASSERT_TRUE(plat::WriteFileAtomic(f, "first", err)) << length << ": " << err;
        ASSERT_TRUE(plat::ReadWholeFile(f, read)) << length;
        EXPECT_EQ(read, "first") << length;

        plat::AtomicFileWriter writer;
        ASSERT_TRUE(writer.Open(f, err)) << length << ": " << err;
        ASSERT_TRUE(writer.Write("second", err)) << length << ": " << err;
        std::vector<std::string> names = FolderNames(dir.path());
        names.erase(std::remove(names.begin(), names.end(), name), names.end());
        ASSERT_EQ(names.size(), 1u) << length;
        EXPECT_TRUE(plat::IsTemporaryFileOf(names[0], f)) << names[0];
        EXPECT_FALSE(plat::IsTemporaryFileOf(names[0], dir / "other.lst")) << names[0];
        ASSERT_TRUE(writer.Commit(err)) << length << ": " << err;
        ASSERT_TRUE(plat::ReadWholeFile(f, read)) << length;
        EXPECT_EQ(read, "second") << length;
        EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{name}) << length;
    }
}

// A writer aborted or destroyed before Commit leaves no trace: the old file as it
// was, or still no file, and no temporary file.
TEST(AtomicFileWriter, AbortOrDestructionLeavesTheTargetAsItWas) {
    struct Case {
        const char* what;
        bool exists;
        bool destroy;
    } cases[] = {
        {"aborted over an old file", true, false},
        {"aborted before a new file", false, false},
        {"destroyed over an old file", true, true},
        {"destroyed before a new file", false, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string f = dir / "out.txt";
        if (c.exists) WriteFile(f, "old");
        {
            plat::AtomicFileWriter writer;
            std::string err;
            ASSERT_TRUE(writer.Open(f, err)) << c.what << ": " << err;
            ASSERT_TRUE(writer.Write("new", err)) << c.what << ": " << err;
            if (!c.destroy) {
                writer.Abort();
                EXPECT_FALSE(writer.IsOpen()) << c.what;
                EXPECT_FALSE(writer.Write("more", err)) << c.what;
                EXPECT_FALSE(writer.Commit(err)) << c.what;
            }
        }
        if (c.exists) {
            EXPECT_EQ(fstest::ReadFile(f), "old") << c.what;
            EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"out.txt"}) << c.what;
        } else {
            EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{}) << c.what;
        }
    }
    // Opening again drops the unfinished file: only the second one is written.
    TempDir dir;
    std::string err;
    plat::AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(dir / "first.txt", err)) << err;
    ASSERT_TRUE(writer.Write("first", err)) << err;
    ASSERT_TRUE(writer.Open(dir / "second.txt", err)) << err;
    ASSERT_TRUE(writer.Write("second", err)) << err;
    ASSERT_TRUE(writer.Commit(err)) << err;
    EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"second.txt"});
    EXPECT_EQ(fstest::ReadFile(dir / "second.txt"), "second");
}

// A step the system refuses, made to fail through the seam at Open, at the second
// piece or at Commit: the call tells why, the old file stays whole, no temporary
// file is left, and the writer stays aborted, so no later piece can reach a file
// that lacks an earlier one. Later calls repeat the first failure.
TEST(AtomicFileWriter, RefusedStepAbortsTheWriter) {
    for (const RefusalCase& c : kRefusals) {
        TempDir dir;
        const std::string f = dir / "out.txt";
        WriteFile(f, "old");
        plat::AtomicFileWriter writer;
        std::string err;
        plat::WriteFailure failure = plat::WriteFailure::None;
        {
            std::unique_ptr<plat::RefuseWriteStep> refuse;
            auto refuseFrom = [&](plat::WriteStep step) {
                if (step == c.step)
                    refuse = std::make_unique<plat::RefuseWriteStep>(c.step, c.how, "out.txt");
            };
            refuseFrom(plat::WriteStep::Create);
            bool ok = writer.Open(f, err, &failure);
            ok = ok && writer.Write("piece one,", err, &failure);
            refuseFrom(plat::WriteStep::Write);
            ok = ok && writer.Write("piece two,", err, &failure);
            ok = ok && writer.Write("piece three", err, &failure);
            refuseFrom(plat::WriteStep::Replace);
            ok = ok && writer.Commit(err, &failure);
            EXPECT_FALSE(ok) << c.message;
            ASSERT_TRUE(refuse) << c.message;
            EXPECT_EQ(refuse->refusals(), 1) << c.message;
        }
        EXPECT_EQ(failure, c.failure) << c.message;
        EXPECT_EQ(err.rfind(c.message + f + ": ", 0), 0u) << err;
        EXPECT_GT(err.size(), c.message.size() + f.size() + 2) << "no reason given: " << err;
        EXPECT_FALSE(writer.IsOpen()) << c.message;
        EXPECT_EQ(fstest::ReadFile(f), "old") << c.message;
        EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"out.txt"}) << c.message;

        // The refusal is over, yet the writer stays aborted.
        const std::string first = err;
        failure = plat::WriteFailure::None;
        EXPECT_FALSE(writer.Write("piece four", err, &failure)) << c.message;
        EXPECT_EQ(err, first);
        EXPECT_EQ(failure, c.failure) << c.message;
        err.clear();
        failure = plat::WriteFailure::None;
        EXPECT_FALSE(writer.Commit(err, &failure)) << c.message;
        EXPECT_EQ(err, first);
        EXPECT_EQ(failure, c.failure) << c.message;
        EXPECT_EQ(fstest::ReadFile(f), "old") << c.message;
        EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"out.txt"}) << c.message;
    }
}

// What WriteFileAtomic refuses, Open refuses before anything is created.
TEST(AtomicFileWriter, OpenRefusesAReadOnlyFileOrAFolder) {
    TempDir dir;
    const std::string readOnly = dir / "readonly.txt";
    WriteFile(readOnly, "old");
    fstest::SetReadOnly(readOnly, true);
    const std::string folder = dir / "folder.txt";
    fstest::MakeDir(folder);
    for (const std::string& f : {readOnly, folder}) {
        plat::AtomicFileWriter writer;
        std::string err;
        plat::WriteFailure failure = plat::WriteFailure::None;
        EXPECT_FALSE(writer.Open(f, err, &failure)) << f;
        EXPECT_EQ(failure, plat::WriteFailure::Create) << f;
        EXPECT_EQ(err.rfind("Cannot replace file " + f + ": ", 0), 0u) << err;
        EXPECT_FALSE(writer.IsOpen()) << f;
        EXPECT_FALSE(writer.Commit(err)) << f;
    }
    EXPECT_EQ(fstest::ReadFile(readOnly), "old");
    EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"folder.txt", "readonly.txt"}));
    fstest::SetReadOnly(readOnly, false);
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

// Pieces written through a link go to a temporary file beside the file it names; the
// link stays a link and shows the old content until Commit.
TEST(AtomicFileWriter, ThroughALinkReplacesTheFileItNames) {
    TempDir dir;
    fstest::MakeDir(dir / "real");
    fstest::MakeDir(dir / "links");
    WriteFile(dir / "real/listing.txt", "old");
    const std::string link = dir / "links/listing.txt";
    if (!MakeLink(dir / "real/listing.txt", link)) GTEST_SKIP() << "no symbolic links here";
    plat::AtomicFileWriter writer;
    std::string err;
    ASSERT_TRUE(writer.Open(link, err)) << err;
    ASSERT_TRUE(writer.Write("new ", err)) << err;
    ASSERT_TRUE(writer.Write("listing", err)) << err;
    EXPECT_EQ(FolderNames(dir / "links"), std::vector<std::string>{"listing.txt"});
    EXPECT_EQ(FolderNames(dir / "real").size(), 2u);
    EXPECT_EQ(fstest::ReadFile(link), "old");
    ASSERT_TRUE(writer.Commit(err)) << err;
    EXPECT_TRUE(IsLink(link)) << "the link was replaced by a plain file";
    EXPECT_EQ(fstest::ReadFile(dir / "real/listing.txt"), "new listing");
    EXPECT_EQ(FolderNames(dir / "real"), std::vector<std::string>{"listing.txt"});
    EXPECT_EQ(FolderNames(dir / "links"), std::vector<std::string>{"listing.txt"});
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
