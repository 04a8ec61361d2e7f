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
    std::string DefaultIniName;  // 260
    wcx::tProcessDataProc ProcessDataProc = nullptr;
    wcx::tChangeVolProc ChangeVolProc = nullptr;
    // The host introduced itself through ExtensionInitialize (Double Commander).
    bool ExtensionHost = false;
};
ModuleState& Module();

int RunPackFiles(const char* packedFile, const char* subPath, const char* srcPath,
                 const char* addList);
int RunListingExport(const char* addList, const char* schemeName, const char* contPlugPath,
                     const char* targetName, const char* settingsRef, const char* srcPath,
                     FsListingOutput* output);
void RunSetDefaultParams(const wcx::PackDefaultParamStruct* params);
// `parent` is the host's window, over which the configuration dialog opens.
void RunConfigurePacker(void* parent);

// A listing opened as a one-entry archive, for a host that introduced itself (see
// exports_ListingArchive.cpp). A handle these did not hand out is refused.
void* OpenListingArchive(wcx::tOpenArchiveData* data);
int ReadListingHeader(void* handle, wcx::tHeaderData* header);
int ProcessListingEntry(void* handle, int operation, const char* destPath, const char* destName);
bool CloseListingArchive(void* handle);

}  // namespace fs
