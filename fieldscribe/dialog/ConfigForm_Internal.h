// What the files of the configuration dialog share and nobody else needs.
#pragma once

#include "ConfigForm.h"
#include "Platform.h"

#include <exception>

namespace fs {

// No failure may escape a handler into the view: a refused write of the settings or
// scheme file, for one, ends the handler with a message naming the file.
template <typename F>
void ConfigForm::Guard(F&& body) noexcept {
    try {
        body();
    } catch (const std::exception& e) {
        try {
            plat::ShowMessage(e.what(), "Error", plat::MsgOk | plat::MsgIconError);
        } catch (...) {
        }
    } catch (...) {
        try {
            plat::ShowMessage("Unexpected error", "Error", plat::MsgOk | plat::MsgIconError);
        } catch (...) {
        }
    }
}

inline void Warn(const std::string& text, unsigned icon = plat::MsgIconWarning) {
    plat::ShowMessage(text, "Warning", plat::MsgOk | icon);
}

}  // namespace fs
