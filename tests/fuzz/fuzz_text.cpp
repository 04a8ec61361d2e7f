// The text and path utilities on any text: splitting, replacing, case rules, path
// pieces, line splitting and environment expansion, with the promises each makes.
#include "FuzzSupport.h"
#include "TextUtil.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const char delimiter = in.ConsumeIntegral<char>();
    const bool blanksSeparate = in.ConsumeBool();
    const std::string from = in.ConsumeRandomLengthString(16);
    const std::string to = in.ConsumeRandomLengthString(16);
    const size_t cut = in.ConsumeIntegralInRange<size_t>(0, 64);
    const std::string text = in.ConsumeRemainingBytesAsString();

    fs::StringList items = fs::SplitText(delimiter, text, blanksSeparate);
    for (const std::string& item : items)
        FUZZ_CHECK(item.size() <= text.size(), "an item longer than its text");

    const std::string upper = fs::UpperAscii(text);
    FUZZ_CHECK(upper.size() == text.size() && fs::SameText(upper, text), text);
    FUZZ_CHECK(fs::Contains(text, text), text);

    const std::string replaced = fs::ReplaceAll(text, from, to);
    const std::string folded = fs::ReplaceAll(text, from, to, true);
    // Nothing to replace: the text comes back as it was.
    if (from.empty() || !fs::Contains(fs::UpperAscii(text), fs::UpperAscii(from)))
        FUZZ_CHECK(replaced == text && folded == text, "replaced without a match");

    // A cut counts characters (a byte that is no part of a valid sequence counts one),
    // keeps a prefix and never ends inside a character.
    const std::string kept = fs::Cut(text, cut);
    FUZZ_CHECK(fs::Utf8Length(kept) == std::min(fs::Utf8Length(text), cut), "cut length");
    FUZZ_CHECK(text.compare(0, kept.size(), kept) == 0, "cut keeps a prefix");
    FUZZ_CHECK(fs::Utf8Length(kept) + fs::Utf8Length(std::string_view(text).substr(kept.size())) ==
                   fs::Utf8Length(text),
               "cut ends at a character boundary");
    std::string inPlace = text;
    fs::CutInPlace(inPlace, cut);
    FUZZ_CHECK(inPlace == fs::Cut(text, cut), "cut in place");

    // A path is its folder followed by its name; the extension ends the name.
    const std::string folder = fs::ExtractFilePath(text);
    const std::string name = fs::ExtractFileName(text);
    FUZZ_CHECK(folder + name == text, "folder \"" + folder + "\" + name \"" + name + "\"");
    const std::string ext = fs::ExtractFileExt(text);
    FUZZ_CHECK(ext.empty() || (ext[0] == '.' && name.size() >= ext.size() &&
                               name.compare(name.size() - ext.size(), ext.size(), ext) == 0),
               "extension \"" + ext + "\" of \"" + name + "\"");

    size_t total = 0;
    for (const std::string& line : fs::SplitLines(text)) {
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos, "a line with a line break");
        total += line.size();
    }
    FUZZ_CHECK(total <= text.size(), "lines longer than their text");

    (void)fs::ExpandEnvPath(text);
    return 0;
}
