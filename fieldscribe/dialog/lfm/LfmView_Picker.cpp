// The field picker: the engine has no pop-up menus, so the fields and units of every
// catalogued plug-in are one list in a small dialog of their own.
#include "LfmView.h"

namespace fs::lfmview {

namespace {

// chosen stays -1 unless Choose accepts a valid list index, so a cancelled or closed picker leaves
// it at -1.
struct PickerState {
    const Engine* engine = nullptr;
    const std::vector<PickerEntry>* entries = nullptr;
    int chosen = -1;
};
// Set only while the picker runs; it is saved and restored around each run, in the same way as the
// comment editor's state.
PickerState* g_picker = nullptr;

constexpr const char* kList = "FieldList";

intptr_t PickerSend(uintptr_t dlg, const char* item, intptr_t msg, intptr_t w = 0, intptr_t l = 0) {
    return g_picker->engine->SendDlgMsg(dlg, const_cast<char*>(item), msg, w, l);
}

void Choose(uintptr_t dlg) {
    // With nothing selected the index is -1, and an index outside the entries is ignored as well;
    // in both cases the picker stays open.
    const int index = int(PickerSend(dlg, kList, dcx::DM_LISTGETITEMINDEX));
    if (index < 0 || size_t(index) >= g_picker->entries->size()) return;
    g_picker->chosen = index;
    PickerSend(dlg, "", dcx::DM_CLOSE, ConfigForm::kModalOk);
}

intptr_t PickerProc(uintptr_t dlg, char* item, intptr_t msg, intptr_t /*w*/, intptr_t /*l*/) {
    if (!g_picker) return 0;
    const std::string name = item ? item : "";
    if (msg == dcx::DN_INITDIALOG) {
        for (const PickerEntry& e : *g_picker->entries)
            PickerSend(dlg, kList, dcx::DM_LISTADDSTR, reinterpret_cast<intptr_t>(e.text.c_str()));
        // The first entry is preselected, so OK works at once.
        if (!g_picker->entries->empty()) PickerSend(dlg, kList, dcx::DM_LISTSETITEMINDEX, 0);
        PickerSend(dlg, kList, dcx::DM_SETFOCUS);
        return 0;
    }
    // An OK click and a double click on the list both choose; every other event is ignored.
    if ((msg == dcx::DN_CLICK && name == "PickOk") || (msg == dcx::DN_DBLCLICK && name == kList))
        Choose(dlg);
    else if (msg == dcx::DN_CLICK && name == "PickCancel")
        PickerSend(dlg, "", dcx::DM_CLOSE, ConfigForm::kModalCancel);
    return 0;
}

}  // namespace

// The menu has three levels: plug-in, field and unit. A field without units becomes one entry with
// unit -1; a field with units gets one entry per unit and none of its own. For example, plug-in
// "A", field "Size" and units "bytes" and "KB" give "A / Size / bytes" (0, 0, 0) and "A / Size /
// KB" (0, 0, 1).
std::vector<PickerEntry> PickerEntries(const PopupMenu& menu) {
    std::vector<PickerEntry> entries;
    for (size_t p = 0; p < menu.Items.size(); ++p) {
        const MenuItem& plugin = menu.Items[p];
        for (size_t f = 0; f < plugin.Items.size(); ++f) {
            const MenuItem& field = plugin.Items[f];
            const std::string path = plugin.Caption + " / " + field.Caption;
            if (field.Items.empty()) {
                entries.push_back({path, p, f, -1});
                continue;
            }
            for (size_t u = 0; u < field.Items.size(); ++u)
                entries.push_back({path + " / " + field.Items[u].Caption, p, f, int(u)});
        }
    }
    return entries;
}

bool PickField(const Engine& engine, const PopupMenu& menu, const std::string& caption,
               const std::string& okCaption, const std::string& cancelCaption, size_t& plugin,
               size_t& field, int& unit) {
    // The entries must outlive the dialog run, because the state points to them.
    const std::vector<PickerEntry> entries = PickerEntries(menu);
    std::string form = "object FieldPicker: TFieldPicker\n"
                       "  Left = 240\n  Top = 140\n  ClientWidth = 420\n  ClientHeight = 400\n"
                       "  BorderStyle = bsDialog\n  Position = poScreenCenter\n"
                       "  Caption = " + LfmString(caption) + "\n"
                       "  OnShow = DialogBoxShow\n"
                       "  object FieldList: TListBox\n    Left = 8\n    Top = 8\n"
                       "    Width = 404\n    Height = 348\n    OnDblClick = ListBoxDblClick\n"
                       "  end\n"
                       "  object PickOk: TButton\n    Left = 216\n    Top = 366\n    Width = 94\n"
                       "    Height = 26\n    Caption = " + LfmString(okCaption) + "\n"
                       "    Default = True\n    OnClick = ButtonClick\n  end\n"
                       "  object PickCancel: TButton\n    Left = 318\n    Top = 366\n    Width = 94\n"
                       "    Height = 26\n    Caption = " + LfmString(cancelCaption) + "\n"
                       "    Cancel = True\n    OnClick = ButtonClick\n  end\n"
                       "end\n";
    PickerState state;
    state.engine = &engine;
    state.entries = &entries;
    PickerState* outer = g_picker;
    g_picker = &state;
    // Blocks until the picker closes.
    engine.DialogBoxLFM(reinterpret_cast<intptr_t>(form.data()), uint32_t(form.size()), PickerProc);
    g_picker = outer;
    // On cancel, on the close box, or with nothing chosen, the result is false and the outputs are
    // left untouched.
    if (state.chosen < 0) return false;
    const PickerEntry& e = entries[size_t(state.chosen)];
    plugin = e.plugin;
    field = e.field;
    unit = e.unit;
    return true;
}

}  // namespace fs::lfmview
