// The dialog's language files: any file in the language folder is listed and read,
// and every text keeps within its capacity.
#include "FuzzSupport.h"
#include "LanguageFile.h"

#include <cstdint>
#include <string>
#include <vector>

// Each input becomes the only file in a Lng folder beside the scratch plug-in path; the folder is
// listed, the file is loaded, and every text is held to its capacity, counted in UTF-8 characters
// rather than bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The folder is made once per process, because the scratch folder outlives each input and only
    // the file inside it is rewritten.
    static const bool made = [] {
        fstest::MakeDir(fuzz::Scratch() / "Lng");
        return true;
    }();
    (void)made;
    fstest::WriteFile(fuzz::Scratch() / "Lng/Fuzzed.lng",
                      std::string(reinterpret_cast<const char*>(data), size));
    fs::LanguageFile language(fuzz::Scratch() / "Fieldscribe.wcx");
    fs::StringList files;
    language.ListLanguages(files);
    // Only the fuzzed file is ever written there, so any other listing fails whatever the input
    // holds.
    FUZZ_CHECK(files == fs::StringList{"Fuzzed.lng"}, "the language folder lists one file");
    language.LoadLanguage("Fuzzed.lng");
    // Buttons and tab sheets allow at most 50 characters; check boxes, labels, radios and group
    // boxes allow 100.
    for (const std::string& t : language.Button) FUZZ_CHECK(fs::Utf8Length(t) <= 50, t);
    for (const std::string& t : language.TabSheet) FUZZ_CHECK(fs::Utf8Length(t) <= 50, t);
    for (const std::string& t : language.CheckBox) FUZZ_CHECK(fs::Utf8Length(t) <= 100, t);
    for (const std::string& t : language.Label) FUZZ_CHECK(fs::Utf8Length(t) <= 100, t);
    for (const std::string& t : language.Radio) FUZZ_CHECK(fs::Utf8Length(t) <= 100, t);
    for (const std::string& t : language.GroupBox) FUZZ_CHECK(fs::Utf8Length(t) <= 100, t);
    for (const std::string* t : {&language.Language, &language.Author, &language.Email,
                                 &language.HomePage, &language.languageChooser, &language.EmptyScheme})
        FUZZ_CHECK(fs::Utf8Length(*t) <= 100, *t);
    FUZZ_CHECK(fs::Utf8Length(language.CommentFrameTitle) <= 50, language.CommentFrameTitle);
    FUZZ_CHECK(fs::Utf8Length(language.Edit1Hint) <= 260 &&
                   fs::Utf8Length(language.LabelCommentHint) <= 260,
               "hints");
    for (const std::string& t : language.PreviewStatusText) FUZZ_CHECK(fs::Utf8Length(t) <= 100, t);
    // The chooser's entry: the file first, then at most the capacity of a language's name.
    const std::vector<fs::LanguageChoice> entries = language.ListLanguageChoices();
    // The bound is the 13 characters of "Fuzzed.lng ()" plus 100, so an entry name may reach 113
    // characters.
    FUZZ_CHECK(entries.size() == 1 && entries[0].file == "Fuzzed.lng" &&
                   entries[0].name.rfind("Fuzzed.lng", 0) == 0 &&
                   fs::Utf8Length(entries[0].name) <= std::string("Fuzzed.lng ()").size() + 100,
               entries.empty() ? std::string() : entries[0].name);
    return 0;
}
