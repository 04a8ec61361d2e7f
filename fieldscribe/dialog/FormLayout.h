// Where every control of the configuration dialog sits: one table that every view
// reads, so the Windows dialog and the one in Double Commander's engine show the same
// pages. Positions are dialog units (pixels at 96 DPI) inside a page, or inside the
// bottom bar; a view scales them to its screen and adds only what is its own (the
// widgets, their fonts, a page's frame).
//
// The widths are set for the longest text of every shipped language in the larger of
// the hosts' fonts (GTK's "Sans 10" in Double Commander is wider than Windows' dialog
// font): a caption that is cut or runs into the next control fails the text-fit tests
// of both views.
#pragma once

#include "FormControls.h"

#include <string>
#include <vector>

namespace fs {

class ConfigForm;

// A memo shows lines and takes no typing (the preview).
enum class FormKind { Label, Link, Edit, ListBox, ComboBox, CheckBox, RadioButton, GroupBox, Button, Memo };

// How a text shows, beyond its kind.
namespace form_style {
constexpr unsigned kBold = 1;
constexpr unsigned kNoWrap = 2;         // breaks only at its own line feeds
constexpr unsigned kNoPrefix = 4;       // "&" is a character, never an accelerator
constexpr unsigned kWrapAnywhere = 8;   // one long word (a converted template)
constexpr unsigned kPickOnly = 16;      // a combo box whose text is one of its entries
constexpr unsigned kPathEllipsis = 32;  // a path too long for its place loses its middle
constexpr unsigned kWrapLines = 64;     // a memo that wraps its lines and scrolls down
}  // namespace form_style

struct FormRect {
    int x, y, w, h;
    int Right() const { return x + w; }
    int Bottom() const { return y + h; }
};

// One control. A width or height of 0 means "as large as its text" (a label that
// sizes itself); a combo box's height is that of its open list.
struct FormPlace {
    ControlModel ConfigForm::*model;
    const char* name;  // the control's own name ("Edit7"), as the language files know it
    FormKind kind;
    int page;          // 0 to 2, or kFormBottomBar
    int x, y, w, h;
    unsigned style;    // form_style flags
    void (ConfigForm::*click)();  // a click, a selection, a chosen entry or typed text
    void (ConfigForm::*doubleClick)();

    // The number at the end of the name: 7 for "Edit7".
    int Number() const;
};
constexpr int kFormBottomBar = -1;

// The frame around the pages.
struct FormFrame {
    static constexpr int kClientWidth = 760;
    static constexpr int kPagesHeight = 576;  // the part above the bottom bar
    static constexpr int kBarHeight = 40;
    static constexpr int kClientHeight = kPagesHeight + kBarHeight;
    // Every control of a page ends before these, whatever frame a view draws around
    // its pages (a tab control takes a few units of each side).
    static constexpr int kPageRight = 740;
    static constexpr int kPageBottom = 540;
};

// The editor page's right-hand column: the live preview of the scheme, and nothing
// else. Its caption, the sample folder, a read-only box of the listing's first lines,
// the status line that names the scheme's mistakes and the "Sample folder..." button.
constexpr FormRect kPreviewArea{510, 6, 230, 530};

// Beside the scheme name on the editor page: the button that opens the comment editor
// where a view has no right click on an edit box (Double Commander's engine).
constexpr FormRect kCommentButtonPlace{250, 6, 25, 21};

// Every control of the three pages and of the bottom bar, in tab order.
const std::vector<FormPlace>& FormLayout();
// The place of the control of that name, or null.
const FormPlace* FindFormPlace(const std::string& name);

}  // namespace fs
