// The listing export that Scribedrop calls: the same listing as a packing run, into
// the caller's memory, for a named scheme, without questions or files.
#include "HostHarness.h"
#include "Platform.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using fstest::WriteFile;

namespace {

const std::string D(1, plat::PathDelim());

class ListingExport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host_.loaded());
        fstest::ShownMessages().clear();
        fstest::MakeDir(dir_ / "cfg");
        fstest::MakeDir(dir_ / "src/sub");
        WriteFile(dir_ / "src/a.txt", "x");
        WriteFile(dir_ / "src/sub/c.txt", "x");
        WriteFile(dir_ / "cfg/Fieldscribe.ini",
                  "[Main]\nRememberLast=0\n[PluginList]\ntestplugin.wdx=" +
                      fstest::BinFile(fstest::WdxName("testplugin")) + "\n");
    }
    void Schemes(const std::string& text) { WriteFile(dir_ / "cfg/Scheme.ini", text); }
    int Export(const std::vector<std::string>& names, const std::string& scheme, std::string& out,
               const std::string& target = "") {
        return host_.Export(names, scheme, dir_ / "cfg/contplug.ini", target,
                            dir_ / "cfg/anything.ini", dir_ / "src" + D, out);
    }
    fstest::TempDir dir_;
    fstest::PluginHost host_;
};

TEST_F(ListingExport, RendersTheNamedSchemeIntoMemory) {
    Schemes("[Files]\nUse=\"ackh\"\ndivider=\" | \"\nHeader=\"%P%O\"\nName=\"@Mod=Length@testplugin.wdx;%T%N\"\n"
            "DirectoryText=\"[%N]\"\n");
    std::string out = "untouched";
    const std::vector<std::string> names = {"a.txt", "sub" + D, "sub" + D + "c.txt"};
    const std::string expected = dir_ / "src" + D + "\r\n | 5\ta.txt\r\n[sub" + D + "]\r\n | 5\tsub" + D + "c.txt\r\n";
    EXPECT_EQ(Export(names, "Files", out), int(expected.size()));
    EXPECT_EQ(out, expected);
    EXPECT_TRUE(fstest::ShownMessages().empty());
}

TEST_F(ListingExport, DepthIsOneLevelShallowerThanAPackingRun) {
    const std::vector<std::string> names = {"a.txt", "sub" + D, "sub" + D + "c.txt"};
    // Compared as signed numbers: a negative limit lists nothing here, where a packing
    // run reads it as no limit.
    const std::pair<int, std::string> cases[] = {
        {-1, ""},
        {0, ""},
        {1, "a.txt\r\nsub" + D + "\r\n"},
        {2, "a.txt\r\nsub" + D + "\r\nsub" + D + "c.txt\r\n"},
    };
    for (const auto& [depth, expected] : cases) {
        Schemes("[Deep]\nUse=ckl\nName=%N\nDirectoryText=%N\nRecursionDepth=" + std::to_string(depth) + "\n");
        std::string out = "untouched";
        EXPECT_EQ(Export(names, "Deep", out), int(expected.size())) << depth;
        EXPECT_EQ(out, expected.empty() ? "untouched" : expected) << depth;
    }
}

TEST_F(ListingExport, EmptyListsAndUnknownSchemes) {
    Schemes("[Head]\nUse=a\nHeader=\"H%D%O.\"\nAddCounter=1\nCounterPos=1\n");
    std::string out;
    EXPECT_EQ(Export({}, "Head", out), 6);
    EXPECT_EQ(out, "0 H.\r\n");  // the target-name codes expand to nothing

    // A scheme that is not there renders nothing: result 0, the caller's stream as it was.
    for (const char* name : {"NoSuchScheme", "Hea", ""}) {
        out = "untouched";
        EXPECT_EQ(Export({"a.txt"}, name, out), 0) << name;
        EXPECT_EQ(out, "untouched");
    }
    EXPECT_EQ(Export({}, "HEAD", out), 6);  // scheme names ignore case, as loading does
    EXPECT_TRUE(fstest::ShownMessages().empty());
}

TEST_F(ListingExport, AHeaderOrFooterOfExactlyMinusOneIsLeftOut) {
    // As listings have always been written: that text is no header and no footer, but
    // any other text (one that only starts with it) is.
    const std::pair<std::string, std::string> cases[] = {
        {"-1", "a.txt\r\n"},
        {"-12", "-12\r\na.txt\r\n-12"},
        {"%P-1", dir_ / "src" + D + "-1\r\na.txt\r\n" + dir_ / "src" + D + "-1"},
    };
    for (const auto& [frame, expected] : cases) {
        Schemes("[Frame]\nUse=acg\nHeader=\"" + frame + "\"\nName=%N\nFooter=\"" + frame + "\"\n");
        std::string out;
        EXPECT_EQ(Export({"a.txt"}, "Frame", out), int(expected.size())) << frame;
        EXPECT_EQ(out, expected) << frame;
    }
}

TEST_F(ListingExport, ASettingsPathTooLongIsRefusedNotShortened) {
    // Cut to 259 characters, this path would name another settings file.
    const std::string deep = dir_ / std::string(250, 'd');
    std::string out = "untouched";
    EXPECT_EQ(host_.Export({"a.txt"}, "S", dir_ / "cfg/contplug.ini", "", fstest::Join(deep, "x.ini"),
                           dir_ / "src" + D, out),
              -2);
    EXPECT_EQ(out, "untouched");
}

}  // namespace
