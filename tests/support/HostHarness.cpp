/*
 * Loads the plug-in library, binds each of its exports to a typed function pointer, and wraps the
 * packing and listing exports so tests can pass plain strings and name lists. It also defines
 * FieldscribeHostMessage, the host callback the plug-in calls, which records each message and
 * returns the next scripted answer. ShownMessages and ScriptedAnswers are function-local statics
 * shared by every PluginHost and every test in the process, and nothing here empties them. Pack,
 * PackW and Export all build their name block with AddList, and PackW converts it to UTF-16 with
 * this file's own Utf16.
 */
#include "HostHarness.h"

#include "TestSupport.h"

#include <cstring>

namespace fstest {

// A function-local static exists from the first call on, so the plug-in can report a message
// before any other static in the test program has started.
std::vector<ShownMessage>& ShownMessages() {
    static std::vector<ShownMessage> shown;
    return shown;
}

std::deque<int>& ScriptedAnswers() {
    static std::deque<int> answers;
    return answers;
}

}  // namespace fstest

// The plug-in looks for this in the program that loaded it.
FS_EXPORT int FieldscribeHostMessage(const char* text, const char* caption, unsigned flags) {
    // Each call is recorded, whether or not an answer was scripted for it.
    fstest::ShownMessages().push_back({text, caption, flags});
    auto& answers = fstest::ScriptedAnswers();
    // When no scripted answer is left, the message counts as confirmed with IdOk.
    if (answers.empty()) return plat::IdOk;
    // Answers are used front first, one per message, in the order the plug-in shows its messages.
    int a = answers.front();
    answers.pop_front();
    return a;
}

namespace fstest {

template <typename T>
static void Bind(plat::LibHandle lib, T& fn, const char* name) {
    // The member's own pointer type T gives the cast its signature, so one template binds every
    // export.
    fn = reinterpret_cast<T>(plat::LibSymbol(lib, name));
}

// Loads the library named by BinFile(WcxName()).
PluginHost::PluginHost() : PluginHost(BinFile(WcxName())) {}

PluginHost::PluginHost(const std::string& library) {
    lib_ = plat::LoadLib(library);
    // On a failed load every pointer stays nullptr and loaded() is false, so callers check
    // loaded() before calling any member.
    if (!lib_) return;
    Bind(lib_, CopyWdxInfoToClip, "CopyWdxInfoToClip");
    Bind(lib_, CopyWdxInfoInPieces, "CopyWdxInfoInPieces");
    Bind(lib_, CopyWdxInfoInPiecesEx, "CopyWdxInfoInPiecesEx");
    Bind(lib_, ConfigurePacker, "ConfigurePacker");
    Bind(lib_, GetPackerCaps, "GetPackerCaps");
    Bind(lib_, PackSetDefaultParams, "PackSetDefaultParams");
    Bind(lib_, DeleteFiles, "DeleteFiles");
    Bind(lib_, PackFiles, "PackFiles");
    Bind(lib_, SetProcessDataProc, "SetProcessDataProc");
    Bind(lib_, SetChangeVolProc, "SetChangeVolProc");
    Bind(lib_, ProcessFile, "ProcessFile");
    Bind(lib_, ReadHeader, "ReadHeader");
    Bind(lib_, CloseArchive, "CloseArchive");
    Bind(lib_, OpenArchive, "OpenArchive");
    Bind(lib_, PackFilesW, "PackFilesW");
    Bind(lib_, SetProcessDataProcW, "SetProcessDataProcW");
    Bind(lib_, SetChangeVolProcW, "SetChangeVolProcW");
    Bind(lib_, DeleteFilesW, "DeleteFilesW");
    Bind(lib_, ProcessFileW, "ProcessFileW");
    Bind(lib_, OpenArchiveW, "OpenArchiveW");
}

// Freeing the library invalidates every bound pointer; copying is deleted so that no second host
// can free it a second time.
PluginHost::~PluginHost() { plat::FreeLib(lib_); }

void PluginHost::SetDefaultParams(const std::string& defaultIniName) {
    // The braces zero every field; size tells the plug-in how large the structure it receives is.
    wcx::PackDefaultParamStruct p{};
    p.size = sizeof p;
    p.PluginInterfaceVersionLow = 22;
    p.PluginInterfaceVersionHi = 2;
    // At most size - 1 bytes are copied and the zeroed last byte stays NUL, so a long name is cut
    // but still terminated.
    std::strncpy(p.DefaultIniName, defaultIniName.c_str(), sizeof p.DefaultIniName - 1);
    PackSetDefaultParams(&p);
}

// Each name is followed by a NUL, and one more NUL ends the block: {"a", "b"} gives "a\0b\0\0",
// and an empty list gives "\0".
std::string AddList(const std::vector<std::string>& names) {
    std::string block;
    for (const auto& n : names) {
        block += n;
        block += '\0';
    }
    block += '\0';
    return block;
}

int PluginHost::Pack(const std::string& packedFile, const std::string& srcPath,
                     const std::vector<std::string>& names, const std::string& subPath) {
    // Local copies, because PackFiles takes non-const char*; &s[0] of a std::string points at a
    // buffer ending in NUL, so an empty subPath is passed as "".
    std::string packed = packedFile, sub = subPath, src = srcPath, list = AddList(names);
    return PackFiles(&packed[0], &sub[0], &src[0], &list[0], 0);
}

// The lead byte picks the length (below 0x80 one byte, below 0xE0 two, below 0xF0 three, otherwise
// four), its bits are masked, and six bits are added from each following byte. For example C3 A9
// gives (0x03 << 6) | 0x29 = 0xE9.
std::u16string Utf16(const std::string& utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
        for (size_t k = 1; k < len && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += len;
        // Code points above the 16-bit range become a surrogate pair: U+1F600 less 0x10000 is
        // 0xF600, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }
    return out;
}

int PluginHost::PackW(const std::string& packedFile, const std::string& srcPath,
                      const std::vector<std::string>& names, const std::string& subPath) {
    // Utf16 turns each NUL of the AddList block into u'\0', so the separators and the final empty
    // name survive the conversion.
    std::u16string packed = Utf16(packedFile), sub = Utf16(subPath), src = Utf16(srcPath),
                   list = Utf16(AddList(names));
    return PackFilesW(&packed[0], &sub[0], &src[0], &list[0], 0);
}

namespace {
// Sink carries the caller's string through the void* owner that the plug-in hands back to Replace.
struct Sink {
    std::string* target;
    int calls = 0;
};
// Each hand-over replaces the whole target, so after several calls only the last listing remains.
void FS_STDCALL Replace(void* owner, const char* bytes, size_t size) {
    auto* sink = static_cast<Sink*>(owner);
    sink->target->assign(bytes, size);
    ++sink->calls;
}
}  // namespace

int PluginHost::Export(const std::vector<std::string>& names, const std::string& scheme,
                       const std::string& contPlug, const std::string& target,
                       const std::string& settingsRef, const std::string& srcPath,
                       std::string& listing) {
    // sink and out live on this stack frame, so the plug-in may call Replace only before
    // CopyWdxInfoToClip returns.
    Sink sink{&listing};
    FsListingOutput out{&sink, &Replace};
    // The block is held in a named string so that list.data(), with its embedded NULs, stays valid
    // for the whole call.
    const std::string list = AddList(names);
    return CopyWdxInfoToClip(list.data(), scheme.c_str(), contPlug.c_str(), target.c_str(),
                             settingsRef.c_str(), srcPath.c_str(), &out);
}

}  // namespace fstest
