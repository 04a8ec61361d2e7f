// A content plug-in whose fields and values a fuzz target scripts at run time, so
// the template engine meets every field type, unit list and value a plug-in may
// hand back. It keeps the interface's promises (names and values within the room it
// is given); everything else is up to the script.
#include "PluginApi.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Field {
    int type;
    std::string name, units;
};

std::vector<Field> g_fields;
std::string g_values;
size_t g_next = 0;

// A line per field: a type digit, the name, a tab, the units ("a|b|c").
void ReadFieldScript(const std::string& script) {
    g_fields.clear();
    size_t start = 0;
    while (start < script.size() && g_fields.size() < 300) {
        size_t end = script.find('\n', start);
        if (end == std::string::npos) end = script.size();
        const std::string line = script.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        Field f;
        f.type = 1 + (static_cast<unsigned char>(line[0]) % 10);  // ft_numeric_32 to ft_datetime
        const size_t tab = line.find('\t', 1);
        f.name = line.substr(1, tab == std::string::npos ? std::string::npos : tab - 1);
        if (tab != std::string::npos) f.units = line.substr(tab + 1);
        g_fields.push_back(f);
    }
}

void CopyCut(char* target, const std::string& text, int room) {
    if (room <= 0) return;
    const size_t n = std::min(text.size(), size_t(room - 1));
    std::memcpy(target, text.data(), n);
    target[n] = '\0';
}

}  // namespace

FS_EXPORT void FuzzPluginSetScript(const char* fields, size_t fieldsSize, const char* values,
                                   size_t valuesSize) {
    ReadFieldScript(std::string(fields, fieldsSize));
    g_values.assign(values, valuesSize);
    g_next = 0;
}

FS_EXPORT int FS_STDCALL ContentGetSupportedField(int index, char* name, char* units, int maxlen) {
    if (index < 0 || size_t(index) >= g_fields.size()) return wdx::ft_nomorefields;
    CopyCut(name, g_fields[size_t(index)].name, maxlen);
    CopyCut(units, g_fields[size_t(index)].units, maxlen);
    return g_fields[size_t(index)].type;
}

// Each call takes the next record of the value script: a type byte (every code from
// ft_ondemand to ft_datetime), a length byte and that many bytes of value.
FS_EXPORT int FS_STDCALL ContentGetValue(char* fileName, int field, int unit, void* value,
                                         int maxlen, int flags) {
    (void)fileName;
    (void)field;
    (void)unit;
    (void)flags;
    if (g_values.size() < 2) return wdx::ft_fieldempty;
    if (g_next + 2 > g_values.size()) g_next = 0;
    const int type = int(static_cast<unsigned char>(g_values[g_next]) % 15) - 4;
    size_t length = static_cast<unsigned char>(g_values[g_next + 1]);
    g_next += 2;
    length = std::min(length, g_values.size() - g_next);
    const size_t room = maxlen > 0 ? size_t(maxlen) : 0;
    std::memcpy(value, g_values.data() + g_next, std::min(length, room));
    g_next += length;
    return type;
}
