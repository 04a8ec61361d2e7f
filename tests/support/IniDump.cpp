// Prints an INI file as the plug-in's own reader sees it, one "section/key=value" line
// per key in file order, so that scripts check shipped INI files (an installer's
// pluginst.inf) with the same reader the plug-in and Total Commander's profile
// functions use, not with a second parser of their own.
#include "Profile.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fs_ini_dump <file.ini>\n");
        return 2;
    }
    const std::string file = argv[1];
    const auto sections = profile::ReadSections(file);
    if (sections.empty()) {
        std::fprintf(stderr, "fs_ini_dump: no section in %s\n", file.c_str());
        return 1;
    }
    for (const std::string& section : sections)
        for (const std::string& key : profile::ReadSectionKeys(file, section))
            std::printf("%s/%s=%s\n", section.c_str(), key.c_str(),
                        profile::ReadString(file, section, key, "").c_str());
    return 0;
}
