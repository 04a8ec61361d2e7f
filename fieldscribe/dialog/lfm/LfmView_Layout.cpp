// Where every control of the configuration dialog sits in the host's form, in tab
// order: the positions of the Windows dialog, so both look alike.
#include "LfmView.h"

namespace fs::lfmview {

const char* const kPagePanels[3] = {"Page1", "Page2", "Page3"};
const char* const kPageButtons[3] = {"TabSheet1", "TabSheet2", "TabSheet3"};

namespace {

using Model = ControlModel ConfigForm::*;
using Handler = void (ConfigForm::*)();
struct Named {
    Model model;
    const char* name;
};
#define M(control) &ConfigForm::control, #control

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
    std::vector<Widget> entries;
    int page = 0;

    void Label(Model m, const char* n, int x, int y, int w = 0, int h = 0) {
        entries.push_back({m, n, Kind::Label, page, x, y, w, h, nullptr, nullptr});
    }
    void Link(Model m, const char* n, int x, int y, Handler click) {
        entries.push_back({m, n, Kind::Link, page, x, y - 3, 0, 0, click, nullptr});
    }
    void Edit(Model m, const char* n, int x, int y, int w) {
        entries.push_back({m, n, Kind::Edit, page, x, y, w, kEditHeight, nullptr, nullptr});
    }
    void Box(Model m, const char* n, int x, int y, int w) {
        entries.push_back({m, n, Kind::CheckBox, page, x, y, w, kBoxHeight, nullptr, nullptr});
    }
    void Radio(Model m, const char* n, int x, int y, int w) {
        entries.push_back({m, n, Kind::RadioButton, page, x, y, w, kBoxHeight, nullptr, nullptr});
    }
    void Button(Model m, const char* n, int x, int y, int w, int h, Handler click) {
        entries.push_back({m, n, Kind::Button, page, x, y, w, h, click, nullptr});
    }
    void Group(Model m, const char* n, int x, int y, int w, int h) {
        entries.push_back({m, n, Kind::GroupBox, page, x, y, w, h, nullptr, nullptr});
    }
    void List(Model m, const char* n, int x, int y, int w, int h, Handler click,
              Handler dbl = nullptr) {
        entries.push_back({m, n, Kind::ListBox, page, x, y, w, h, click, dbl});
    }
    void Combo(Model m, const char* n, int x, int y, int w, int /*dropHeight*/, Handler change) {
        entries.push_back({m, n, Kind::ComboBox, page, x, y, w, kEditHeight, change, nullptr});
    }
    void UseRow(Model box, const char* boxName, Model edit, const char* editName, int top) {
        Box(box, boxName, kUseBoxLeft, top + kBoxShift, kUseBoxWidth);
        Edit(edit, editName, kTemplateLeft, top, kTemplateWidth);
    }
};

std::vector<Widget> BuildLayout() {
    using D = ConfigForm;
    LayoutBuilder b;

    // ---- the scheme selection page ----------------------------------------------------
    b.page = 0;
    b.Label(M(Label1), 9, 8);
    b.List(M(ListBox1), 9, 24, 152, 401, &D::ListBox1Click, &D::ListBox1DblClick);
    b.Button(M(Button4), 9, 440, 64, 25, &D::Button4Click);
    b.Button(M(Button5), 97, 440, 64, 25, &D::Button5Click);
    b.Label(M(Label2), 177, 24);
    b.Combo(M(ComboBox1), 281, 24, 185, 200, &D::ComboBox1Change);
    // The comment keeps its line breaks and nothing else: no wrapping, no accelerators.
    b.Label(M(Label34), 176, 47, 297, 39);
    {
        const int gx = 176, gy = 88;
        b.Group(M(GroupBox1), gx, gy, 297, 121);
        const int rows[] = {20, 44, 68, 92};
        b.Label(M(Label3), gx + 8, gy + rows[0]);
        b.Label(M(Label4), gx + 131, gy + rows[0]);
        b.Label(M(Label5), gx + 8, gy + rows[1]);
        b.Label(M(Label6), gx + 131, gy + rows[1]);
        b.Label(M(Label7), gx + 8, gy + rows[2]);
        b.Link(M(Label8), gx + 131, gy + rows[2], &D::Label8Click);
        b.Label(M(Label9), gx + 8, gy + rows[3]);
        b.Link(M(Label10), gx + 131, gy + rows[3], &D::Label10Click);
    }
    {
        const int gx = 176, gy = 224;
        b.Group(M(GroupBox2), gx, gy, 297, 81);
        b.Edit(M(Edit11), gx + 8, gy + 24, 249);
        b.Button(M(Button9), gx + 264, gy + 24, 25, 21, &D::Button9Click);
        b.Box(M(CheckBox12), gx + 8, gy + 56, 160);
        b.Button(M(Button10), gx + 176, gy + 56, 113, 17, &D::Button10Click);
    }
    b.Box(M(CheckBox13), 184, 312, 289);
    b.Box(M(CheckBox14), 184, 336, 289);
    b.Box(M(CheckBox15), 184, 360, 289);
    b.Box(M(CheckBox21), 185, 383, 288);
    b.Link(M(Label31), 184, 448, &D::Label31Click);

    // ---- the scheme editor page -------------------------------------------------------
    b.page = 1;
    b.Label(M(Label11), 2, 6 + kLabelShift);
    b.Edit(M(Edit1), 112, 6, 98);  // the comment button follows it
    b.Label(M(Label12), 244, 6 + kLabelShift);
    b.Edit(M(Edit2), 352, 6, 97);
    b.UseRow(M(CheckBox1), M(Edit3), 33);
    b.UseRow(M(CheckBox2), M(Edit4), 57);
    b.UseRow(M(CheckBox3), M(Edit5), 81);
    b.UseRow(M(CheckBox4), M(Edit6), 105);
    b.Box(M(CheckBox5), kUseBoxLeft, 130, 369);
    b.Edit(M(Edit7), 0, 154, 369);
    b.Button(M(Button11), 376, 154, 19, 19, &D::Button11Click);
    b.Button(M(Button7), 400, 154, 73, 19, &D::Button7Click);
    b.UseRow(M(CheckBox6), M(Edit8), 186);
    b.Box(M(CheckBox19), kUseBoxLeft, 211 + kBoxShift, 160);
    b.Edit(M(Edit20), kTemplateLeft, 211, kTemplateWidth);
    b.UseRow(M(CheckBox7), M(Edit9), 236);
    b.Box(M(CheckBox9), kUseBoxLeft, 261 + kBoxShift, kUseBoxWidth);
    b.Edit(M(Edit17), kTemplateLeft, 261, 105);
    b.Radio(M(RadioButton1), 288, 261 + kBoxShift, 100);
    b.Radio(M(RadioButton2), 392, 261 + kBoxShift, 81);
    b.Box(M(CheckBox17), kUseBoxLeft, 287 + kBoxShift, 97);
    b.Edit(M(Edit15), kTemplateLeft, 287, 105);
    b.Label(M(Label27), 288, 287 + kLabelShift);
    b.Edit(M(Edit16), 362, 287, 57);
    b.Label(M(Label28), 424, 287 + kLabelShift);
    b.Box(M(CheckBox18), kUseBoxLeft, 311 + kBoxShift, kUseBoxWidth);
    b.Edit(M(Edit18), kTemplateLeft, 311, 28);
    b.Label(M(Label29), 210, 311 + kLabelShift);
    b.Edit(M(Edit19), 253, 311, 28);
    b.Label(M(Label30), 287, 311 + kLabelShift);
    b.Box(M(CheckBox8), kUseBoxLeft, 336 + kBoxShift, kUseBoxWidth);
    b.Edit(M(Edit10), kTemplateLeft, 336, 105);
    b.Box(M(CheckBox16), kUseBoxLeft, 360 + kBoxShift, kUseBoxWidth);
    b.Edit(M(Edit14), kTemplateLeft, 360, 105);
    b.Box(M(CheckBox20), kUseBoxLeft, 386 + kBoxShift, 177);
    b.Edit(M(Edit21), 184, 386, 48);
    b.Label(M(Label33), 238, 386 + kLabelShift);
    b.Box(M(CheckBox10), kUseBoxLeft, 414, 481);
    b.Box(M(CheckBox11), kUseBoxLeft, 432, 473);
    b.Link(M(Label32), 2, 452 + 6, &D::Label32Click);
    b.Button(M(Button6), 184, 452, 109, 26, &D::Button6Click);
    b.Button(M(Button8), 360, 452, 109, 25, &D::Button8Click);

    // ---- the custom fields page -------------------------------------------------------
    b.page = 2;
    b.Label(M(Label13), 8, 8);
    b.Edit(M(Edit12), 160, 8, 289);
    b.Button(M(Button12), 456, 8, 25, 21, &D::Button12Click);
    b.Label(M(Label14), 8, 40);
    b.List(M(ListBox2), 8, 64, 137, 393, &D::ListBox2Click);
    b.Label(M(Label15), 152, 48);
    b.Edit(M(Edit13), 248, 48, 137);
    b.Button(M(Button14), 392, 48, 81, 21, &D::Button14Click);
    {
        const int gx = 152, gy = 88;
        b.Group(M(GroupBox3), gx, gy, 321, 369);
        const int rows[] = {32, 80, 128, 176, 216};
        const Named headings[] = {{M(Label16)}, {M(Label17)}, {M(Label18)}, {M(Label19)}, {M(Label20)}};
        const Named previews[] = {{M(Label22)}, {M(Label23)}, {M(Label24)}, {M(Label25)}, {M(Label26)}};
        // Headings wrap within their column; a converted template wraps anywhere,
        // being one long word of field references.
        for (int i = 0; i < 5; ++i) {
            b.Label(headings[i].model, headings[i].name, gx + 8, gy + rows[i], 108, 39);
            b.Label(previews[i].model, previews[i].name, gx + 120, gy + rows[i], 193, 39);
        }
    }
    b.Label(M(Label21), 8, 464);

    // ---- the bottom bar -----------------------------------------------------------------
    b.page = kBottomBar;
    b.Button(M(Button1), 19, 8, 109, 25, &D::Button1Click);
    b.Button(M(Button2), 195, 8, 109, 25, &D::Button2Click);
    b.Button(M(Button3), 371, 8, 109, 25, &D::Button3Click);
    return b.entries;
}

#undef M

}  // namespace

const std::vector<Widget>& Layout() {
    static const std::vector<Widget> layout = BuildLayout();
    return layout;
}

}  // namespace fs::lfmview
