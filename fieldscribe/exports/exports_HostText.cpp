// Texts crossing the host boundary: names and paths in, progress names out.
#include "exports.h"

#include "TextCodec.h"

#include <cstring>

namespace fs {

namespace {

size_t WideLength(const wcx::WideChar* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

}  // namespace

std::string HostText(const char* text) { return text ? plat::AnsiToUtf8(text) : std::string(); }

std::string HostTextW(const wcx::WideChar* text) {
    return text ? plat::Utf16ToUtf8(std::u16string_view(text, WideLength(text))) : std::string();
}

std::string HostAddList(const char* list) {
    std::string block;
    if (list) {
        const char* end = list;
        while (*end) end += std::strlen(end) + 1;
        // One conversion for the whole block: NULs stay NULs in every code page.
        block = plat::AnsiToUtf8(std::string_view(list, size_t(end - list)));
    }
    block += '\0';
    return block;
}

std::string HostAddListW(const wcx::WideChar* list) {
    std::string block;
    if (list) {
        const wcx::WideChar* end = list;
        while (*end) end += WideLength(end) + 1;
        block = plat::Utf16ToUtf8(std::u16string_view(list, size_t(end - list)));
    }
    block += '\0';
    return block;
}

bool ReportProgress(const std::string& name) {
    const ModuleState& m = Module();
    if (m.ProcessDataProcW) {
        std::u16string wide = plat::Utf8ToUtf16(name);
        return m.ProcessDataProcW(&wide[0], 0) != 0;
    }
    if (!m.ProcessDataProc) return true;
    std::string ansi;
    plat::Utf8ToAnsi(name, ansi);  // what the code page lacks becomes '?'
    return m.ProcessDataProc(&ansi[0], 0) != 0;
}

}  // namespace fs
