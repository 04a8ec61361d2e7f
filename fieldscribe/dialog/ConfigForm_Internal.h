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
            plat::ShowMessage(e.what(), Say(Msg::CaptionError), plat::MsgOk | plat::MsgIconError);
        } catch (...) {
        }
    } catch (...) {
        try {
            plat::ShowMessage(Say(Msg::UnexpectedError), Say(Msg::CaptionError),
                              plat::MsgOk | plat::MsgIconError);
        } catch (...) {
        }
    }
}

}  // namespace fs
