// Module-wide state of the loaded plug-in and the runs behind the exports.
#pragma once

#include "ListingOutput.h"
#include "PluginApi.h"

#include <string>

namespace fs {

// Written by the registration and start-up exports, read by the runs. The host calls
// the exports one at a time, so no lock guards them.
struct ModuleState {
    std::string DefaultIniName;  // 260
    wcx::tProcessDataProc ProcessDataProc = nullptr;
    wcx::tChangeVolProc ChangeVolProc = nullptr;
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

}  // namespace fs
