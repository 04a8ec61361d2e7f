// The field picker menu on screen: fieldMenu as a pop-up menu with submenus, opened at
// the mouse cursor.
#include "Win32View.h"

#include <windowsx.h>

namespace fs::win32view {

namespace {

// The menu adds no accelerator keys: an ampersand in a name is shown as it stands.
std::string MenuCaption(const std::string& caption) { return ReplaceAll(caption, "&", "&&"); }

}  // namespace

void Win32View::PopupFieldMenu() {
    HWND hwnd = hwnd_;
    if (!hwnd || !dialog_) return;
    menuCommands_.clear();
    auto command = [&](size_t plugin, size_t field, int unit) {
        menuCommands_.emplace_back(plugin, field, unit);
        return UINT_PTR(menuCommands_.size());
    };

    HMENU menu = CreatePopupMenu();
    const std::vector<MenuItem>& plugins = dialog_->fieldMenu.Items;
    for (size_t p = 0; p < plugins.size(); ++p) {
        HMENU fieldMenu = CreatePopupMenu();
        const std::vector<MenuItem>& fields = plugins[p].Items;
        for (size_t f = 0; f < fields.size(); ++f) {
            const std::string caption = MenuCaption(fields[f].Caption);
            if (fields[f].Items.empty()) {
                AppendMenuW(fieldMenu, MF_STRING, command(p, f, -1), ToWide(caption).c_str());
                continue;
            }
            HMENU unitMenu = CreatePopupMenu();
            const std::vector<MenuItem>& units = fields[f].Items;
            for (size_t u = 0; u < units.size(); ++u)
                AppendMenuW(unitMenu, MF_STRING, command(p, f, int(u)),
                            ToWide(MenuCaption(units[u].Caption)).c_str());
            AppendMenuW(fieldMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(unitMenu),
                        ToWide(caption).c_str());
        }
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(fieldMenu),
                    ToWide(MenuCaption(plugins[p].Caption)).c_str());
    }

    // Where the mouse was when the input that opened the menu (the click on the
    // button) happened, rather than wherever it has gone since.
    const DWORD position = GetMessagePos();
    const POINT at{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
    // The menu closes when the user clicks elsewhere only if its owner is in front.
    SetForegroundWindow(hwnd);
    const UINT chosen = UINT(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN |
                                                        TPM_TOPALIGN,
                                              at.x, at.y, hwnd, nullptr));
    DestroyMenu(menu);  // with its submenus
    PostMessageW(hwnd, WM_NULL, 0, 0);
    if (chosen == 0 || chosen > menuCommands_.size()) return;
    const auto [plugin, field, unit] = menuCommands_[chosen - 1];
    dialog_->FieldMenuClick(plugin, field, unit);
}

}  // namespace fs::win32view
