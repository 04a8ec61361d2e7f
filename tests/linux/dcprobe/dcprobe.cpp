// A packer plug-in that only asks Double Commander's dialog engine what it can do.
// Its options entry point shows a series of small forms, one per question; the dialog
// procedure writes each event it receives and the answer to each message it sends to
// the file named by FS_DCPROBE_LOG, then closes the form itself. A form the engine
// cannot load never reaches DN_INITDIALOG, which the log shows as a missing "init".
#include "HostExtensionApi.h"
#include "PluginApi.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace dcx;

namespace {

// Copy of the host's start-up record. It is zero-filled before the copy, so any field beyond the
// host's StructSize reads as null or empty. Every later call to the host goes through this copy.
tExtensionStartupInfo g_info;
// Set once ExtensionInitialize has copied a record. ConfigurePacker does nothing while it is
// false.
bool g_have = false;
// The log file named by FS_DCPROBE_LOG. While it is null, Log writes nothing, so without the
// variable the probe runs silently.
FILE* g_log = nullptr;
// Prefix of every log line: "start" during initialisation, each case's name while its form is up,
// and "end" after the last case.
std::string g_case;

// The format attribute lets the compiler check each call's arguments against its printf-style
// format.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes one line, "case: message", and flushes at once. The log is then complete up to the last
// event, even when an error unwinds out of a form or the host stops.
void Log(const char* format, ...) {
    if (!g_log) return;
    va_list args;
    va_start(args, format);
    std::fprintf(g_log, "%s: ", g_case.c_str());
    std::vfprintf(g_log, format, args);
    std::fputc('\n', g_log);
    std::fflush(g_log);
    va_end(args);
}

// Sends one message to the control named `item` on dialog `dlg`. The name is cast to char* only to
// match the host's signature. w and l default to 0 for messages that carry no arguments.
intptr_t Send(uintptr_t dlg, const char* item, intptr_t msg, intptr_t w = 0, intptr_t l = 0) {
    return g_info.SendDlgMsg(dlg, const_cast<char*>(item), msg, w, l);
}

// DM_GETTEXT answers with a pointer to the text. A null answer is logged as "(null)", so printf
// never receives a null %s.
const char* Text(uintptr_t dlg, const char* item) {
    const char* t = reinterpret_cast<const char*>(Send(dlg, item, DM_GETTEXT));
    return t ? t : "(null)";
}

// DM_SETTEXT carries the text pointer in wParam, with lParam left at 0.
void SetText(uintptr_t dlg, const char* item, const char* text) {
    Send(dlg, item, DM_SETTEXT, reinterpret_cast<intptr_t>(text));
}

// The questions asked of the full form once it is shown.
void Interrogate(uintptr_t dlg) {
    // Each control's text is set and then read back. The log shows, class by class, whether
    // DM_SETTEXT and DM_GETTEXT reach that control, and this first line shows whether non-ASCII
    // text survives the round trip.
    SetText(dlg, "Edit1", "Grüße aus Edit1");
    Log("Edit1 settext/gettext: [%s]", Text(dlg, "Edit1"));
    SetText(dlg, "Label1", "Label text");
    Log("Label1 settext/gettext: [%s]", Text(dlg, "Label1"));
    SetText(dlg, "Button1", "Caption B1");
    Log("Button1 settext/gettext: [%s]", Text(dlg, "Button1"));
    SetText(dlg, "CheckBox1", "Check caption");
    Log("CheckBox1 settext/gettext: [%s]", Text(dlg, "CheckBox1"));
    SetText(dlg, "TabSheet2", "Second page");
    Log("TabSheet2 settext/gettext: [%s]", Text(dlg, "TabSheet2"));
    SetText(dlg, "GroupBox1", "Group caption");
    Log("GroupBox1 settext/gettext: [%s]", Text(dlg, "GroupBox1"));
    SetText(dlg, "Memo1", "line one\nline two");
    Log("Memo1 settext/gettext: [%s]", Text(dlg, "Memo1"));
    // The form itself is addressed by the object name that Form gives it, ProbeDlg.
    SetText(dlg, "ProbeDlg", "Form caption set");
    Log("form settext/gettext by its name: [%s]", Text(dlg, "ProbeDlg"));
    SetText(dlg, "ComboBox1", "typed");
    Log("ComboBox1 settext/gettext: [%s]", Text(dlg, "ComboBox1"));

    // The check state is read before and after DM_SETCHECK 1, so the log shows whether setting
    // took effect.
    Log("CheckBox1 getcheck before: %ld", long(Send(dlg, "CheckBox1", DM_GETCHECK)));
    Send(dlg, "CheckBox1", DM_SETCHECK, 1);
    Log("CheckBox1 getcheck after setcheck 1: %ld", long(Send(dlg, "CheckBox1", DM_GETCHECK)));

    // The same sequence of list messages goes to a list box and to a combo box, so their log lines
    // can be compared one by one.
    for (const char* box : {"ListBox1", "ComboBox1"}) {
        Log("%s count before: %ld", box, long(Send(dlg, box, DM_LISTGETCOUNT)));
        Send(dlg, box, DM_LISTADDSTR, reinterpret_cast<intptr_t>("alpha"));
        Send(dlg, box, DM_LISTADDSTR, reinterpret_cast<intptr_t>("beta é"));
        Send(dlg, box, DM_LISTADD, reinterpret_cast<intptr_t>("gamma"), 7);
        // DM_LISTINSERT puts "zero" before the three added items. The expected order is then zero,
        // alpha, "beta é", gamma: a count of 4, with "beta é" as item 2.
        Send(dlg, box, DM_LISTINSERT, 0, reinterpret_cast<intptr_t>("zero"));
        Log("%s count after 4 adds: %ld", box, long(Send(dlg, box, DM_LISTGETCOUNT)));
        const char* item = reinterpret_cast<const char*>(Send(dlg, box, DM_LISTGETITEM, 2));
        Log("%s item 2: [%s]", box, item ? item : "(null)");
        Send(dlg, box, DM_LISTSETITEMINDEX, 2);
        Log("%s itemindex after set 2: %ld", box, long(Send(dlg, box, DM_LISTGETITEMINDEX)));
        // The start index 0 goes in wParam and the text in lParam. If the insert worked, the
        // answer is 2.
        Log("%s indexof beta é: %ld", box,
            long(Send(dlg, box, DM_LISTINDEXOF, 0, reinterpret_cast<intptr_t>("beta é"))));
        // Item 1 is "alpha" at this point, so reading it back shows whether DM_LISTUPDATE replaced
        // it with "BETA".
        Send(dlg, box, DM_LISTUPDATE, 1, reinterpret_cast<intptr_t>("BETA"));
        item = reinterpret_cast<const char*>(Send(dlg, box, DM_LISTGETITEM, 1));
        Log("%s item 1 after update: [%s]", box, item ? item : "(null)");
        // Deleting index 0 should leave three items. The following delete of -1 shows how the
        // engine treats an index outside the list.
        Send(dlg, box, DM_LISTDELETE, 0);
        Log("%s count after delete 0: %ld", box, long(Send(dlg, box, DM_LISTGETCOUNT)));
        Send(dlg, box, DM_LISTDELETE, -1);
        Log("%s count after delete -1: %ld", box, long(Send(dlg, box, DM_LISTGETCOUNT)));
        // DM_LISTSET replaces the whole list with newline-separated text, so a count of 3 is
        // expected whatever came before.
        Send(dlg, box, DM_LISTSET, reinterpret_cast<intptr_t>("one\ntwo\nthree"));
        Log("%s count after listset: %ld", box, long(Send(dlg, box, DM_LISTGETCOUNT)));
        // Index -1 asks for no selection, and the read-back shows whether the engine accepts that.
        Send(dlg, box, DM_LISTSETITEMINDEX, -1);
        Log("%s itemindex after set -1: %ld", box, long(Send(dlg, box, DM_LISTGETITEMINDEX)));
    }
    // The page control takes DM_LISTSETITEMINDEX as a choice of page. It is set back to page 0,
    // the page holding Edit1 and Edit2, before the questions that address them.
    Send(dlg, "PageControl1", DM_LISTSETITEMINDEX, 1);
    Log("PageControl1 itemindex after set 1: %ld", long(Send(dlg, "PageControl1", DM_LISTGETITEMINDEX)));
    Send(dlg, "PageControl1", DM_LISTSETITEMINDEX, 0);

    // DM_ENABLE and DM_SHOWITEM with -1 are used as queries of the current state. After disabling
    // or hiding with 0, the answer should read 0.
    Send(dlg, "Edit2", DM_ENABLE, 0);
    Log("Edit2 enable(0) answer, then query: %ld", long(Send(dlg, "Edit2", DM_ENABLE, -1)));
    Send(dlg, "Edit2", DM_SHOWITEM, 0);
    Log("Edit2 showitem(0) then query: %ld", long(Send(dlg, "Edit2", DM_SHOWITEM, -1)));
    // Edit2 is shown again, so the state it was left in does not affect later cases.
    Send(dlg, "Edit2", DM_SHOWITEM, 1);
    // A limit of 5 followed by a 10-character text shows whether the engine cuts the text to
    // "12345". The limit is lifted again with 0.
    Send(dlg, "Edit1", DM_SETMAXTEXTLENGTH, 5);
    SetText(dlg, "Edit1", "1234567890");
    Log("Edit1 after maxlength 5 and settext 10: [%s]", Text(dlg, "Edit1"));
    Send(dlg, "Edit1", DM_SETMAXTEXTLENGTH, 0);
    Log("Edit1 setfocus: %ld", long(Send(dlg, "Edit1", DM_SETFOCUS)));
    // An empty item name addresses the form itself. 4242 here and 77 for Edit1 are read back to
    // see whether the engine keeps the stored values.
    Send(dlg, "", DM_SETDLGDATA, 4242);
    Log("dlgdata: %ld", long(Send(dlg, "", DM_GETDLGDATA)));
    Send(dlg, "Edit1", DM_SETITEMDATA, 77);
    Log("Edit1 itemdata: %ld", long(Send(dlg, "Edit1", DM_GETITEMDATA)));
    Log("ComboBox1 droppeddown: %ld", long(Send(dlg, "ComboBox1", DM_GETDROPPEDDOWN)));
    // Shows what DM_GETTEXT answers for a name that no control on the form has.
    Log("unknown item gettext: [%s]", Text(dlg, "NoSuchControl"));
}

// Dialog procedure shared by every case. On DN_INITDIALOG it logs "init", questions the form only
// in the "full" case, and closes with result 1. With FS_DCPROBE_STAY set, the form stays open so
// events can be produced by hand.
intptr_t Proc(uintptr_t dlg, char* item, intptr_t msg, intptr_t w, intptr_t l) {
    const char* name = item ? item : "(null)";
    if (msg == DN_INITDIALOG) {
        Log("init");
        if (g_case == "full") Interrogate(dlg);
        if (!std::getenv("FS_DCPROBE_STAY")) Send(dlg, "", DM_CLOSE, 1);
        return 0;
    }
    if (msg == DN_KEYDOWN || msg == DN_KEYUP) {
        // wParam points to the key's code (a 16-bit word).
        const int key = w ? *reinterpret_cast<uint16_t*>(w) : -1;
        // lParam is logged as the shift state. A null wParam is logged as key -1 instead of being
        // read.
        Log("event %ld on %s key %d shift %ld", long(msg), name, key, long(l));
        return 0;
    }
    // Every other event is logged with its code in hex and both parameters, so unfamiliar event
    // codes still appear.
    Log("event 0x%lx on %s w=%ld l=%ld", long(msg), name, long(w), long(l));
    // Button2 closes with result 2, unlike the automatic close's 1. The logged result therefore
    // tells a click from the close after init.
    if (msg == DN_CLICK && std::strcmp(name, "Button2") == 0) Send(dlg, "", DM_CLOSE, 2);
    return 0;
}

// A form: the frame around `body`.
std::string Form(const std::string& body) {
    // Every case shares this frame, so a difference between two cases' logs comes from `body`
    // alone. `body` must be indented properties or nested objects, and it is placed before the
    // form's closing "end".
    return "object ProbeDlg: TProbeDlg\n"
           "  Left = 100\n  Height = 360\n  Top = 100\n  Width = 480\n"
           "  BorderStyle = bsDialog\n  Caption = 'Fieldscribe probe'\n"
           "  OnShow = DialogBoxShow\n"
           "  Position = poScreenCenter\n" +
           body + "end\n";
}

// One control at Left 8, 200 by 24, at `top`. `extra` is placed after these defaults, so a Height
// given in `extra` is the one read last.
std::string Control(const std::string& name, const std::string& cls, int top,
                    const std::string& extra = "") {
    return "  object " + name + ": " + cls + "\n    Left = 8\n    Top = " + std::to_string(top) +
           "\n    Width = 200\n    Height = 24\n" + extra + "  end\n";
}

// A two-page form. The first page holds every control Interrogate addresses, each with the event
// handler names under test. The second page, not active at start, holds a group box and a memo, so
// DM_SETTEXT is also tried on controls of a page that is not shown.
const std::string kFull = Form(
    "  object PageControl1: TPageControl\n    Left = 0\n    Top = 0\n    Width = 480\n"
    "    Height = 300\n    ActivePage = TabSheet1\n    TabIndex = 0\n"
    "    object TabSheet1: TTabSheet\n      Caption = 'One'\n" +
    Control("Edit1", "TEdit", 8, "    OnChange = EditChange\n    OnExit = EditExit\n"
                                  "    OnKeyDown = EditKeyDown\n    OnKeyUp = EditKeyUp\n"
                                  "    OnEnter = EditEnter\n    OnDblClick = EditDblClick\n"
                                  "    OnClick = EditClick\n") +
    Control("Edit2", "TEdit", 36) +
    Control("ListBox1", "TListBox", 64, "    Height = 60\n    OnClick = ListBoxClick\n"
                                        "    OnDblClick = ListBoxDblClick\n"
                                        "    OnSelectionChange = ListBoxSelectionChange\n"
                                        "    OnKeyDown = ListBoxKeyDown\n") +
    Control("ComboBox1", "TComboBox", 130, "    OnChange = ComboBoxChange\n"
                                           "    OnClick = ComboBoxClick\n") +
    Control("CheckBox1", "TCheckBox", 160, "    OnChange = CheckBoxChange\n") +
    Control("Label1", "TLabel", 190) +
    Control("Button1", "TButton", 220, "    Default = True\n    OnClick = ButtonClick\n") +
    Control("Button2", "TButton", 250, "    Cancel = True\n    OnClick = ButtonClick\n") +
    "    end\n"
    "    object TabSheet2: TTabSheet\n      Caption = 'Two'\n" +
    Control("GroupBox1", "TGroupBox", 8, "    Height = 60\n") +
    Control("Memo1", "TMemo", 80, "    Height = 60\n") +
    "    end\n  end\n");

// One form per control class or event name whose support is in question.
struct Case {
    // Matched against FS_DCPROBE_CASE and used as the log prefix while this form is up.
    const char* name;
    std::string form;
};

// The order matters: FS_DCPROBE_FROM is an index into this array, with "full" at 0.
const Case kCases[] = {
    {"full", kFull},
    {"TRadioButton", Form(Control("X", "TRadioButton", 8))},
    {"TRadioGroup", Form(Control("X", "TRadioGroup", 8))},
    {"TBitBtn", Form(Control("X", "TBitBtn", 8))},
    {"TPanel", Form(Control("X", "TPanel", 8))},
    {"TScrollBox", Form(Control("X", "TScrollBox", 8))},
    {"TDividerBevel", Form(Control("X", "TDividerBevel", 8))},
    {"TBevel", Form(Control("X", "TBevel", 8))},
    {"TSpinEdit", Form(Control("X", "TSpinEdit", 8))},
    {"TStaticText", Form(Control("X", "TStaticText", 8))},
    {"TFileNameEdit", Form(Control("X", "TFileNameEdit", 8))},
    {"TDirectoryEdit", Form(Control("X", "TDirectoryEdit", 8))},
    {"TProgressBar", Form(Control("X", "TProgressBar", 8))},
    {"TImage", Form(Control("X", "TImage", 8))},
    {"TTimer", Form("  object X: TTimer\n    Interval = 100\n    OnTimer = TimerTimer\n  end\n")},
    {"TPopupMenu", Form("  object X: TPopupMenu\n  end\n")},
    {"TListView", Form(Control("X", "TListView", 8))},
    {"TTreeView", Form(Control("X", "TTreeView", 8))},
    {"TMaskEdit", Form(Control("X", "TMaskEdit", 8))},
    {"Label.OnClick", Form(Control("X", "TLabel", 8, "    OnClick = LabelClick\n"))},
    {"Label.Font", Form(Control("X", "TLabel", 8, "    Font.Style = [fsBold, fsUnderline]\n"
                                                  "    Font.Color = clBlue\n    Cursor = crHandPoint\n"))},
    {"Edit.Color", Form(Control("X", "TEdit", 8, "    Color = clRed\n    ShowHint = True\n"
                                                 "    Hint = 'a hint'\n"))},
    {"Edit.OnMouseDown", Form(Control("X", "TEdit", 8, "    OnMouseDown = EditMouseDown\n"))},
    {"Form.KeyPreview", Form("  KeyPreview = True\n  OnKeyDown = DialogBoxKeyDown\n")},
    {"PageControl.OnChange", Form("  object X: TPageControl\n    Left = 0\n    Top = 0\n"
                                  "    Width = 200\n    Height = 100\n    OnChange = PageControlChange\n"
                                  "  end\n")},
    {"Form.OnClose", Form("  OnClose = DialogBoxClose\n")},
    {"Form.OnCloseQuery", Form("  OnCloseQuery = DialogBoxCloseQuery\n")},
    {"CheckBox.OnClick", Form(Control("X", "TCheckBox", 8, "    OnClick = CheckBoxClick\n"))},
    {"Memo.OnChange", Form(Control("X", "TMemo", 8, "    OnChange = MemoChange\n"))},
};

}  // namespace

// Copies at most StructSize bytes of the host's record, capped at the size of this record. A host
// with a shorter record leaves the remaining fields zero; for example, StructSize ending before
// SendDlgMsg makes it log "SendDlgMsg no".
extern "C" __attribute__((visibility("default"))) void ExtensionInitialize(tExtensionStartupInfo* info) {
    // Append mode keeps the lines from several host runs in one file.
    if (const char* path = std::getenv("FS_DCPROBE_LOG")) g_log = std::fopen(path, "a");
    g_case = "start";
    if (!info) {
        Log("no record");
        return;
    }
    // Both the host's size and the size this build expects are logged, so a mismatch is visible.
    Log("StructSize %u (record to SendDlgMsg: %zu bytes)", info->StructSize,
        sizeof(tExtensionStartupInfo));
    std::memset(&g_info, 0, sizeof g_info);
    std::memcpy(&g_info, info, std::min<size_t>(info->StructSize, sizeof g_info));
    g_have = true;
    Log("PluginDir [%s] PluginConfDir [%s]", g_info.PluginDir, g_info.PluginConfDir);
    Log("MessageBox %s DialogBoxLFM %s SendDlgMsg %s", g_info.MessageBox ? "yes" : "no",
        g_info.DialogBoxLFM ? "yes" : "no", g_info.SendDlgMsg ? "yes" : "no");
}

// Nothing was allocated that would need releasing; the log file is left open.
extern "C" __attribute__((visibility("default"))) void ExtensionFinalize(void*) {}

// PK_CAPS_OPTIONS declares an options dialog, which ConfigurePacker provides; PK_CAPS_NEW declares
// that archives can be created.
extern "C" __attribute__((visibility("default"))) int GetPackerCaps() {
    return wcx::PK_CAPS_NEW | wcx::PK_CAPS_OPTIONS;
}

// The archive entry points let the library be loaded as a packer, but each one refuses. Opening
// reports an unknown format and returns no handle.
extern "C" __attribute__((visibility("default"))) void* OpenArchive(wcx::tOpenArchiveData* d) {
    if (d) d->OpenResult = wcx::E_UNKNOWN_FORMAT;
    return nullptr;
}
extern "C" __attribute__((visibility("default"))) int ReadHeader(void*, void*) { return wcx::E_BAD_ARCHIVE; }
extern "C" __attribute__((visibility("default"))) int ProcessFile(void*, int, char*, char*) { return wcx::E_BAD_ARCHIVE; }
extern "C" __attribute__((visibility("default"))) int CloseArchive(void*) { return 0; }
// Packing always reports E_NOT_SUPPORTED, so no archive is ever written.
extern "C" __attribute__((visibility("default"))) int PackFiles(char*, char*, char*, char*, int) { return wcx::E_NOT_SUPPORTED; }
extern "C" __attribute__((visibility("default"))) void SetChangeVolProc(void*, void*) {}
extern "C" __attribute__((visibility("default"))) void SetProcessDataProc(void*, void*) {}

// Runs the cases in array order from the static `next`. It returns at once until a record offering
// DialogBoxLFM has been copied.
extern "C" __attribute__((visibility("default"))) void ConfigurePacker(void*, void*) {
    if (!g_have || !g_info.DialogBoxLFM) return;
    // A form the engine cannot load raises an error that unwinds through this
    // function: the next call goes on with the next case.
    static size_t next = std::getenv("FS_DCPROBE_FROM") ? size_t(std::atoi(std::getenv("FS_DCPROBE_FROM"))) : 0;
    // FS_DCPROBE_CASE limits the run to the case of that name. The others are skipped, but each
    // still advances `next`.
    const char* only = std::getenv("FS_DCPROBE_CASE");
    // `next` is advanced before each form is shown, so a case whose form raises an error is not
    // retried. Once every case has run, later calls only log "done".
    while (next < sizeof kCases / sizeof kCases[0]) {
        const Case& c = kCases[next++];
        if (only && std::strcmp(only, c.name) != 0) continue;
        g_case = c.name;
        Log("show");
        // The form text is passed as a pointer and a byte count. The answer is logged as the
        // form's result, for example 1 after the automatic close from Proc.
        const int32_t result = g_info.DialogBoxLFM(reinterpret_cast<intptr_t>(c.form.data()),
                                                   uint32_t(c.form.size()), Proc);
        Log("result %d", int(result));
    }
    g_case = "end";
    Log("done");
}
