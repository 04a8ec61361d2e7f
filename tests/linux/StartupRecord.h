// The start-up record a test host hands to ExtensionInitialize, told field by field.
// When the plug-in does not use what the host offers (no form shown, no question in
// the host's message box), a test prints this beside its failure: it tells a record
// that lacks a field (too short for it, or the field empty) from a plug-in that
// refused a record holding it.
#pragma once

#include "HostExtensionApi.h"

#include <cstddef>
#include <initializer_list>
#include <string>

namespace fstest {

// Every field, where it lies and whether the record offers it, then a verdict on the
// fields the test relies on (`needed`, by name).
inline std::string DescribeStartupRecord(const dcx::tExtensionStartupInfo& info,
                                         std::initializer_list<std::string> needed) {
    using Record = dcx::tExtensionStartupInfo;
    struct Field {
        const char* name;
        size_t offset, size;
        bool set;
    } fields[] = {
        {"PluginDir", offsetof(Record, PluginDir), sizeof info.PluginDir, info.PluginDir[0] != '\0'},
        {"PluginConfDir", offsetof(Record, PluginConfDir), sizeof info.PluginConfDir, info.PluginConfDir[0] != '\0'},
        {"MessageBox", offsetof(Record, MessageBox), sizeof info.MessageBox, info.MessageBox != nullptr},
        {"DialogBoxLFM", offsetof(Record, DialogBoxLFM), sizeof info.DialogBoxLFM, info.DialogBoxLFM != nullptr},
        {"SendDlgMsg", offsetof(Record, SendDlgMsg), sizeof info.SendDlgMsg, info.SendDlgMsg != nullptr},
    };
    std::string out = "the start-up record: StructSize " + std::to_string(info.StructSize) + " of the " +
                      std::to_string(sizeof(Record)) + " bytes the plug-in declares";
    std::string lacking;
    for (const Field& f : fields) {
        const size_t end = f.offset + f.size;
        const bool covered = info.StructSize >= end;
        out += "\n  " + std::string(f.name) + " (bytes " + std::to_string(f.offset) + " to " + std::to_string(end) +
               "): " + (!covered ? "beyond StructSize" : f.set ? "offered" : "empty");
        for (const std::string& n : needed)
            if (n == f.name && !(covered && f.set)) lacking += " " + n;
    }
    std::string all;
    for (const std::string& n : needed) all += " " + n;
    out += lacking.empty() ? "\nthe record offers" + all + ": the plug-in did not take what it was offered"
                           : "\nthe record does not offer" + lacking;
    return out;
}

}  // namespace fstest
