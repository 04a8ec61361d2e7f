// fileprops loaded through the real loader, asked about real files and folders: the
// shared fixture of its suites.
#pragma once

#include "ContentPlugin.h"
#include "Platform.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

class FilePropsFixture : public ::testing::Test {
protected:
    // fileprops itself, or its test build that counts file and folder reads.
    void Load(const std::string& plugin = "fileprops") {
        wdx::ContentDefaultParamStruct p{};
        p.size = sizeof p;
        p.PluginInterfaceVersionLow = 40;
        p.PluginInterfaceVersionHi = 1;
        std::strncpy(p.DefaultIniName, (dir_ / "contplug.ini").c_str(), sizeof p.DefaultIniName - 1);
        w_.reset(new fs::ContentPlugin);
        ASSERT_TRUE(w_->Load(plugin, fstest::BinFile(fstest::WdxName(plugin)), p));
        w_->Loaded = true;
        w_->ReadFields();
        ASSERT_TRUE(w_->FieldsRead);
        getValue_ = reinterpret_cast<wdx::ContentGetValueFn>(plat::LibSymbol(w_->Module, "ContentGetValue"));
        ASSERT_NE(getValue_, nullptr);
    }
    void SetUp() override { Load(); }

    std::string File(const std::string& name, const std::string& bytes) {
        const std::string path = dir_ / name;
        fstest::WriteFile(path, bytes);
        return path;
    }
    std::string Folder(const std::string& name) {
        const std::string path = dir_ / name;
        fstest::MakeDir(path);
        return path;
    }
    // The text a host makes of the value; a folder is named as the listing names it.
    std::string Value(const std::string& path, const std::string& field, const char* unit = nullptr,
                      bool folder = false) {
        const std::string u = unit ? unit : "";
        return w_->GetFieldValue(folder ? path + plat::PathDelim() : path, field, unit ? &u : nullptr, folder);
    }
    // The raw answer: type code and buffer, as a host receives them.
    int Raw(const std::string& path, const std::string& field, char (&buffer)[1024], int unit = 0,
            int flags = 0) {
        std::memset(buffer, 0, sizeof buffer);
        std::string name = path;
        return getValue_(&name[0], w_->FindField(field), unit, buffer, int(sizeof buffer) - 1, flags);
    }
    template <typename T>
    T Number(const std::string& path, const std::string& field, int expectedType) {
        char buffer[1024];
        EXPECT_EQ(Raw(path, field, buffer), expectedType) << path << " " << field;
        T value{};
        std::memcpy(&value, buffer, sizeof value);
        return value;
    }
    // The test build's count: 0 files opened for hashes, 1 folders read for totals.
    long long Reads(int which) {
        using Fn = long long(FS_STDCALL*)(int);
        auto fn = reinterpret_cast<Fn>(plat::LibSymbol(w_->Module, "FilePropsReadsSoFar"));
        EXPECT_NE(fn, nullptr) << "not the counting build";
        return fn ? fn(which) : -1;
    }
    void Stop(const std::string& path) {
        auto stop = reinterpret_cast<void(FS_STDCALL*)(char*)>(plat::LibSymbol(w_->Module, "ContentStopGetValue"));
        ASSERT_NE(stop, nullptr);
        std::string name = path;
        stop(&name[0]);
    }

    fstest::TempDir dir_;
    std::unique_ptr<fs::ContentPlugin> w_;
    wdx::ContentGetValueFn getValue_ = nullptr;
};
