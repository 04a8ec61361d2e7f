// The scheme comment editor through the host's engine: a memo and two buttons.
#include "LfmView.h"

namespace fs::lfmview {

namespace {

// What the dialog procedure needs during one run; the procedure gets no user data from the engine,
// so it reaches this state through g_comment.
struct CommentState {
    const Engine* engine = nullptr;
    CommentForm* form = nullptr;
};
// Set only while DialogBoxLFM runs; RunCommentEditor saves and restores the previous value, so a
// nested run leaves the outer one intact.
CommentState* g_comment = nullptr;

intptr_t EditorSend(uintptr_t dlg, const char* item, intptr_t msg, intptr_t w = 0, intptr_t l = 0) {
    return g_comment->engine->SendDlgMsg(dlg, const_cast<char*>(item), msg, w, l);
}

// The memo's lines as the engine hands them: its text with line ends.
StringList MemoLines(const std::string& text) {
    // Splits at '\n' and drops every '\r', so "a\r\nb\r\n" gives {"a", "b"}; a last line without a
    // line end is kept, and empty text gives no lines.
    StringList lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') continue;
        if (text[i] == '\n') {
            lines.push_back(line);
            line.clear();
            continue;
        }
        line += text[i];
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

intptr_t CommentProc(uintptr_t dlg, char* item, intptr_t msg, intptr_t /*w*/, intptr_t /*l*/) {
    // Events that come when no editor is running are ignored.
    if (!g_comment) return 0;
    const std::string name = item ? item : "";
    CommentForm& form = *g_comment->form;
    if (msg == dcx::DN_INITDIALOG) {
        EditorSend(dlg, "Memo1", dcx::DM_SETTEXT, reinterpret_cast<intptr_t>(form.CommentText.c_str()));
        EditorSend(dlg, "Memo1", dcx::DM_SETFOCUS);
        return 0;
    }
    // Once the form is closed, further clicks are ignored, so accept or cancel reaches the form at
    // most once.
    if (msg != dcx::DN_CLICK || form.Closed) return 0;
    if (name == "Button1") {
        const char* text = reinterpret_cast<const char*>(EditorSend(dlg, "Memo1", dcx::DM_GETTEXT));
        form.AcceptClick(MemoLines(text ? text : ""));
    } else if (name == "Button2") {
        form.CancelClick();
    } else {
        return 0;
    }
    // Button1 closes with the OK result and Button2 with cancel.
    EditorSend(dlg, "", dcx::DM_CLOSE, name == "Button1" ? ConfigForm::kModalOk : ConfigForm::kModalCancel);
    return 0;
}

}  // namespace

void RunCommentEditor(const Engine& engine, CommentForm& form) {
    const std::string text =
        "object CommentEditor: TCommentEditor\n"
        "  Left = 260\n  Top = 160\n  ClientWidth = 400\n  ClientHeight = 220\n"
        "  BorderStyle = bsDialog\n  Position = poScreenCenter\n"
        "  Caption = " + LfmString(form.Caption) + "\n"
        "  OnShow = DialogBoxShow\n"
        "  object Memo1: TMemo\n    Left = 8\n    Top = 8\n    Width = 384\n    Height = 168\n"
        "    ScrollBars = ssAutoVertical\n  end\n"
        "  object Button1: TButton\n    Left = 196\n    Top = 186\n    Width = 94\n    Height = 26\n"
        "    Caption = " + LfmString(form.AcceptCaption) + "\n    OnClick = ButtonClick\n  end\n"
        "  object Button2: TButton\n    Left = 298\n    Top = 186\n    Width = 94\n    Height = 26\n"
        "    Caption = " + LfmString(form.CancelCaption) + "\n"
        "    Cancel = True\n    OnClick = ButtonClick\n  end\n"
        "end\n";
    CommentState state;
    state.engine = &engine;
    state.form = &form;
    CommentState* outer = g_comment;
    g_comment = &state;
    // Returns only after the dialog has closed; the form text and the state must live until then.
    engine.DialogBoxLFM(reinterpret_cast<intptr_t>(text.data()), uint32_t(text.size()), CommentProc);
    g_comment = outer;
    // Closed with the close box: as cancelled.
    if (!form.Closed) form.CancelClick();
}

}  // namespace fs::lfmview
