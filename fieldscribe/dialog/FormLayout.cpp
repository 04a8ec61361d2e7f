// The configuration dialog's layout table. Rows of the editor page put an edit box at
// the row's top, a check box 2 units and a label 4 units lower, so their texts share
// a line.
#include "FormLayout.h"

#include "ConfigForm.h"

#include <cstdlib>
#include <cstring>

namespace fs {

int FormPlace::Number() const {
    const char* end = name + std::strlen(name);
    const char* digits = end;
    while (digits > name && digits[-1] >= '0' && digits[-1] <= '9') --digits;
    return digits == end ? 0 : std::atoi(digits);
}

namespace {

using Model = ControlModel ConfigForm::*;
using Handler = void (ConfigForm::*)();
using namespace form_style;

constexpr int kEditHeight = 21;
constexpr int kBoxHeight = 17;
constexpr int kBoxShift = 2;
constexpr int kLabelShift = 4;
// The editor's use boxes and the template boxes beside them; the left part of the
// page ends before the preview column.
constexpr int kUseBoxLeft = 2;
constexpr int kUseBoxWidth = 212;
constexpr int kTemplateLeft = 218;
constexpr int kEditorRight = 500;
constexpr int kTemplateWidth = kEditorRight - kTemplateLeft;
static_assert(kEditorRight < kPreviewArea.x, "the preview column stays free");

// A control: its member, and its stored name (the language files' key, the name in
// Double Commander's form).
#define M(control, name) &ConfigForm::control, name

class Builder {
public:
    std::vector<FormPlace> entries;
    int page = 0;

    void Label(Model m, const char* n, int x, int y, int w = 0, int h = 0, unsigned style = 0) {
        Add({m, n, FormKind::Label, page, x, y, w, h, style, nullptr, nullptr});
    }
    // A link is as wide as its longest text: the engine that shows it as a button
    // cannot size one to its caption.
    void Link(Model m, const char* n, int x, int y, int w, Handler click) {
        Add({m, n, FormKind::Link, page, x, y, w, 0, kNoPrefix, click, nullptr});
    }
    // `change` runs on every change the user types.
    void Edit(Model m, const char* n, int x, int y, int w, Handler change = nullptr) {
        Add({m, n, FormKind::Edit, page, x, y, w, kEditHeight, 0, change, nullptr});
    }
    void Box(Model m, const char* n, int x, int y, int w) {
        Add({m, n, FormKind::CheckBox, page, x, y, w, kBoxHeight, 0, nullptr, nullptr});
    }
    void Radio(Model m, const char* n, int x, int y, int w) {
        Add({m, n, FormKind::RadioButton, page, x, y, w, kBoxHeight, 0, nullptr, nullptr});
    }
    void Button(Model m, const char* n, int x, int y, int w, int h, Handler click) {
        Add({m, n, FormKind::Button, page, x, y, w, h, 0, click, nullptr});
    }
    void Group(Model m, const char* n, int x, int y, int w, int h) {
        Add({m, n, FormKind::GroupBox, page, x, y, w, h, 0, nullptr, nullptr});
    }
    void List(Model m, const char* n, int x, int y, int w, int h, Handler click,
              Handler dbl = nullptr) {
        Add({m, n, FormKind::ListBox, page, x, y, w, h, 0, click, dbl});
    }
    void Memo(Model m, const char* n, int x, int y, int w, int h, unsigned style = 0) {
        Add({m, n, FormKind::Memo, page, x, y, w, h, kNoPrefix | style, nullptr, nullptr});
    }
    void Combo(Model m, const char* n, int x, int y, int w, int dropHeight, Handler change,
               unsigned style = 0) {
        Add({m, n, FormKind::ComboBox, page, x, y, w, dropHeight, style, change, nullptr});
    }
    // A use box of the editor page and the template edit box beside it.
    void UseRow(Model box, const char* boxName, Model edit, const char* editName, int top) {
        Box(box, boxName, kUseBoxLeft, top + kBoxShift, kUseBoxWidth);
        Edit(edit, editName, kTemplateLeft, top, kTemplateWidth);
    }

private:
    void Add(const FormPlace& place) { entries.push_back(place); }
};

std::vector<FormPlace> Build() {
    using D = ConfigForm;
    Builder b;

    // ---- the scheme selection page ----------------------------------------------------
    // The scheme list on the left; beside its top the selected scheme's comment, so it
    // reads as the scheme's; below it the language, the plug-in folder and the options.
    b.page = 0;
    b.Label(M(schemesCaption, "Label1"), 9, 8);
    b.List(M(schemeList, "ListBox1"), 9, 24, 192, 401, &D::SchemeListClick, &D::SchemeListDblClick);
    b.Button(M(editButton, "Button4"), 9, 440, 94, 25, &D::EditButtonClick);
    b.Button(M(deleteButton, "Button5"), 107, 440, 94, 25, &D::DeleteButtonClick);
    // The comment keeps its line breaks and no accelerators; a line longer than the
    // room wraps at words (a ready scheme's comment is a sentence).
    b.Label(M(schemeComment, "Label34"), 216, 24, 524, 39, kNoPrefix);
    b.Label(M(languageCaption, "Label2"), 216, 76 + kLabelShift);
    b.Combo(M(languageChooser, "ComboBox1"), 320, 76, 200, 200, &D::LanguageChooserChange);
    {
        // The values start where the longest heading of every language has ended.
        const int gx = 216, gy = 108, values = gx + 140, valueWidth = 372;
        b.Group(M(translationGroup, "GroupBox1"), gx, gy, 524, 121);
        const int rows[] = {20, 44, 68, 92};
        b.Label(M(translationLanguageCaption, "Label3"), gx + 8, gy + rows[0]);
        b.Label(M(translationLanguage, "Label4"), values, gy + rows[0], 0, 0, kNoPrefix);
        b.Label(M(translatorCaption, "Label5"), gx + 8, gy + rows[1]);
        b.Label(M(translator, "Label6"), values, gy + rows[1], 0, 0, kNoPrefix);
        b.Label(M(emailCaption, "Label7"), gx + 8, gy + rows[2]);
        b.Link(M(email, "Label8"), values, gy + rows[2], valueWidth, &D::EmailClick);
        b.Label(M(webSiteCaption, "Label9"), gx + 8, gy + rows[3]);
        b.Link(M(webSite, "Label10"), values, gy + rows[3], valueWidth, &D::WebSiteClick);
    }
    {
        // The folder and its browse button; the option and the rescan button below.
        const int gx = 216, gy = 240;
        b.Group(M(wdxFolderGroup, "GroupBox2"), gx, gy, 524, 88);
        b.Edit(M(wdxFolder, "Edit11"), gx + 8, gy + 22, 470);
        b.Button(M(chooseWdxFolderButton, "Button9"), gx + 486, gy + 22, 25, 21, &D::ChooseWdxFolderButtonClick);
        b.Box(M(rescanAtOpening, "CheckBox12"), gx + 8, gy + 54, 320);
        b.Button(M(rescanButton, "Button10"), gx + 374, gy + 50, 137, 25, &D::RescanButtonClick);
    }
    b.Box(M(rememberLast, "CheckBox13"), 224, 340, 500);
    b.Box(M(askBeforeOverwrite, "CheckBox14"), 224, 364, 500);
    b.Box(M(packByExtension, "CheckBox15"), 224, 388, 500);
    b.Box(M(greyUnused, "CheckBox21"), 224, 412, 500);
    b.Link(M(helpLink, "Label31"), 224, 446, 140, &D::HelpLinkClick);

    // ---- the scheme editor page -------------------------------------------------------
    b.page = 1;
    b.Label(M(schemeNameCaption, "Label11"), 2, 6 + kLabelShift);
    b.Edit(M(schemeName, "Edit1"), 126, 6, kCommentButtonPlace.x - 4 - 126);
    b.Label(M(extensionCaption, "Label12"), 282, 6 + kLabelShift);
    b.Edit(M(extension, "Edit2"), 364, 6, kEditorRight - 364);
    b.UseRow(M(useHeader, "CheckBox1"), M(headerTemplate, "Edit3"), 33);
    b.UseRow(M(useBefore, "CheckBox2"), M(beforeTemplate, "Edit4"), 57);
    b.UseRow(M(useName, "CheckBox3"), M(nameTemplate, "Edit5"), 81);
    b.UseRow(M(useBetween, "CheckBox4"), M(betweenTemplate, "Edit6"), 105);
    b.Box(M(useFields, "CheckBox5"), kUseBoxLeft, 130, 400);
    b.Edit(M(fieldsTemplate, "Edit7"), 0, 154, 394);
    b.Button(M(pickFieldButton, "Button11"), 398, 154, 23, 19, &D::PickFieldButtonClick);
    b.Button(M(clearFieldsButton, "Button7"), 426, 154, kEditorRight - 426, 19, &D::ClearFieldsButtonClick);
    b.UseRow(M(useAfter, "CheckBox6"), M(afterTemplate, "Edit8"), 186);
    b.UseRow(M(useFolderLines, "CheckBox19"), M(folderTemplate, "Edit20"), 211);
    b.UseRow(M(useFooter, "CheckBox7"), M(footerTemplate, "Edit9"), 236);
    // The counter row: a short number, then the two positions, which take what is left.
    b.Box(M(useCounter, "CheckBox9"), kUseBoxLeft, 261 + kBoxShift, 210);
    b.Edit(M(counterDigits, "Edit17"), 216, 261, 32);
    b.Radio(M(counterBefore, "RadioButton1"), 252, 261 + kBoxShift, 126);
    b.Radio(M(counterAfter, "RadioButton2"), 380, 261 + kBoxShift, kEditorRight - 380);
    b.Box(M(useExtraText, "CheckBox17"), kUseBoxLeft, 287 + kBoxShift, kUseBoxWidth);
    b.Edit(M(extraText, "Edit15"), kTemplateLeft, 287, 90);
    b.Label(M(extraTextEvery, "Label27"), 314, 287 + kLabelShift);
    b.Edit(M(extraTextInterval, "Edit16"), 390, 287, 40);
    b.Label(M(extraTextLines, "Label28"), 436, 287 + kLabelShift);
    b.Box(M(useReplace, "CheckBox18"), kUseBoxLeft, 311 + kBoxShift, kUseBoxWidth);
    b.Edit(M(replaceFrom, "Edit18"), kTemplateLeft, 311, 28);
    b.Label(M(replaceByCaption, "Label29"), 252, 311 + kLabelShift);
    b.Edit(M(replaceBy, "Edit19"), 300, 311, 28);
    b.Label(M(replaceCodesCaption, "Label30"), 334, 311 + kLabelShift);
    b.Box(M(useDivider, "CheckBox8"), kUseBoxLeft, 336 + kBoxShift, kUseBoxWidth);
    b.Edit(M(dividerText, "Edit10"), kTemplateLeft, 336, 105);
    b.Box(M(useExtensionList, "CheckBox16"), kUseBoxLeft, 360 + kBoxShift, kUseBoxWidth);
    b.Edit(M(extensionList, "Edit14"), kTemplateLeft, 360, kTemplateWidth);
    b.Box(M(useDepthLimit, "CheckBox20"), kUseBoxLeft, 386 + kBoxShift, kUseBoxWidth);
    b.Edit(M(depthLimit, "Edit21"), kTemplateLeft, 386, 48);
    b.Label(M(depthLevels, "Label33"), 272, 386 + kLabelShift);
    b.Box(M(leaveOutEmpty, "CheckBox10"), kUseBoxLeft, 414, kEditorRight - kUseBoxLeft);
    b.Box(M(logEmpty, "CheckBox11"), kUseBoxLeft, 432, kEditorRight - kUseBoxLeft);
    // How the values are escaped: the mode; for csv the separator and the guard.
    b.Label(M(escapeCaption, "Label35"), 2, 456 + kLabelShift);
    b.Combo(M(escapeMode, "ComboBox2"), 194, 456, 180, 150, &D::EscapeModeChange, kPickOnly);
    b.Label(M(csvSeparatorCaption, "Label36"), 2, 480 + kLabelShift);
    b.Combo(M(csvSeparator, "ComboBox3"), 194, 480, 80, 100, &D::CsvSeparatorChange, kPickOnly);
    b.Box(M(csvGuard, "CheckBox22"), 282, 480 + kBoxShift, kEditorRight - 282);
    b.Link(M(editorHelpLink, "Label32"), 2, 504 + 6, 120, &D::EditorHelpLinkClick);
    b.Button(M(saveButton, "Button6"), 150, 504, 150, 26, &D::SaveButtonClick);
    b.Button(M(clearAllButton, "Button8"), 350, 504, 120, 25, &D::ClearAllButtonClick);
    {
        // The preview column, top to bottom.
        const FormRect a = kPreviewArea;
        b.Label(M(previewCaption, "Label39"), a.x, a.y, a.w, 34);
        b.Label(M(previewFolder, "Label38"), a.x, a.y + 36, a.w, 17, kNoWrap | kNoPrefix | kPathEllipsis);
        b.Memo(M(previewLines, "Memo2"), a.x, a.y + 56, a.w, 384);
        // Every mistake of the scheme, however many: the lines wrap and scroll.
        b.Memo(M(previewFaults, "Label37"), a.x, a.y + 444, a.w, 52, kWrapLines);
        b.Button(M(sampleFolderButton, "Button15"), a.x, a.Bottom() - 25, 170, 25, &D::SampleFolderButtonClick);
    }

    // ---- the custom fields page -------------------------------------------------------
    b.page = 2;
    b.Label(M(tcSettingsCaption, "Label13"), 8, 8 + kLabelShift);
    b.Edit(M(tcSettingsFile, "Edit12"), 160, 8, 540, &D::TcSettingsFileChange);
    b.Button(M(chooseTcSettingsButton, "Button12"), 706, 8, 25, 21, &D::ChooseTcSettingsButtonClick);
    b.Label(M(columnSetsCaption, "Label14"), 8, 44);
    b.List(M(columnSetList, "ListBox2"), 8, 64, 192, 377, &D::ColumnSetListClick);
    b.Label(M(importedNameCaption, "Label15"), 216, 48 + kLabelShift);
    b.Edit(M(importedSchemeName, "Edit13"), 344, 48, 200);
    b.Button(M(importButton, "Button14"), 552, 48, 100, 21, &D::ImportButtonClick);
    {
        const int gx = 216, gy = 88;
        b.Group(M(importPreviewGroup, "GroupBox3"), gx, gy, 524, 353);
        const int rows[] = {32, 80, 128, 176, 216};
        const Model headings[] = {&D::beforeHeading, &D::nameHeading, &D::betweenHeading, &D::fieldsHeading,
                                  &D::afterHeading};
        const char* headingNames[] = {"Label16", "Label17", "Label18", "Label19", "Label20"};
        const Model previews[] = {&D::importedBefore, &D::importedName, &D::importedBetween, &D::importedFields,
                                  &D::importedAfter};
        const char* previewNames[] = {"Label22", "Label23", "Label24", "Label25", "Label26"};
        // Headings wrap within their column; a converted template wraps anywhere,
        // being one long word of field references.
        for (int i = 0; i < 5; ++i) {
            b.Label(headings[i], headingNames[i], gx + 8, gy + rows[i], 250, 39);
            b.Label(previews[i], previewNames[i], gx + 266, gy + rows[i], 250, 39,
                    kWrapAnywhere | kNoPrefix);
        }
    }
    // Two lines at most in every language, wrapped within the page.
    b.Label(M(importNote, "Label21"), 8, 456, 732, 36, kBold);

    // ---- the bottom bar -----------------------------------------------------------------
    b.page = kFormBottomBar;
    b.Button(M(useButton, "Button1"), 19, 8, 109, 25, &D::UseButtonClick);
    b.Button(M(closeButton, "Button2"), (FormFrame::kClientWidth - 109) / 2, 8, 109, 25, &D::CloseButtonClick);
    b.Button(M(aboutButton, "Button3"), FormFrame::kClientWidth - 19 - 109, 8, 109, 25, &D::AboutButtonClick);
    return b.entries;
}

#undef M

}  // namespace

const std::vector<FormPlace>& FormLayout() {
    static const std::vector<FormPlace> layout = Build();
    return layout;
}

const FormPlace* FindFormPlace(const std::string& name) {
    for (const FormPlace& place : FormLayout())
        if (name == place.name) return &place;
    return nullptr;
}

}  // namespace fs
