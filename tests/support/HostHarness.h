// A stand-in for the host: loads the built plug-in library through the real loader,
// looks up its exports by name, and scripts the answers to its message boxes.
#pragma once

#include "ListingOutput.h"
#include "Platform.h"
#include "PluginApi.h"

#include <deque>
#include <string>
#include <vector>

namespace fstest {

struct ShownMessage {
    std::string text, caption;
    unsigned flags;
};

// Messages the plug-in showed, and the answers it will get (IdOk when none is left).
std::vector<ShownMessage>& ShownMessages();
std::deque<int>& ScriptedAnswers();

class PluginHost {
public:
    using CopyWdxInfoToClipFn = int(FS_STDCALL*)(const char*, const char*, const char*,
                                                 const char*, const char*, const char*,
                                                 FsListingOutput*);
    using CopyWdxInfoInPiecesFn = int(FS_STDCALL*)(const FsNameSource*, const char*, const char*,
                                                   const char*, const char*, const char*,
                                                   const FsListingPieces*);
    using CopyWdxInfoInPiecesExFn = int(FS_STDCALL*)(const FsNameSource*, const char*, const char*,
                                                     const char*, const char*, const char*,
                                                     const FsListingPieces*, const FsListingNotes*);
    using ConfigurePackerFn = void(FS_STDCALL*)(void*, void*);
    using GetPackerCapsFn = int(FS_STDCALL*)();
    using PackSetDefaultParamsFn = void(FS_STDCALL*)(wcx::PackDefaultParamStruct*);
    using DeleteFilesFn = int(FS_STDCALL*)(char*, char*);
    using PackFilesFn = int(FS_STDCALL*)(char*, char*, char*, char*, int);
    using SetProcessDataProcFn = void(FS_STDCALL*)(void*, wcx::tProcessDataProc);
    using SetChangeVolProcFn = void(FS_STDCALL*)(void*, wcx::tChangeVolProc);
    using ProcessFileFn = int(FS_STDCALL*)(void*, int, char*, char*);
    using ReadHeaderFn = int(FS_STDCALL*)(void*, void*);
    using CloseArchiveFn = int(FS_STDCALL*)(void*);
    using OpenArchiveFn = void*(FS_STDCALL*)(wcx::tOpenArchiveData*);
    using W = wcx::WideChar;
    using PackFilesWFn = int(FS_STDCALL*)(W*, W*, W*, W*, int);
    using SetProcessDataProcWFn = void(FS_STDCALL*)(void*, wcx::tProcessDataProcW);
    using SetChangeVolProcWFn = void(FS_STDCALL*)(void*, wcx::tChangeVolProcW);
    using DeleteFilesWFn = int(FS_STDCALL*)(W*, W*);
    using ProcessFileWFn = int(FS_STDCALL*)(void*, int, W*, W*);
    using OpenArchiveWFn = void*(FS_STDCALL*)(wcx::tOpenArchiveDataW*);

    PluginHost();
    // The plug-in library at `library`, e.g. a copy laid out as a host installs it.
    explicit PluginHost(const std::string& library);
    ~PluginHost();
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    bool loaded() const { return lib_ != nullptr; }

    void SetDefaultParams(const std::string& defaultIniName);
    // names: the add list entries; the NUL separators and the final empty name are added.
    int Pack(const std::string& packedFile, const std::string& srcPath,
             const std::vector<std::string>& names, const std::string& subPath = "");
    // The same through PackFilesW, the texts (UTF-8 here) handed over in UTF-16.
    int PackW(const std::string& packedFile, const std::string& srcPath,
              const std::vector<std::string>& names, const std::string& subPath = "");
    // Returns the export's result; `listing` receives what the plug-in handed over
    // (left untouched when it handed over nothing).
    int Export(const std::vector<std::string>& names, const std::string& scheme,
               const std::string& contPlug, const std::string& target,
               const std::string& settingsRef, const std::string& srcPath, std::string& listing);

    CopyWdxInfoToClipFn CopyWdxInfoToClip = nullptr;
    CopyWdxInfoInPiecesFn CopyWdxInfoInPieces = nullptr;
    CopyWdxInfoInPiecesExFn CopyWdxInfoInPiecesEx = nullptr;
    ConfigurePackerFn ConfigurePacker = nullptr;
    GetPackerCapsFn GetPackerCaps = nullptr;
    PackSetDefaultParamsFn PackSetDefaultParams = nullptr;
    DeleteFilesFn DeleteFiles = nullptr;
    PackFilesFn PackFiles = nullptr;
    SetProcessDataProcFn SetProcessDataProc = nullptr;
    SetChangeVolProcFn SetChangeVolProc = nullptr;
    ProcessFileFn ProcessFile = nullptr;
    ReadHeaderFn ReadHeader = nullptr;
    CloseArchiveFn CloseArchive = nullptr;
    OpenArchiveFn OpenArchive = nullptr;
    // The wide entry points; null where the plug-in does not export them (Linux).
    PackFilesWFn PackFilesW = nullptr;
    SetProcessDataProcWFn SetProcessDataProcW = nullptr;
    SetChangeVolProcWFn SetChangeVolProcW = nullptr;
    DeleteFilesWFn DeleteFilesW = nullptr;
    ProcessFileWFn ProcessFileW = nullptr;
    OpenArchiveWFn OpenArchiveW = nullptr;

private:
    plat::LibHandle lib_ = nullptr;
};

std::string AddList(const std::vector<std::string>& names);
// UTF-8 to UTF-16, written here apart from the plug-in's own conversion so that
// tests do not check the plug-in against itself.
std::u16string Utf16(const std::string& utf8);

}  // namespace fstest
