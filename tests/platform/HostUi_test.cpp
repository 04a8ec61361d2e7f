// What the plug-in takes from a host's start-up record: each field only when the
// record's size covers it whole, so a host that knows a shorter record (an older
// Double Commander) is never read past its end.
#include "HostUi.h"
#include "Platform.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#ifndef _WIN32
#include <unistd.h>
#include <stdlib.h>
#endif
#include <memory>

namespace {

using Record = dcx::tExtensionStartupInfo;

// Host functions used only for their addresses: the test compares the pointers the plug-in takes
// with these.
int32_t Box(char*, char*, int32_t) { return 1; }
int32_t Dialog(intptr_t, uint32_t, dcx::tDlgProc) { return 0; }
intptr_t Send(uintptr_t, char*, intptr_t, intptr_t, intptr_t) { return 0; }

// Where a field of the record ends.
constexpr size_t kDirEnd = offsetof(Record, PluginDir) + sizeof(Record::PluginDir);
constexpr size_t kConfDirEnd = offsetof(Record, PluginConfDir) + sizeof(Record::PluginConfDir);
constexpr size_t kBoxEnd = offsetof(Record, MessageBox) + sizeof(Record::MessageBox);
constexpr size_t kDialogEnd = offsetof(Record, DialogBoxLFM) + sizeof(Record::DialogBoxLFM);
// For example, a StructSize of kSendEnd - 1 covers all but the last byte of SendDlgMsg, so that
// pointer must not be taken.
constexpr size_t kSendEnd = offsetof(Record, SendDlgMsg) + sizeof(Record::SendDlgMsg);

// Each case re-attaches the same full record with a different StructSize. The table pairs each
// field's end with one byte less, so a field counts only when it is covered whole.
TEST(HostUi, AFieldIsTakenOnlyWhenTheRecordsSizeCoversIt) {
    // make_unique value-initialises the record, so every field not set below starts at zero.
    auto record = std::make_unique<Record>();
    std::strcpy(record->PluginDir, "/plugins/");
    std::strcpy(record->PluginConfDir, "/conf/");
    record->MessageBox = Box;
    record->DialogBoxLFM = Dialog;
    record->SendDlgMsg = Send;

    struct Case {
        const char* what;
        size_t size;
        bool dir, confDir, box, dialog, send;
    } cases[] = {
        {"the whole record", sizeof(Record), true, true, true, true, true},
        {"up to SendDlgMsg", kSendEnd, true, true, true, true, true},
        {"a byte short of SendDlgMsg", kSendEnd - 1, true, true, true, true, false},
        {"up to DialogBoxLFM", kDialogEnd, true, true, true, true, false},
        {"a byte short of DialogBoxLFM", kDialogEnd - 1, true, true, true, false, false},
        {"up to MessageBox", kBoxEnd, true, true, true, false, false},
        {"a byte short of MessageBox", kBoxEnd - 1, true, true, false, false, false},
        {"up to PluginConfDir", kConfDirEnd, true, true, false, false, false},
        {"a byte short of PluginConfDir", kConfDirEnd - 1, true, false, false, false, false},
        {"up to PluginDir", kDirEnd, true, false, false, false, false},
        {"a byte short of PluginDir", kDirEnd - 1, false, false, false, false, false},
        {"the size alone", sizeof(Record::StructSize), false, false, false, false, false},
        {"no size", 0, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Detached first, so nothing taken from the previous case's size carries over.
        plat::DetachHost();
        record->StructSize = uint32_t(c.size);
        plat::AttachHost(record.get());
        const std::string what = std::string("a record of ") + std::to_string(c.size) + " bytes (" + c.what + ")";
        EXPECT_EQ(plat::HostPluginDir(), c.dir ? "/plugins/" : "") << what << ": PluginDir";
        EXPECT_EQ(plat::HostPluginConfDir(), c.confDir ? "/conf/" : "") << what << ": PluginConfDir";
        EXPECT_EQ(plat::HostMessageBox() == Box, c.box) << what << ": MessageBox";
        EXPECT_EQ(plat::HostDialogs().DialogBoxLFM == Dialog, c.dialog) << what << ": DialogBoxLFM";
        EXPECT_EQ(plat::HostDialogs().SendDlgMsg == Send, c.send) << what << ": SendDlgMsg";
        // The dialog engine counts as usable only when both DialogBoxLFM and SendDlgMsg were
        // taken.
        EXPECT_EQ(plat::HostDialogs().Usable(), c.dialog && c.send) << what << ": the dialog engine";
    }
    // After detaching, neither the message box nor the dialog engine remains.
    plat::DetachHost();
    EXPECT_EQ(plat::HostMessageBox(), nullptr);
    EXPECT_FALSE(plat::HostDialogs().Usable());
}

// Linux has no file or folder chooser of its own: inside a host with an input box the
// path is asked for there, the current one shown, and only an existing folder (file)
// is taken. Windows shows its own choosers.
struct Asked {
    // What the input box was shown (caption, prompt and the value already in it) and what it
    // answers. A result of 1 accepts the answer and 0 cancels.
    std::string caption, prompt, shown, answer;
    int32_t result = 1;
};
// The current case's record. AskBox has the host's plain function signature with no context
// argument, so it reaches the record through this global.
Asked* g_asked = nullptr;
// Records its arguments, then writes the answer into the host's buffer, cut to `room` bytes, and
// returns the case's result.
int32_t AskBox(char* caption, char* prompt, int32_t, char* value, int32_t room) {
    g_asked->caption = caption;
    g_asked->prompt = prompt;
    g_asked->shown = value;
    std::snprintf(value, size_t(room), "%s", g_asked->answer.c_str());
    return g_asked->result;
}

TEST(HostUi, WithoutAChooserThePathIsAskedForInTheHostsInputBox) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows shows its own choosers";
#else
    // mkdtemp replaces the six X's with a name that makes a new, unique folder.
    char made[] = "/tmp/fs-hostui-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    const std::string dir = made, file = dir + "/wincmd.ini", missing = dir + "/gone";
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);

    // Each answer is tried as both a folder and a file. An existing folder is taken only as a
    // folder and an existing file only as a file; a missing path, an empty answer or a cancel
    // takes neither.
    struct Case {
        const char* what;
        std::string answer;
        int32_t result;
        bool folderTaken, fileTaken;
    } cases[] = {
        {"an existing folder", dir, 1, true, false},
        {"an existing file", file, 1, false, true},
        {"a path that is not there", missing, 1, false, false},
        {"an empty answer", "", 1, false, false},
        {"cancelled", dir, 0, false, false},
    };
    for (const Case& c : cases) {
        Asked asked;
        asked.answer = c.answer;
        asked.result = c.result;
        g_asked = &asked;
        plat::SetHostInputBox(AskBox);

        // "/current" is what the box shows first, and it must survive any answer that is not
        // taken.
        std::string folder = "/current";
        EXPECT_EQ(plat::ChooseFolder("Sample folder", folder), c.folderTaken) << c.what;
        EXPECT_EQ(folder, c.folderTaken ? c.answer : "/current") << c.what;
        EXPECT_EQ(asked.shown, "/current") << c.what << ": the current folder is shown first";
        EXPECT_EQ(asked.caption, "Sample folder") << c.what;

        std::string path;
        // The filter's text before "|" becomes the prompt, and the box opens on the given folder
        // with a trailing slash.
        EXPECT_EQ(plat::ChooseFile("TCMD INI|*.ini", dir, path), c.fileTaken) << c.what;
        EXPECT_EQ(path, c.fileTaken ? c.answer : "") << c.what;
        EXPECT_EQ(asked.shown, dir + "/") << c.what << ": the file is asked for in the folder given";
        EXPECT_EQ(asked.prompt, "TCMD INI") << c.what;
    }
    // Unbidden (the dialog's first opening) nothing is asked, even with a box at hand.
    Asked unbidden;
    unbidden.answer = dir;
    g_asked = &unbidden;
    std::string current = "/current";
    EXPECT_FALSE(plat::ChooseFolder("Sample folder", current, false));
    // Asked starts with an empty caption, so an empty caption here shows that AskBox was never
    // called.
    EXPECT_EQ(unbidden.caption, "") << "no box was shown";
    EXPECT_EQ(current, "/current");

    // No host, no input box: nothing is chosen, nothing asked.
    plat::SetHostInputBox(nullptr);
    std::string folder = "/current";
    EXPECT_FALSE(plat::ChooseFolder("Sample folder", folder));
    EXPECT_EQ(folder, "/current");
    g_asked = nullptr;
    // Removes the file and then the now-empty temporary folder.
    std::remove(file.c_str());
    rmdir(dir.c_str());
#endif
}

}  // namespace
