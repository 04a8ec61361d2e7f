// The form text of the configuration dialog, written from the form model.
#include "LfmView.h"

namespace fs::lfmview {

namespace {

// The next character of UTF-8 text; a byte that starts no valid sequence counts as
// itself, as the dialog's cuts count it.
uint32_t NextCodePoint(const std::string& s, size_t& i) {
    // The lead byte decides how many continuation bytes follow: 0xF0 to 0xF7 take three, other
    // bytes from 0xE0 up take two, 0xC0 up take one, and ASCII bytes and stray continuation bytes
    // (0x80 to 0xBF) take none.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (c >= 0x80 && c < 0xC0) extra = 0;
    // A sequence that would run past the end of the text is cut to its lead byte, which then
    // counts as itself.
    if (i + size_t(extra) >= s.size() + (extra ? 0 : 1)) extra = 0;
    // Only the payload bits of the lead byte are kept; for example "é" is C3 A9, giving (0x03 <<
    // 6) | 0x29 = 233, and i moves on by 2.
    uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= extra; ++k) {
        const unsigned char n = static_cast<unsigned char>(s[i + size_t(k)]);
        // When a following byte is no continuation byte, only the lead byte is consumed and
        // returned as itself, so the next call starts at that byte.
        if ((n & 0xC0) != 0x80) {
            ++i;
            return c;
        }
        cp = (cp << 6) | (n & 0x3F);
    }
    i += size_t(extra) + 1;
    return cp;
}

// Builds LFM text one line at a time, indenting two spaces per open object; every Begin needs its
// End, which writes "end" at the outer indent.
class Writer {
public:
    std::string text;
    int depth = 0;

    void Line(const std::string& s) { text += std::string(size_t(depth) * 2, ' ') + s + "\n"; }
    void Prop(const std::string& name, const std::string& value) { Line(name + " = " + value); }
    void Prop(const std::string& name, int value) { Prop(name, std::to_string(value)); }
    void Str(const std::string& name, const std::string& value) { Prop(name, LfmString(value)); }
    void Begin(const std::string& name, const std::string& cls) {
        Line("object " + name + ": " + cls);
        ++depth;
    }
    void End() {
        --depth;
        Line("end");
    }
    void Bounds(int x, int y, int w, int h) {
        Prop("Left", x);
        Prop("Top", y);
        // A size of zero or less is left out, so a label with w 0 gets neither Width nor the
        // AutoSize and WordWrap lines of WriteWidget.
        if (w > 0) Prop("Width", w);
        if (h > 0) Prop("Height", h);
    }
};

// Any value outside the listed kinds falls back to a label.
const char* ClassOf(Kind kind) {
    switch (kind) {
        case Kind::Label: return "TLabel";
        case Kind::Link: return "TButton";
        case Kind::Edit: return "TEdit";
        case Kind::ListBox: return "TListBox";
        case Kind::ComboBox: return "TComboBox";
        case Kind::CheckBox:
        case Kind::RadioButton: return "TCheckBox";
        case Kind::GroupBox: return "TGroupBox";
        case Kind::Button: return "TButton";
        case Kind::Memo: return "TMemo";
    }
    return "TLabel";
}

// Inside a group box the positions count from its client area, below its caption.
constexpr int kGroupInsetX = 2;
// With a group box at (100, 50), a control placed at (110, 80) is written at Left 8, Top 12.
constexpr int kGroupInsetY = 18;

// Only the control's top-left corner is tested, so a control starting inside a group box counts as
// inside even if it reaches past the box's edge; a box never contains itself.
bool Inside(const Widget& inner, const Widget& group) {
    return inner.page == group.page && &inner != &group && inner.x >= group.x &&
           inner.y >= group.y && inner.x < group.x + group.w && inner.y < group.y + group.h;
}

// Leaves the object open so that WritePage can nest a group box's controls before closing it; dx
// and dy are subtracted from the table's position.
void WriteWidget(Writer& w, const Widget& widget, const ControlModel& m, int dx = 0, int dy = 0) {
    w.Begin(widget.name, ClassOf(widget.kind));
    w.Bounds(widget.x - dx, widget.y - dy, widget.w, widget.h);
    switch (widget.kind) {
        case Kind::Label:
            // A label with a fixed width keeps that width and wraps its caption unless the style
            // asks for one line.
            if (widget.w > 0) {
                w.Prop("AutoSize", "False");
                w.Prop("WordWrap", widget.style & form_style::kNoWrap ? "False" : "True");
            }
            if (widget.style & form_style::kBold) w.Prop("Font.Style", "[fsBold]");
            w.Str("Caption", ShownText(widget, m));
            break;
        case Kind::Edit:
            w.Str("Text", m.Text);
            // Only red is written; any other colour leaves the engine's default.
            if (m.Color == ControlColor::Red) w.Prop("Color", "clRed");
            w.Prop("OnChange", "EditChange");
            w.Prop("OnKeyDown", "EditKeyDown");
            break;
        case Kind::ListBox:
            w.Prop("OnSelectionChange", "ListBoxSelectionChange");
            w.Prop("OnDblClick", "ListBoxDblClick");
            w.Prop("OnKeyDown", "ListBoxKeyDown");
            break;
        case Kind::ComboBox:
            if (widget.style & form_style::kPickOnly) w.Prop("Style", "csDropDownList");
            w.Str("Text", m.Text);
            w.Prop("OnChange", "ComboBoxChange");
            break;
        case Kind::CheckBox:
        case Kind::RadioButton:
            w.Str("Caption", m.Text);
            if (m.Checked) w.Prop("Checked", "True");
            w.Prop("OnChange", "CheckBoxChange");
            break;
        case Kind::GroupBox:
            w.Str("Caption", m.Text);
            break;
        case Kind::Memo:
            w.Prop("ReadOnly", "True");
            if (widget.style & form_style::kWrapLines) {
                w.Prop("ScrollBars", "ssAutoVertical");
                w.Prop("WordWrap", "True");
            } else {
                w.Prop("ScrollBars", "ssAutoBoth");
                w.Prop("WordWrap", "False");
            }
            break;
        case Kind::Link:
        case Kind::Button:
            w.Str("Caption", m.Text);
            w.Prop("OnClick", "ButtonClick");
            // Escape presses the cancel button wherever the focus is.
            if (std::string(widget.name) == "Button2") w.Prop("Cancel", "True");
            break;
    }
    // Only values that differ from the engine's defaults are written, and a hint only when there
    // is one.
    if (!m.Enabled) w.Prop("Enabled", "False");
    if (!m.Visible) w.Prop("Visible", "False");
    if (!m.Hint.empty()) {
        w.Str("Hint", m.Hint);
        w.Prop("ShowHint", m.ShowHint ? "True" : "False");
    }
}

// The controls of one page (or of the bottom bar); a group box holds the controls that
// lie within it, so the engine draws them over it.
void WritePage(Writer& w, const ConfigForm& dialog, int page) {
    const auto& layout = Layout();
    // The done flags mark controls already written inside a group box, so that the outer loop
    // skips them when it reaches them.
    std::vector<bool> done(layout.size(), false);
    for (size_t i = 0; i < layout.size(); ++i) {
        const Widget& widget = layout[i];
        if (widget.page != page || done[i]) continue;
        // Page controls are moved right by kPageLeft; for example, with kPageLeft 10, x 20 is
        // written as Left = 30. The bar's controls keep their table positions.
        const int dx = page == kBottomBar ? 0 : -kPageLeft;
        WriteWidget(w, widget, dialog.*(widget.model), dx);
        if (widget.kind == Kind::GroupBox) {
            for (size_t k = 0; k < layout.size(); ++k) {
                if (done[k] || !Inside(layout[k], widget)) continue;
                done[k] = true;
                WriteWidget(w, layout[k], dialog.*(layout[k].model), widget.x + kGroupInsetX,
                            widget.y + kGroupInsetY);
                // Each contained control is closed at once; the group box itself stays open until
                // the End below.
                w.End();
            }
        }
        w.End();
    }
}

}  // namespace

// Runs of printable ASCII go inside one pair of quotes with each apostrophe doubled, and every
// other code point becomes #number joined straight on. For example, "It's é" gives 'It''s '#233.
std::string LfmString(const std::string& utf8) {
    std::string out;
    bool quoted = false;
    for (size_t i = 0; i < utf8.size();) {
        const uint32_t cp = NextCodePoint(utf8, i);
        if (cp >= 32 && cp < 127) {
            if (!quoted) out += '\'';
            quoted = true;
            out += char(cp);
            if (cp == '\'') out += '\'';
            continue;
        }
        if (quoted) out += '\'';
        quoted = false;
        out += "#" + std::to_string(cp);
    }
    if (quoted) out += '\'';
    // An empty input still yields a valid literal.
    return out.empty() ? "''" : out;
}

// Writes the form's properties, then the three page buttons, then the three page panels with their
// controls, then the bottom bar; the form's own End comes last.
std::string FormText(const ConfigForm& dialog) {
    Writer w;
    w.Begin(kFormName, "TFieldscribeDlg");
    w.Prop("Left", 200);
    w.Prop("Top", 100);
    w.Prop("ClientWidth", kClientWidth);
    w.Prop("ClientHeight", kClientHeight);
    w.Prop("BorderStyle", "bsDialog");
    w.Prop("Position", "poScreenCenter");
    w.Str("Caption", ConfigForm::kCaption);
    w.Prop("OnShow", "DialogBoxShow");
    const ControlModel* sheets[3] = {&dialog.schemesTab, &dialog.editorTab, &dialog.customColumnsTab};
    for (int p = 0; p < 3; ++p) {
        w.Begin(kPageButtons[p], "TButton");
        // The buttons sit at x 6, 170 and 334, each 160 wide, with a 4-pixel gap between them.
        w.Bounds(6 + p * 164, 6, 160, 25);
        w.Str("Caption", sheets[p]->Text);
        w.Prop("OnClick", "ButtonClick");
        w.End();
    }
    // A negative page index shows the first page; every other panel is written hidden.
    const int active = dialog.pages.ItemIndex < 0 ? 0 : dialog.pages.ItemIndex;
    for (int p = 0; p < 3; ++p) {
        w.Begin(kPagePanels[p], "TPanel");
        w.Bounds(0, kPageTop, kClientWidth, kPageHeight);
        w.Prop("BevelOuter", "bvNone");
        w.Str("Caption", "");
        if (p != active) w.Prop("Visible", "False");
        WritePage(w, dialog, p);
        // The comment button is not in the layout table; it is added to the editor page (index 1)
        // and shifted by kPageLeft like the page's other controls.
        if (p == 1) {
            w.Begin(kCommentButton, "TButton");
            w.Bounds(kPageLeft + kCommentButtonPlace.x, kCommentButtonPlace.y, kCommentButtonPlace.w,
                     kCommentButtonPlace.h);
            w.Str("Caption", "...");
            // The hint is written only when a language is loaded and it gives a hint.
            if (const LanguageFile* language = dialog.Language())
                if (!language->Edit1Hint.empty()) {
                    w.Str("Hint", language->Edit1Hint);
                    w.Prop("ShowHint", "True");
                }
            w.Prop("OnClick", "ButtonClick");
            w.End();
        }
        w.End();
    }
    w.Begin("Bar", "TPanel");
    // The bar takes the rest of the client height, which is kBarHeight.
    w.Bounds(0, kPageTop + kPageHeight, kClientWidth, kClientHeight - kPageTop - kPageHeight);
    w.Prop("BevelOuter", "bvNone");
    w.Str("Caption", "");
    WritePage(w, dialog, kBottomBar);
    w.End();
    w.End();
    return w.text;
}

}  // namespace fs::lfmview
