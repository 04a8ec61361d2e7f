// A template rendered through a content plug-in written by others: Debian's
// doublecmd-plugins package ships deb_wdx, which reads the control fields of a .deb.
// The values are checked against what dpkg-deb itself reports for the same package.
#include "LineProcessing.h"
#include "Platform.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

const char kDebPlugin[] = "/usr/lib/doublecmd/plugins/wdx/deb_wdx/deb_wdx.wdx";
const char kPackageFile[] = "fstest-sample_1.2.3-4_all.deb";

// Standard output of a shell command, without its final line ends.
std::string Capture(const std::string& command) {
    std::string out;
    // When popen fails nothing is read and the empty result reaches the caller, where the
    // assertions on the built file and on the fields catch it.
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// A small real package, built in the test's folder.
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
    const std::string deb = dir / kPackageFile;
    // --root-owner-group gives the files root ownership without fakeroot; the output is captured
    // and dropped, and whether the build worked is checked by the file's existence afterwards.
    Capture("dpkg-deb --root-owner-group --build '" + dir / "pkg" + "' '" + deb + "' 2>&1");
    return deb;
}

// The field name is not quoted, so only a plain name such as "Version" may be passed.
std::string DpkgField(const std::string& deb, const std::string& field) {
    return Capture("dpkg-deb --field '" + deb + "' " + field);
}

TEST(DebPackageTemplate, RangeRightAlignmentAndUnit) {
    ASSERT_TRUE(plat::FileExists(kDebPlugin))
        << kDebPlugin << " is missing: install Debian's doublecmd-plugins package";
    fstest::TempDir dir;
    const std::string deb = BuildPackage(dir);
    ASSERT_TRUE(plat::FileExists(deb)) << "dpkg-deb could not build the sample package";
    // The expected values come from dpkg-deb, not from the control text written above, so the
    // comparison holds whatever dpkg-deb reports.
    const std::string package = DpkgField(deb, "Package");
    const std::string version = DpkgField(deb, "Version");
    const std::string installedKiB = DpkgField(deb, "Installed-Size");
    ASSERT_EQ(package, "fstest-sample");
    ASSERT_FALSE(version.empty());
    ASSERT_FALSE(installedKiB.empty());

    // The zeroed struct gets its own size and interface version 1.40 before the plug-in sees it.
    wdx::ContentDefaultParamStruct params{};
    params.size = sizeof params;
    params.PluginInterfaceVersionLow = 40;
    params.PluginInterfaceVersionHi = 1;
    const std::string ini = dir / "contplug.ini";
    // Copying at most one byte less than the buffer leaves the zeroed last byte, so the name stays
    // terminated even when cut.
    std::strncpy(params.DefaultIniName, ini.c_str(), sizeof params.DefaultIniName - 1);
    fs::PluginTable table;
    table.push_back(std::make_unique<fs::TWdxInfo>());
    table[0]->Loaded = table[0]->Load("deb_wdx.wdx", kDebPlugin, params);
    ASSERT_TRUE(table[0]->Loaded) << kDebPlugin << " cannot be loaded";

    fs::TFileProp prop;
    // SrcPath ends in the delimiter, so SrcPath plus FileName is the package built above.
    prop.SrcPath = dir.path() + plat::PathDelim();
    prop.FileName = kPackageFile;
    prop.FileIndex = 1;
    prop.PluginCount = 1;
    fs::TOneLine line;
    // Three fields joined by "|": the package name cut to characters 1-6 and right-aligned, the
    // version named through an upper-case plug-in name, and Installed-Size in its kbytes unit.
    line.SetTemplate("@Mod=Package:1-6@deb_wdx.wdx->R;|;Version@DEB_WDX.WDX->R;|;"
                     "Installed-Size.kbytes@deb_wdx.wdx");
    bool allEmpty = true;
    // Worked through with a width of 20: a version of 7 characters gets 19 - 7 = 12 spaces before
    // it, and "fstest-sample" is cut to "fstest" with no padding; allEmpty starts true and must be
    // cleared because fields had values.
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
