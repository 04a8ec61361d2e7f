// The built plug-in in a host that introduces itself through ExtensionInitialize, as
// Double Commander does: messages and questions go to the host's message box, an
// existing listing opens as a one-entry archive so the host can pack onto it, and a
// settings folder without schemes gets the starter schemes.
#include "HostExtensionApi.h"
#include "HostHarness.h"
#include "PluginApi_HeaderData.h"
#include "Profile.h"
#include "StartupRecord.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>
#include <deque>
#include <memory>

namespace fstest {
namespace {

using InitFn = void (*)(dcx::tExtensionStartupInfo*);
using FinalFn = void (*)(void*);

std::vector<ShownMessage>& HostBoxMessages() {
    static std::vector<ShownMessage> m;
    return m;
}
std::deque<int>& HostBoxAnswers() {
    static std::deque<int> a;
    return a;
}
int32_t HostBox(char* text, char* caption, int32_t flags) {
    HostBoxMessages().push_back({text, caption, unsigned(flags)});
    if (HostBoxAnswers().empty()) return plat::IdOk;
    const int a = HostBoxAnswers().front();
    HostBoxAnswers().pop_front();
    return a;
}

long PeakMemoryKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class DoubleCommanderHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plugin_.loaded());
        lib_ = plat::LoadLib(BinFile(WcxName()));
        init_ = reinterpret_cast<InitFn>(plat::LibSymbol(lib_, "ExtensionInitialize"));
        final_ = reinterpret_cast<FinalFn>(plat::LibSymbol(lib_, "ExtensionFinalize"));
        ASSERT_TRUE(init_ && final_);
        MakeDir(dir_ / "cfg");
        MakeDir(dir_ / "src");
        WriteFile(dir_ / "src/a b.txt", "one\n");
        WriteFile(dir_ / "src/\xC3\xA9t\xC3\xA9.txt", "two\n");
        HostBoxMessages().clear();
        HostBoxAnswers().clear();
        ShownMessages().clear();
        info_ = std::make_unique<dcx::tExtensionStartupInfo>();
        info_->StructSize = sizeof(dcx::tExtensionStartupInfo);
        std::strcpy(info_->PluginDir, BinDir().c_str());
        std::strcpy(info_->PluginConfDir, (dir_ / "cfg").c_str());
        info_->MessageBox = HostBox;
    }
    void TearDown() override {
        if (final_) final_(nullptr);
        if (lib_) plat::FreeLib(lib_);
    }
    void Introduce() { init_(info_.get()); }
    // What the host offered, and what reached the loading program's message box instead
    // of the host's.
    std::string Offered() const {
        std::string out = DescribeStartupRecord(*info_, {"MessageBox"});
        for (const ShownMessage& m : ShownMessages()) out += "\nin the loading program's message box: " + m.text;
        return out;
    }
    std::string Cfg(const std::string& name) const { return dir_ / ("cfg/" + name); }
    int PackAll(const std::string& target) {
        return plugin_.Pack(target, dir_ / "src/", {"a b.txt", "\xC3\xA9t\xC3\xA9.txt"});
    }

    TempDir dir_;
    PluginHost plugin_;
    plat::LibHandle lib_ = nullptr;
    InitFn init_ = nullptr;
    FinalFn final_ = nullptr;
    std::unique_ptr<dcx::tExtensionStartupInfo> info_;
};

TEST_F(DoubleCommanderHost, FirstUseWritesTheStarterSchemesAndCataloguesTheSamplePlugin) {
    Introduce();
    plugin_.SetDefaultParams(Cfg("wcx.ini"));
    EXPECT_EQ(profile::ReadString(Cfg("Scheme.ini"), "Paths", "Use", "<missing>"), "ck");
    EXPECT_EQ(profile::ReadString(Cfg("Scheme.ini"), "Inventory", "Extension", "<missing>"), ".tsv");
    EXPECT_TRUE(profile::SectionExists(Cfg("Scheme.ini"), "Markdown"));
    EXPECT_EQ(profile::ReadString(Cfg("Fieldscribe.ini"), "Main", "LastScheme", ""), "Paths");
    EXPECT_EQ(profile::ReadString(Cfg("Fieldscribe.ini"), "PluginList", "fileprops.wdx", ""),
              BinFile("fileprops.wdx"));

    // The first pack writes a listing without a word to the user.
    const std::string target = dir_ / "out.lst";
    EXPECT_EQ(PackAll(target), 0);
    EXPECT_EQ(ReadFile(target), "a b.txt\r\n\xC3\xA9t\xC3\xA9.txt\r\n");
    EXPECT_TRUE(HostBoxMessages().empty());
}

TEST_F(DoubleCommanderHost, StarterSchemesAlsoWhenTheHostIntroducesItselfAfterTheSettingsFolder) {
    // Double Commander hands over the settings folder first, then introduces itself:
    // the starter schemes are there from the first call, and the second leaves them.
    plugin_.SetDefaultParams(Cfg("wcx.ini"));
    const std::string before = ReadFile(Cfg("Scheme.ini"));
    Introduce();
    EXPECT_EQ(ReadFile(Cfg("Scheme.ini")), before);
    EXPECT_EQ(profile::ReadString(Cfg("Scheme.ini"), "Paths", "Use", "<missing>"), "ck");
    EXPECT_EQ(profile::ReadString(Cfg("Fieldscribe.ini"), "Main", "LastScheme", ""), "Paths");
    EXPECT_EQ(PackAll(dir_ / "out.lst"), 0);
    EXPECT_EQ(ReadFile(dir_ / "out.lst"), "a b.txt\r\n\xC3\xA9t\xC3\xA9.txt\r\n");
}

// Double Commander gives every target the extension the packer is registered for, so
// no starter scheme may claim it: the scheme handed over from the dialog and the last
// scheme chosen there decide, while the other registrations keep their own schemes.
TEST_F(DoubleCommanderHost, TheStarterSchemesLeaveTheRegisteredExtensionToTheDialogsChoice) {
    Introduce();
    plugin_.SetDefaultParams(Cfg("wcx.ini"));
    EXPECT_EQ(profile::ReadString(Cfg("Fieldscribe.ini"), "Main", "RememberLast", ""), "1");
    struct Case {
        const char* why;
        bool handedOver;         // the dialog's Use: [RunTemp] and Run=1
        const char* lastScheme;  // the scheme last selected in the dialog
        const char* target;
        const char* written;     // the target with the chosen scheme's extension
        const char* firstLine;
    };
    const Case cases[] = {
        {"nothing chosen yet", false, "Paths", "out.lst", "out.lst", "a b.txt"},
        {"a scheme handed over", true, "Paths", "out.lst", "out.lst", "a b.txt!"},
        {"the last scheme selected", false, "Inventory", "out.lst", "out.tsv", "Path\tSize\tModified"},
        {"tsv keeps its scheme", true, "Paths", "out.tsv", "out.tsv", "Path\tSize\tModified"},
        {"md keeps its scheme", false, "Inventory", "out.md", "out.md", "| # | Entry | Size | Lines |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        profile::WriteString(Cfg("Fieldscribe.ini"), "Main", "LastScheme", c.lastScheme);
        profile::WriteString(Cfg("Fieldscribe.ini"), "Main", "Run", c.handedOver ? "1" : "0");
        if (c.handedOver) {
            profile::WriteString(Cfg("Scheme.ini"), "RunTemp", "Use", "c");
            profile::WriteString(Cfg("Scheme.ini"), "RunTemp", "Name", "%N!");
        }
        const std::string written = dir_ / c.written;
        ASSERT_EQ(PackAll(dir_ / c.target), 0) << Offered();
        ASSERT_TRUE(plat::FileExists(written));
        const std::string listing = ReadFile(written);
        EXPECT_EQ(listing.substr(0, listing.find("\r\n")), c.firstLine);
        std::remove(written.c_str());
    }
    EXPECT_TRUE(HostBoxMessages().empty());
}

TEST_F(DoubleCommanderHost, AHostThatDoesNotIntroduceItselfGetsTheStarterSchemesToo) {
    // Total Commander and programs loading the plug-in directly: the same first use,
    // so the first pack writes a listing instead of asking to configure the plug-in.
    plugin_.SetDefaultParams(Cfg("wcx.ini"));
    EXPECT_EQ(profile::ReadString(Cfg("Scheme.ini"), "Paths", "Use", "<missing>"), "ck");
    EXPECT_EQ(profile::ReadString(Cfg("Fieldscribe.ini"), "PluginList", "fileprops.wdx", ""),
              BinFile("fileprops.wdx"));
    EXPECT_EQ(PackAll(dir_ / "out.lst"), 0);
    EXPECT_EQ(ReadFile(dir_ / "out.lst"), "a b.txt\r\n\xC3\xA9t\xC3\xA9.txt\r\n");
    EXPECT_TRUE(ShownMessages().empty());
}

TEST_F(DoubleCommanderHost, TheUsersFilesAreNeverReplaced) {
    WriteFile(Cfg("Scheme.ini"), "[Mine]\nUse=c\nName=\"%N!\"\n");
    WriteFile(Cfg("Fieldscribe.ini"), "[Main]\nLastScheme=Mine\n");
    Introduce();
    plugin_.SetDefaultParams(Cfg("wcx.ini"));
    EXPECT_EQ(ReadFile(Cfg("Scheme.ini")), "[Mine]\nUse=c\nName=\"%N!\"\n");
    EXPECT_EQ(profile::ReadString(Cfg("Fieldscribe.ini"), "Main", "LastScheme", ""), "Mine");
    EXPECT_EQ(profile::ReadSectionKeys(Cfg("Fieldscribe.ini"), "PluginList").size(), 0u)
        << "an established catalogue is the user's";
}

TEST_F(DoubleCommanderHost, TheOverwriteQuestionGoesToTheHostAndItsAnswerCounts) {
    Introduce();
    plugin_.SetDefaultParams(Cfg("wcx.ini"));
    const std::string target = dir_ / "out.lst";
    WriteFile(target, "old");

    HostBoxAnswers() = {plat::IdNo};
    EXPECT_EQ(PackAll(target), wcx::E_EABORTED);
    ASSERT_EQ(HostBoxMessages().size(), 1u) << "the question did not reach the host's message box\n" << Offered();
    EXPECT_EQ(HostBoxMessages()[0].text, target + "\nFile exists, overwrite?");
    EXPECT_EQ(HostBoxMessages()[0].caption, target);
    EXPECT_EQ(HostBoxMessages()[0].flags, unsigned(plat::MsgYesNoCancel | plat::MsgIconQuestion));
    EXPECT_EQ(ReadFile(target), "old");

    HostBoxAnswers() = {plat::IdYes};
    EXPECT_EQ(PackAll(target), 0);
    EXPECT_EQ(ReadFile(target), "a b.txt\r\n\xC3\xA9t\xC3\xA9.txt\r\n");
    EXPECT_TRUE(ShownMessages().empty()) << "the program's own hook was not asked";

    // After ExtensionFinalize the plug-in is back to the loading program's answers.
    final_(nullptr);
    ScriptedAnswers() = {plat::IdNo};
    EXPECT_EQ(PackAll(target), wcx::E_EABORTED);
    EXPECT_EQ(ShownMessages().size(), 1u);
    EXPECT_EQ(HostBoxMessages().size(), 2u);
}

// The HTML starter scheme renames weird.lst to weird.html: the host asks only about
// the name it knows, so the plug-in asks about the file it would replace, through the
// host's own message box, and a No keeps the user's edits.
TEST_F(DoubleCommanderHost, ThePluginAsksAboutTheFileTheSchemesExtensionReplaces) {
    Introduce();
    plugin_.SetDefaultParams(Cfg("wcx.ini"));
    profile::WriteString(Cfg("Fieldscribe.ini"), "Main", "LastScheme", "HTML");
    const std::string replaced = dir_ / "weird.html";
    WriteFile(replaced, "my edits");
    HostBoxAnswers() = {plat::IdNo};
    EXPECT_EQ(PackAll(dir_ / "weird.lst"), wcx::E_EABORTED);
    ASSERT_EQ(HostBoxMessages().size(), 1u) << Offered();
    EXPECT_EQ(HostBoxMessages()[0].text, replaced + "\nFile exists, overwrite?");
    EXPECT_EQ(ReadFile(replaced), "my edits");
    EXPECT_FALSE(plat::FileExists(dir_ / "weird.lst"));
}

TEST_F(DoubleCommanderHost, ARecordTooShortForTheMessageBoxLeavesItUnread) {
    info_->StructSize = uint32_t(offsetof(dcx::tExtensionStartupInfo, MessageBox));
    Introduce();
    plugin_.SetDefaultParams(Cfg("wcx.ini"));
    const std::string target = dir_ / "out.lst";
    WriteFile(target, "old");
    ScriptedAnswers() = {plat::IdNo};
    EXPECT_EQ(PackAll(target), wcx::E_EABORTED);
    EXPECT_TRUE(HostBoxMessages().empty());
    EXPECT_EQ(ShownMessages().size(), 1u);
}

TEST_F(DoubleCommanderHost, AnExistingListingOpensAsOneEntryOnlyForAHostThatIntroducedItself) {
    const std::string listing = dir_ / "out.lst";
    WriteFile(listing, "line 1\r\nline 2\r\n");
    std::string name = listing;
    wcx::tOpenArchiveData open{};
    open.ArcName = &name[0];
    void* refused = plugin_.OpenArchive(&open);
    EXPECT_EQ(refused, nullptr) << "any other host can never open a listing";
    EXPECT_EQ(open.OpenResult, wcx::E_UNKNOWN_FORMAT);

    Introduce();
    open.OpenResult = -1;
    void* handle = plugin_.OpenArchive(&open);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(open.OpenResult, 0);
    wcx::tHeaderData header{};
    EXPECT_EQ(plugin_.ReadHeader(handle, &header), 0);
    EXPECT_STREQ(header.FileName, "out.lst");
    EXPECT_EQ(header.UnpSize, 16);
    // Double Commander reads the time stamp as seconds since 1970 on Linux.
    EXPECT_NEAR(double(header.FileTime), double(time(nullptr)), 60.0);
    const std::string copy = dir_ / "copy.txt";
    std::string folder = dir_ / "", file = "copy.txt";
    EXPECT_EQ(plugin_.ProcessFile(handle, wcx::PK_EXTRACT, &folder[0], &file[0]), 0);
    EXPECT_EQ(ReadFile(copy), "line 1\r\nline 2\r\n");
    EXPECT_EQ(plugin_.ReadHeader(handle, &header), wcx::E_END_ARCHIVE);
    EXPECT_EQ(plugin_.CloseArchive(handle), 0);
    EXPECT_EQ(plugin_.ReadHeader(handle, &header), wcx::E_BAD_ARCHIVE) << "closed";

    std::string missing = dir_ / "none.lst";
    open.ArcName = &missing[0];
    EXPECT_EQ(plugin_.OpenArchive(&open), nullptr);
    EXPECT_EQ(open.OpenResult, wcx::E_EOPEN);
}

TEST_F(DoubleCommanderHost, TheListingIsCopiedOutIntoTheFolderGivenWithOrWithoutItsDelimiter) {
    Introduce();
    const std::string listing = dir_ / "out.lst";
    WriteFile(listing, "line 1\r\nline 2\r\n");
    struct Case {
        const char* label;
        std::string folder;
    } cases[] = {
        {"folder ending in the delimiter", dir_ / "with/"},
        {"folder without the delimiter", dir_ / "without"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.label);
        MakeDir(dir_ / "with");
        MakeDir(dir_ / "without");
        std::string name = listing;
        wcx::tOpenArchiveData open{};
        open.ArcName = &name[0];
        void* handle = plugin_.OpenArchive(&open);
        ASSERT_NE(handle, nullptr);
        wcx::tHeaderData header{};
        ASSERT_EQ(plugin_.ReadHeader(handle, &header), 0);
        std::string file = "copy.txt";
        EXPECT_EQ(plugin_.ProcessFile(handle, wcx::PK_EXTRACT, &c.folder[0], &file[0]), 0);
        EXPECT_EQ(plugin_.CloseArchive(handle), 0);
        std::string folder = c.folder;
        if (folder.back() != '/') folder += '/';
        EXPECT_EQ(ReadFile(folder + "copy.txt"), "line 1\r\nline 2\r\n");
    }
    EXPECT_FALSE(plat::FileExists(dir_ / "withoutcopy.txt"));
}

// A listing of many gigabytes (made sparse here) is reported by its size on disk:
// opening it to pack onto it never reads it, and sizes past 4 GiB come whole through
// the long header.
TEST_F(DoubleCommanderHost, AHugeListingIsSizedWithoutBeingRead) {
    using ReadHeaderExFn = int (*)(void*, wcx::tHeaderDataEx*);
    auto readHeaderEx = reinterpret_cast<ReadHeaderExFn>(plat::LibSymbol(lib_, "ReadHeaderEx"));
    ASSERT_NE(readHeaderEx, nullptr);
    Introduce();
    const std::string listing = dir_ / "huge.lst";
    const uint64_t size = (uint64_t(5) << 30) + 3;
    WriteFile(listing, "");
    ASSERT_EQ(truncate(listing.c_str(), off_t(size)), 0);

    const long before = PeakMemoryKiB();
    std::string name = listing;
    wcx::tOpenArchiveData open{};
    open.ArcName = &name[0];
    void* handle = plugin_.OpenArchive(&open);
    ASSERT_NE(handle, nullptr);
    wcx::tHeaderDataEx ex{};
    ASSERT_EQ(readHeaderEx(handle, &ex), 0);
    EXPECT_STREQ(ex.FileName, "huge.lst");
    EXPECT_EQ((uint64_t(ex.UnpSizeHigh) << 32) | ex.UnpSize, size);
    EXPECT_EQ((uint64_t(ex.PackSizeHigh) << 32) | ex.PackSize, size);
    EXPECT_EQ(readHeaderEx(handle, &ex), wcx::E_END_ARCHIVE);
    EXPECT_EQ(plugin_.CloseArchive(handle), 0);

    handle = plugin_.OpenArchive(&open);
    ASSERT_NE(handle, nullptr);
    wcx::tHeaderData header{};
    ASSERT_EQ(plugin_.ReadHeader(handle, &header), 0);
    EXPECT_EQ(header.UnpSize, 0x7FFFFFFF) << "the short header shows the largest size it has";
    EXPECT_EQ(plugin_.CloseArchive(handle), 0);
    EXPECT_LT(PeakMemoryKiB() - before, 64 * 1024) << "the listing was read to learn its size";
}

}  // namespace
}  // namespace fstest
