// SettingsFile: the [Main] options of the settings file.
#include "Settings.h"

#include "Platform.h"
#include "Profile.h"

namespace fs {

namespace {
const char kMain[] = "Main";
// Wdx_lng keeps at most 4 characters.
constexpr size_t kWdxLngCapacity = 4;

bool ReadFlag(const profile::Document& doc, const char* key, bool def) {
    // Any nonzero number counts as set, so "2" reads as true. A missing key gives the default as 1
    // or 0.
    return doc.ReadInteger(kMain, key, def ? 1 : 0) != 0;
}

std::string ReadText(const profile::Document& doc, const char* key, const std::string& def,
                     size_t capacity) {
    return Cut(doc.ReadString(kMain, key, def), capacity);
}

void WriteFlag(profile::Document& doc, const char* key, bool value) {
    // The flag is written as "1" or "0", which ReadFlag reads back through ReadInteger.
    doc.WriteString(kMain, key, value ? "1" : "0");
}

const char kSettingsName[] = "Fieldscribe.ini";

bool Acceptable(const std::string& candidate) {
    // A candidate counts only when the file exists and is not read-only.
    return plat::FileExists(candidate) && !plat::IsReadOnly(candidate);
}
}  // namespace

std::string SettingsFile::FindSettingsFile(const std::string& referencePath) {
    const std::string first = ExtractFilePath(referencePath) + kSettingsName;
    // The order matters because a later acceptable candidate replaces an earlier one. If files
    // beside the reference path and beside the host program both qualify, the one beside the host
    // program is chosen.
    const std::string candidates[] = {
        first,
        ExtractFilePath(referencePath) + "Fieldscribe" + plat::PathDelim() + kSettingsName,
        ExtractFilePath(plat::ModulePath()) + kSettingsName,
        ExtractFilePath(plat::HostProgramPath()) + kSettingsName,
    };
    // When no candidate qualifies, the path beside the reference is returned even though no file
    // may be there.
    std::string chosen = first;
    for (const std::string& c : candidates)
        if (Acceptable(c)) chosen = c;  // the last acceptable candidate wins
    // The path reaches the file: never cut into the path of another one.
    return chosen;
}

void SettingsFile::ReadSettings() {
    LastScheme.clear();
    TCIni.clear();
    WdxFolder.clear();
    SchemeFile.clear();
    UnloadingFile.clear();
    Language.clear();
    Wdx_lng.clear();

    // The document is const because reading only asks it for values.
    const profile::Document f(FileName);
    RememberLast = ReadFlag(f, "RememberLast", true);
    CheckBeforeSave = ReadFlag(f, "CheckBeforeSave", true);
    Run = ReadFlag(f, "Run", false);
    AssocSchemExt = ReadFlag(f, "AssocSchemExt", false);
    KnownPlugin = ReadFlag(f, "KnownPlugin", false);
    VerifyWdx = ReadFlag(f, "VerifyWdx", false);
    MaskEditBox = ReadFlag(f, "MaskEditBox", false);
    DisableEditBoxCompletly = ReadFlag(f, "DisableEditBoxCompletly", false);
    Wdx_lng = ReadText(f, "Wdx_lng", "", kWdxLngCapacity);
    WdxFolder = ReadText(f, "WdxFolder", "", kPathCapacity);
    LastScheme = ReadText(f, "LastScheme", "", kPathCapacity);
    // Without a Language key, English.lng is used.
    Language = ReadText(f, "Language", "English.lng", kPathCapacity);
    // Unlike its neighbours, this value is not passed through ReadText, so it is never cut.
    SchemeFile = f.ReadString(kMain, "SchemeFile", "");  // reaches a file: whole
    TCIni = ReadText(f, "TCIni", "", kPathCapacity);
    UnloadingFile = ReadText(f, "UnloadingFile", "", kPathCapacity);
    ListingEncoding = ListingEncodingFromText(ReadText(f, "ListingEncoding", "", kPathCapacity));
}

// SchemeFile, UnloadingFile, Wdx_lng, DisableEditBoxCompletly and ListingEncoding are
// kept by hand in the file and are never written back.
void SettingsFile::WriteSettings() {
    profile::Document f(FileName);
    f.WriteString(kMain, "LastScheme", LastScheme);
    f.WriteString(kMain, "Language", Language);
    f.WriteString(kMain, "WdxFolder", WdxFolder);
    f.WriteString(kMain, "TCIni", TCIni);
    WriteFlag(f, "KnownPlugin", KnownPlugin);
    WriteFlag(f, "AssocSchemExt", AssocSchemExt);
    WriteFlag(f, "CheckBeforeSave", CheckBeforeSave);
    WriteFlag(f, "RememberLast", RememberLast);
    WriteFlag(f, "VerifyWdx", VerifyWdx);
    WriteFlag(f, "Run", Run);
    WriteFlag(f, "MaskEditBox", MaskEditBox);
    f.Save();
}

// "-1" stands for "no scheme file given", and ResolveSchemeFile maps it to Scheme.ini. A
// SchemeFile written as "-1" behaves the same way.
std::string SettingsFile::GetSchemeFile() const { return SchemeFile.empty() ? "-1" : SchemeFile; }

std::string SettingsFile::ResolveSchemeFile() const {
    const std::string value = GetSchemeFile();
    const std::string folder = ExtractFilePath(FileName);
    // Whole, however long: a cut would name another file.
    if (value == "-1") return folder + "Scheme.ini";
    if (plat::IsAbsolutePath(value)) return value;
    // A relative value is joined to the settings file's folder: "/cfg/Fieldscribe.ini" with
    // "schemes/a.ini" gives "/cfg/schemes/a.ini".
    return folder + value;
}

// The setters cut the same way ReadSettings does, so these fields stay within kPathCapacity
// whichever way they are set.
void SettingsFile::SetLastScheme(const std::string& text) { LastScheme = Cut(text, kPathCapacity); }
void SettingsFile::SetLanguage(const std::string& text) { Language = Cut(text, kPathCapacity); }
void SettingsFile::SetTCIni(const std::string& text) { TCIni = Cut(text, kPathCapacity); }

}  // namespace fs
