// The Windows ANSI code page (CP_ACP) through the system's converters.
#include "TextCodec.h"

#include <windows.h>

namespace plat {

bool AnsiIsUtf8() { return GetACP() == CP_UTF8; }

std::string CodePageCharacter(unsigned char code) {
    // Codes below 0x80 are the same in every code page and need no conversion.
    if (code < 0x80) return std::string(1, char(code));
    if (AnsiIsUtf8()) return WesternCharacter(code);
    const char byte = char(code);
    wchar_t wide = 0;
    // With MB_ERR_INVALID_CHARS the call fails for a byte the code page leaves undefined, and that
    // byte yields "".
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &byte, 1, &wide, 1) != 1) return std::string();
    return Utf16ToUtf8(std::u16string(1, char16_t(wide)));
}

void CharacterCases(std::string_view character, std::string& upper, std::string& lower) {
    std::u16string up = Utf8ToUtf16(character), low = up;
    // An empty text has no first unit to point at; both forms then come back empty.
    if (!up.empty()) {
        CharUpperBuffW(reinterpret_cast<wchar_t*>(&up[0]), DWORD(up.size()));
        CharLowerBuffW(reinterpret_cast<wchar_t*>(&low[0]), DWORD(low.size()));
    }
    upper = Utf16ToUtf8(up);
    lower = Utf16ToUtf8(low);
}

std::string AnsiToUtf8(std::string_view ansi) {
    if (IsAscii(ansi) || AnsiIsUtf8()) return std::string(ansi);
    // The first call only measures. A result of 0 or less (failure) leaves the wide text, and so
    // the result, empty.
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), nullptr, 0);
    std::u16string wide(size_t(n > 0 ? n : 0), u'\0');
    if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()),
                            reinterpret_cast<wchar_t*>(&wide[0]), n);
    return Utf16ToUtf8(wide);
}

bool Utf8ToAnsi(std::string_view utf8, std::string& out) {
    if (IsAscii(utf8) || AnsiIsUtf8()) {
        out.assign(utf8);
        return true;
    }
    const std::u16string wide = Utf8ToUtf16(utf8);
    const wchar_t* w = reinterpret_cast<const wchar_t*>(wide.data());
    BOOL usedDefault = FALSE;
    // With WC_NO_BEST_FIT_CHARS an unmappable character becomes the default character instead of a
    // look-alike, and usedDefault reports that.
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w, int(wide.size()), nullptr,
                                      0, nullptr, nullptr);
    out.assign(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w, int(wide.size()), &out[0], n, nullptr,
                            &usedDefault);
    // False when any default character was used, or when a non-empty text converted to nothing.
    return !usedDefault && (n > 0 || wide.empty());
}

bool FitsAnsi(std::string_view utf8) {
    if (IsAscii(utf8)) return true;
    std::string ignored;
    return Utf8ToAnsi(utf8, ignored);
}

}  // namespace plat
