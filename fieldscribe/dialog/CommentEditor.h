// The scheme comment editor: a small modal window in which a scheme's comment is
// written on several lines, stored as one line with "\n" at each break.
#pragma once

#include "TextUtil.h"

#include <string>

namespace fs {

// The comment window (form model). The view shows it modally and forwards the user's
// actions: confirming with the lines the memo displays, cancelling, key presses.
class CommentForm {
public:
    static constexpr char kEscape = 27;

    std::string Caption = "Scheme Comment";
    std::string AcceptCaption;  // confirm
    std::string CancelCaption;  // cancel
    std::string CommentText;       // lines separated by CR LF

    // The comment handed back once the window has closed.
    std::string Result;
    bool Closed = false;

    // Confirm: the lines as the memo displays them (a long line it wrapped counts as
    // several) joined by "\n"; an empty memo gives an empty comment.
    void AcceptClick(const StringList& displayedLines);
    // Cancel: the comment stays as it was passed in.
    void CancelClick();
    // Escape in the memo or on the form cancels; Enter in the memo is the memo's own.
    void Memo1KeyPress(char& key);
    void FormKeyPress(char& key);
};

// Shows the comment window modally; returns once the form is closed.
class CommentWindowHost {
public:
    virtual ~CommentWindowHost() = default;
    virtual void ShowCommentWindow(CommentForm& form) = 0;
};

class CommentEditor {
public:
    explicit CommentEditor(CommentWindowHost& host) : host_(host) {}
    // Opens the window with `comment` split at its "\n" marks and returns the comment
    // as confirmed, or `comment` itself when the window was cancelled or closed.
    std::string EditComment(const std::string& title, const std::string& confirmCaption,
                            const std::string& comment, const std::string& cancelCaption);

    // "\n" (either case) becomes CR LF.
    static std::string CommentToMemo(const std::string& comment);
    // Every line but the last is followed by "\n".
    static std::string LinesToComment(const StringList& lines);

private:
    CommentWindowHost& host_;
};

}  // namespace fs
