// Our own declarations of the packer (WCX) and content (WDX) plug-in interfaces:
// the constants, records and entry-point types that Fieldscribe, Scribedrop and our
// content plug-ins exchange with hosts and with each other.
#pragma once

#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define FS_STDCALL __stdcall
#else
#define FS_STDCALL
#endif

#if defined(_WIN32)
#define FS_EXPORT extern "C" __declspec(dllexport)
#else
#define FS_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace wcx {

// Result codes.
constexpr int E_SUCCESS = 0;
constexpr int E_END_ARCHIVE = 10;
constexpr int E_NO_MEMORY = 11;
constexpr int E_BAD_DATA = 12;
constexpr int E_BAD_ARCHIVE = 13;
constexpr int E_UNKNOWN_FORMAT = 14;
constexpr int E_EOPEN = 15;
constexpr int E_ECREATE = 16;
constexpr int E_ECLOSE = 17;
constexpr int E_EREAD = 18;
constexpr int E_EWRITE = 19;
constexpr int E_SMALL_BUF = 20;
constexpr int E_EABORTED = 21;
constexpr int E_NO_FILES = 22;
constexpr int E_TOO_MANY_FILES = 23;
constexpr int E_NOT_SUPPORTED = 24;

// Capability flags.
constexpr int PK_CAPS_NEW = 1;
constexpr int PK_CAPS_MODIFY = 2;
constexpr int PK_CAPS_MULTIPLE = 4;
constexpr int PK_CAPS_DELETE = 8;
constexpr int PK_CAPS_OPTIONS = 16;
constexpr int PK_CAPS_MEMPACK = 32;
constexpr int PK_CAPS_BY_CONTENT = 64;
constexpr int PK_CAPS_SEARCHTEXT = 128;
constexpr int PK_CAPS_HIDE = 256;

constexpr int MAX_PATH_BYTES = 260;

struct PackDefaultParamStruct {
    int32_t size;
    uint32_t PluginInterfaceVersionLow;
    uint32_t PluginInterfaceVersionHi;
    char DefaultIniName[MAX_PATH_BYTES];
};
static_assert(sizeof(PackDefaultParamStruct) == 272, "default-parameter record is 272 bytes");

struct tOpenArchiveData {
    char* ArcName;
    int32_t OpenMode;
    int32_t OpenResult;
    char* CmtBuf;
    int32_t CmtBufSize;
    int32_t CmtSize;
    int32_t CmtState;
};

using tChangeVolProc = int(FS_STDCALL*)(char* ArcName, int Mode);
using tProcessDataProc = int(FS_STDCALL*)(char* FileName, int Size);

// The wide forms of the packer interface. Their character is 16 bits wide on every
// system (Windows' WCHAR; a host on Linux passes UTF-16 too), never wchar_t.
using WideChar = char16_t;

// The record OpenArchiveW receives: as tOpenArchiveData, with a wide archive name.
struct tOpenArchiveDataW {
    WideChar* ArcName;
    int32_t OpenMode;
    int32_t OpenResult;
    char* CmtBuf;
    int32_t CmtBufSize;
    int32_t CmtSize;
    int32_t CmtState;
};

using tChangeVolProcW = int(FS_STDCALL*)(WideChar* ArcName, int Mode);
using tProcessDataProcW = int(FS_STDCALL*)(WideChar* FileName, int Size);

}  // namespace wcx

namespace wdx {

// Value type codes.
constexpr int ft_nomorefields = 0;
constexpr int ft_numeric_32 = 1;
constexpr int ft_numeric_64 = 2;
constexpr int ft_numeric_floating = 3;
constexpr int ft_date = 4;
constexpr int ft_time = 5;
constexpr int ft_boolean = 6;
constexpr int ft_multiplechoice = 7;
constexpr int ft_string = 8;
constexpr int ft_fulltext = 9;
constexpr int ft_datetime = 10;
// UTF-16 texts, from ContentGetValueW only.
constexpr int ft_stringw = 11;
constexpr int ft_fulltextw = 12;
constexpr int ft_delayed = 0;
constexpr int ft_nosuchfield = -1;
constexpr int ft_fileerror = -2;
constexpr int ft_fieldempty = -3;
constexpr int ft_ondemand = -4;

// Flags of ContentGetValue.
constexpr int CONTENT_DELAYIFSLOW = 1;

constexpr int MAX_PATH_BYTES = 260;

struct ContentDefaultParamStruct {
    int32_t size;
    uint32_t PluginInterfaceVersionLow;
    uint32_t PluginInterfaceVersionHi;
    char DefaultIniName[MAX_PATH_BYTES];
};
static_assert(sizeof(ContentDefaultParamStruct) == 272, "default-parameter record is 272 bytes");

struct tdateformat {
    uint16_t wYear;
    uint16_t wMonth;
    uint16_t wDay;
};
struct ttimeformat {
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
};
// A Windows file time: 100-nanosecond intervals since 1601-01-01 UTC.
struct tfiletime {
    uint32_t dwLowDateTime;
    uint32_t dwHighDateTime;
};

using ContentSetDefaultParamsFn = void(FS_STDCALL*)(ContentDefaultParamStruct* dps);
using ContentGetSupportedFieldFn = int(FS_STDCALL*)(int FieldIndex, char* FieldName, char* Units,
                                                    int maxlen);
using ContentGetValueFn = int(FS_STDCALL*)(char* FileName, int FieldIndex, int UnitIndex,
                                           void* FieldValue, int maxlen, int flags);
// The wide form: the name in UTF-16 (16-bit characters on every platform, Windows'
// WCHAR); `maxlen` counts bytes of the value buffer.
using ContentGetValueWFn = int(FS_STDCALL*)(char16_t* FileName, int FieldIndex, int UnitIndex,
                                            void* FieldValue, int maxlen, int flags);
using ContentPluginUnloadingFn = void(FS_STDCALL*)();

}  // namespace wdx
