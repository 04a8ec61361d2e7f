// What the plug-in takes from a host's start-up record: each field only when the
// record's size covers it whole, so a host that knows a shorter record (an older
// Double Commander) is never read past its end.
#include "HostUi.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>

namespace {

using Record = dcx::tExtensionStartupInfo;

int32_t Box(char*, char*, int32_t) { return 1; }
int32_t Dialog(intptr_t, uint32_t, dcx::tDlgProc) { return 0; }
intptr_t Send(uintptr_t, char*, intptr_t, intptr_t, intptr_t) { return 0; }

// Where a field of the record ends.
constexpr size_t kDirEnd = offsetof(Record, PluginDir) + sizeof(Record::PluginDir);
constexpr size_t kConfDirEnd = offsetof(Record, PluginConfDir) + sizeof(Record::PluginConfDir);
constexpr size_t kBoxEnd = offsetof(Record, MessageBox) + sizeof(Record::MessageBox);
constexpr size_t kDialogEnd = offsetof(Record, DialogBoxLFM) + sizeof(Record::DialogBoxLFM);
constexpr size_t kSendEnd = offsetof(Record, SendDlgMsg) + sizeof(Record::SendDlgMsg);

TEST(HostUi, AFieldIsTakenOnlyWhenTheRecordsSizeCoversIt) {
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
        plat::DetachHost();
        record->StructSize = uint32_t(c.size);
        plat::AttachHost(record.get());
        const std::string what = std::string("a record of ") + std::to_string(c.size) + " bytes (" + c.what + ")";
        EXPECT_EQ(plat::HostPluginDir(), c.dir ? "/plugins/" : "") << what << ": PluginDir";
        EXPECT_EQ(plat::HostPluginConfDir(), c.confDir ? "/conf/" : "") << what << ": PluginConfDir";
        EXPECT_EQ(plat::HostMessageBox() == Box, c.box) << what << ": MessageBox";
        EXPECT_EQ(plat::HostDialogs().DialogBoxLFM == Dialog, c.dialog) << what << ": DialogBoxLFM";
        EXPECT_EQ(plat::HostDialogs().SendDlgMsg == Send, c.send) << what << ": SendDlgMsg";
        EXPECT_EQ(plat::HostDialogs().Usable(), c.dialog && c.send) << what << ": the dialog engine";
    }
    plat::DetachHost();
    EXPECT_EQ(plat::HostMessageBox(), nullptr);
    EXPECT_FALSE(plat::HostDialogs().Usable());
}

}  // namespace
