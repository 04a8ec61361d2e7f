// The control identifiers of the configuration dialog on screen. Every widget carries
// the number of the form control it shows, so a host, an accessibility tool or a test
// finds "Edit7" or "CheckBox13" by the same name the dialog's behaviour uses.
#pragma once

namespace fs::win32view {

// The window caption of the dialog and of its pages' container windows.
constexpr const char* kDialogCaption = "Fieldscribe";

// One block of a hundred identifiers per kind of control; the number of the control's
// stored name is added, so depthLimit ("Edit21") is kEditIds + 21.
constexpr int kEditIds = 1100;
constexpr int kCheckBoxIds = 1200;
constexpr int kLabelIds = 1300;
constexpr int kButtonIds = 1400;
constexpr int kListBoxIds = 1500;
constexpr int kComboBoxIds = 1600;
constexpr int kRadioButtonIds = 1700;
constexpr int kGroupBoxIds = 1800;
constexpr int kMemoIds = 2100;

constexpr int EditId(int n) { return kEditIds + n; }
constexpr int CheckBoxId(int n) { return kCheckBoxIds + n; }
constexpr int LabelId(int n) { return kLabelIds + n; }
constexpr int ButtonId(int n) { return kButtonIds + n; }
constexpr int ListBoxId(int n) { return kListBoxIds + n; }
constexpr int ComboBoxId(int n) { return kComboBoxIds + n; }
constexpr int RadioButtonId(int n) { return kRadioButtonIds + n; }
constexpr int GroupBoxId(int n) { return kGroupBoxIds + n; }
constexpr int MemoId(int n) { return kMemoIds + n; }

// pages (the tab control) and the windows of its three pages (page 0 to 2).
constexpr int kPageControlId = 1900;
constexpr int PageId(int index) { return 1901 + index; }

// The comment editor: its memo; confirm and cancel are the dialog's OK and Cancel.
constexpr int kCommentMemoId = 2001;

}  // namespace fs::win32view
