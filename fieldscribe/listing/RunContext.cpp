// The run context: finding settings and scheme files, choosing a scheme.
#include "ListingRun.h"

#include "Platform.h"

namespace fs {

namespace {
const char* kSettingsName = "Fieldscribe.ini";
}  // namespace

// The scheme is copied into a store the run owns; the settings file is named but not read here.
ListingRun::ListingRun(const std::string& settingsFile, const SchemeStore& scheme,
                       const std::string& contentDefaultsFile)
    : scheme_(std::make_unique<SchemeStore>(scheme)),
      settings_(std::make_unique<SettingsFile>()),
      contentDefaultsFile_(contentDefaultsFile) {
    settings_->FileName = settingsFile;
}

std::string ListingRun::FindSettingsFile(const std::string& referencePath) {
    return SettingsFile::FindSettingsFile(referencePath);
}

// Replaces both objects, so any scheme or settings read earlier are dropped.
void ListingRun::CreateObjects() {
    settings_ = std::make_unique<SettingsFile>();
    scheme_ = std::make_unique<SchemeStore>();
}

// The order matters: the settings file is found before it is read, and the scheme file is resolved
// only after reading, because it depends on SchemeFile.
void ListingRun::PrepareDefaults(const std::string& defaultIniName) {
    CreateObjects();
    contentDefaultsFile_ = Cut(ExtractFilePath(defaultIniName) + "contplug.ini", 260);
    settings_->FileName = FindSettingsFile(defaultIniName);
    settings_->ReadSettings();
    scheme_->FileName = settings_->ResolveSchemeFile();
}

// An empty catalogue clears KnownPlugin, which makes CanRun refuse unless Run or RememberLast is
// set.
int ListingRun::CountCatalogue() {
    const int n = settings_->CountPlugins();
    if (n == 0) settings_->KnownPlugin = false;
    return n;
}

int ListingRun::PrepareRun(const std::string& defaultIniName) {
    PrepareDefaults(defaultIniName);
    return CountCatalogue();
}

int ListingRun::PrepareExportRun(const std::string& settingsReference,
                                   const std::string& contPlugPath) {
    CreateObjects();
    contentDefaultsFile_ = Cut(contPlugPath, 260);
    // Unlike PrepareDefaults, no search is made; the settings file is taken from the reference's
    // folder.
    settings_->FileName = ExtractFilePath(settingsReference) + kSettingsName;
    settings_->ReadSettings();
    scheme_->FileName = settings_->ResolveSchemeFile();
    return CountCatalogue();
}

// Run is cleared before writing, and the RunTemp scheme handed over for this run is deleted.
void ListingRun::StoreDefaults() {
    settings_->Run = false;
    settings_->WriteSettings();
    scheme_->DeleteScheme(SchemeStore::kRunTemp);
}

namespace {
// Indices of the schemes whose extension equals the target's, in file order.
std::vector<size_t> MatchingSchemes(const SchemeStore& scheme, const std::string& target,
                                    StringList& names) {
    StringList extensions;
    scheme.ListSchemeExtensions(names, extensions);
    const std::string wanted = UpperAscii(ExtractFileExt(target));
    std::vector<size_t> hits;
    for (size_t i = 0; i < names.size() && i < extensions.size(); ++i)
        if (UpperAscii(extensions[i]) == wanted) hits.push_back(i);
    return hits;
}
}  // namespace

// Exactly one scheme must match; with two schemes for the same extension, CanRun refuses even
// though ChooseScheme would take the first.
bool ListingRun::CanRun(const std::string& target) const {
    if (settings_->Run || settings_->RememberLast) return true;
    if (!settings_->KnownPlugin || !settings_->AssocSchemExt) return false;
    StringList names;
    return MatchingSchemes(*scheme_, target, names).size() == 1;
}

std::string ListingRun::FindSchemeByExtension(const std::string& target) const {
    StringList names;
    const auto hits = MatchingSchemes(*scheme_, target, names);
    return hits.empty() ? std::string() : Cut(names[hits.front()], kSchemeNameCapacity);
}

// An extension match comes first, then RunTemp when Run is set, then the last scheme; otherwise
// the result is empty.
std::string ListingRun::ChooseScheme(const std::string& target) const {
    std::string name = FindSchemeByExtension(target);
    if (!name.empty()) return name;
    if (settings_->Run) return SchemeStore::kRunTemp;
    if (settings_->RememberLast) return Cut(settings_->LastScheme, kSchemeNameCapacity);
    return std::string();
}

void ListingRun::LoadScheme(const std::string& name) { scheme_->LoadScheme(name); }

bool ListingRun::WritesNothing() const { return scheme_->Use.empty(); }

// Data schemes ignore the setting: CSV escaping gets UTF-8 with a BOM, any other escaping plain
// UTF-8.
ListingEncoding ListingRun::Encoding() const {
    if (!scheme_->IsDataScheme()) return settings_->ListingEncoding;
    return scheme_->Escaping.mode == EscapeMode::Csv ? ListingEncoding::Utf8Bom : ListingEncoding::Utf8;
}

// An empty text adds nothing, not even the line break.
void WriteText(const std::string& text, std::string& stream, bool lineBreak) {
    if (text.empty()) return;
    stream += text;
    if (lineBreak) stream += "\r\n";
}

// Returns one past the hit's 1-based position, or 0. For "a\b\", sub "\" and start 1, the part is
// 3 long and the hit at index 1 gives p 1, so the result is 2.
int PosFrom(const std::string& sub, const std::string& text, int start) {
    // The searched part starts at `start` (1-based) and is (length - start) long.
    const long len = long(text.size());
    const long partLength = len - start;
    if (start < 1 || partLength <= 0 || sub.empty() || long(sub.size()) > partLength) return 0;
    const size_t from = size_t(start - 1);
    const size_t partEnd = from + size_t(partLength);  // one past the part
    const size_t hit = text.find(sub, from);
    if (hit == std::string::npos || hit + sub.size() > partEnd) return 0;
    const int p = int(hit - from) + 1;
    return p + start;
}

int CountChar(const std::string& text, char c) {
    const std::string sub(1, c);
    int n = 0;
    // Each search starts after the position returned before. For "a\b\", the second call starts at
    // 3, where the part is only 1 long and holds no delimiter, so the count is 1.
    for (int b = PosFrom(sub, text, 1); b != 0; b = PosFrom(sub, text, b + 1)) ++n;
    return n;
}

}  // namespace fs
