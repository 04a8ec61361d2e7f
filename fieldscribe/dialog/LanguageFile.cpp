// LanguageFile: the language files of the configuration dialog.
#include "LanguageFile.h"

#include "FormControls.h"

#include "Platform.h"
#include "Profile.h"

#include <algorithm>

namespace fs {

// folder_ is the language folder with a trailing delimiter, so later code joins it directly with a
// bare file name.
LanguageFile::LanguageFile(const std::string& modulePath)
    : folder_(ExtractFilePath(modulePath) + "Lng" + plat::PathDelim()) {}

// Appends to `list` without clearing it, and takes every entry that is not a directory, whatever
// its extension.
void LanguageFile::ListLanguages(StringList& list) const {
    for (const plat::DirEntry& e : plat::ListDirectory(folder_, "*.*", plat::AttrAny))
        if (!e.isDirectory) list.push_back(e.name);
}

// LoadLanguage reads PreviewStatusText[i] under kPreviewStatusKeys[i], so the two must keep the
// same order, and this array needs at least as many keys as PreviewStatusText has slots.
const char* const LanguageFile::kPreviewStatusKeys[7] = {
    "PreviewMalformedRange", "PreviewUnknownModifier", "PreviewUnknownPlugin", "PreviewUnknownField",
    "PreviewUnknownUnit",    "PreviewStrayPercent",    "PreviewSampleUnreadable"};

namespace {
// Language files travel between systems: UTF-8 (with or without a byte order mark) is
// recognised, anything else is in the ANSI code page.
profile::Document OpenLanguageFile(const std::string& path) {
    return profile::Document(path, profile::Document::NoMark::Utf8IfValid);
}
}  // namespace

std::vector<LanguageChoice> LanguageFile::ListLanguageChoices() const {
    // A language file is a few kilobytes; anything else that lies in the folder is
    // offered by its name without being read.
    constexpr uint64_t kLanguageFileMost = uint64_t(1) << 20;
    // Each choice pairs the text to show with the file name to load, for example "x.lng (X)" and
    // "x.lng", or just "x.lng" when the file is over 1 MiB or gives no Language.
    std::vector<LanguageChoice> choices;
    for (const plat::DirEntry& e : plat::ListDirectory(folder_, "*.*", plat::AttrAny)) {
        if (e.isDirectory) continue;
        const std::string language =
            e.size > kLanguageFileMost
                ? std::string()
                : Cut(OpenLanguageFile(folder_ + e.name).ReadString("Translation", "Language", ""), kText);
        choices.push_back({language.empty() ? e.name : e.name + " (" + language + ")", e.name});
    }
    // Sorts by the shown text in the dialog's list order; the stable sort keeps entries that
    // differ only in case in directory order.
    std::stable_sort(choices.begin(), choices.end(), [](const LanguageChoice& a, const LanguageChoice& b) {
        return DialogListLess(a.name, b.name);
    });
    return choices;
}

void LanguageFile::LoadLanguage(const std::string& fileName) {
    const profile::Document file = OpenLanguageFile(folder_ + fileName);
    // English fills the keys a translation lacks; a file is never its own fallback.
    const bool fallback = !SameText(fileName, kEnglish);
    const profile::Document english = OpenLanguageFile(fallback ? folder_ + kEnglish : std::string());
    auto read = [&](std::string& slot, const char* section, const std::string& key,
                    size_t capacity) {
        // The slot is emptied first, so a key missing from both files leaves it empty rather than
        // holding the previous language's text.
        slot.clear();
        std::string text = file.ReadString(section, key, "");
        // The Translation section never falls back, so a translation without an Author or Email
        // shows empty values instead of the English file's translator details.
        if (text.empty() && fallback && std::string(section) != "Translation")
            text = english.ReadString(section, key, "");
        // Cut bounds each text by the slot's capacity: kShortText for buttons and tabs, kLongText
        // for hints and messages.
        slot = Cut(text, capacity);
    };
    // numbered("Label", 5) gives "Label5".
    auto numbered = [](const char* prefix, int n) { return prefix + std::to_string(n); };

    // In the order of the file format's description.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14, 15})
        read(Button[size_t(n)], "Button", numbered("Button", n), kShortText);
    for (int n = 1; n <= 22; ++n)
        read(CheckBox[size_t(n)], "CheckBox", numbered("CheckBox", n), kText);
    for (int n : {1, 2, 3}) read(Label[size_t(n)], "Label", numbered("Label", n), kText);
    read(Language, "Translation", "Language", kText);
    read(Label[5], "Label", "Label5", kText);
    read(Author, "Translation", "Author", kText);
    read(EmptyScheme, "Other", "EmptyScheme", kText);
    read(Label[7], "Label", "Label7", kText);
    read(Email, "Translation", "Email", kText);
    read(Label[9], "Label", "Label9", kText);
    read(HomePage, "Translation", "HomePage", kText);
    for (int n : {11, 12, 13, 14, 21, 27, 28, 29, 30, 31, 33, 35, 36, 39})
        read(Label[size_t(n)], "Label", numbered("Label", n), kText);
    for (int n : {1, 2, 3})
        read(TabSheet[size_t(n)], "TabSheet", numbered("TabSheet", n), kShortText);
    read(languageChooser, "ComboBox", "ComboBox1", kText);
    read(escapeMode, "ComboBox", "ComboBox2", kText);
    // These keys are "Radio1" and "Radio2", although they sit in the RadioButton section.
    for (int n : {1, 2}) read(Radio[size_t(n)], "RadioButton", numbered("Radio", n), kText);
    for (int n : {1, 2, 3})
        read(GroupBox[size_t(n)], "GroupBox", numbered("GroupBox", n), kText);
    read(Edit1Hint, "Other", "Edit1Hint", kLongText);
    read(CommentFrameTitle, "Other", "CommentFrameTitle", kShortText);
    read(LabelCommentHint, "Other", "LabelCommentHint", kLongText);
    read(FieldPickerTitle, "Other", "FieldPickerTitle", kShortText);
    for (size_t i = 0; i < PreviewStatusText.size(); ++i)
        read(PreviewStatusText[i], "Other", kPreviewStatusKeys[i], kText);
    // Reads each message under the key of its MessageTexts entry; a slot left empty here is filled
    // by Say from the built-in English.
    for (size_t i = 0; i < Messages.size(); ++i)
        read(Messages[i], "Message", MessageTexts()[i].key, kLongText);
}

// Gets its result from the loaded text when there is one and otherwise from MessageTexts' English,
// then fills the "%n" codes and line breaks through FillMessage.
std::string LanguageFile::Say(Msg which, const std::vector<std::string>& args) const {
    const std::string& said = Messages[size_t(which)];
    return FillMessage(said.empty() ? std::string(MessageTexts()[size_t(which)].english) : said, args);
}

}  // namespace fs
