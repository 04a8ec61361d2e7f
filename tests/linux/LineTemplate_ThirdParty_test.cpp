// A template rendered through a content plug-in written by others: Debian's
// doublecmd-plugins package ships deb_wdx, which reads the control fields of a .deb.
// The values are checked against what dpkg-deb itself reports for the same package.
#include "LineTemplate.h"
#include "Platform.h"
#include "DebPackage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

using fstest::BuildDebPackage;
using fstest::DpkgField;
const std::string kDebPlugin = fstest::DebPlugin();

TEST(DebPackageTemplate, RangeRightAlignmentAndUnit) {
    ASSERT_TRUE(plat::FileExists(kDebPlugin))
        << kDebPlugin << " is missing: install Debian's doublecmd-plugins package";
    fstest::TempDir dir;
    const std::string deb = BuildDebPackage(dir);
    ASSERT_TRUE(plat::FileExists(deb)) << "dpkg-deb could not build the sample package";
    const std::string package = DpkgField(deb, "Package");
    const std::string version = DpkgField(deb, "Version");
    const std::string installedKiB = DpkgField(deb, "Installed-Size");
    ASSERT_EQ(package, "fstest-sample");
    ASSERT_FALSE(version.empty());
    ASSERT_FALSE(installedKiB.empty());

    wdx::ContentDefaultParamStruct params{};
    params.size = sizeof params;
    params.PluginInterfaceVersionLow = 40;
    params.PluginInterfaceVersionHi = 1;
    const std::string ini = dir / "contplug.ini";
    std::strncpy(params.DefaultIniName, ini.c_str(), sizeof params.DefaultIniName - 1);
    fs::PluginTable table;
    table.push_back(std::make_unique<fs::ContentPlugin>());
    table[0]->Loaded = table[0]->Load("deb_wdx.wdx", kDebPlugin, params);
    ASSERT_TRUE(table[0]->Loaded) << kDebPlugin << " cannot be loaded";

    fs::ListingEntry prop;
    prop.SrcPath = dir.path() + plat::PathDelim();
    prop.FileName = fs::ExtractFileName(deb);
    prop.FileIndex = 1;
    prop.PluginCount = 1;
    fs::LineTemplate line;
    line.SetTemplate("@Mod=Package:1-6@deb_wdx.wdx->R;|;Version@DEB_WDX.WDX->R;|;"
                     "Installed-Size.kbytes@deb_wdx.wdx");
    bool allEmpty = true;
    const std::string text = line.RenderLine(prop, 20, table, false, allEmpty);

    // Right-aligned first, then the range is cut from the trimmed value.
    const std::string expected = package.substr(0, 6) + "|" +
                                 std::string(19 - version.size(), ' ') + version + "|" +
                                 installedKiB;
    EXPECT_EQ(text, expected);
    EXPECT_FALSE(allEmpty);
    table[0]->Unload(true);
}

}  // namespace
