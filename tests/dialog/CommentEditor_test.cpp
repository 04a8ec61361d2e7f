// The scheme comment editor: a comment's "\n" marks become lines and back.
#include "CommentEditor.h"

#include <gtest/gtest.h>

#include <functional>

using fs::CommentEditor;
using fs::StringList;
using fs::CommentForm;

namespace {

// Each pair maps a stored comment to the text the memo shows. Both "\n" and "\N" become a CRLF
// line break, and consecutive marks give consecutive breaks. A backslash that is not followed by
// n, as in "back\slash", is kept as it is.
TEST(CommentText, MarksBecomeLineBreaksInTheMemo) {
    const std::pair<std::string, std::string> cases[] = {
        {"one\\ntwo", "one\r\ntwo"}, {"one\\Ntwo", "one\r\ntwo"},
        {"a\\n\\nb", "a\r\n\r\nb"},  {"no marks", "no marks"},
        {"\\n", "\r\n"},             {"back\\slash", "back\\slash"},
    };
    for (const auto& [comment, memo] : cases) EXPECT_EQ(CommentEditor::CommentToMemo(comment), memo) << comment;
}

// LinesToComment joins the memo's lines with the two-character mark. An empty list and a list of
// one empty line both give "". A trailing empty line leaves a trailing mark, so {"ends", ""} gives
// "ends\n".
TEST(CommentText, LinesAreJoinedWithMarks) {
    const std::pair<StringList, std::string> cases[] = {
        {{"first", "", "third"}, "first\\n\\nthird"},
        {{"only"}, "only"},
        {{}, ""},
        {{""}, ""},
        {{"ends", ""}, "ends\\n"},
    };
    for (const auto& [lines, comment] : cases) EXPECT_EQ(CommentEditor::LinesToComment(lines), comment) << comment;
}

// Shows the form by running a script in it, as a user would act in the window.
class ScriptedWindow : public fs::CommentWindowHost {
public:
    // This runs in place of a user, after the form has been copied into shown. A null script
    // returns without any click, which is how the close box is modelled.
    std::function<void(CommentForm&)> script;
    CommentForm shown;
    void ShowCommentWindow(CommentForm& form) override {
        // The copy is taken before the script runs, so the checks below see the form as the editor
        // opened it, not as the script left it.
        shown = form;
        if (script) script(form);
    }
};

struct EditCase {
    const char* what;
    std::function<void(CommentForm&)> script;
    std::string result;
};

// Every case opens the editor on the comment "one\ntwo". Only AcceptClick changes the result, and
// the accepted lines are joined with marks. Cancel, Escape in the memo, Escape on the form and a
// plain close all hand back the original comment.
TEST(CommentEditor, WhatTheWindowHandsBack) {
    const EditCase cases[] = {
        {"confirmed unchanged", [](CommentForm& f) { f.AcceptClick({"one", "two"}); }, "one\\ntwo"},
        {"confirmed with a wrapped line", [](CommentForm& f) { f.AcceptClick({"one", "a wrapp", "ed line"}); },
         "one\\na wrapp\\ned line"},
        {"confirmed empty", [](CommentForm& f) { f.AcceptClick({}); }, ""},
        {"cancelled", [](CommentForm& f) { f.CancelClick(); }, "one\\ntwo"},
        {"Escape in the memo", [](CommentForm& f) { char k = 27; f.Memo1KeyPress(k); }, "one\\ntwo"},
        {"Escape on the form", [](CommentForm& f) { char k = 27; f.FormKeyPress(k); }, "one\\ntwo"},
        {"closed by its close box", nullptr, "one\\ntwo"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedWindow window;
        window.script = c.script;
        EXPECT_EQ(CommentEditor(window).EditComment("Comment on S", "OK", "one\\ntwo", "Cancel"), c.result);
        EXPECT_EQ(window.shown.Caption, "Comment on S");
        EXPECT_EQ(window.shown.AcceptCaption, "OK");
        EXPECT_EQ(window.shown.CancelCaption, "Cancel");
        // The window receives the comment already turned into CRLF lines.
        EXPECT_EQ(window.shown.CommentText, "one\r\ntwo");
    }
}

// Key 13 is Enter. Pressing it in the memo or on the form leaves the form open, so a comment can
// hold several lines. A default-constructed form carries its own caption.
TEST(CommentEditor, EnterInTheMemoDoesNotClose) {
    CommentForm form;
    char key = 13;
    form.Memo1KeyPress(key);
    form.FormKeyPress(key);
    EXPECT_FALSE(form.Closed);
    EXPECT_EQ(CommentForm().Caption, "Scheme Comment");
}

}  // namespace
