// The scheme comment editor.
#include "AddSchemeComment.h"

namespace fs {

// Result is set before Button2Click runs. Confirming and cancelling therefore close the same way,
// and only a confirm replaces the text that EditComment put into Result.
void TForm1::Button1Click(const StringList& displayedLines) {
    Result = myEditComment::LinesToComment(displayedLines);
    Button2Click();
}

void TForm1::Button2Click() { Closed = true; }

void TForm1::Memo1KeyPress(char& key) {
    if (key == kEscape) Button2Click();
}

void TForm1::FormKeyPress(char& key) {
    if (key == kEscape) Button2Click();
}

// The escaped two-character "\n" marks of a stored one-line comment become CR LF, so the memo
// shows one line per mark.
std::string myEditComment::CommentToMemo(const std::string& comment) {
    return ReplaceAll(comment, "\\n", "\r\n", true);
}

// An empty list gives an empty string. A single line gets no mark. For example, {"a","b"} gives
// "a\nb" with the literal backslash-n between the two lines.
std::string myEditComment::LinesToComment(const StringList& lines) {
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) joined += "\\n";
        joined += lines[i];
    }
    return joined;
}

std::string myEditComment::EditComment(const std::string& title,
                                       const std::string& confirmCaption,
                                       const std::string& comment,
                                       const std::string& cancelCaption) {
    TForm1 form;
    form.Caption = title;
    form.Button1Caption = confirmCaption;
    form.Button2Caption = cancelCaption;
    // Result is filled with the incoming comment before the window opens, so a cancel or close
    // without confirming returns it unchanged.
    form.Result = comment;
    form.Memo1Text = CommentToMemo(comment);
    host_.ShowCommentWindow(form);
    return form.Result;
}

}  // namespace fs
