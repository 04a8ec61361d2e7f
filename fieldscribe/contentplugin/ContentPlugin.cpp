#include "ContentPlugin.h"

#include "TextCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fs {

ContentPlugin::~ContentPlugin() {
    if (Module) plat::FreeLib(Module);
}

bool ContentPlugin::Load(const std::string& pluginName, const std::string& libraryPath,
                    const wdx::ContentDefaultParamStruct& params) {
    wdx::ContentDefaultParamStruct copy = params;
    copy.DefaultIniName[sizeof copy.DefaultIniName - 1] = '\0';
    if (Module) plat::FreeLib(Module);
    // The catalogue names "x.wdx"; a 64-bit build takes its "x.wdx64" beside it.
    Module = plat::LoadLib(plat::NativePluginPath(libraryPath));
    PluginName = pluginName;
    LibraryPath = libraryPath;
    FieldsRead = false;
    ForgetValueProcs();
    if (!Module) return false;
    SetDefaultParamsProc = reinterpret_cast<wdx::ContentSetDefaultParamsFn>(
        plat::LibSymbol(Module, "ContentSetDefaultParams"));
    if (SetDefaultParamsProc) SetDefaultParamsProc(&copy);
    return true;
}

void ContentPlugin::ReadFields() {
    LastField = -1;
    Lookups_.clear();
    GetSupportedFieldProc = reinterpret_cast<wdx::ContentGetSupportedFieldFn>(
        plat::LibSymbol(Module, "ContentGetSupportedField"));
    if (!GetSupportedFieldProc) {
        // A library that cannot list fields is of no use: let it go now, and make sure
        // nothing calls into it or frees it again later.
        if (Module) plat::FreeLib(Module);
        Module = nullptr;
        SetDefaultParamsProc = nullptr;
        ForgetValueProcs();
        FieldNames.assign(1, std::string());
        return;
    }
    FieldNames.clear();
    for (auto& units : UnitLists) units.clear();
    char name[kNameBufferSize];
    char units[kNameBufferSize];
    for (int index = 0; index < kMaxFields; ++index) {
        std::memset(name, 0, sizeof name);
        std::memset(units, 0, sizeof units);
        int type = GetSupportedFieldProc(index, name, units, kNameBufferSize);
        if (type == wdx::ft_nomorefields) break;
        name[kNameBufferSize - 1] = '\0';
        units[kNameBufferSize - 1] = '\0';
        ++LastField;
        StringList& list = UnitLists[size_t(LastField)];
        list.clear();
        // The units buffer of a multiple-choice field lists its choices, not units.
        if (type == wdx::ft_multiplechoice) units[0] = '\0';
        if (units[0] != '\0') {
            SplitText('|', ReplaceAll(plat::AnsiToUtf8(units), " ", "_"), list);
            for (std::string& u : list) u = ReplaceAll(u, "_", " ");
        }
        FieldNames.push_back(plat::AnsiToUtf8(name));
    }
    FieldsRead = true;
}

int ContentPlugin::LastMatch(const StringList& list, const std::string& name) {
    if (list.size() <= 1) return 0;
    int found = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (SameText(list[i], name)) found = int(i);
    return found;
}

int ContentPlugin::FindField(const std::string& fieldName) const {
    return LastMatch(FieldNames, fieldName);
}

int ContentPlugin::FindUnit(const std::string& unitName, int fieldIndex) const {
    if (fieldIndex < 0 || fieldIndex >= kMaxFields) return 0;
    return LastMatch(UnitLists[size_t(fieldIndex)], unitName);
}

const StringList& ContentPlugin::UnitList(int fieldIndex) const {
    static const StringList kNone;
    if (fieldIndex < 0 || fieldIndex >= kMaxFields) return kNone;
    return UnitLists[size_t(fieldIndex)];
}

void ContentPlugin::ForgetValueProcs() {
    GetValueProc = nullptr;
    GetValueWProc = nullptr;
    ValueProcsLooked = false;
}

bool ContentPlugin::NarrowName(const std::string& fileName, std::string& out) {
    if (plat::Utf8ToAnsi(fileName, out)) return true;
    // As the host does: a name outside the code page reaches the plug-in by its
    // short form, when the volume keeps one.
    const std::string shortName = plat::ShortPathName(fileName);
    return !shortName.empty() && plat::Utf8ToAnsi(shortName, out);
}

bool ContentPlugin::FieldAndUnit(const std::string& fieldName, const std::string* unitName, int& field,
                                 int& unit) {
    const std::string& unitText = unitName ? *unitName : std::string();
    for (const Lookup& l : Lookups_) {
        if (l.hasUnit == (unitName != nullptr) && l.field == fieldName && l.unit == unitText) {
            field = l.fieldIndex;
            unit = l.unitIndex;
            return l.known;
        }
    }
    field = FindField(fieldName);
    const bool noUnit = !unitName || *unitName == "0";
    unit = noUnit ? 0 : FindUnit(*unitName, field);
    auto listed = [](const StringList& list, const std::string& name) {
        for (const std::string& n : list)
            if (SameText(n, name)) return true;
        return false;
    };
    // An item that names no field at all still takes the first.
    const bool known = (fieldName.empty() || listed(FieldNames, fieldName)) &&
                       (noUnit || listed(UnitList(field), *unitName));
    // A run asks for the same few fields for every entry; a scheme names only a handful.
    if (Lookups_.size() >= 32) Lookups_.clear();
    Lookups_.push_back({fieldName, unitText, unitName != nullptr, field, unit, known});
    return known;
}

void ContentPlugin::GetFieldValue(const std::string& fileName, const std::string& fieldName,
                             const std::string* unitName, bool isDirectory, std::string& value,
                             ValueForm form) {
    value = GetFieldValue(fileName, fieldName, unitName, isDirectory, form);
}

std::string ContentPlugin::GetFieldValue(const std::string& fileName, const std::string& fieldName,
                                    const std::string* unitName, bool isDirectory, ValueForm form) {
    int field = 0, unit = 0;
    if (!FieldsRead && Module) ReadFields();
    const bool known = FieldAndUnit(fieldName, unitName, field, unit);
    // Looked up once per loaded library: a failed lookup is costly, and most plug-ins
    // lack one of the two.
    if (!ValueProcsLooked) {
        GetValueProc =
            reinterpret_cast<wdx::ContentGetValueFn>(plat::LibSymbol(Module, "ContentGetValue"));
        GetValueWProc =
            reinterpret_cast<wdx::ContentGetValueWFn>(plat::LibSymbol(Module, "ContentGetValueW"));
        ValueProcsLooked = Module != nullptr;
    }
    LastValueType = wdx::ft_nomorefields;
    LastFieldUnknown = false;
    if (!GetValueProc && !GetValueWProc) return " ";
    if (!known) {
        LastFieldUnknown = true;
        LastValueType = wdx::ft_fieldempty;
        return std::string();
    }
    // Every field of every entry passes here: the name's copies keep their room in
    // buffers of the thread from one call to the next.
    thread_local std::string name, narrow;
    name.assign(fileName);
    if (isDirectory && !name.empty()) name.pop_back();
    // Value buffer of 16-bit units, so a wide text is aligned; two spare units beyond
    // what the plug-in may fill, so any text always ends.
    char16_t buffer[kValueBufferSize / 2 + 4] = {};
    char* bytes = reinterpret_cast<char*>(buffer);
    const int maxlen = kValueBufferSize - 1;
    // Plug-ins may write into the name they are given; each gets a private copy with at
    // least the room the host gives (260 characters).
    constexpr size_t kNameRoom = 260;
    int type;
    // The wide entry point when there is one, as the host prefers it. A Linux name that
    // is not UTF-8 has no UTF-16 form: it goes through the narrow one as it is.
    if (GetValueWProc && (!GetValueProc || plat::IsValidUtf8(name))) {
        std::u16string wide = plat::Utf8ToUtf16(name);
        wide.resize(std::max(kNameRoom, wide.size() + 1), u'\0');
        type = GetValueWProc(&wide[0], field, unit, bytes, maxlen, 0);
    } else {
        if (!NarrowName(name, narrow)) {
            LastValueType = wdx::ft_fileerror;
            return FormatFieldValue(wdx::ft_fileerror, bytes, 0);
        }
        narrow.resize(std::max(kNameRoom, narrow.size() + 1), '\0');
        type = GetValueProc(&narrow[0], field, unit, bytes, maxlen, 0);
    }
    bytes[kValueBufferSize] = '\0';
    bytes[kValueBufferSize + 1] = '\0';
    LastValueType = type;
    return FormatFieldValue(type, bytes, kValueBufferSize, form);
}

void ContentPlugin::Unload(bool callUnloadingHook) {
    if (!Module) return;
    auto hook = reinterpret_cast<wdx::ContentPluginUnloadingFn>(
        plat::LibSymbol(Module, "ContentPluginUnloading"));
    if (hook && callUnloadingHook) hook();
    plat::FreeLib(Module);
    Module = nullptr;
    ForgetValueProcs();
}

void SetDefaultIniName(wdx::ContentDefaultParamStruct& params, const std::string& path) {
    std::string ansi;
    plat::Utf8ToAnsi(path, ansi);
    const std::string cut = CutBytes(ansi, sizeof params.DefaultIniName - 1);
    std::memset(params.DefaultIniName, 0, sizeof params.DefaultIniName);
    std::memcpy(params.DefaultIniName, cut.data(), cut.size());
}

namespace {

// v as printf's "%0*lld" writes it (zeros fill up to `width`, a minus sign counts
// towards it), without printf: dates format several of these per value.
std::string Pad(long long v, int width) {
    char text[48];
    char* const end = text + sizeof text;
    char* p = end;
    unsigned long long m = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    do {
        *--p = char('0' + m % 10);
        m /= 10;
    } while (m != 0);
    const int digitsWidth = std::min(width, 40) - (v < 0 ? 1 : 0);
    while (end - p < digitsWidth) *--p = '0';
    if (v < 0) *--p = '-';
    return std::string(p, size_t(end - p));
}

template <typename T>
T ReadAt(const char* buffer, size_t offset = 0) {
    T v;
    std::memcpy(&v, buffer + offset, sizeof v);
    return v;
}

}  // namespace

std::string FormatFloat(double v, char decimalSeparator) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    if (v == 0.0) return "0";
    // Round to 15 significant digits first; the notation follows from the rounded
    // number, so 999999999999999.9 becomes 1E15 rather than 16 digits of noise.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", v);
    const bool negative = buf[0] == '-';
    const char* p = buf + (negative ? 1 : 0);
    std::string digits;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string text = negative ? "-" : "";
    auto appendFraction = [&](const std::string& fraction) {
        if (!fraction.empty()) text += decimalSeparator + fraction;
    };
    const bool fixed = exponent < 15 && exponent >= -5;  // at most 15 integer digits, >= 0.00001
    if (!fixed) {
        text += digits[0];
        appendFraction(digits.substr(1));
        return text + "E" + std::to_string(exponent);
    }
    if (exponent < 0) {
        text += '0';
        appendFraction(std::string(size_t(-exponent - 1), '0') + digits);
        return text;
    }
    const size_t integerDigits = size_t(exponent) + 1;
    if (digits.size() <= integerDigits) return text + digits + std::string(integerDigits - digits.size(), '0');
    text += digits.substr(0, integerDigits);
    appendFraction(digits.substr(integerDigits));
    return text;
}

bool FileTimeToUtc(uint64_t fileTime, plat::LocalDateTime& out) {
    // Days to the civil calendar (proleptic Gregorian), counted in 400-year eras.
    const int64_t seconds = int64_t(fileTime / 10000000ULL);
    const int64_t days = seconds / 86400;
    const int64_t rest = seconds % 86400;
    const int64_t z = days - 134774 + 719468;  // days since 0000-03-01 (1601-01-01 is day 0 here)
    const int64_t era = z / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    out = {int(year), int(month), int(day), int(rest / 3600), int(rest / 60 % 60), int(rest % 60)};
    return true;
}

std::string FormatFieldValue(int typeCode, const char* buffer, size_t bufferSize, ValueForm form) {
    const bool iso = form != ValueForm::Locale;
    switch (typeCode) {
        case wdx::ft_nomorefields:
        case wdx::ft_multiplechoice:
        case wdx::ft_string:
        case wdx::ft_fulltext:
            return plat::AnsiToUtf8(std::string_view(buffer, strnlen(buffer, bufferSize)));
        case wdx::ft_stringw:
        case wdx::ft_fulltextw: {
            std::u16string wide;
            for (size_t i = 0; i + 1 < bufferSize; i += 2) {
                const char16_t unit = ReadAt<char16_t>(buffer, i);
                if (unit == 0) break;
                // Some plug-ins hand on the byte order mark of a UTF-16 tag: it is no
                // part of the value, and in a listing line it would be stray bytes.
                if (wide.empty() && unit == 0xFEFF && i == 0) continue;
                wide += unit;
            }
            return plat::Utf16ToUtf8(wide);
        }
        case wdx::ft_numeric_32:
            return std::to_string(ReadAt<int32_t>(buffer));
        case wdx::ft_numeric_64:
            return std::to_string(static_cast<long long>(ReadAt<int64_t>(buffer)));
        case wdx::ft_numeric_floating:
            return FormatFloat(ReadAt<double>(buffer), iso ? '.' : plat::DecimalSeparator());
        case wdx::ft_date: {
            if (iso)
                return Pad(ReadAt<uint16_t>(buffer, 0), 4) + '-' + Pad(ReadAt<uint16_t>(buffer, 2), 2) + '-' +
                       Pad(ReadAt<uint16_t>(buffer, 4), 2);
            const char ds = plat::DateSeparator();
            return Pad(ReadAt<uint16_t>(buffer, 4), 2) + ds + Pad(ReadAt<uint16_t>(buffer, 2), 2) +
                   ds + Pad(ReadAt<uint16_t>(buffer, 0), 4);
        }
        case wdx::ft_time: {
            const char ts = iso ? ':' : plat::TimeSeparator();
            return Pad(ReadAt<uint16_t>(buffer, 0), 2) + ts + Pad(ReadAt<uint16_t>(buffer, 2), 2) +
                   ts + Pad(ReadAt<uint16_t>(buffer, 4), 2);
        }
        case wdx::ft_boolean:
            return ReadAt<int32_t>(buffer) == 0 ? "FALSE" : "TRUE";
        case wdx::ft_datetime: {
            uint64_t ft = uint64_t(ReadAt<uint32_t>(buffer, 0)) |
                          (uint64_t(ReadAt<uint32_t>(buffer, 4)) << 32);
            plat::LocalDateTime t{};
            const bool converted =
                form == ValueForm::IsoUtc ? FileTimeToUtc(ft, t) : plat::FileTimeToLocal(ft, t);
            if (!converted) return std::string();
            if (iso)
                return Pad(t.year, 4) + '-' + Pad(t.month, 2) + '-' + Pad(t.day, 2) + ' ' + Pad(t.hour, 2) +
                       ':' + Pad(t.minute, 2) + ':' + Pad(t.second, 2);
            const char ds = plat::DateSeparator(), ts = plat::TimeSeparator();
            return Pad(t.day, 2) + ds + Pad(t.month, 2) + ds + Pad(t.year, 4) + ' ' +
                   Pad(t.hour, 2) + ts + Pad(t.minute, 2) + ts + Pad(t.second, 2);
        }
        default:
            return std::string();
    }
}

}  // namespace fs
