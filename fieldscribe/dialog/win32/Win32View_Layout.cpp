// Where every control of the configuration dialog sits, at 96 DPI, in tab order.
// Rows of the editor page put an edit box at the row's top, a check box 2 pixels and
// a label 4 pixels lower, so their texts share a line.
#include "Win32View.h"

namespace fs::win32view {

namespace {

using Model = ControlModel ConfigForm::*;
using Handler = void (ConfigForm::*)();

constexpr int kEditHeight = 21;
constexpr int kBoxHeight = 17;
constexpr int kBoxShift = 2;
constexpr int kLabelShift = 4;
constexpr int kUseBoxLeft = 2;
constexpr int kUseBoxWidth = 169;
constexpr int kTemplateLeft = 176;
constexpr int kTemplateWidth = 273;

class LayoutBuilder {
public:
    std::vector<WidgetLayout> entries;
    int page = 0;

    void Label(Model m, int n, int x, int y, int w = 0, int h = 0, DWORD style = 0,
               bool bold = false) {
        Add({m, LabelId(n), WidgetKind::Label, page, x, y, w, h, style, nullptr, nullptr, bold});
    }
    void Link(Model m, int n, int x, int y, Handler click) {
        Add({m, LabelId(n), WidgetKind::Link, page, x, y, 0, 0, 0, click, nullptr, false});
    }
    void Edit(Model m, int n, int x, int y, int w) {
        Add({m, EditId(n), WidgetKind::Edit, page, x, y, w, kEditHeight, 0, nullptr, nullptr,
             false});
    }
    void Box(Model m, int n, int x, int y, int w) {
        Add({m, CheckBoxId(n), WidgetKind::CheckBox, page, x, y, w, kBoxHeight, 0, nullptr,
             nullptr, false});
    }
    void Radio(Model m, int n, int x, int y, int w) {
        Add({m, RadioButtonId(n), WidgetKind::RadioButton, page, x, y, w, kBoxHeight, 0, nullptr,
             nullptr, false});
    }
    void Button(Model m, int n, int x, int y, int w, int h, Handler click) {
        Add({m, ButtonId(n), WidgetKind::Button, page, x, y, w, h, 0, click, nullptr, false});
    }
    void Group(Model m, int n, int x, int y, int w, int h) {
        Add({m, GroupBoxId(n), WidgetKind::GroupBox, page, x, y, w, h, 0, nullptr, nullptr,
             false});
    }
    void List(Model m, int n, int x, int y, int w, int h, Handler click, Handler dbl = nullptr) {
        Add({m, ListBoxId(n), WidgetKind::ListBox, page, x, y, w, h, 0, click, dbl, false});
    }
    void Combo(Model m, int n, int x, int y, int w, int dropHeight, Handler change) {
        Add({m, ComboBoxId(n), WidgetKind::ComboBox, page, x, y, w, dropHeight, 0, change,
             nullptr, false});
    }
    // A use box of the editor page and the template edit box beside it.
    void UseRow(Model box, int boxN, Model edit, int editN, int top) {
        Box(box, boxN, kUseBoxLeft, top + kBoxShift, kUseBoxWidth);
        Edit(edit, editN, kTemplateLeft, top, kTemplateWidth);
    }

private:
    void Add(WidgetLayout layout) { entries.push_back(layout); }
};

std::vector<WidgetLayout> BuildLayout() {
    using D = ConfigForm;
    LayoutBuilder b;

    // ---- the scheme selection page ----------------------------------------------------
    b.page = 0;
    b.Label(&D::Label1, 1, 9, 8);
    b.List(&D::ListBox1, 1, 9, 24, 152, 401, &D::ListBox1Click, &D::ListBox1DblClick);
    b.Button(&D::Button4, 4, 9, 440, 74, 25, &D::Button4Click);
    b.Button(&D::Button5, 5, 87, 440, 74, 25, &D::Button5Click);
    b.Label(&D::Label2, 2, 177, 24);
    b.Combo(&D::ComboBox1, 1, 281, 24, 185, 200, &D::ComboBox1Change);
    // The comment keeps its line breaks and nothing else: no wrapping, no accelerators.
    b.Label(&D::Label34, 34, 176, 47, 297, 39, SS_LEFTNOWORDWRAP | SS_NOPREFIX);
    {
        // The values start where the longest caption of every language has ended, so
        // a translator's name of thirty-odd characters stays inside the frame.
        const int gx = 176, gy = 88, values = gx + 96;
        b.Group(&D::GroupBox1, 1, gx, gy, 297, 121);
        const int rows[] = {20, 44, 68, 92};
        b.Label(&D::Label3, 3, gx + 8, gy + rows[0]);
        b.Label(&D::Label4, 4, values, gy + rows[0], 0, 0, SS_NOPREFIX);
        b.Label(&D::Label5, 5, gx + 8, gy + rows[1]);
        b.Label(&D::Label6, 6, values, gy + rows[1], 0, 0, SS_NOPREFIX);
        b.Label(&D::Label7, 7, gx + 8, gy + rows[2]);
        b.Link(&D::Label8, 8, values, gy + rows[2], &D::Label8Click);
        b.Label(&D::Label9, 9, gx + 8, gy + rows[3]);
        b.Link(&D::Label10, 10, values, gy + rows[3], &D::Label10Click);
    }
    {
        // Three rows: the folder, the option across the whole frame, the rescan button.
        const int gx = 176, gy = 216;
        b.Group(&D::GroupBox2, 2, gx, gy, 297, 105);
        b.Edit(&D::Edit11, 11, gx + 8, gy + 22, 249);
        b.Button(&D::Button9, 9, gx + 264, gy + 22, 25, 21, &D::Button9Click);
        b.Box(&D::CheckBox12, 12, gx + 8, gy + 52, 281);
        b.Button(&D::Button10, 10, gx + 176, gy + 76, 113, 21, &D::Button10Click);
    }
    b.Box(&D::CheckBox13, 13, 184, 330, 289);
    b.Box(&D::CheckBox14, 14, 184, 352, 289);
    b.Box(&D::CheckBox15, 15, 184, 374, 289);
    b.Box(&D::CheckBox21, 21, 185, 396, 288);
    b.Link(&D::Label31, 31, 184, 448, &D::Label31Click);

    // ---- the scheme editor page -------------------------------------------------------
    b.page = 1;
    b.Label(&D::Label11, 11, 2, 6 + kLabelShift);
    b.Edit(&D::Edit1, 1, 112, 6, 121);
    b.Label(&D::Label12, 12, 244, 6 + kLabelShift);
    b.Edit(&D::Edit2, 2, 352, 6, 97);
    b.UseRow(&D::CheckBox1, 1, &D::Edit3, 3, 33);
    b.UseRow(&D::CheckBox2, 2, &D::Edit4, 4, 57);
    b.UseRow(&D::CheckBox3, 3, &D::Edit5, 5, 81);
    b.UseRow(&D::CheckBox4, 4, &D::Edit6, 6, 105);
    b.Box(&D::CheckBox5, 5, kUseBoxLeft, 130, 369);
    b.Edit(&D::Edit7, 7, 0, 154, 369);
    b.Button(&D::Button11, 11, 376, 154, 19, 19, &D::Button11Click);
    b.Button(&D::Button7, 7, 400, 154, 73, 19, &D::Button7Click);
    b.UseRow(&D::CheckBox6, 6, &D::Edit8, 8, 186);
    b.Box(&D::CheckBox19, 19, kUseBoxLeft, 211 + kBoxShift, 160);
    b.Edit(&D::Edit20, 20, kTemplateLeft, 211, kTemplateWidth);
    b.UseRow(&D::CheckBox7, 7, &D::Edit9, 9, 236);
    // The counter row: its check box is longer than a use box in some languages, the
    // width a short number; the positions take what is left.
    b.Box(&D::CheckBox9, 9, kUseBoxLeft, 261 + kBoxShift, 184);
    b.Edit(&D::Edit17, 17, 190, 261, 40);
    b.Radio(&D::RadioButton1, 1, 236, 261 + kBoxShift, 120);
    b.Radio(&D::RadioButton2, 2, 360, 261 + kBoxShift, 120);
    b.Box(&D::CheckBox17, 17, kUseBoxLeft, 287 + kBoxShift, kUseBoxWidth);
    b.Edit(&D::Edit15, 15, kTemplateLeft, 287, 105);
    b.Label(&D::Label27, 27, 288, 287 + kLabelShift);
    b.Edit(&D::Edit16, 16, 362, 287, 57);
    b.Label(&D::Label28, 28, 424, 287 + kLabelShift);
    b.Box(&D::CheckBox18, 18, kUseBoxLeft, 311 + kBoxShift, kUseBoxWidth);
    b.Edit(&D::Edit18, 18, kTemplateLeft, 311, 28);
    b.Label(&D::Label29, 29, 210, 311 + kLabelShift);
    b.Edit(&D::Edit19, 19, 253, 311, 28);
    b.Label(&D::Label30, 30, 287, 311 + kLabelShift);
    b.Box(&D::CheckBox8, 8, kUseBoxLeft, 336 + kBoxShift, kUseBoxWidth);
    b.Edit(&D::Edit10, 10, kTemplateLeft, 336, 105);
    b.Box(&D::CheckBox16, 16, kUseBoxLeft, 360 + kBoxShift, kUseBoxWidth);
    b.Edit(&D::Edit14, 14, kTemplateLeft, 360, 105);
    b.Box(&D::CheckBox20, 20, kUseBoxLeft, 386 + kBoxShift, 177);
    b.Edit(&D::Edit21, 21, 184, 386, 48);
    b.Label(&D::Label33, 33, 238, 386 + kLabelShift);
    b.Box(&D::CheckBox10, 10, kUseBoxLeft, 414, 477);
    b.Box(&D::CheckBox11, 11, kUseBoxLeft, 432, 473);
    b.Link(&D::Label32, 32, 2, 452 + 6, &D::Label32Click);
    b.Button(&D::Button6, 6, 184, 452, 129, 26, &D::Button6Click);
    b.Button(&D::Button8, 8, 360, 452, 109, 25, &D::Button8Click);

    // ---- the custom fields page -------------------------------------------------------
    b.page = 2;
    b.Label(&D::Label13, 13, 8, 8);
    b.Edit(&D::Edit12, 12, 160, 8, 289);
    b.Button(&D::Button12, 12, 456, 8, 25, 21, &D::Button12Click);
    // Wraps above the list rather than running under the scheme name's caption.
    b.Label(&D::Label14, 14, 8, 36, 137, 26);
    b.List(&D::ListBox2, 2, 8, 64, 137, 377, &D::ListBox2Click);
    b.Label(&D::Label15, 15, 152, 48);
    b.Edit(&D::Edit13, 13, 264, 48, 121);
    b.Button(&D::Button14, 14, 392, 48, 81, 21, &D::Button14Click);
    {
        const int gx = 152, gy = 88;
        b.Group(&D::GroupBox3, 3, gx, gy, 321, 353);
        const int rows[] = {32, 80, 128, 176, 216};
        const Model headings[] = {&D::Label16, &D::Label17, &D::Label18, &D::Label19,
                                  &D::Label20};
        const Model previews[] = {&D::Label22, &D::Label23, &D::Label24, &D::Label25,
                                  &D::Label26};
        // Headings wrap within their column; a converted template wraps anywhere,
        // being one long word of field references.
        for (int i = 0; i < 5; ++i) {
            b.Label(headings[i], 16 + i, gx + 8, gy + rows[i], 108, 39);
            b.Label(previews[i], 22 + i, gx + 120, gy + rows[i], 193, 39,
                    SS_EDITCONTROL | SS_NOPREFIX);
        }
    }
    // Two lines at most in every language, wrapped within the page.
    b.Label(&D::Label21, 21, 8, 448, 465, 28, 0, true);

    // ---- the bottom bar -----------------------------------------------------------------
    b.page = kBottomBar;
    b.Button(&D::Button1, 1, 19, 8, 109, 25, &D::Button1Click);
    b.Button(&D::Button2, 2, 195, 8, 109, 25, &D::Button2Click);
    b.Button(&D::Button3, 3, 371, 8, 109, 25, &D::Button3Click);
    return b.entries;
}

}  // namespace

const std::vector<WidgetLayout>& Layout() {
    static const std::vector<WidgetLayout> layout = BuildLayout();
    return layout;
}

}  // namespace fs::win32view
