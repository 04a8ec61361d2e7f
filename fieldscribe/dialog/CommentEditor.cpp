// The scheme comment editor.
#include "CommentEditor.h"

namespace fs {

void CommentForm::Button1Click(const StringList& displayedLines) {
    Result = CommentEditor::LinesToComment(displayedLines);
    Button2Click();
}

void CommentForm::Button2Click() { Closed = true; }

void CommentForm::Memo1KeyPress(char& key) {
    if (key == kEscape) Button2Click();
}

void CommentForm::FormKeyPress(char& key) {
    if (key == kEscape) Button2Click();
}

std::string CommentEditor::CommentToMemo(const std::string& comment) {
    return ReplaceAll(comment, "\\n", "\r\n", true);
}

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
    form.Button1Caption = confirmCaption;
    form.Button2Caption = cancelCaption;
    form.Result = comment;
    form.Memo1Text = CommentToMemo(comment);
    host_.ShowCommentWindow(form);
    return form.Result;
}

}  // namespace fs
