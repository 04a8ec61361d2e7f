// The hand-over of a listing to the clipboard.
#include "Clipboard.h"

#include "Platform.h"

namespace scribedrop {

bool CopyStreamToClipboard(const std::string& stream, size_t size, std::string& error) {
    // The listing is UTF-8; the system takes it from there (on Windows as Unicode text
    // and as ANSI text for older programs).
    // Text ends at a NUL on every clipboard; cutting here makes Linux agree with Windows.
    const std::string text = stream.substr(0, size);
    return plat::SetClipboardText(text.substr(0, text.find('\0')), error);
}

}  // namespace scribedrop
