// The dialog layer's layout table as Windows controls: each place with the identifier
// of its control and the styles its text needs.
#include "Win32View.h"

namespace fs::win32view {

namespace {

// The identifier is the block of the place's kind plus the number of its stored name, so a label
// and a link with the same number get the same identifier.
int IdOf(const FormPlace& place) {
    const int n = place.Number();
    switch (place.kind) {
        case WidgetKind::Label:
        case WidgetKind::Link: return LabelId(n);
        case WidgetKind::Edit: return EditId(n);
        case WidgetKind::ListBox: return ListBoxId(n);
        case WidgetKind::ComboBox: return ComboBoxId(n);
        case WidgetKind::CheckBox: return CheckBoxId(n);
        case WidgetKind::RadioButton: return RadioButtonId(n);
        case WidgetKind::GroupBox: return GroupBoxId(n);
        case WidgetKind::Button: return ButtonId(n);
        case WidgetKind::Memo: return MemoId(n);
    }
    // Reached only when the kind holds a value the switch does not name.
    return 0;
}

// Static-control styles apply to labels alone: a combo box gets only CBS_DROPDOWNLIST when it is
// pick-only, a memo gets none, and links and every other kind keep nothing but SS_NOPREFIX.
DWORD StyleOf(const FormPlace& place) {
    DWORD style = 0;
    if (place.style & form_style::kNoWrap) style |= SS_LEFTNOWORDWRAP;
    if (place.style & form_style::kNoPrefix) style |= SS_NOPREFIX;
    if (place.style & form_style::kWrapAnywhere) style |= SS_EDITCONTROL;
    if (place.style & form_style::kPathEllipsis) style |= SS_PATHELLIPSIS;
    if (place.kind == WidgetKind::ComboBox)
        return place.style & form_style::kPickOnly ? DWORD(CBS_DROPDOWNLIST) : 0;
    if (place.kind == WidgetKind::Memo) return 0;
    // A link is a label here: it takes no styles a label would not.
    if (place.kind != WidgetKind::Label) style &= ~DWORD(SS_LEFTNOWORDWRAP | SS_EDITCONTROL | SS_PATHELLIPSIS);
    return style;
}

// Places are copied in FormLayout's order, which the table keeps as its tab order; bold and line
// wrapping come from the flags as booleans, not as window styles.
std::vector<WidgetLayout> BuildLayout() {
    std::vector<WidgetLayout> layout;
    for (const FormPlace& place : FormLayout()) {
        layout.push_back({place.model, IdOf(place), place.kind, place.page, place.x, place.y,
                          place.w, place.h, StyleOf(place), place.click, place.doubleClick,
                          (place.style & form_style::kBold) != 0,
                          (place.style & form_style::kWrapLines) != 0});
    }
    return layout;
}

}  // namespace

// Built on the first call only; the reference stays valid for the whole program.
const std::vector<WidgetLayout>& Layout() {
    static const std::vector<WidgetLayout> layout = BuildLayout();
    return layout;
}

}  // namespace fs::win32view
