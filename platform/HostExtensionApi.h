// Our own declarations of the extension interface that Double Commander offers every
// plug-in it loads: the start-up record handed to ExtensionInitialize, the dialog
// engine's messages and events. Texts crossing it are UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dcx {

constexpr size_t kMaxPath = 16384;

using tInputBoxProc = int32_t (*)(char* caption, char* prompt, int32_t maskInput, char* value,
                                  int32_t valueMaxLen);
using tMessageBoxProc = int32_t (*)(char* text, char* caption, int32_t flags);
// itemName is the Name of a control in the form text; texts are UTF-8.
using tDlgProc = intptr_t (*)(uintptr_t dlg, char* itemName, intptr_t msg, intptr_t wParam,
                              intptr_t lParam);
using tDialogBoxLFMProc = int32_t (*)(intptr_t lfmData, uint32_t dataSize, tDlgProc proc);
using tDialogBoxLRSProc = int32_t (*)(intptr_t lrsData, uint32_t dataSize, tDlgProc proc);
using tDialogBoxLFMFileProc = int32_t (*)(char* lfmFileName, tDlgProc proc);

#pragma pack(push, 1)
struct tExtensionStartupInfo {
    uint32_t StructSize;  // as the host knows the record: fields past it are absent
    char PluginDir[kMaxPath];
    char PluginConfDir[kMaxPath];
    tInputBoxProc InputBox;
    tMessageBoxProc MessageBox;
    tDialogBoxLFMProc DialogBoxLFM;
    tDialogBoxLRSProc DialogBoxLRS;
    tDialogBoxLFMFileProc DialogBoxLFMFile;
    tDlgProc SendDlgMsg;
};
#pragma pack(pop)
static_assert(offsetof(tExtensionStartupInfo, PluginConfDir) == 4 + kMaxPath, "packed record");
static_assert(offsetof(tExtensionStartupInfo, MessageBox) == 4 + 2 * kMaxPath + sizeof(void*),
              "packed record");

// True when a record of `structSize` bytes holds the field that ends at `end`.
constexpr bool Holds(uint32_t structSize, size_t end) { return structSize >= end; }
#define DCX_HOLDS(info, field)                                                                   \
    ::dcx::Holds((info).StructSize, offsetof(::dcx::tExtensionStartupInfo, field) +             \
                                        sizeof(((::dcx::tExtensionStartupInfo*)nullptr)->field))

// Messages sent through SendDlgMsg.
enum : intptr_t {
    DM_CLOSE = 1,  // wParam: the modal result
    DM_ENABLE = 2,
    DM_GETDLGDATA = 3,
    DM_GETDLGBOUNDS = 4,
    DM_GETITEMBOUNDS = 5,
    DM_GETTEXT = 6,  // answers a char* owned by the host, valid until the next call
    DM_KEYDOWN = 7,
    DM_KEYUP = 8,
    DM_SETDLGDATA = 9,
    DM_SETFOCUS = 10,
    DM_REDRAW = 11,
    DM_SETTEXT = 12,  // wParam: char*
    DM_SETMAXTEXTLENGTH = 13,
    DM_SHOWDIALOG = 14,
    DM_SHOWITEM = 15,
    DM_GETCHECK = 16,
    DM_SETCHECK = 17,
    DM_LISTGETITEM = 18,
    DM_LISTGETITEMINDEX = 19,
    DM_LISTSETITEMINDEX = 20,
    DM_LISTDELETE = 21,
    DM_LISTADD = 22,
    DM_LISTADDSTR = 23,
    DM_LISTUPDATE = 24,
    DM_LISTINSERT = 25,
    DM_LISTINDEXOF = 26,
    DM_LISTGETCOUNT = 27,
    DM_LISTGETDATA = 28,
    DM_LISTSETDATA = 29,
    DM_SETDLGBOUNDS = 30,
    DM_SETITEMBOUNDS = 31,
    DM_GETDROPPEDDOWN = 32,
    DM_SETDROPPEDDOWN = 33,
    DM_GETITEMDATA = 34,
    DM_SETITEMDATA = 35,
    DM_LISTSET = 36,
};

// Events received by the dialog procedure.
enum : intptr_t {
    DN_CLOSE = 1,
    DN_KEYDOWN = 7,
    DN_KEYUP = 8,
    DN_CLICK = 0x1001,
    DN_DBLCLICK = 0x1002,
    DN_CHANGE = 0x1003,
    DN_GOTFOCUS = 0x1004,
    DN_INITDIALOG = 0x1005,
    DN_KILLFOCUS = 0x1006,
};

}  // namespace dcx
