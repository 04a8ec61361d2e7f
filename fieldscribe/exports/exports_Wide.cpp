// The wide (UTF-16) entry points a Windows host prefers when a plug-in exports them:
// each converts its texts to UTF-8 and takes the same path as its ANSI twin. Linux
// builds leave them out (see Fieldscribe.map).
#include "exports.h"

using fs::Module;

FS_EXPORT int FS_STDCALL PackFilesW(wcx::WideChar* packedFile, wcx::WideChar* subPath,
                                    wcx::WideChar* srcPath, wcx::WideChar* addList,
                                    int /*flags*/) {
    try {
        return fs::RunPackFiles(fs::HostTextW(packedFile), fs::HostTextW(subPath),
                                fs::HostTextW(srcPath), fs::HostAddListW(addList));
    } catch (...) {
        return wcx::E_EWRITE;
    }
}

FS_EXPORT void FS_STDCALL SetProcessDataProcW(void* /*handle*/, wcx::tProcessDataProcW proc) {
    Module().ProcessDataProcW = proc;
}

FS_EXPORT void FS_STDCALL SetChangeVolProcW(void* /*handle*/, wcx::tChangeVolProcW proc) {
    Module().ChangeVolProcW = proc;
}

FS_EXPORT int FS_STDCALL DeleteFilesW(wcx::WideChar* /*packedFile*/, wcx::WideChar* /*deleteList*/) {
    return wcx::E_NOT_SUPPORTED;
}

FS_EXPORT int FS_STDCALL ProcessFileW(void* /*handle*/, int /*operation*/,
                                      wcx::WideChar* /*destPath*/, wcx::WideChar* /*destName*/) {
    return wcx::E_BAD_ARCHIVE;
}

FS_EXPORT void* FS_STDCALL OpenArchiveW(wcx::tOpenArchiveDataW* archiveData) {
    if (archiveData) archiveData->OpenResult = wcx::E_UNKNOWN_FORMAT;
    return nullptr;
}
