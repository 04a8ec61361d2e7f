// Our declaration of the packer interface's entry header, the record ReadHeader fills
// for each entry of an opened archive.
#pragma once

#include "PluginApi.h"

namespace wcx {

struct tHeaderData {
    char ArcName[MAX_PATH_BYTES];
    char FileName[MAX_PATH_BYTES];
    int32_t Flags;
    int32_t PackSize;
    int32_t UnpSize;
    int32_t HostOS;
    int32_t FileCRC;
    int32_t FileTime;  // MS-DOS date and time
    int32_t UnpVer;
    int32_t Method;
    int32_t FileAttr;
    char* CmtBuf;
    int32_t CmtBufSize;
    int32_t CmtSize;
    int32_t CmtState;
};

// The same for hosts that call ReadHeaderEx: longer names, and each size in two 32-bit
// halves, so entries of 4 GiB and more are reported whole.
constexpr int HEADER_EX_NAME_BYTES = 1024;

struct tHeaderDataEx {
    char ArcName[HEADER_EX_NAME_BYTES];
    char FileName[HEADER_EX_NAME_BYTES];
    int32_t Flags;
    uint32_t PackSize;
    uint32_t PackSizeHigh;
    uint32_t UnpSize;
    uint32_t UnpSizeHigh;
    int32_t HostOS;
    int32_t FileCRC;
    int32_t FileTime;  // MS-DOS date and time
    int32_t UnpVer;
    int32_t Method;
    int32_t FileAttr;
    char* CmtBuf;
    int32_t CmtBufSize;
    int32_t CmtSize;
    int32_t CmtState;
    char Reserved[1024];
};

// Operations of ProcessFile.
constexpr int PK_SKIP = 0;
constexpr int PK_TEST = 1;
constexpr int PK_EXTRACT = 2;

}  // namespace wcx
