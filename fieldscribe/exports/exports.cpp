// The export table of the plug-in: the twelve ANSI entry points and the listing export
// in pieces (the wide ones live in exports_Wide.cpp). Every body catches everything: no
// exception and no failure crosses into the host.
#include "exports.h"

#include "PluginApi_HeaderData.h"
#include "TextUtil.h"

namespace fs {
ModuleState& Module() {
    static ModuleState state;
    return state;
}
}  // namespace fs

using fs::Module;

FS_EXPORT int FS_STDCALL CopyWdxInfoToClip(const char* addList, const char* schemeName,
                                           const char* contPlugPath, const char* targetName,
                                           const char* settingsRef, const char* srcPath,
                                           FsListingOutput* output) {
    try {
        return fs::RunListingExport(addList, schemeName, contPlugPath, targetName, settingsRef,
                                    srcPath, output);
    } catch (...) {
        return 0;
    }
}

FS_EXPORT int FS_STDCALL CopyWdxInfoInPieces(const FsNameSource* source, const char* schemeName,
                                             const char* contPlugPath, const char* targetName,
                                             const char* settingsRef, const char* srcPath,
                                             const FsListingPieces* output) {
    try {
        return fs::RunListingExportInPieces(source, schemeName, contPlugPath, targetName, settingsRef,
                                            srcPath, output);
    } catch (...) {
        return 0;
    }
}

FS_EXPORT int FS_STDCALL CopyWdxInfoInPiecesEx(const FsNameSource* source, const char* schemeName,
                                               const char* contPlugPath, const char* targetName,
                                               const char* settingsRef, const char* srcPath,
                                               const FsListingPieces* output, const FsListingNotes* notes) {
    try {
        return fs::RunListingExportInPieces(source, schemeName, contPlugPath, targetName, settingsRef,
                                            srcPath, output, notes);
    } catch (...) {
        return 0;
    }
}

FS_EXPORT int FS_STDCALL CopyDifferencesInPieces(const FsDifferenceSource* source, const char* schemeName,
                                                 const char* contPlugPath, const char* targetName,
                                                 const char* settingsRef, const char* srcPath,
                                                 const FsListingPieces* output, const FsListingNotes* notes) {
    try {
        return fs::RunDifferencesExportInPieces(source, schemeName, contPlugPath, targetName, settingsRef, srcPath,
                                                output, notes);
    } catch (...) {
        return 0;
    }
}

FS_EXPORT void FS_STDCALL ConfigurePacker(void* parent, void* /*dllInstance*/) {
    try {
        fs::RunConfigurePacker(parent);
    } catch (...) {
    }
}

FS_EXPORT int FS_STDCALL GetPackerCaps() {
    return wcx::PK_CAPS_NEW | wcx::PK_CAPS_MODIFY | wcx::PK_CAPS_MULTIPLE | wcx::PK_CAPS_OPTIONS |
           wcx::PK_CAPS_HIDE;
}

FS_EXPORT void FS_STDCALL PackSetDefaultParams(wcx::PackDefaultParamStruct* params) {
    try {
        fs::RunSetDefaultParams(params);
    } catch (...) {
        // A settings or scheme file that cannot be written is no business of the host.
    }
}

FS_EXPORT int FS_STDCALL DeleteFiles(char* /*packedFile*/, char* /*deleteList*/) {
    return wcx::E_NOT_SUPPORTED;
}

FS_EXPORT int FS_STDCALL PackFiles(char* packedFile, char* subPath, char* srcPath, char* addList,
                                   int /*flags*/) {
    try {
        return fs::RunPackFiles(fs::HostText(packedFile), fs::HostText(subPath),
                                fs::HostText(srcPath), fs::HostAddList(addList));
    } catch (...) {
        return wcx::E_EWRITE;
    }
}

FS_EXPORT void FS_STDCALL SetProcessDataProc(void* /*handle*/, wcx::tProcessDataProc proc) {
    Module().ProcessDataProc = proc;
}

FS_EXPORT void FS_STDCALL SetChangeVolProc(void* /*handle*/, wcx::tChangeVolProc proc) {
    Module().ChangeVolProc = proc;
}

FS_EXPORT int FS_STDCALL ProcessFile(void* handle, int operation, char* destPath, char* destName) {
    try {
        return fs::ProcessListingEntry(handle, operation, destPath, destName);
    } catch (...) {
        return wcx::E_EWRITE;
    }
}

FS_EXPORT int FS_STDCALL ReadHeader(void* handle, void* headerData) {
    try {
        return fs::ReadListingHeader(handle, static_cast<wcx::tHeaderData*>(headerData));
    } catch (...) {
        return wcx::E_BAD_ARCHIVE;
    }
}

FS_EXPORT int FS_STDCALL CloseArchive(void* handle) {
    fs::CloseListingArchive(handle);
    return 0;
}

// Total Commander (and any host that did not introduce itself) can never open a
// listing. A host that did opens it as a one-entry archive: Double Commander lists an
// existing target before it packs onto it, and refuses to pack when listing fails.
FS_EXPORT void* FS_STDCALL OpenArchive(wcx::tOpenArchiveData* archiveData) {
    try {
        if (Module().ExtensionHost) return fs::OpenListingArchive(archiveData);
    } catch (...) {
    }
    if (archiveData) archiveData->OpenResult = wcx::E_UNKNOWN_FORMAT;
    return nullptr;
}
