// The configuration dialog's form model: plain control objects that hold what a
// control shows. A view binds them to real widgets; tests read them directly.
#pragma once

#include "TextUtil.h"

#include <string>
#include <vector>

namespace fs {

enum class ControlColor { White, DialogColor, Red };

struct ControlModel {
    // The caption of a page, button, label, check box, radio button or group box; the
    // text of an edit box or of a combo box's edit part.
    std::string Text;
    bool Checked = false;
    bool Enabled = true;
    bool Visible = true;
    ControlColor Color = ControlColor::White;
    std::string Hint;
    bool ShowHint = false;
    bool HandCursor = false;
    // List and combo boxes.
    StringList Items;
    int ItemIndex = -1;
    bool Sorted = false;       // the box keeps its items in the dialog's list order
    bool AutoComplete = true;  // combo box: completes typed text from its items
    // Combo box: its list is open. Enter and Escape then belong to the list (pick the
    // entry, close the list) and the dialog's own keys stay out of it.
    bool DroppedDown = false;

    // Replaces the items (sorted when the box is sorted); nothing stays selected.
    void SetItems(const StringList& items);
    void ClearItems();
    // The selected item's text, or empty when nothing is selected.
    std::string SelectedText() const;
    // The selected item, or the first one when nothing is selected; false when the box
    // is empty.
    bool SelectedOrFirst(std::string& text) const;
    // The index of the item equal to `text` letter for letter; -1 when there is none.
    int IndexOfExact(const std::string& text) const;
};

// The order of the dialog's sorted list and combo boxes, as the system's sorted list
// boxes order names: ASCII case ignored, and punctuation before digits before letters,
// so the "__...__" empty-scheme entry normally comes first.
bool DialogListLess(const std::string& a, const std::string& b);
// Equal in that order: the same letters, ASCII case ignored.
bool DialogListEqual(const std::string& a, const std::string& b);

// One entry of the field picker's pop-up menu: a plug-in (level 1), one of its fields
// (level 2) or one of a field's units (level 3).
struct MenuItem {
    enum class Kind { Plugin, Field, Unit };
    Kind Level = Kind::Plugin;
    std::string Caption;
    std::string Hint;
    std::vector<MenuItem> Items;  // the submenu; a field without one inserts itself
};

struct PopupMenu {
    bool AutoHotkeys = false;  // the menu adds no accelerator keys to the captions
    std::vector<MenuItem> Items;
};

}  // namespace fs
