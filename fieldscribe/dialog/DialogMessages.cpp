// DialogMessages: the message texts of the configuration dialog.
#include "DialogMessages.h"

namespace fs {

// Returns one vector, built on the first call and kept for the rest of the run; LanguageFile reads
// entry i under Messages[i] and Say indexes it with size_t(Msg), so an entry added here must go at
// the same position as its Msg value, before Count.
const std::vector<MessageText>& MessageTexts() {
    // The "\\n" in NoSchemes is the two characters backslash and n, as a language file writes
    // them, so FillMessage turns the built-in English into a CR LF line break just as it does a
    // translation.
    static const std::vector<MessageText> texts = {
        {"CaptionWarning", "Warning"},
        {"CaptionError", "Error"},
        {"CaptionQuestion", "Question"},
        {"SelectSchemeToUse", "Select the scheme to use."},
        {"SelectSchemeFirst", "Select a scheme first."},
        {"NameSchemeFirst", "Give the scheme a name first."},
        {"CounterPosition", "Choose where the line numbers go: before or after the line."},
        {"SchemeExists", "A scheme named \"%1\" already exists. Overwrite it?"},
        {"SelectColumnSet", "Select the column set to import."},
        {"NoSchemes",
         "There is no scheme yet. Create one on the editor page;\\n"
         "the user's guide (Online help) tells how."},
        {"NotWholeNumber", "\"%1\" is not a whole number."},
        {"HelpMissing", "The help file %1 is missing; install Fieldscribe again to get it back."},
        {"DeleteScheme", "Delete the scheme \"%1\"? It cannot be brought back."},
        {"UnsavedEdits", "The scheme \"%1\" has changes that are not saved. Save them before closing?"},
        {"RescanCaption", "Rescan folder"},
        {"RescanNone", "No content plug-in found%1."},
        {"RescanOne", "1 content plug-in found%1."},
        {"RescanMany", "%2 content plug-ins found%1."},
        {"RescanIn", "in %1"},
        {"RescanKept", "Kept %1 beside Fieldscribe: %2 in the catalogue."},
        {"AboutFiles", "Settings files:"},
        {"ExtendedHint", "This scheme is put together from further keys; the editor cannot save it."},
        {"ChoosePluginFolder", "Choose the folder of your content plug-ins"},
        {"UnexpectedError", "Unexpected error"},
    };
    // The reference stays valid for the whole program because the vector is a function-local
    // static.
    return texts;
}

// Works in one pass from left to right and never rereads what it wrote, so an argument that itself
// contains "%1" or "\n" is copied unchanged.
std::string FillMessage(const std::string& text, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A backslash at the very end, or one not followed by 'n', falls through and is copied as
        // it is; for example "a\nb" (backslash, n) becomes "a", CR, LF, "b".
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += "\r\n";
            ++i;
            continue;
        }
        // Only one digit is read: with args {"x"}, "%10" becomes "x0".
        if (c == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            // The codes count from one: "%2" takes args[1].
            const size_t n = size_t(text[i + 1] - '1');
            // A translation naming more than the dialog fills in keeps that code as typed.
            if (n < args.size()) {
                out += args[n];
                ++i;
                continue;
            }
        }
        // Copies every other character, including a '%' with no digit after it and a code past the
        // end of args; "%3" with two arguments stays "%3".
        out += c;
    }
    return out;
}

}  // namespace fs
