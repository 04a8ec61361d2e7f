// The dialog's side of the field picker: starting it, taking its menu and the clicks.
#include "ConfigForm_Internal.h"

namespace fs {

void ConfigForm::EditorTabShow() {
    Guard([&] {
        PrepareFieldMenu();
        StartPreview();
    });
    EditorChange();
}

void ConfigForm::PrepareFieldMenu() {
    Guard([&] {
        if (!menuStale_) return;
        // At most one worker: the previous one finishes before the menu is cleared.
        if (picker_) picker_->WaitFor();
        picker_.reset();
        picker_ = std::make_unique<PickerWorker>(fieldMenu, DialogModule().ContentDefaultsFile, pickFieldButton,
                                           fieldsTemplate, settings_, [this] { view_.FieldMenuBuilt(); });
        menuStale_ = false;
    });
}

void ConfigForm::DeliverFieldMenu() {
    Guard([&] {
        if (picker_) picker_->Deliver();
    });
}

void ConfigForm::WaitForFieldMenu() {
    Guard([&] {
        if (!picker_) return;
        picker_->WaitFor();
        picker_->Deliver();
    });
}

void ConfigForm::PickFieldButtonClick() {
    Guard([&] {
        DeliverFieldMenu();
        if (pickFieldButton.Enabled) view_.PopupFieldMenu();
    });
}

void ConfigForm::FieldMenuClick(size_t plugin, size_t field, int unit) {
    Guard([&] {
        if (!picker_ || plugin >= fieldMenu.Items.size()) return;
        const MenuItem& p = fieldMenu.Items[plugin];
        if (field >= p.Items.size()) return;
        const MenuItem& f = p.Items[field];
        const std::string before = fieldsTemplate.Text;
        if (unit < 0) {
            if (f.Items.empty()) picker_->InsertField(p, f);
        } else if (size_t(unit) < f.Items.size()) {
            picker_->InsertFieldUnit(p, f, f.Items[size_t(unit)]);
        }
        // A field picked is a field to list: the use box of the field template goes on.
        if (fieldsTemplate.Text != before) SetChecked(useFields, true);
    });
    EditorChange();
}

}  // namespace fs
