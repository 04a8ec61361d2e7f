// The scheme comment editor.
#include "CommentEditor.h"

namespace fs {

// Result is stored before CancelClick, which only sets Closed. The confirm path differs from
// cancel by that assignment alone.
void CommentForm::AcceptClick(const StringList& displayedLines) {
    Result = CommentEditor::LinesToComment(displayedLines);
    CancelClick();
}

void CommentForm::CancelClick() { Closed = true; }

void CommentForm::Memo1KeyPress(char& key) {
    if (key == kEscape) CancelClick();
}

void CommentForm::FormKeyPress(char& key) {
    if (key == kEscape) CancelClick();
}

std::string CommentEditor::CommentToMemo(const std::string& comment) {
    return ReplaceAll(comment, "\\n", "\r\n", true);
}

// Only "\n" is placed between lines, so a trailing empty line keeps a trailing mark. For example,
// {"a","b",""} gives "a\nb\n", and {"a"} gives "a".
std::string CommentEditor::LinesToComment(const StringList& lines) {
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) joined += "\\n";
        joined += lines[i];
    }
    return joined;
}

std::string CommentEditor::EditComment(const std::string& title,
                                       const std::string& confirmCaption,
                                       const std::string& comment,
                                       const std::string& cancelCaption) {
    CommentForm form;
    form.Caption = title;
    form.AcceptCaption = confirmCaption;
    form.CancelCaption = cancelCaption;
    // Result is preset to the comment passed in, so the value read back after ShowCommentWindow is
    // the original unless AcceptClick replaced it.
    form.Result = comment;
    // The memo gets CR LF breaks: "x\ny" arrives as two memo lines, and AcceptClick's join turns
    // them back into the same one-line form.
    form.CommentText = CommentToMemo(comment);
    host_.ShowCommentWindow(form);
    return form.Result;
}

}  // namespace fs
