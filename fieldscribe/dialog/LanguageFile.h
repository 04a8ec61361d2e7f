// The dialog's language files: listing them and reading one into fixed-width texts.
#pragma once

#include "DialogMessages.h"
#include "TextUtil.h"

#include <array>
#include <string>
#include <vector>

namespace fs {

// One entry of the language chooser: what the user reads, and the file it stands for.
struct LanguageChoice {
    std::string name;  // "German.lng (Deutsch)": the file, then the language's own name
    std::string file;  // the file name in the language folder, as the settings keep it
};

// The texts of one language file. Each text is cleared before it is read and cut to
// its capacity (50, 100 or 260 characters). A key the file lacks takes the text of
// English.lng beside it (the translation facts excepted: they name this file's
// language and translator); a missing file, or a key neither file has, leaves it
// empty. Message texts fall back on the built-in English at last.
class LanguageFile {
public:
    static constexpr size_t kShortText = 50;
    static constexpr size_t kText = 100;
    static constexpr size_t kLongText = 260;
    static const char* const kPreviewStatusKeys[7];

    // The language files live in the folder "Lng" beside the plug-in file `modulePath`.
    explicit LanguageFile(const std::string& modulePath);
    static constexpr const char* kEnglish = "English.lng";

    const std::string& Folder() const { return folder_; }
    // Appends the name of every file of the language folder, in the order the file
    // system gives them; folders are skipped, every file counts whatever its extension.
    void ListLanguages(StringList& list) const;
    // Every file ListLanguages finds, as the chooser shows it: the file name (what the
    // settings keep, and what a search by the start of an entry finds), then the name
    // the file gives its language ([Translation] Language) in brackets, when it gives
    // one; in the dialog's list order.
    std::vector<LanguageChoice> ListLanguageChoices() const;
    // Fills every text from the file of that name in the language folder.
    void LoadLanguage(const std::string& fileName);

    // Indexed by the number of the control's stored name (4 for "Button4"); the numbers
    // without a key stay empty.
    std::array<std::string, 16> Button;     // [Button] Button1-Button10, Button14, Button15: 50
    std::array<std::string, 23> CheckBox;   // [CheckBox] CheckBox1-CheckBox22: 100
    // [Label] Label1-3, 5, 7, 9, 11-14, 21, 27-31, 33, 35, 36, 39: 100
    std::array<std::string, 40> Label;
    std::array<std::string, 4> TabSheet;    // [TabSheet] TabSheet1-TabSheet3: 50
    std::array<std::string, 3> Radio;       // [RadioButton] Radio1, Radio2: 100
    std::array<std::string, 4> GroupBox;    // [GroupBox] GroupBox1-GroupBox3: 100
    // [Translation]: 100 each; shown in translationLanguage, translator, email and webSite.
    std::string Language, Author, Email, HomePage;
    std::string languageChooser;    // [ComboBox] ComboBox1, 100
    std::string escapeMode;         // [ComboBox] ComboBox2, 100: the escaping mode "none"
    std::string EmptyScheme;        // [Other] 100
    std::string Edit1Hint;          // [Other] 260
    std::string CommentFrameTitle;  // [Other] 50
    std::string LabelCommentHint;   // [Other] 260
    std::string FieldPickerTitle;   // [Other] 50: where the picker is a window of its own
    // [Other] 100 each: the preview's names of a template's mistakes (PreviewFault::Kind),
    // keys PreviewMalformedRange, PreviewUnknownModifier, PreviewUnknownPlugin,
    // PreviewUnknownField, PreviewUnknownUnit, PreviewStrayPercent; then
    // PreviewSampleUnreadable, said when the sample folder cannot be read.
    std::array<std::string, 7> PreviewStatusText;
    // [Message] 260 each, keyed as MessageTexts() lists them.
    std::array<std::string, size_t(Msg::Count)> Messages;

    // A message box's text, filled in with `args` (see FillMessage).
    std::string Say(Msg which, const std::vector<std::string>& args = {}) const;

private:
    std::string folder_;
};

}  // namespace fs
