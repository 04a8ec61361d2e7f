// The configuration dialog on the screen: the built plug-in loaded as a host loads it,
// ConfigurePacker called over a host window, and the dialog worked with window
// messages from a second thread; the settings and scheme files are read afterwards.
#include "DialogDriver.h"
#include "FormLayout.h"

#include "Profile.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace fstest;
using namespace fstest::gui;

namespace {

// Colours that Background() results are compared with: white is the normal edit background, and
// red marks an extended scheme.
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);

// Converts a layout length given for 96 dpi to the screen's dpi. MulDiv rounds to the nearest
// value: at 120 dpi, Scaled(4) is 5 and Scaled(11) is 14.
int Scaled(int pixels) { return MulDiv(pixels, ScreenDpi(), 96); }

// The default "<missing>" makes a key that is absent from the language file show up as a visible
// mismatch rather than as an empty string.
std::string English(const std::string& section, const std::string& key) {
    return profile::ReadString(BinFile("Lng\\English.lng"), section, key, "<missing>");
}
std::string German(const std::string& section, const std::string& key) {
    return profile::ReadString(BinFile("Lng\\German.lng"), section, key, "<missing>");
}

// The hint the dialog's tooltip window holds for a control.
std::string TipOf(HWND dialog, HWND control) {
    // Among the windows of the dialog's thread, the first tooltip window owned by the dialog is
    // the one taken. Returning false from the callback ends the walk.
    HWND tooltip = nullptr;
    EachThreadWindow(GetWindowThreadProcessId(dialog, nullptr), [&](HWND hwnd) {
        if (ClassOf(hwnd) != TOOLTIPS_CLASSA || GetWindow(hwnd, GW_OWNER) != dialog) return true;
        tooltip = hwnd;
        return false;
    });
    if (!tooltip) return "<no tooltip window>";
    char text[1024] = {};
    TTTOOLINFOA tool{};
    // The V2 structure size is used for the TTTOOLINFOA passed to the tooltip window.
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    // The tool is looked up by the control's parent window and the control handle as its id, which
    // is how a tool registered by window handle is keyed.
    tool.hwnd = GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text;
    if (!SendMessageA(tooltip, TTM_GETTOOLINFOA, 0, LPARAM(&tool))) return "<no tool>";
    // The buffer length goes in wParam and the text lands in text through tool.lpszText.
    SendMessageA(tooltip, TTM_GETTEXTA, sizeof text, LPARAM(&tool));
    return text;
}

// Older tooltip windows hand out no more than the first 80 characters of a hint.
::testing::AssertionResult HintIs(const std::string& tip, const std::string& hint) {
    // An exact match passes. A tip of 79 or more characters also passes when the hint begins with
    // it, so an 80-character tip of a 120-character hint is accepted.
    if (tip == hint || (tip.size() >= 79 && hint.compare(0, tip.size(), tip) == 0))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "hint \"" << tip << "\", wanted \"" << hint << "\"";
}

// The lines a multi-line edit box shows, as the system wrapped them.
std::vector<std::string> DisplayedLines(HWND memo) {
    std::vector<std::string> lines;
    // EM_GETLINECOUNT counts the lines as the control wrapped them at its current width, not only
    // the ones after CR LF.
    const int count = int(SendMessageA(memo, EM_GETLINECOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char line[512] = {};
        *reinterpret_cast<WORD*>(line) = WORD(sizeof line - 1);
        // EM_GETLINE reads the buffer's capacity from its first WORD, then overwrites that WORD
        // with text. It returns the number of characters copied without a terminator, so got sets
        // the length. A line longer than 511 characters would be cut.
        const LRESULT got = SendMessageA(memo, EM_GETLINE, WPARAM(i), LPARAM(line));
        lines.emplace_back(line, size_t(got));
    }
    return lines;
}

std::string MenuItemText(HMENU menu, int index) {
    char text[256] = {};
    // The position is taken with MF_BYPOSITION, so index counts separators as entries too.
    GetMenuStringA(menu, UINT(index), text, sizeof text, MF_BYPOSITION);
    return text;
}

// Messages the plug-in showed so far. The host's thread writes them inside handlers
// that a sent message ran, so the story thread reads them once that message returned.
std::vector<std::string> MessageTexts() {
    // Only the texts are copied, so the result can be compared with a plain list of strings.
    std::vector<std::string> texts;
    for (const ShownMessage& m : ShownMessages()) texts.push_back(m.text);
    return texts;
}

// ---- whole texts ---------------------------------------------------------------------

// A window's rectangle in the client coordinates of another window.
RECT RectIn(HWND control, HWND container) {
    RECT r{};
    GetWindowRect(control, &r);
    // Passing nullptr as the source maps from screen coordinates. The RECT is treated as its two
    // corner POINTs.
    MapWindowPoints(nullptr, container, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The room a text of this kind of control takes: the text drawn in the control's own
// font, plus the check mark or the button's frame beside it.
SIZE TextRoom(HWND control, const std::string& text, UINT format) {
    HDC dc = GetDC(control);
    // The control's own font is selected into its DC and restored before ReleaseDC, so the
    // measurement matches what the control draws.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    // The texts are UTF-8 and the controls wide: measured as the screen shows them.
    const std::wstring wide = Wide(text);
    SIZE size{};
    // For a wrapping label, DT_CALCRECT starts from the client width and returns the height of all
    // the wrapped lines. The width may shrink to the longest line or grow past the client width
    // for a word that cannot break.
    if (format & DT_WORDBREAK) {
        RECT r{};
        GetClientRect(control, &r);
        DrawTextW(dc, wide.c_str(), -1, &r, format | DT_CALCRECT);
        size = {r.right - r.left, r.bottom - r.top};
    } else {
        // Without wrapping, the text is measured as one line; buttons add their frame or check
        // mark in ClippedTexts.
        GetTextExtentPoint32W(dc, wide.c_str(), int(wide.size()), &size);
    }
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size;
}

// The window identifier of a place of the layout table: its kind's block plus the
// number of its name.
int TableId(const fs::FormPlace& p) {
    // Label and Link places share the label block of ids. Any other kind falls through to 0.
    switch (p.kind) {
        case fs::FormKind::Label:
        case fs::FormKind::Link: return LabelId(p.Number());
        case fs::FormKind::Edit: return EditId(p.Number());
        case fs::FormKind::ListBox: return ListBoxId(p.Number());
        case fs::FormKind::ComboBox: return ComboBoxId(p.Number());
        case fs::FormKind::CheckBox: return CheckBoxId(p.Number());
        case fs::FormKind::RadioButton: return RadioButtonId(p.Number());
        case fs::FormKind::GroupBox: return GroupBoxId(p.Number());
        case fs::FormKind::Button: return ButtonId(p.Number());
        case fs::FormKind::Memo: return MemoId(p.Number());
    }
    return 0;
}

// Every control of the dialog whose text does not fit: wider (or, for a label that
// wraps, taller) than the control, or a control that reaches beyond its page or over
// the border of the group box it sits in. One line per fault.
std::vector<std::string> ClippedTexts(HWND dialog) {
    std::vector<std::string> faults;
    // Space a control must leave before the right border of the group box it sits in: 4 px at 96
    // dpi, 5 at 120.
    const int margin = Scaled(4);
    std::vector<HWND> groups;
    // A first pass collects the group boxes, so that the second pass can tell frames from controls
    // that cover each other.
    EachChild(dialog, [&](HWND hwnd) {
        if (ClassOf(hwnd) == "Button" && (GetWindowLongA(hwnd, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX)
            groups.push_back(hwnd);
        return true;
    });
    EachChild(dialog, [&](HWND hwnd) {
        const int id = GetDlgCtrlID(hwnd);
        const std::string text = Text(hwnd);
        const std::string cls = ClassOf(hwnd);
        const LONG style = GetWindowLongA(hwnd, GWL_STYLE);
        HWND page = GetParent(hwnd);
        // The pages' controls, and the buttons of the bar below them.
        if (text.empty() || (cls != "Static" && cls != "Button") || (page == dialog && cls != "Button"))
            return true;
        RECT client{};
        GetClientRect(hwnd, &client);
        const int width = client.right, height = client.bottom;
        int needed = 0, neededHeight = 0;
        if (cls == "Static") {
            // Comments and converted templates are the user's texts, not the language's.
            if ((style & SS_TYPEMASK) != SS_LEFT || (style & SS_EDITCONTROL)) return true;
            const UINT format = DT_WORDBREAK | DT_EXPANDTABS | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0);
            const SIZE room = TextRoom(hwnd, text, format);
            needed = room.cx;
            neededHeight = room.cy;
        } else {
            const LONG type = style & BS_TYPEMASK;
            const SIZE room = TextRoom(hwnd, text, 0);
            // The needed width is the text width plus the room beside it. For a check box or radio
            // button that is the system's check mark width plus 6 scaled px; for a group box the
            // caption inset of 16; for a push button 8. A 100 px check box text at 96 dpi with a
            // 13 px mark therefore needs 119 px.
            if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                type == BS_AUTORADIOBUTTON)
                needed = room.cx + GetSystemMetrics(SM_CXMENUCHECK) + Scaled(6);
            else if (type == BS_GROUPBOX)
                needed = room.cx + Scaled(16);
            else
                needed = room.cx + Scaled(8);
        }
        const std::string who = "control " + std::to_string(id) + " \"" + text + "\"";
        if (needed > width)
            faults.push_back(who + ": text needs " + std::to_string(needed) + " px, control is " +
                             std::to_string(width));
        if (neededHeight > height)
            faults.push_back(who + ": wrapped text needs " + std::to_string(neededHeight) +
                             " px high, control is " + std::to_string(height));
        RECT area{};
        GetClientRect(page, &area);
        const RECT r = RectIn(hwnd, page);
        // A control on a page must end 2 scaled px before the page's right edge. A bottom-bar
        // button may reach the dialog's edge exactly.
        if (r.right > area.right - (page == dialog ? 0 : Scaled(2)))
            faults.push_back(who + ": ends at " + std::to_string(r.right) + ", its page at " +
                             std::to_string(area.right));
        if (r.bottom > area.bottom)
            faults.push_back(who + ": ends at " + std::to_string(r.bottom) + ", its page at " +
                             std::to_string(area.bottom));
        // No other control covers any of it (group boxes frame, they do not cover).
        const bool frame = std::find(groups.begin(), groups.end(), hwnd) != groups.end();
        EachChild(page, [&](HWND other) {
            // A group box is never reported as overlapping, and other group boxes, hidden controls
            // and zero-width windows are skipped. The GetParent test keeps only the direct
            // siblings on the same page, whatever EachChild visits.
            if (frame || other == hwnd || GetParent(other) != page ||
                !(GetWindowLongA(other, GWL_STYLE) & WS_VISIBLE) ||
                std::find(groups.begin(), groups.end(), other) != groups.end())
                return true;
            RECT o = RectIn(other, page), both{};
            if (o.right > o.left && IntersectRect(&both, &r, &o))
                faults.push_back(who + ": overlaps control " + std::to_string(GetDlgCtrlID(other)));
            return true;
        });
        for (HWND group : groups) {
            if (group == hwnd || GetParent(group) != page) continue;
            const RECT g = RectIn(group, page);
            // Only a group box whose rectangle contains the control's top-left corner counts as
            // its frame. The control must end at least margin before that box's right edge.
            if (r.left < g.left || r.left >= g.right || r.top < g.top || r.top >= g.bottom) continue;
            if (r.right > g.right - margin)
                faults.push_back(who + ": ends at " + std::to_string(r.right) +
                                 ", the border of group " + std::to_string(GetDlgCtrlID(group)) +
                                 " at " + std::to_string(g.right));
        }
        return true;
    });
    return faults;
}

// Each test gets a temporary folder holding the built test plug-in, a settings file naming it, a
// scheme file with the sections Paths, Inventory and Joined, and a custom column file with two
// sets. The tests open the dialog through Play and read these files back afterwards.
class ConfigureDialogOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp ends the test before any of the files are written when the plug-in
        // did not load.
        ASSERT_TRUE(plugin_.loaded()) << WcxName();
        MakeDir(dir_ / "tc");
        MakeDir(dir_ / "wdx");
        WriteFile(dir_ / "wdx/testplugin.wdx", ReadFile(BinFile(WdxName("testplugin"))));
        // RememberLast=1 with LastScheme=Inventory makes the dialog open with Inventory selected.
        // TCIni points to the column file written below, which the import page reads.
        WriteFile(SettingsPath(), "[Main]\nKnownPlugin=1\nWdxFolder=" + (dir_ / "wdx") +
                                      "\nLanguage=English.lng\nRememberLast=1\nCheckBeforeSave=0\n"
                                      "LastScheme=Inventory\nTCIni=" + TcIni() +
                                      "\n[PluginList]\ntestplugin.wdx=" +
                                      (dir_ / "wdx/testplugin.wdx") + "\n");
        // Inventory's DisplayComment holds a literal backslash-n, which the dialog shows as two
        // lines. Joined uses "%extended%" with further keys, which the colour test treats as an
        // extended scheme that the editor cannot save.
        WriteFile(SchemeFile(),
                  "[Paths]\nUse=c\nName=\"%P%N\"\nExtension=\".lst\"\n"
                  "[Inventory]\nUse=ce\nName=\"%N\"\nwdxinfo=\"@Mod=Name@testplugin.wdx\"\n"
                  "DisplayComment=\"first line\\nsecond line\"\n"
                  "[Joined]\nUse=c\nbefore=\"%extended%|p1|p2\"\np1=A\np2=B\nName=\"%N\"\n");
        // Titles separates the set names with '|'. Contents1 holds three field references
        // separated by a literal backslash-n, which the import turns into the before, Name and
        // between keys.
        WriteFile(TcIni(), "[CustomFields]\nTitles=Photos|Music Files\n"
                           "Contents1=[=testplugin.Name]\\n[=testplugin.Length.chars]\\n"
                           "[=testplugin.Echo]\nContents2=[=audio.Artist]\n");
        // The recorded messages and scripted answers are emptied, so that every test starts with
        // no shown messages and no queued answers.
        ShownMessages().clear();
        ScriptedAnswers().clear();
        plugin_.SetDefaultParams(dir_ / "tc/pkplugin.ini");
    }

    std::string SettingsPath() const { return dir_ / "tc/Fieldscribe.ini"; }
    std::string SchemeFile() const { return dir_ / "tc/Scheme.ini"; }
    std::string TcIni() const { return dir_ / "tc/wincmd.ini"; }
    // Read-back helpers. "<missing>" marks a key or section that is absent, as in the Escape check
    // near the end.
    std::string Setting(const std::string& key) const {
        return profile::ReadString(SettingsPath(), "Main", key, "<missing>");
    }
    std::string SchemeKey(const std::string& section, const std::string& key) const {
        return profile::ReadString(SchemeFile(), section, key, "<missing>");
    }
    bool HasScheme(const std::string& section) const {
        return profile::SectionExists(SchemeFile(), section);
    }

    // Opens the dialog through ConfigurePacker and plays the story against it.
    void Play(const std::function<void(HWND dialog, DWORD ui)>& story) {
        // RunDialog opens the dialog over host_ and runs the story while the dialog is up. A
        // failed ASSERT inside a story returns from that story only.
        ASSERT_TRUE(RunDialog(plugin_, host_, story)) << "the dialog did not appear";
        // Once the dialog has closed, the owner must be enabled again, so a modal loop that forgot
        // to re-enable the host fails here.
        EXPECT_TRUE(IsWindowEnabled(host_.hwnd())) << "the host takes input again";
    }

    static void SelectScheme(HWND dialog, const std::string& name) {
        // The scheme list is ListBoxId(1). ASSERT_GE returns from SelectScheme early if the name
        // is not listed.
        HWND list = Control(dialog, ListBoxId(1));
        const int index = IndexOf(ListItems(list), name);
        ASSERT_GE(index, 0) << name;
        Select(list, index);
    }

    static bool Gone(HWND dialog) {
        // A hidden dialog counts as gone as well as a destroyed one. WaitUntil polls, because
        // closing happens on the dialog's thread.
        return WaitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); });
    }

    // Members are destroyed in reverse order, so host_ and plugin_ go before dir_ and its files.
    TempDir dir_;
    PluginHost plugin_;
    HostWindow host_;
};

TEST_F(ConfigureDialogOnScreen, OpensModallyOverTheHostWithTheFormsLayout) {
    Play([&](HWND dialog, DWORD) {
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), host_.hwnd());
        EXPECT_FALSE(IsWindowEnabled(host_.hwnd())) << "the host takes no input meanwhile";
        EXPECT_EQ(Text(dialog), "Fieldscribe");
        const LONG style = GetWindowLongA(dialog, GWL_STYLE);
        // The caption, system menu and minimise box must all be present, which is why the masked
        // bits are compared with all three together.
        EXPECT_TRUE((style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX)) ==
                    (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
        EXPECT_FALSE(style & (WS_THICKFRAME | WS_MAXIMIZEBOX)) << "a dialog border";
        EXPECT_TRUE(GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_CONTEXTHELP);

        RECT client{};
        GetClientRect(dialog, &client);
        // The frame of the dialog layer's layout table, scaled to the screen.
        EXPECT_EQ(client.right, Scaled(fs::FormFrame::kClientWidth));
        EXPECT_EQ(client.bottom, Scaled(fs::FormFrame::kClientHeight));
        RECT frame{};
        GetWindowRect(dialog, &frame);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoA(MonitorFromWindow(dialog, MONITOR_DEFAULTTOPRIMARY), &monitor);
        // Sums of opposite edges are compared, so the dialog's centre must lie within 1 px of the
        // centre of the primary monitor's work area.
        EXPECT_NEAR(frame.left + frame.right, monitor.rcWork.left + monitor.rcWork.right, 1);
        EXPECT_NEAR(frame.top + frame.bottom, monitor.rcWork.top + monitor.rcWork.bottom, 1);

        LOGFONTA font{};
        GetObjectA(reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)), sizeof font,
                   &font);
        EXPECT_STREQ(font.lfFaceName, "MS Shell Dlg");
        // A negative lfHeight is a character height, which is 11 px scaled.
        EXPECT_EQ(font.lfHeight, -Scaled(11));

        HWND tabs = Control(dialog, kPageControlId);
        ASSERT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
        for (int i = 0; i < 3; ++i) {
            char text[100] = {};
            TCITEMA item{};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            SendMessageA(tabs, TCM_GETITEMA, WPARAM(i), LPARAM(&item));
            EXPECT_EQ(text, English("TabSheet", "TabSheet" + std::to_string(i + 1)));
        }
        EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 0) << "the first page is active";

        // Every control where the dialog layer's layout table puts it: inside its page
        // or, for the bottom bar, below the pages inside the dialog.
        for (const fs::FormPlace& p : fs::FormLayout()) {
            const int id = TableId(p);
            HWND control = Control(dialog, id);
            ASSERT_TRUE(control) << p.name;
            const RECT r = PlaceInParent(control);
            // Bottom-bar controls are children of the dialog, so their table y is measured from
            // the foot of the pages; page controls start at 0 within their page.
            const int top = p.page == fs::kFormBottomBar ? fs::FormFrame::kPagesHeight : 0;
            // Check boxes may sit a few pixels in.
            const int slack = p.kind == fs::FormKind::CheckBox ? Scaled(2) : 0;
            EXPECT_NEAR(r.left, Scaled(p.x), slack) << p.name;
            EXPECT_EQ(r.top, Scaled(top + p.y)) << p.name;
            // A label without a size takes its text's; a combo box's height is its list's.
            if (p.w) {
                EXPECT_EQ(r.right - r.left, Scaled(p.w)) << p.name;
            }
            const bool ownHeight = p.kind == fs::FormKind::ComboBox ||
                                   p.kind == fs::FormKind::Link || p.kind == fs::FormKind::Label;
            // Combo boxes, links and labels set their own height, so their table height is not
            // checked.
            if (p.h && !ownHeight) {
                EXPECT_EQ(r.bottom - r.top, Scaled(p.h)) << p.name;
            }
        }

        EXPECT_EQ(Text(Control(dialog, ButtonId(1))), English("Button", "Button1"));
        EXPECT_EQ(Text(Control(dialog, ButtonId(11))), "+");
        EXPECT_EQ(Text(Control(dialog, CheckBoxId(13))), English("CheckBox", "CheckBox13"));
        EXPECT_EQ(Text(Control(dialog, LabelId(4))), English("Translation", "Language"));
        HWND list = Control(dialog, ListBoxId(1));
        EXPECT_EQ(ListItems(list), (std::vector<std::string>{"__Empty scheme__", "Inventory",
                                                             "Joined", "Paths"}));
        EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1) << "the last scheme, remembered";

        // The comment of the selected scheme, on its own lines and on white.
        HWND comment = Control(dialog, LabelId(34));
        // The literal backslash-n of DisplayComment becomes a real line break in the label.
        EXPECT_EQ(Text(comment), "first line\nsecond line");
        EXPECT_EQ(Background(comment, WM_CTLCOLORSTATIC), kWhite);
        EXPECT_TRUE(HintIs(TipOf(dialog, comment), English("Other", "LabelCommentHint")));

        // Options that act at once reach the file at closing; the others only by Use.
        HWND remember = Control(dialog, CheckBoxId(13)), ask = Control(dialog, CheckBoxId(14));
        EXPECT_EQ(SendMessageA(remember, BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_EQ(SendMessageA(ask, BM_GETCHECK, 0, 0), BST_UNCHECKED);
        // Clicking the two boxes turns remember off and ask on. Only the first is an option that
        // acts at once; the second is stored only by Use.
        Click(remember);
        Click(ask);
        EXPECT_EQ(SendMessageA(remember, BM_GETCHECK, 0, 0), BST_UNCHECKED);
        EXPECT_EQ(SendMessageA(ask, BM_GETCHECK, 0, 0), BST_CHECKED);
        // The close command is posted, not sent, so the story thread does not wait inside the
        // dialog's handler, and Gone then polls until the dialog has closed.
        PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);  // the close box
        EXPECT_TRUE(Gone(dialog));
    });
    // RememberLast reaches the file at closing. CheckBeforeSave keeps its 0 because Use was not
    // pressed. Run 0 means nothing was handed over.
    EXPECT_EQ(Setting("RememberLast"), "0");
    EXPECT_EQ(Setting("CheckBeforeSave"), "0") << "stored only by Use";
    EXPECT_EQ(Setting("Run"), "0");
}

TEST_F(ConfigureDialogOnScreen, SavesTheSchemeTypedIntoTheEditor) {
    Play([&](HWND dialog, DWORD) {
        HWND tabs = Control(dialog, kPageControlId);
        // Page 1 is the scheme editor, and its PageId window must replace page 0.
        ClickTab(tabs, 1);
        EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 1);
        EXPECT_TRUE(IsWindowVisible(Control(dialog, PageId(1))));
        EXPECT_FALSE(IsWindowVisible(Control(dialog, PageId(0))));
        HWND name = Control(dialog, EditId(1));
        EXPECT_EQ(Text(name), "Inventory") << "the editor shows the selected scheme";

        // Clear all empties the editor's fields, after which saving without a name shows exactly
        // one message.
        Click(Control(dialog, ButtonId(8)));  // clear all
        EXPECT_EQ(Text(name), "");
        EXPECT_EQ(SendMessageA(Control(dialog, CheckBoxId(3)), BM_GETCHECK, 0, 0), BST_UNCHECKED);
        Click(Control(dialog, ButtonId(6)));
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Give the scheme a name first."});

        Type(name, "Photo list");
        Replace(Control(dialog, EditId(2)), ".txt");
        // Check box 1 with edit 3 makes the header part of the scheme, and check box 3 with edit 5
        // the name template. Together they give the Use value "ac" checked after closing.
        Click(Control(dialog, CheckBoxId(1)));
        Replace(Control(dialog, EditId(3)), "Photos:");
        Click(Control(dialog, CheckBoxId(3)));
        Replace(Control(dialog, EditId(5)), "%N");
        // Check box 9 adds a counter, edit 17 sets its length and radio button 2 its position.
        // Choosing radio 2 must clear radio 1.
        Click(Control(dialog, CheckBoxId(9)));
        Replace(Control(dialog, EditId(17)), "3");
        Click(Control(dialog, RadioButtonId(2)));
        EXPECT_EQ(SendMessageA(Control(dialog, RadioButtonId(1)), BM_GETCHECK, 0, 0), BST_UNCHECKED);
        Click(Control(dialog, ButtonId(6)));

        EXPECT_TRUE(IsWindowVisible(dialog)) << "shown again after the reload";
        HWND list = Control(dialog, ListBoxId(1));
        const std::vector<std::string> items = ListItems(list);
        EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), IndexOf(items, "Photo list"));
        EXPECT_EQ(Text(name), "Photo list") << "the editor keeps what was typed";
        // The count is still the one message from the refused save, so a successful save shows
        // nothing.
        EXPECT_EQ(MessageTexts().size(), 1u);
        Click(Control(dialog, ButtonId(2)));
        EXPECT_TRUE(Gone(dialog));
    });
    EXPECT_EQ(SchemeKey("Photo list", "Use"), "ac");
    EXPECT_EQ(SchemeKey("Photo list", "Extension"), ".txt");
    EXPECT_EQ(SchemeKey("Photo list", "Header"), "Photos:");
    EXPECT_EQ(SchemeKey("Photo list", "Name"), "%N");
    EXPECT_EQ(SchemeKey("Photo list", "AddCounter"), "1");
    EXPECT_EQ(SchemeKey("Photo list", "CounterLength"), "3");
    EXPECT_EQ(SchemeKey("Photo list", "CounterPos"), "2");
    // Saving writes only the scheme, so Run stays 0.
    EXPECT_EQ(Setting("Run"), "0") << "saving hands nothing over";
}

// The preview column lists the shipped sample folder for the scheme shown, follows
// what is typed a moment later and names an unknown field; nothing is saved by it.
TEST_F(ConfigureDialogOnScreen, ThePreviewFollowsWhatIsTypedAndNamesMistakes) {
    Play([&](HWND dialog, DWORD) {
        ClickTab(Control(dialog, kPageControlId), 1);
        HWND memo = Control(dialog, MemoId(2));
        HWND status = Control(dialog, MemoId(37));
        // Label 38 names the sample folder the preview lists; its last seven characters must be
        // "Sample\\".
        const std::string folder = Text(Control(dialog, LabelId(38)));
        EXPECT_EQ(folder.substr(folder.size() - 7), "Sample\\") << folder;
        // A prefix test through rfind at 0, polled because the preview updates a moment after
        // typing.
        auto startsWith = [&](const std::string& head) {
            return WaitUntil([&] { return Text(memo).rfind(head, 0) == 0; });
        };
        // Each preview line is Inventory's name template %N followed by the plug-in's Name field
        // of the same file.
        EXPECT_TRUE(startsWith("inventory.csvinventory.csv\r\nreadme.txtreadme.txt\r\n")) << Text(memo);
        Replace(Control(dialog, EditId(7)), "@Mod=Nmae@testplugin.wdx");
        // The template [%O]:1-3 keeps the first three characters of the name, so "inventory.csv"
        // becomes "inv", while the misspelt field gives an empty value.
        Replace(Control(dialog, EditId(5)), "[%O]:1-3");
        // No such field: its value is empty, the range's text stays.
        EXPECT_TRUE(startsWith("inv\r\nrea\r\n")) << Text(memo);
        EXPECT_TRUE(WaitUntil([&] { return Text(status) == "unknown field: Nmae@testplugin.wdx"; }))
            << Text(status);
        Click(Control(dialog, ButtonId(2)));
        EXPECT_TRUE(Gone(dialog));
    });
    // The scheme file keeps Inventory's Name, and no RunTemp section appears, so the preview wrote
    // nothing.
    EXPECT_EQ(SchemeKey("Inventory", "Name"), "%N") << "the preview saves nothing";
    EXPECT_FALSE(HasScheme("RunTemp"));
}

// However many mistakes a scheme holds, the status names every one: its lines wrap
// within the column and scroll, nothing is cut off.
TEST_F(ConfigureDialogOnScreen, ThePreviewNamesEveryMistake) {
    Play([&](HWND dialog, DWORD) {
        ClickTab(Control(dialog, kPageControlId), 1);
        HWND status = Control(dialog, MemoId(37));
        // Each of these texts holds one kind of mistake: an unknown field, plug-in, unit or
        // modifier, a stray '%', and a bad range in edit 5.
        Replace(Control(dialog, EditId(7)),
                "@Mod=Nmae@testplugin.wdx;@Mod=Name@nowhere.wdx;@Mod=Length.furlongs@testplugin.wdx;"
                "@Mod=Name@testplugin.wdx->Q;x%");
        Replace(Control(dialog, EditId(5)), "[%O]:1-x");
        const std::vector<std::string> names = {"unknown field", "unknown plug-in", "unknown unit",
                                                "unknown modifier", "% without a code", "malformed range"};
        // The status is complete only when every one of the six phrases appears somewhere in it.
        auto all = [&] {
            const std::string text = Text(status);
            return std::all_of(names.begin(), names.end(),
                               [&](const std::string& n) { return text.find(n) != std::string::npos; });
        };
        EXPECT_TRUE(WaitUntil(all)) << Text(status);
        // What the box shows, line by line as it wrapped them, is the whole status.
        std::string shown;
        for (const std::string& line : DisplayedLines(status)) shown += line;
        std::string whole = Text(status);
        // Spaces are removed on both sides, because a wrap point swallows the blank where a line
        // breaks. What remains must match exactly, so no characters were cut off.
        whole.erase(std::remove(whole.begin(), whole.end(), ' '), whole.end());
        shown.erase(std::remove(shown.begin(), shown.end(), ' '), shown.end());
        EXPECT_EQ(shown, whole);
        EXPECT_GT(SendMessageA(status, EM_GETLINECOUNT, 0, 0), 3) << "more lines than the box is high";
        EXPECT_TRUE(GetWindowLongA(status, GWL_STYLE) & WS_VSCROLL) << "so it scrolls";
        EXPECT_FALSE(GetWindowLongA(status, GWL_STYLE) & ES_AUTOHSCROLL) << "and wraps";
        Click(Control(dialog, ButtonId(2)));
        EXPECT_TRUE(Gone(dialog));
    });
}

// Wide windows: a name and a template in CJK are typed, saved, and shown again when
// the dialog opens the next time.
TEST_F(ConfigureDialogOnScreen, SavesAndShowsASchemeNamedInCjk) {
    // A CJK name with a further non-ASCII symbol, so both the list and the edit boxes must carry
    // the text through wide messages.
    const std::string scheme = "写真の一覧 ☃";
    Play([&](HWND dialog, DWORD) {
        ClickTab(Control(dialog, kPageControlId), 1);
        Click(Control(dialog, ButtonId(8)));  // clear all
        HWND name = Control(dialog, EditId(1));
        Type(name, scheme);
        Click(Control(dialog, CheckBoxId(3)));
        Replace(Control(dialog, EditId(5)), "名前: %N");
        Click(Control(dialog, ButtonId(6)));
        EXPECT_EQ(Text(name), scheme);
        HWND list = Control(dialog, ListBoxId(1));
        // LB_GETCURSEL is sent wide here, to match the wide list box.
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), IndexOf(ListItems(list), scheme));
        Click(Control(dialog, ButtonId(2)));
        EXPECT_TRUE(Gone(dialog));
    });
    EXPECT_EQ(SchemeKey(scheme, "Name"), "名前: %N");
    EXPECT_EQ(SchemeKey(scheme, "Use"), "c");

    // A second run of the dialog reads the scheme back from the file and must show the same name
    // and template.
    Play([&](HWND dialog, DWORD) {
        SelectScheme(dialog, scheme);
        ClickTab(Control(dialog, kPageControlId), 1);
        EXPECT_EQ(Text(Control(dialog, EditId(1))), scheme);
        EXPECT_EQ(Text(Control(dialog, EditId(5))), "名前: %N");
        Click(Control(dialog, ButtonId(2)));
        EXPECT_TRUE(Gone(dialog));
    });
}

TEST_F(ConfigureDialogOnScreen, EnterHandsTheSelectedSchemeOver) {
    Play([&](HWND dialog, DWORD ui) {
        SelectScheme(dialog, "Paths");
        // Paths has no DisplayComment, so the comment label is empty.
        EXPECT_EQ(Text(Control(dialog, LabelId(34))), "") << "Paths has no comment";
        PressKey(ui, dialog, VK_RETURN);
        EXPECT_TRUE(Gone(dialog)) << "Enter hands over and closes";
    });
    // Enter on the first page saves LastScheme, sets Run to 1, and copies the selected scheme's
    // keys into a RunTemp section.
    EXPECT_EQ(Setting("Run"), "1");
    EXPECT_EQ(Setting("LastScheme"), "Paths");
    EXPECT_EQ(SchemeKey("RunTemp", "Use"), "c");
    EXPECT_EQ(SchemeKey("RunTemp", "Name"), "%P%N");
    EXPECT_EQ(SchemeKey("RunTemp", "Extension"), ".lst");
}

TEST_F(ConfigureDialogOnScreen, EnterOnTheEditorPageSavesAndThenHandsOver) {
    Play([&](HWND dialog, DWORD ui) {
        ClickTab(Control(dialog, kPageControlId), 1);
        // Ticking check box 1 and typing a header changes Inventory's Use from "ce" to "ace".
        // Enter then saves Inventory and copies it into RunTemp.
        Click(Control(dialog, CheckBoxId(1)));
        Replace(Control(dialog, EditId(3)), "All files");
        PressKey(ui, dialog, VK_RETURN);
        EXPECT_TRUE(Gone(dialog));
    });
    EXPECT_EQ(SchemeKey("Inventory", "Use"), "ace");
    EXPECT_EQ(SchemeKey("Inventory", "Header"), "All files");
    EXPECT_EQ(SchemeKey("RunTemp", "Header"), "All files");
    EXPECT_EQ(Setting("Run"), "1");
}

TEST_F(ConfigureDialogOnScreen, LeavingTheFirstPageGreysTheUnusedEditBoxes) {
    Play([&](HWND dialog, DWORD ui) {
        SelectScheme(dialog, "Paths");
        // Edit 3 is the header box. Paths uses only 'c', so the header goes grey once greying
        // takes effect.
        HWND header = Control(dialog, EditId(3));
        EXPECT_EQ(Background(header), kWhite) << "greying is off";
        // Ticking greying does not recolour at once. The check below shows that only leaving the
        // page does.
        Click(Control(dialog, CheckBoxId(21)));  // on, for the next time the page is left
        EXPECT_EQ(Background(header), kWhite);
        // Tab moves focus from the check box to the bottom bar, which counts as leaving the page.
        PressKey(ui, dialog, VK_TAB);  // from the check box to the bottom bar
        EXPECT_TRUE(WaitUntil([&] { return Background(header) == GetSysColor(COLOR_BTNFACE); }))
            << "the header is not used by Paths";
        EXPECT_EQ(Background(Control(dialog, EditId(5))), kWhite) << "its name template is";
        Click(Control(dialog, ButtonId(2)));
        EXPECT_TRUE(Gone(dialog));
    });
}

TEST_F(ConfigureDialogOnScreen, DeletesTheSelectedSchemeAndEscapeCloses) {
    Play([&](HWND dialog, DWORD ui) {
        SelectScheme(dialog, "Inventory");
        // Scripted answers are taken by the plug-in's message boxes in order, so the first delete
        // is answered No.
        ScriptedAnswers() = {plat::IdNo};
        const std::string before = ReadFile(SchemeFile());
        Click(Control(dialog, ButtonId(5)));
        EXPECT_EQ(MessageTexts(),
                  std::vector<std::string>{"Delete the scheme \"Inventory\"? It cannot be brought back."});
        // The scheme file must be byte-identical after the No.
        EXPECT_EQ(ReadFile(SchemeFile()), before) << "No deletes nothing";
        ScriptedAnswers() = {plat::IdYes};
        Click(Control(dialog, ButtonId(5)));
        // After Yes, Inventory is gone from the list and the remaining entries keep their order.
        EXPECT_EQ(ListItems(Control(dialog, ListBoxId(1))),
                  (std::vector<std::string>{"__Empty scheme__", "Joined", "Paths"}));
        PressKey(ui, dialog, VK_ESCAPE);
        EXPECT_TRUE(Gone(dialog)) << "Escape closes";
    });
    EXPECT_FALSE(HasScheme("Inventory"));
    EXPECT_TRUE(HasScheme("Paths"));
    // Escape closes without handing over, so Run stays 0.
    EXPECT_EQ(Setting("Run"), "0");
}

// An open drop-down list takes Enter and Escape for itself: Escape closes the list,
// Enter picks the entry; the dialog stays open and nothing is saved or handed over.
TEST_F(ConfigureDialogOnScreen, EnterAndEscapeInAnOpenDropDownActOnTheListOnly) {
    Play([&](HWND dialog, DWORD ui) {
        ClickTab(Control(dialog, kPageControlId), 1);
        HWND escaping = Control(dialog, ComboBoxId(2));
        auto dropped = [&] { return SendMessageW(escaping, CB_GETDROPPEDSTATE, 0, 0) != 0; };
        auto openList = [&] {
            // WM_NEXTDLGCTL with lParam TRUE takes wParam as the control to focus, so key presses
            // reach the combo box.
            SendMessageW(dialog, WM_NEXTDLGCTL, WPARAM(escaping), TRUE);
            SendMessageW(escaping, CB_SHOWDROPDOWN, TRUE, 0);
            return WaitUntil(dropped);
        };
        ASSERT_TRUE(openList()) << "the escaping list opens";
        PressKey(ui, dialog, VK_ESCAPE);
        EXPECT_TRUE(WaitUntil([&] { return !dropped(); })) << "Escape closes the list";
        EXPECT_TRUE(IsWindow(dialog) && IsWindowVisible(dialog)) << "and nothing else";

        ASSERT_TRUE(openList());
        // Down moves one entry from the current one, which must be "CSV", and Enter picks it.
        PressKey(ui, dialog, VK_DOWN);
        PressKey(ui, dialog, VK_RETURN);
        EXPECT_TRUE(WaitUntil([&] { return !dropped(); })) << "Enter closes the list";
        EXPECT_TRUE(WaitUntil([&] { return Text(escaping) == "CSV"; })) << "on the entry it picked";
        EXPECT_TRUE(IsWindow(dialog) && IsWindowVisible(dialog)) << "the dialog stays";
        EXPECT_FALSE(HasScheme("RunTemp")) << "nothing handed over";
        Click(Control(dialog, ButtonId(2)));
        EXPECT_TRUE(Gone(dialog));
    });
    EXPECT_EQ(Setting("Run"), "0");
    EXPECT_FALSE(HasScheme("RunTemp"));
    // No Escape key appears in Inventory, so the picked entry was never saved.
    EXPECT_EQ(SchemeKey("Inventory", "Escape"), "<missing>") << "nothing saved";
}

TEST_F(ConfigureDialogOnScreen, ImportsACustomColumnSetAsAScheme) {
    Play([&](HWND dialog, DWORD) {
        ClickTab(Control(dialog, kPageControlId), 2);
        // Edit 12 shows the custom column file named by TCIni.
        EXPECT_EQ(Text(Control(dialog, EditId(12))), TcIni());
        HWND sets = Control(dialog, ListBoxId(2));
        ASSERT_EQ(ListItems(sets), (std::vector<std::string>{"Photos", "Music Files"}));
        Select(sets, 0);
        // Selecting the first set fills edit 13 with its title and labels 22 and 23 with the
        // references converted from its first two fields.
        EXPECT_EQ(Text(Control(dialog, EditId(13))), "Photos");
        EXPECT_EQ(Text(Control(dialog, LabelId(22))), "@Mod=Name@testplugin.wdx");
        EXPECT_EQ(Text(Control(dialog, LabelId(23))), "@Mod=Length.chars@testplugin.wdx");
        // Import adds the set as a scheme and selects it. The first field goes into "before" after
        // %P%N, the second becomes Name and the third "between". Use stays empty.
        Click(Control(dialog, ButtonId(14)));
        HWND list = Control(dialog, ListBoxId(1));
        EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), IndexOf(ListItems(list), "Photos"));
        EXPECT_EQ(Text(Control(dialog, EditId(4))), "%P%N;@Mod=Name@testplugin.wdx");
        Click(Control(dialog, ButtonId(2)));
        EXPECT_TRUE(Gone(dialog));
    });
    EXPECT_EQ(SchemeKey("Photos", "before"), "%P%N;@Mod=Name@testplugin.wdx");
    EXPECT_EQ(SchemeKey("Photos", "Name"), "@Mod=Length.chars@testplugin.wdx");
    EXPECT_EQ(SchemeKey("Photos", "between"), "@Mod=Echo@testplugin.wdx");
    EXPECT_EQ(SchemeKey("Photos", "Use"), "");
}

TEST_F(ConfigureDialogOnScreen, EnterOnAFocusedButtonClicksItWhereTheFormTakesNoEnter) {
    Play([&](HWND dialog, DWORD ui) {
        ClickTab(Control(dialog, kPageControlId), 2);
        Select(Control(dialog, ListBoxId(2)), 0);
        HWND import = Control(dialog, ButtonId(14));
        // Focus is set through the dialog so it also updates its default button.
        SendMessageA(dialog, WM_NEXTDLGCTL, WPARAM(import), TRUE);
        // Focus belongs to the dialog's thread, so it is read with GetGUIThreadInfo for that
        // thread rather than GetFocus on the test's thread.
        ASSERT_TRUE(WaitUntil([&] {
            GUITHREADINFO info{};
            info.cbSize = sizeof info;
            return GetGUIThreadInfo(ui, &info) && info.hwndFocus == import;
        })) << "the import button has the focus";
        PressKey(ui, dialog, VK_RETURN);
        HWND list = Control(dialog, ListBoxId(1));
        EXPECT_TRUE(WaitUntil([&] { return IndexOf(ListItems(list), "Photos") >= 0; }))
            << "Enter imported the column set";
        EXPECT_TRUE(IsWindowVisible(dialog)) << "the form itself does nothing with Enter here";
        Click(Control(dialog, ButtonId(2)));
        EXPECT_TRUE(Gone(dialog));
    });
    EXPECT_EQ(SchemeKey("Photos", "before"), "%P%N;@Mod=Name@testplugin.wdx");
    EXPECT_EQ(Setting("Run"), "0");
}

TEST_F(ConfigureDialogOnScreen, EveryControlShowsItsWholeTextInEveryLanguage) {
    Play([&](HWND dialog, DWORD) {
        HWND chooser = Control(dialog, ComboBoxId(1));
        for (const char* language : {"English.lng", "French.lng", "German.lng"}) {
            SCOPED_TRACE(language);
            // The true argument differs from the plain ListItems calls on list boxes;
            // LanguageEntry gives the chooser's text for a language file.
            const int index = IndexOf(ListItems(chooser, true), LanguageEntry(language));
            ASSERT_GE(index, 0);
            SelectInCombo(chooser, index);
            const std::string help = profile::ReadString(BinFile(std::string("Lng\\") + language),
                                                         "Label", "Label31", "<missing>");
            // The help link must show the Label31 text of the chosen file before the clipping
            // check is run for that language.
            EXPECT_EQ(Text(Control(dialog, LabelId(31))), help);
            // Each fault found by ClippedTexts becomes its own failure, so one run lists every
            // control that is too small.
            for (const std::string& fault : ClippedTexts(dialog)) ADD_FAILURE() << fault;
        }
        Click(Control(dialog, ButtonId(2)));
        EXPECT_TRUE(Gone(dialog));
    });
}

TEST_F(ConfigureDialogOnScreen, TheHelpLinkShowsTheNewLanguageAtOnce) {
    Play([&](HWND dialog, DWORD) {
        HWND chooser = Control(dialog, ComboBoxId(1));
        HWND help = Control(dialog, LabelId(31));
        HWND page = GetParent(help);
        for (const char* language : {"German.lng", "French.lng", "English.lng"}) {
            SCOPED_TRACE(language);
            SelectInCombo(chooser, IndexOf(ListItems(chooser, true), LanguageEntry(language)));
            // The strip of the page where the link's old and new texts lie.
            RECT strip = RectIn(help, page);
            RECT client{};
            GetClientRect(page, &client);
            strip.right = client.right;
            MapWindowPoints(page, nullptr, reinterpret_cast<POINT*>(&strip), 2);
            const std::string shown = SettledCapture(strip);
            RedrawWindow(dialog, nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            // A forced full repaint must not change the strip, so the first paint already showed
            // the new language.
            EXPECT_TRUE(shown == SettledCapture(strip)) << "the link changed on a repaint";
        }
        Click(Control(dialog, ButtonId(2)));
        EXPECT_TRUE(Gone(dialog));
    });
}

TEST_F(ConfigureDialogOnScreen, ChoosingALanguageRelabelsTheDialog) {
    Play([&](HWND dialog, DWORD) {
        HWND chooser = Control(dialog, ComboBoxId(1));
        EXPECT_EQ(Text(chooser), "English.lng (English)") << "the language in use";
        // Each file with the name of its language.
        EXPECT_EQ(ListItems(chooser, true),
                  (std::vector<std::string>{"English.lng (English)", "French.lng (Fran\xC3\xA7" "ais)",
                                            "German.lng (Deutsch)"}));
        const int german = IndexOf(ListItems(chooser, true), "German.lng (Deutsch)");
        ASSERT_GE(german, 0);
        SelectInCombo(chooser, german);
        HWND close = Control(dialog, ButtonId(2));
        EXPECT_EQ(Text(close), German("Button", "Button2"));
        EXPECT_EQ(Text(Control(dialog, CheckBoxId(13))), German("CheckBox", "CheckBox13"));
        EXPECT_EQ(Text(Control(dialog, LabelId(4))), German("Translation", "Language"));
        // The chooser shows the language now in use.
        EXPECT_TRUE(WaitUntil([&] { return Text(chooser) == "German.lng (Deutsch)"; }))
            << Text(chooser);
        Click(close);
        EXPECT_TRUE(Gone(dialog));
    });
    // The chosen language is stored in the settings file after closing.
    EXPECT_EQ(Setting("Language"), "German.lng");
}

TEST_F(ConfigureDialogOnScreen, FieldPickerMenuOpensAtTheMouseAndWritesReferences) {
    Play([&](HWND dialog, DWORD ui) {
        ClickTab(Control(dialog, kPageControlId), 1);
        HWND picker = Control(dialog, ButtonId(11));
        HWND fields = Control(dialog, EditId(7));
        // The picker stays disabled until its worker has finished, so clicking earlier would open
        // no menu.
        ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(picker) != FALSE; }))
            << "the picker's worker finishes";
        // Button 7 clears the field edit 7, so the references chosen below start from empty.
        Click(Control(dialog, ButtonId(7)));
        EXPECT_EQ(Text(fields), "");

        // A field without units: the plug-in's submenu, its first field.
        const POINT mouse = CentreOf(picker);
        MouseClick(mouse);
        ASSERT_TRUE(WaitUntil([&] { return !Menus(ui).empty(); })) << "a pop-up menu opens";
        HWND top = Menus(ui).front();
        RECT at{};
        GetWindowRect(top, &at);
        // The menu's top-left corner must lie at the click point.
        EXPECT_EQ(at.left, mouse.x) << "at the mouse";
        EXPECT_EQ(at.top, mouse.y);
        // MN_GETHMENU gets the menu handle from the pop-up window, so its items can be read.
        const auto menu = reinterpret_cast<HMENU>(SendMessageA(top, MN_GETHMENU, 0, 0));
        // One entry per plug-in in the WdxFolder, and only testplugin.wdx is there.
        ASSERT_EQ(GetMenuItemCount(menu), 1);
        EXPECT_EQ(MenuItemText(menu, 0), "testplugin.wdx");
        HMENU plugin = GetSubMenu(menu, 0);
        ASSERT_NE(plugin, nullptr);
        EXPECT_EQ(MenuItemText(plugin, 0), "Name");
        EXPECT_EQ(MenuItemText(plugin, 2), "Length");
        EXPECT_EQ(GetSubMenu(plugin, 0), nullptr) << "Name has no units";
        HMENU units = GetSubMenu(plugin, 2);
        ASSERT_NE(units, nullptr) << "Length has two";
        EXPECT_EQ(MenuItemText(units, 0), "chars");
        EXPECT_EQ(MenuItemText(units, 1), "double");
        // Menus(ui) counts the open menu windows of the dialog's thread: each unfolded level adds
        // one, and picking an item closes all of them.
        MouseClick(MenuEntry(menu, 0));
        ASSERT_TRUE(WaitUntil([&] { return Menus(ui).size() == 2; })) << "the fields unfold";
        MouseClick(MenuEntry(plugin, 0));
        ASSERT_TRUE(WaitUntil([&] { return Menus(ui).empty(); }));
        EXPECT_EQ(Text(fields), "@Mod=Name@testplugin.wdx");

        // A unit of a field: three levels down.
        MouseClick(mouse);
        ASSERT_TRUE(WaitUntil([&] { return Menus(ui).size() == 1; }));
        HMENU again = reinterpret_cast<HMENU>(SendMessageA(Menus(ui).front(), MN_GETHMENU, 0, 0));
        MouseClick(MenuEntry(again, 0));
        ASSERT_TRUE(WaitUntil([&] { return Menus(ui).size() == 2; }));
        MouseClick(MenuEntry(GetSubMenu(again, 0), 2));
        ASSERT_TRUE(WaitUntil([&] { return Menus(ui).size() == 3; })) << "the units unfold";
        MouseClick(MenuEntry(GetSubMenu(GetSubMenu(again, 0), 2), 0));
        ASSERT_TRUE(WaitUntil([&] { return Menus(ui).empty(); }));
        // A second pick is appended after a ';', and a unit is written after the field's name with
        // a '.'.
        EXPECT_EQ(Text(fields), "@Mod=Name@testplugin.wdx;@Mod=Length.chars@testplugin.wdx");
        Click(Control(dialog, ButtonId(2)));
        EXPECT_TRUE(Gone(dialog));
    });
}

TEST_F(ConfigureDialogOnScreen, CommentEditorJoinsTheLinesItShows) {
    std::string confirmed;
    Play([&](HWND dialog, DWORD ui) {
        ClickTab(Control(dialog, kPageControlId), 1);
        HWND name = Control(dialog, EditId(1));
        ASSERT_EQ(Text(name), "Inventory");
        const std::string title = English("Other", "CommentFrameTitle") + "Inventory";
        // The right click is posted at client point 4,4 of the name edit. The editor is then found
        // among the thread's dialog-class windows by its caption, which is the CommentFrameTitle
        // text followed by the scheme's name.
        auto openEditor = [&] {
            PostMessageA(name, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(4, 4));
            PostMessageA(name, WM_RBUTTONUP, 0, MAKELPARAM(4, 4));
            HWND editor = nullptr;
            WaitUntil([&] { return (editor = ThreadWindow(ui, "#32770", title)) != nullptr; });
            return editor;
        };

        // Escape leaves the comment as it was.
        HWND editor = openEditor();
        ASSERT_TRUE(editor) << "the comment editor opens on a right click";
        EXPECT_EQ(GetWindow(editor, GW_OWNER), dialog);
        EXPECT_FALSE(IsWindowEnabled(dialog)) << "modal over the dialog";
        HWND memo = Control(editor, kCommentMemoId);
        // The memo shows the stored literal backslash-n as CR LF.
        EXPECT_EQ(Text(memo), "first line\r\nsecond line");
        EXPECT_EQ(Text(Control(editor, IDOK)), English("Button", "Button1"));
        EXPECT_EQ(Text(Control(editor, IDCANCEL)), English("Button", "Button2"));
        RECT client{};
        GetClientRect(editor, &client);
        EXPECT_EQ(client.right, Scaled(317));
        EXPECT_EQ(client.bottom, Scaled(50));
        Replace(memo, "changed");
        // Escape closes the editor and discards "changed".
        PressKey(ui, editor, VK_ESCAPE);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(editor); }));

        // Confirming joins the lines as the memo wrapped them.
        editor = openEditor();
        ASSERT_TRUE(editor);
        memo = Control(editor, kCommentMemoId);
        const std::string longLine =
            "a comment long enough to need several lines in the narrow memo of the editor";
        // A long line, an empty line and a last line, so that the saved text shows both the wrap
        // points and the empty line.
        Replace(memo, longLine + "\r\n\r\nlast");
        const std::vector<std::string> lines = DisplayedLines(memo);
        EXPECT_GT(lines.size(), 3u) << "the long line wraps";
        // The expected value joins the lines as the memo displays them, with a literal
        // backslash-n. Every wrap point becomes a line break, and the empty line yields "\\n\\n"
        // before "last".
        for (size_t i = 0; i < lines.size(); ++i) confirmed += (i ? "\\n" : "") + lines[i];
        Click(Control(editor, IDOK));
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(editor); }));
        // The confirmed comment reaches the scheme file only through save, button 6.
        Click(Control(dialog, ButtonId(6)));  // save
        Click(Control(dialog, ButtonId(2)));
        EXPECT_TRUE(Gone(dialog));
    });
    EXPECT_NE(confirmed.find("\\n\\nlast"), std::string::npos) << confirmed;
    EXPECT_EQ(SchemeKey("Inventory", "DisplayComment"), confirmed);
}

TEST_F(ConfigureDialogOnScreen, ColoursFollowTheSchemeAndTheGreyingOption) {
    Play([&](HWND dialog, DWORD) {
        // Greying is switched on first, so the unused header of Joined shows grey when the editor
        // opens.
        Click(Control(dialog, CheckBoxId(21)));  // grey out unused edit boxes
        SelectScheme(dialog, "Joined");
        ClickTab(Control(dialog, kPageControlId), 1);
        HWND name = Control(dialog, EditId(1));
        // Joined is built from further keys. Its name box turns red, its hint explains why, and
        // save is disabled.
        EXPECT_EQ(Background(name), kRed) << "an extended scheme";
        EXPECT_TRUE(HintIs(TipOf(dialog, name),
                           "This scheme is put together from further keys; the editor cannot save it."));
        EXPECT_FALSE(IsWindowEnabled(Control(dialog, ButtonId(6))));
        EXPECT_EQ(Background(Control(dialog, EditId(3))), GetSysColor(COLOR_BTNFACE))
            << "the header is not used";
        EXPECT_EQ(Background(Control(dialog, EditId(5))), kWhite) << "the name template is";

        // Ticking the header's use box makes the header box white at once.
        Click(Control(dialog, CheckBoxId(1)));
        EXPECT_EQ(Background(Control(dialog, EditId(3))), kWhite) << "ticking a use box";
        // Clear all leaves no extended scheme in the editor, so the red and the disabled save both
        // go.
        Click(Control(dialog, ButtonId(8)));  // clear all: a plain editor again
        EXPECT_EQ(Background(name), kWhite);
        EXPECT_TRUE(IsWindowEnabled(Control(dialog, ButtonId(6))));
        Click(Control(dialog, ButtonId(2)));
        EXPECT_TRUE(Gone(dialog));
    });
    // The greying option is stored in the settings file as MaskEditBox.
    EXPECT_EQ(Setting("MaskEditBox"), "1");
}

TEST_F(ConfigureDialogOnScreen, LinksShowAHandAndTheAboutBoxNamesTheFiles) {
    Play([&](HWND dialog, DWORD) {
        HWND help = Control(dialog, LabelId(31));
        HWND page = GetParent(help);
        // WM_SETCURSOR is sent to the page with the child as wParam, as the system does when the
        // mouse moves over that child.
        const LPARAM hover = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
        // A true result means the page set the cursor itself, the hand over a link. A plain label
        // returns false and leaves the cursor to the default handling.
        EXPECT_TRUE(SendMessageA(page, WM_SETCURSOR, WPARAM(help), hover)) << "a hand";
        EXPECT_TRUE(SendMessageA(page, WM_SETCURSOR, WPARAM(Control(dialog, LabelId(8))), hover));
        EXPECT_FALSE(SendMessageA(page, WM_SETCURSOR, WPARAM(Control(dialog, LabelId(1))), hover))
            << "a plain label leaves the cursor to the system";
        // The about box names the files the dialog works on.
        Click(Control(dialog, ButtonId(3)));
        const std::vector<std::string> shown = MessageTexts();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find(SettingsPath()), std::string::npos) << shown[0];
        EXPECT_NE(shown[0].find(SchemeFile()), std::string::npos) << shown[0];
        Click(Control(dialog, ButtonId(2)));
        EXPECT_TRUE(Gone(dialog));
    });
}

}  // namespace
