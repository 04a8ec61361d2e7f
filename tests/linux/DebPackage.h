// A small real Debian package for the tests that read one through Debian's deb_wdx
// content plug-in, and what dpkg-deb itself says about it.
#pragma once

#include "TestSupport.h"

#include <cstdio>
#include <string>

namespace fstest {

inline const char* DebPlugin() { return "/usr/lib/doublecmd/plugins/wdx/deb_wdx/deb_wdx.wdx"; }

// Standard output of a command, without its final line ends.
inline std::string Capture(const std::string& command) {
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

// Builds fstest-sample_1.2.3-4_all.deb in the folder and returns its path.
inline std::string BuildDebPackage(const TempDir& dir) {
    MakeDir(dir / "pkg/DEBIAN");
    MakeDir(dir / "pkg/usr/share/fstest");
    WriteFile(dir / "pkg/usr/share/fstest/data.txt", std::string(5000, 'd'));
    WriteFile(dir / "pkg/DEBIAN/control",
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

inline std::string DpkgField(const std::string& deb, const std::string& field) {
    return Capture("dpkg-deb --field '" + deb + "' " + field);
}

}  // namespace fstest
