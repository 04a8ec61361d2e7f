// The INI layer on any file: every section and key is read, each value is written to
// a fresh file and must read back as it was, and a write into the fuzzed file itself
// changes that key alone.
#include "FuzzSupport.h"
#include "Profile.h"
#include "TextUtil.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// Reads are cut at 2047 characters and every call parses the whole file, so a few
// dozen keys show every path without a run slowing to a crawl.
constexpr size_t kMaxPairs = 48;

struct Pair {
    std::string section, key, value;
};

std::vector<Pair> ReadAll(const std::string& file) {
    std::vector<Pair> pairs;
    for (const std::string& section : profile::ReadSections(file)) {
        for (const std::string& key : profile::ReadSectionKeys(file, section)) {
            if (pairs.size() == kMaxPairs) return pairs;
            pairs.push_back({section, key, profile::ReadString(file, section, key, "<none>")});
            (void)profile::ReadInteger(file, section, key, -7);
        }
    }
    return pairs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzz::Scratch() / "fuzzed.ini";
    const std::string fresh = fuzz::Scratch() / "fresh.ini";
    fstest::WriteFile(file, std::string(reinterpret_cast<const char*>(data), size));
    fstest::WriteFile(fresh, "");

    const std::vector<Pair> pairs = ReadAll(file);
    int parsed = 0;
    for (const Pair& p : pairs) (void)profile::ParseInteger(p.value, parsed);

    // Quoted on the way out, so blanks and quotes of the value itself survive.
    for (const Pair& p : pairs)
        profile::WriteString(fresh, p.section, p.key, "\"" + p.value + "\"");
    for (const Pair& p : pairs) {
        // The first of equal names (ASCII case ignored) answers, in either file.
        const std::string first = profile::ReadString(file, p.section, p.key, "<none>");
        const std::string back = profile::ReadString(fresh, p.section, p.key, "<none>");
        FUZZ_CHECK(back == first, "[" + p.section + "] " + p.key + ": wrote \"" + first +
                                      "\", read \"" + back + "\"");
    }

    // A section name the program chose itself (a scheme name typed in the dialog, a
    // column set's title) reads back under that very name.
    const std::string chosen(reinterpret_cast<const char*>(data),
                             std::find(data, data + size, uint8_t('\n')) - data);
    if (chosen.find_first_of(std::string("\r\0", 2)) == std::string::npos) {
        const std::string named = fuzz::Scratch() / "named.ini";
        fstest::WriteFile(named, "");
        profile::WriteString(named, chosen, "Key", "\"value\"");
        const std::string back = profile::ReadString(named, chosen, "Key", "<none>");
        FUZZ_CHECK(back == "value", "[" + chosen + "] read back \"" + back + "\"");
    }

    if (pairs.empty()) return 0;
    // A write into the fuzzed file changes its key and leaves every other key alone.
    const Pair& target = pairs.front();
    profile::WriteString(file, target.section, target.key, "\"written\"");
    profile::WriteString(file, target.section, "FuzzAddedKey", "added");
    FUZZ_CHECK(profile::ReadString(file, target.section, target.key, "") == "written",
               "[" + target.section + "] " + target.key);
    FUZZ_CHECK(profile::ReadString(file, target.section, "FuzzAddedKey", "") == "added",
               "[" + target.section + "] FuzzAddedKey");
    for (const Pair& p : pairs) {
        if (fs::SameText(p.section, target.section) &&
            (fs::SameText(p.key, target.key) || fs::SameText(p.key, "FuzzAddedKey")))
            continue;
        const std::string first = profile::ReadString(fresh, p.section, p.key, "<none>");
        const std::string now = profile::ReadString(file, p.section, p.key, "<none>");
        FUZZ_CHECK(now == first, "[" + p.section + "] " + p.key + ": was \"" + first +
                                     "\", now \"" + now + "\"");
    }
    return 0;
}
