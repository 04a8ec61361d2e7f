// The texts of the dialog's message boxes and questions: the key under which a
// language file's [Message] section gives each, and the English it falls back on.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace fs {

enum class Msg : size_t {
    CaptionWarning,
    CaptionError,
    CaptionQuestion,
    SelectSchemeToUse,
    SelectSchemeFirst,
    NameSchemeFirst,
    CounterPosition,
    SchemeExists,
    SelectColumnSet,
    NoSchemes,
    NotWholeNumber,
    HelpMissing,
    DeleteScheme,
    UnsavedEdits,
    RescanCaption,
    RescanNone,
    RescanOne,
    RescanMany,
    RescanIn,
    RescanKept,
    AboutFiles,
    ExtendedHint,
    ChoosePluginFolder,
    UnexpectedError,
    Count
};

struct MessageText {
    const char* key;      // in the language file's [Message] section
    const char* english;  // "%1", "%2" stand for what the dialog fills in
};

// Every text, in the order of Msg.
const std::vector<MessageText>& MessageTexts();

// `text` with "%1", "%2", ... replaced by `args` in order, and the two characters "\n"
// (a line break in a language file's one-line value) turned into CR LF.
std::string FillMessage(const std::string& text, const std::vector<std::string>& args);

}  // namespace fs
