// Linux has no ANSI code page of its own: the host's narrow interfaces carry UTF-8
// (or, for old names, whatever bytes the file system holds), so the ANSI
// conversions leave the bytes as they are.
#include "TextCodec.h"

namespace plat {

std::string AnsiToUtf8(std::string_view ansi) { return std::string(ansi); }

bool Utf8ToAnsi(std::string_view utf8, std::string& out) {
    out.assign(utf8);
    return true;
}

bool FitsAnsi(std::string_view) { return true; }

bool AnsiIsUtf8() { return true; }

std::string CodePageCharacter(unsigned char code) { return WesternCharacter(code); }

void CharacterCases(std::string_view character, std::string& upper, std::string& lower) {
    WesternCases(character, upper, lower);
}

}  // namespace plat
