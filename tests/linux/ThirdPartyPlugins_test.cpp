// Content plug-ins written by others, loaded through the real loader: Debian's
// doublecmd-plugins package ships Linux builds of the same interface.
#include "Platform.h"
#include "DebPackage.h"
#include "TestSupport.h"
#include "ContentPlugin.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

using fstest::BuildDebPackage;
using fstest::DpkgField;
const std::string kDebPlugin = fstest::DebPlugin();

TEST(DebPackagePlugin, ReadsTheFieldsDpkgReports) {
    ASSERT_TRUE(plat::FileExists(kDebPlugin))
        << kDebPlugin << " is missing: install Debian's doublecmd-plugins package";
    fstest::TempDir dir;
    const std::string deb = BuildDebPackage(dir);
    ASSERT_TRUE(plat::FileExists(deb)) << "dpkg-deb could not build the sample package";

    fs::ContentPlugin w;
    wdx::ContentDefaultParamStruct params{};
    params.size = sizeof params;
    params.PluginInterfaceVersionLow = 40;
    params.PluginInterfaceVersionHi = 1;
    std::strncpy(params.DefaultIniName, (dir / "contplug.ini").c_str(), sizeof params.DefaultIniName - 1);
    ASSERT_TRUE(w.Load("deb_wdx.wdx", kDebPlugin, params));
    w.Loaded = true;
    w.ReadFields();
    ASSERT_TRUE(w.FieldsRead);
    ASSERT_GT(w.FieldNames.size(), 5u);

    for (const char* field : {"Package", "Version", "Section", "Architecture", "Maintainer"}) {
        const std::string expected = DpkgField(deb, field);
        ASSERT_FALSE(expected.empty()) << field;
        EXPECT_EQ(w.GetFieldValue(deb, field, nullptr, false), expected) << field;
    }
    // A numeric field with units; its unit list carries the plug-in's own names.
    const int sizeField = w.FindField("Installed-Size");
    ASSERT_GT(sizeField, 0);
    EXPECT_NE(w.FindUnit("kbytes", sizeField), 0);
    EXPECT_EQ(w.GetFieldValue(deb, "installed-size", nullptr, false), "12288");  // 12 KiB in bytes
    w.Unload(true);
}

}  // namespace
