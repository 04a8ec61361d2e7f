// The template engine on any template, for any entry, against a plug-in table whose
// slots are empty or hold a real, loaded content plug-in (fuzzplugin) whose fields,
// units and values come from the input as well.
#include "FuzzSupport.h"
#include "LineTemplate.h"
#include "Platform.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <cstring>
#include <string>

namespace {

using SetScript = void (*)(const char*, size_t, const char*, size_t);

std::string PluginPath() { return fstest::BinFile(fstest::WdxName("fuzzplugin")); }

// Held for the whole run, so the plug-in's script survives the table's unloading and
// the fuzzer's view of its coverage counters stays mapped.
SetScript Script() {
    static plat::LibHandle keep = plat::LoadLib(PluginPath());
    static SetScript set =
        keep ? reinterpret_cast<SetScript>(plat::LibSymbol(keep, "FuzzPluginSetScript")) : nullptr;
    if (!set) {
        std::fprintf(stderr, "cannot load %s\n", PluginPath().c_str());
        std::abort();
    }
    return set;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string fields = in.ConsumeRandomLengthString(256);
    const std::string values = in.ConsumeRandomLengthString(512);
    Script()(fields.data(), fields.size(), values.data(), values.size());

    wdx::ContentDefaultParamStruct params{};
    params.size = sizeof params;
    fs::PluginTable table;
    const size_t slots = in.ConsumeIntegralInRange<size_t>(0, 4);
    for (size_t i = 0; i < slots; ++i) {
        const std::string name = in.ConsumeRandomLengthString(16);
        if (in.ConsumeBool()) {
            table.emplace_back();
            continue;
        }
        auto plugin = std::make_unique<fs::ContentPlugin>();
        plugin->Loaded = plugin->Load(name, PluginPath(), params);
        if (plugin->Loaded && in.ConsumeBool()) plugin->ReadFields();
        table.push_back(std::move(plugin));
    }

    fs::ListingEntry prop;
    prop.SrcPath = in.ConsumeRandomLengthString(64);
    prop.FileName = in.ConsumeRandomLengthString(64);
    prop.SubPath = in.ConsumeRandomLengthString(16);
    prop.FileIndex = in.ConsumeIntegral<int32_t>();
    prop.PluginCount = in.ConsumeIntegralInRange<int32_t>(-1, 5);
    prop.StrReplace = in.ConsumeBool() ? 1 : 0;
    prop.StrReplaceValue = in.ConsumeRandomLengthString(20);
    const int32_t maxRight = in.ConsumeIntegralInRange<int32_t>(-2, 300);
    const bool isDirectory = in.ConsumeBool();
    const std::string range = in.ConsumeRandomLengthString(16);

    fs::LineTemplate line;
    line.SetTemplate(in.ConsumeRemainingBytesAsString());
    bool allEmpty = false;
    const std::string rendered = line.RenderLine(prop, maxRight, table, isDirectory, allEmpty);
    // The capacity counts characters: a line break in a name, shown as its control
    // picture, is one character of three bytes.
    FUZZ_CHECK(fs::Utf8Length(rendered) <= fs::LineTemplate::kResultCapacity,
               "a rendered line of " + std::to_string(fs::Utf8Length(rendered)) + " characters");
    (void)line.ApplyRange(range);
    (void)line.ExpandCodes(line.Template, prop.SrcPath, prop.FileName, prop.FileIndex);
    (void)line.RenderPlainText();
    (void)line.SplitItems();
    for (auto& plugin : table)
        if (plugin) plugin->Unload(true);
    return 0;
}
