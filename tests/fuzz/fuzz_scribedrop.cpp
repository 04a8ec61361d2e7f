// Scribedrop's command line, its settings file and its list of selected items. List
// lines are made to name places inside a small scratch tree (a line climbing out with
// ".." is left out), so a folder line walks that tree and never the whole machine.
#include "FuzzSupport.h"
#include "Platform.h"
#include "Scribedrop.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

namespace {

// Builds the scratch tree once per process through a static local set by a lambda, and returns its
// path ending in the path delimiter so that a list line can be appended directly: "sub/b.dat"
// becomes the tree's path followed by "sub/b.dat".
const std::string& Tree() {
    static const std::string tree = [] {
        const std::string t = fuzz::Scratch() / "tree";
        fstest::MakeDir(t);
        fstest::MakeDir(fuzz::Scratch() / "tree/sub");
        fstest::MakeDir(fuzz::Scratch() / "tree/sub/deeper");
        fstest::WriteFile(fuzz::Scratch() / "tree/a.txt", "a");
        fstest::WriteFile(fuzz::Scratch() / "tree/sub/b.dat", "bb");
        fstest::WriteFile(fuzz::Scratch() / "tree/sub/deeper/c", "");
        return t + plat::PathDelim();
    }();
    return tree;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    scribedrop::StringList args;
    // Between zero and six arguments, each at most 80 characters, all taken from the input.
    const size_t count = in.ConsumeIntegralInRange<size_t>(0, 6);
    for (size_t i = 0; i < count; ++i) args.push_back(in.ConsumeRandomLengthString(80));
    const scribedrop::Arguments a = scribedrop::ReadArguments(args);
    (void)a;

    // The settings file's whole text comes from the input.
    fstest::WriteFile(fuzz::Scratch() / "Scribedrop.ini", in.ConsumeRandomLengthString(512));
    const scribedrop::Settings settings =
        scribedrop::ReadSettings(fuzz::Scratch().path() + plat::PathDelim());
    // The last byte of DefaultIniName must be NUL, whatever path the settings gave.
    const wcx::PackDefaultParamStruct params = scribedrop::DefaultParams(settings.pathSend2Wdx);
    FUZZ_CHECK(params.DefaultIniName[sizeof params.DefaultIniName - 1] == '\0',
               "the default-parameter path ends inside its record");

    std::string list;
    for (const std::string& line : fs::SplitLines(in.ConsumeRemainingBytesAsString())) {
        // Any line containing "..", even a plain name like "a..b", is dropped.
        if (line.find("..") != std::string::npos) continue;
        list += Tree() + line + "\n";
    }
    const std::string listFile = fuzz::Scratch() / "list.txt";
    fstest::WriteFile(listFile, list);
    scribedrop::StringList entries;
    std::string error;
    // A list the reader rejects ends the run. Otherwise the check below demands at least one
    // entry.
    if (!scribedrop::ReadListFile(listFile, entries, error)) return 0;
    FUZZ_CHECK(!entries.empty(), "a list read without error holds entries");

    // The first entry alone decides the base folder that every name in the block is made relative
    // to.
    const std::string base = scribedrop::BaseFolder(entries.front());
    const std::string block = scribedrop::NameBlock(entries, base);
    FUZZ_CHECK(block.size() >= 2 && block[block.size() - 1] == '\0' && block[block.size() - 2] == '\0',
               "a name block ends with two NULs");
    for (const std::string& e : entries)
        (void)scribedrop::ParentPrefixLength(plat::PathDelim(), e);
    return 0;
}
