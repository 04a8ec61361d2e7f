// Module-wide state of the loaded plug-in and the runs behind the exports.
#pragma once

#include "ListingOutput.h"
#include "PluginApi.h"
#include "PluginApi_HeaderData.h"

#include <string>

namespace fs {

// Written by the registration and start-up exports, read by the runs. The host calls
// the exports one at a time, so no lock guards them.
struct ModuleState {
    std::string DefaultIniName;  // 260, UTF-8
    wcx::tProcessDataProc ProcessDataProc = nullptr;
    wcx::tProcessDataProcW ProcessDataProcW = nullptr;
    wcx::tChangeVolProc ChangeVolProc = nullptr;
    wcx::tChangeVolProcW ChangeVolProcW = nullptr;
    // The host introduced itself through ExtensionInitialize (Double Commander).
    bool ExtensionHost = false;
    // The folder the last packing run listed from: the preview's sample by default.
    std::string LastSourceFolder;
};
ModuleState& Module();

// ---- texts at the host boundary -------------------------------------------------------
// Inside, every text is UTF-8. The ANSI entry points receive the ANSI code page on
// Windows and UTF-8 (or whatever bytes the file system holds) on Linux; the wide ones
// receive UTF-16. An add list is a block of names, each ended by a NUL, the block by
// one NUL more; the converted block has the same form.
std::string HostText(const char* text);
std::string HostAddList(const char* list);
std::string HostTextW(const wcx::WideChar* text);
std::string HostAddListW(const wcx::WideChar* list);
// Tells the host's progress callback (the wide one when the host gave one) which
// entry is being listed; false when the host asks to stop.
bool ReportProgress(const std::string& name);

// Both runs take UTF-8 texts and an add list block in UTF-8.
int RunPackFiles(const std::string& packedFile, const std::string& subPath,
                 const std::string& srcPath, const std::string& addList);
int RunListingExport(const char* addList, const char* schemeName, const char* contPlugPath,
                     const char* targetName, const char* settingsRef, const char* srcPath,
                     FsListingOutput* output);
int RunListingExportInPieces(const FsNameSource* source, const char* schemeName, const char* contPlugPath,
                             const char* targetName, const char* settingsRef, const char* srcPath,
                             const FsListingPieces* output, const FsListingNotes* notes = nullptr);
// A comparison's differences rendered through a scheme, as CopyDifferencesInPieces.
int RunDifferencesExportInPieces(const FsDifferenceSource* source, const char* schemeName, const char* contPlugPath,
                                 const char* targetName, const char* settingsRef, const char* srcPath,
                                 const FsListingPieces* output, const FsListingNotes* notes);
void RunSetDefaultParams(const wcx::PackDefaultParamStruct* params);
void RunFirstUseForHost();
// `parent` is the host's window, over which the configuration dialog opens.
void RunConfigurePacker(void* parent);

// A listing opened as a one-entry archive, for a host that introduced itself (see
// exports_ListingArchive.cpp). A handle these did not hand out is refused.
void* OpenListingArchive(wcx::tOpenArchiveData* data);
int ReadListingHeader(void* handle, wcx::tHeaderData* header);
int ReadListingHeaderEx(void* handle, wcx::tHeaderDataEx* header);
int ProcessListingEntry(void* handle, int operation, const char* destPath, const char* destName);
bool CloseListingArchive(void* handle);

}  // namespace fs
