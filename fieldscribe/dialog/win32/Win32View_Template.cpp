// Dialog box templates built in memory.
#include "Win32View.h"

#include <cstring>

namespace fs::win32view {

std::vector<DWORD> DialogTemplate(DWORD style, DWORD exStyle, const wchar_t* font,
                                  WORD pointSize) {
    // DLGTEMPLATE, then the menu, class and caption arrays (all empty), then the font.
    std::vector<WORD> words;
    auto put = [&](WORD w) { words.push_back(w); };
    auto putDword = [&](DWORD d) {
        put(LOWORD(d));
        put(HIWORD(d));
    };
    putDword(style);
    putDword(exStyle);
    put(0);  // no controls
    for (int i = 0; i < 4; ++i) put(0);  // x, y, cx, cy: the frame sizes itself
    put(0);  // no menu
    put(0);  // the dialog class
    put(0);  // no caption yet
    if (style & DS_SETFONT) {
        put(pointSize);
        for (const wchar_t* c = font; *c; ++c) put(WORD(*c));
        put(0);
    }
    std::vector<DWORD> aligned((words.size() + 1) / 2, 0);
    std::memcpy(aligned.data(), words.data(), words.size() * sizeof(WORD));
    return aligned;
}

}  // namespace fs::win32view
