// Content plug-ins written by others, loaded through the real loader: Debian's
// doublecmd-plugins package ships Linux builds of the same interface.
#include "Platform.h"
#include "TestSupport.h"
#include "WdxStruc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

const char* kDebPlugin = "/usr/lib/doublecmd/plugins/wdx/deb_wdx/deb_wdx.wdx";

std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// A small real package, built with dpkg-deb in the test's folder.
std::string BuildPackage(const fstest::TempDir& dir) {
    fstest::MakeDir(dir / "pkg/DEBIAN");
    fstest::MakeDir(dir / "pkg/usr/share/fstest");
    fstest::WriteFile(dir / "pkg/usr/share/fstest/data.txt", std::string(5000, 'd'));
    fstest::WriteFile(dir / "pkg/DEBIAN/control",
                      "Package: fstest-sample\n"
                      "Version: 1.2.3-4\n"
                      "Section: utils\n"
                      "Priority: optional\n"
                      "Architecture: all\n"
                      "Installed-Size: 12\n"
                      "Maintainer: Field Scribe <dev@fieldscribe.example>\n"
                      "Description: sample package for listing tests\n"
                      " It only carries one text file.\n");
    const std::string deb = dir / "fstest-sample_1.2.3-4_all.deb";
    Capture("dpkg-deb --root-owner-group --build '" + dir / "pkg" + "' '" + deb + "' 2>&1");
    return deb;
}

TEST(DebPackagePlugin, ReadsTheFieldsDpkgReports) {
    ASSERT_TRUE(plat::FileExists(kDebPlugin))
        << kDebPlugin << " is missing: install Debian's doublecmd-plugins package";
    fstest::TempDir dir;
    const std::string deb = BuildPackage(dir);
    ASSERT_TRUE(plat::FileExists(deb)) << "dpkg-deb could not build the sample package";

    fs::TWdxInfo w;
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
        const std::string expected = Capture("dpkg-deb --field '" + deb + "' " + field);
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
