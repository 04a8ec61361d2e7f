// A Unicode-only content plug-in for tests, shaped like many plug-ins written since
// the wide interface appeared: its narrow ContentGetValue answers "no such field"
// for everything, and every value comes through ContentGetValueW, which takes the
// name in UTF-16 and answers with the wide text types.
//
// Fields:
//   WName        ft_stringw     the base name as received
//   WText        ft_fulltextw   "text of " and the base name
//   Units16      ft_numeric_32  the number of UTF-16 units of the base name
//   WEcho        ft_stringw     the whole name as received
//   WMarked      ft_stringw     a byte order mark, then the base name (as plug-ins
//                               that hand on a UTF-16 tag of a file answer)
//   WMarkedText  ft_fulltextw   a byte order mark, then "text of " and the base name
#include "PluginApi.h"

#include <cstdint>
#include <cstring>

namespace {

using namespace wdx;

const char* const kNames[] = {"WName", "WText", "Units16", "WEcho", "WMarked", "WMarkedText"};
const int kTypes[] = {ft_stringw, ft_fulltextw, ft_numeric_32, ft_stringw, ft_stringw, ft_fulltextw};
constexpr int kFieldCount = 6;

void copyText(char* dest, int size, const char* text) {
    if (!dest || size <= 0) return;
    std::size_t length = std::strlen(text);
    if (length > static_cast<std::size_t>(size) - 1) length = static_cast<std::size_t>(size) - 1;
    std::memcpy(dest, text, length);
    dest[length] = '\0';
}

std::size_t length16(const char16_t* s) {
    std::size_t n = 0;
    while (s[n]) ++n;
    return n;
}

// Writes UTF-16 units and a terminating zero unit into a byte buffer of `maxlen`
// bytes, cut to what fits.
int putWide(void* out, int maxlen, const char16_t* a, std::size_t na, const char16_t* b,
            std::size_t nb, int type) {
    const std::size_t room = maxlen >= 2 ? static_cast<std::size_t>(maxlen) / 2 - 1 : 0;
    char* dest = static_cast<char*>(out);
    std::size_t k = 0;
    for (std::size_t i = 0; i < na && k < room; ++i, ++k) std::memcpy(dest + 2 * k, a + i, 2);
    for (std::size_t i = 0; i < nb && k < room; ++i, ++k) std::memcpy(dest + 2 * k, b + i, 2);
    const char16_t zero = 0;
    if (maxlen >= 2) std::memcpy(dest + 2 * k, &zero, 2);
    return type;
}

}  // namespace

FS_EXPORT int FS_STDCALL ContentGetSupportedField(int FieldIndex, char* FieldName, char* Units,
                                                  int maxlen) {
    if (FieldIndex < 0 || FieldIndex >= kFieldCount) return ft_nomorefields;
    copyText(FieldName, maxlen, kNames[FieldIndex]);
    copyText(Units, maxlen, "");
    return kTypes[FieldIndex];
}

FS_EXPORT int FS_STDCALL ContentGetValue(char*, int, int, void*, int, int) {
    return ft_nosuchfield;
}

FS_EXPORT int FS_STDCALL ContentGetValueW(char16_t* FileName, int FieldIndex, int UnitIndex,
                                          void* FieldValue, int maxlen, int) {
    if (!FileName || FieldIndex < 0 || FieldIndex >= kFieldCount || UnitIndex != 0)
        return ft_nosuchfield;
    const std::size_t n = length16(FileName);
    std::size_t base = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (FileName[i] == u'/' || FileName[i] == u'\\') base = i + 1;
    const char16_t* baseName = FileName + base;
    const std::size_t baseLength = n - base;
    static const char16_t kTextOf[] = u"text of ";
    static const char16_t kMarkedTextOf[] = u"\uFEFFtext of ";
    static const char16_t kMark[] = u"\uFEFF";
    switch (FieldIndex) {
        case 0: return putWide(FieldValue, maxlen, baseName, baseLength, nullptr, 0, ft_stringw);
        case 1: return putWide(FieldValue, maxlen, kTextOf, 8, baseName, baseLength, ft_fulltextw);
        case 2: {
            const int32_t units = static_cast<int32_t>(baseLength);
            std::memcpy(FieldValue, &units, sizeof units);
            return ft_numeric_32;
        }
        case 3: return putWide(FieldValue, maxlen, FileName, n, nullptr, 0, ft_stringw);
        case 4: return putWide(FieldValue, maxlen, kMark, 1, baseName, baseLength, ft_stringw);
        default: return putWide(FieldValue, maxlen, kMarkedTextOf, 9, baseName, baseLength, ft_fulltextw);
    }
}

FS_EXPORT void FS_STDCALL ContentPluginUnloading() {}
