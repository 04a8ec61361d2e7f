// A whole listing export from any scheme file: the settings file catalogues the real
// test plug-in, the first section of the input is the scheme, and three entries of a
// small folder (a file, a folder, a file inside it) are listed into memory.
#include "FuzzSupport.h"
#include "Platform.h"
#include "Profile.h"
#include "exports.h"
#include "TextUtil.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Folder {
    std::string settingsFile, schemeFile, source;
};

const Folder& Setup() {
    static const Folder folder = [] {
        Folder f;
        const char d = plat::PathDelim();
        const std::string plugin = fstest::BinFile(fstest::WdxName("testplugin"));
        // Held for the whole run: the fuzzer keeps reading the coverage counters of
        // every instrumented library it has seen, so one must never be unmapped.
        static plat::LibHandle keep = plat::LoadLib(plugin);
        (void)keep;
        fstest::MakeDir(fuzz::Scratch() / "tc");
        fstest::MakeDir(fuzz::Scratch() / "files");
        fstest::MakeDir(fuzz::Scratch() / "files/sub");
        fstest::WriteFile(fuzz::Scratch() / "files/a.txt", "alpha");
        fstest::WriteFile(fuzz::Scratch() / "files/sub/b.dat", "beta beta");
        f.settingsFile = fuzz::Scratch() / "tc/Fieldscribe.ini";
        f.schemeFile = fuzz::Scratch() / "tc/Scheme.ini";
        f.source = (fuzz::Scratch() / "files") + d;
        fstest::WriteFile(f.settingsFile, "[Main]\nKnownPlugin=1\nWdxFolder=" +
                                              fstest::BinDir() + "\n[PluginList]\n" +
                                              fstest::WdxName("testplugin") + "=" + plugin +
                                              "\ntestplugin.wdx=" + plugin + "\n");
        return f;
    }();
    return folder;
}

void FS_STDCALL Keep(void* owner, const char* bytes, size_t size) {
    static_cast<std::string*>(owner)->assign(bytes, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Folder& f = Setup();
    fstest::WriteFile(f.schemeFile, std::string(reinterpret_cast<const char*>(data), size));
    const std::vector<std::string> sections = profile::ReadSections(f.schemeFile);
    const std::string scheme = sections.empty() ? std::string() : sections.front();

    const char d = plat::PathDelim();
    const std::string addList = std::string("a.txt") + '\0' + "sub" + d + '\0' + "sub" + d +
                                "b.dat" + '\0' + '\0';
    std::string listing;
    FsListingOutput output{&listing, Keep};
    const int written = fs::RunListingExport(addList.c_str(), scheme.c_str(), "", "listing.txt",
                                             f.settingsFile.c_str(), f.source.c_str(), &output);
    // A negative result (no such scheme, a settings path too long) delivers nothing.
    FUZZ_CHECK(written < 0 ? listing.empty() : written == int(listing.size()),
               "returned " + std::to_string(written) + " for " + std::to_string(listing.size()) +
                   " bytes");
    FUZZ_CHECK(listing.find('\0') == std::string::npos, "a NUL in the listing");
    return 0;
}
