// The mistakes a template would carry silently into a listing, named item by item,
// with the test content plug-in loaded through the real loader.
#include "TemplateCheck.h"
#include "Platform.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using fs::CodeSet;
using fs::TemplateFault;

// Builds a table of three slots: the test plug-in, loaded through the real loader; a catalogued
// plug-in whose load fails; and a slot with no entry, so the check meets each kind.
fs::PluginTable TestPluginTable() {
    wdx::ContentDefaultParamStruct params{};
    params.size = sizeof params;
    // The loader is given interface version 1.40, split into its high and low parts.
    params.PluginInterfaceVersionLow = 40;
    params.PluginInterfaceVersionHi = 1;
    fs::PluginTable table;
    auto info = std::make_unique<fs::ContentPlugin>();
    // Load's result is kept in Loaded, so a later lookup can tell a catalogued plug-in that loaded
    // from one that did not.
    info->Loaded = info->Load("testplugin.wdx", fstest::BinFile(fstest::WdxName("testplugin")), params);
    table.push_back(std::move(info));
    // A catalogued plug-in whose library does not load.
    auto broken = std::make_unique<fs::ContentPlugin>();
    // The file named is not a library, so Load fails and Loaded stays false; the case "a plug-in
    // that does not load" expects this to be reported just like a plug-in the catalogue lacks.
    broken->Loaded = broken->Load("broken.wdx", fstest::BinFile("notalibrary.wdx"), params);
    table.push_back(std::move(broken));
    // Default-constructed, so every case also runs the check over a slot that holds no plug-in.
    table.emplace_back();  // a slot the catalogue had no entry for
    return table;
}

// Flattens the faults, in the order the check reported them, into one string; no faults give "",
// so order and count both matter when comparing.
std::string Describe(const std::vector<TemplateFault>& faults) {
    std::string text;
    for (const TemplateFault& f : faults) text += "[" + f.What + ": " + f.Item + "]";
    return text;
}

// One row of the table below: a label for failures, the template text, the set of % codes it is
// checked against, and the expected faults.
struct CheckCase {
    const char* what;
    std::string templ;
    CodeSet codes;
    std::string faults;  // as Describe writes them
};

// In the case with two faults, the malformed range comes before the unknown plug-in, so that is
// the order the check reports them in.
TEST(TemplateCheck, NamesEachFaultyItem) {
    const CheckCase cases[] = {
        {"fields, units, ranges and modifiers it knows", "@Mod=Name@testplugin.wdx;% %N;"
         "@Mod=Length.chars:1-3@testplugin.wdx->R;@Mod=name@TESTPLUGIN.WDX->B->F;[%O]:2-;%T%L%%%#",
         CodeSet::Entry, ""},
        {"a plug-in the catalogue lacks", "@Mod=Name@other.wdx", CodeSet::Entry,
         "[unknown plug-in: Name@other.wdx]"},
        {"a plug-in that does not load", "@Mod=Name@broken.wdx", CodeSet::Entry,
         "[unknown plug-in: Name@broken.wdx]"},
        {"an unknown field", "x;@Mod=Nmae@testplugin.wdx", CodeSet::Entry,
         "[unknown field: Nmae@testplugin.wdx]"},
        {"a unit of another field", "@Mod=Length.bytes@testplugin.wdx", CodeSet::Entry,
         "[unknown unit: Length.bytes@testplugin.wdx]"},
        {"a unit on a field without units", "@Mod=Name.chars@testplugin.wdx", CodeSet::Entry,
         "[unknown unit: Name.chars@testplugin.wdx]"},
        {"a range of letters", "@Mod=Name:1a-b@testplugin.wdx", CodeSet::Entry,
         "[malformed range: Name:1a-b@testplugin.wdx]"},
        {"a bracketed text with a bad range", "[%N]:1-x", CodeSet::Entry, "[malformed range: [%N]:1-x]"},
        {"a bracketed text with no range", "@Mod=[%N]:", CodeSet::Entry, "[malformed range: [%N]:]"},
        // The run looks the plug-in up with "->X" in its name, and finds none.
        {"an unknown modifier", "@Mod=Name@testplugin.wdx->X", CodeSet::Entry,
         "[unknown modifier: Name@testplugin.wdx->X][unknown plug-in: Name@testplugin.wdx->X]"},
        {"a modifier in lower case, which does nothing", "@Mod=Name@testplugin.wdx->r", CodeSet::Entry,
         "[unknown modifier: Name@testplugin.wdx->r]"},
        {"the date forms", "@Mod=Name@testplugin.wdx->ISO;@Mod=Name@testplugin.wdx->UTC->R", CodeSet::Entry, ""},
        {"a date form in lower case", "@Mod=Name@testplugin.wdx->iso", CodeSet::Entry,
         "[unknown modifier: Name@testplugin.wdx->iso]"},
        // The fault quotes the bad code, not the whole item.
        {"a percent sign at the end", "%N%", CodeSet::Entry, "[% without a code: %]"},
        {"a percent sign before no code", "@Mod=%Q;%N", CodeSet::Entry, "[% without a code: %Q]"},
        {"%N in a header", "%P %N", CodeSet::HeaderFooter, "[% without a code: %N]"},
        {"a stray percent before a character of two bytes", "%P %\xC3\xA9t\xC3\xA9", CodeSet::HeaderFooter,
         "[% without a code: %\xC3\xA9]"},
        {"%D and %O in a header", "%D %O%T", CodeSet::HeaderFooter, ""},
        {"%N in the divider", "%N", CodeSet::Plain, "[% without a code: %N]"},
        {"a header is no item list", "@Mod=x@y.wdx", CodeSet::HeaderFooter, ""},
        {"/IFE/ goes before the check", "@Mod=Name@testplugin.wdx/IFE/", CodeSet::Entry, ""},
        // The built-in plug-in of a comparison's values: its fields, none with units.
        {"the fields of a comparison", "@Mod=Change@diff;@Mod=OldSize:1-3@DIFF->R;@Mod=from@diff", CodeSet::Entry,
         ""},
        {"a field a comparison does not have", "@Mod=Sha1@diff", CodeSet::Entry, "[unknown field: Sha1@diff]"},
        {"a unit on a comparison's field", "@Mod=Size.bytes@diff", CodeSet::Entry,
         "[unknown unit: Size.bytes@diff]"},
        {"two faults in one item", "@Mod=Nope:1-z@other.wdx", CodeSet::Entry,
         "[malformed range: Nope:1-z@other.wdx][unknown plug-in: Nope:1-z@other.wdx]"},
    };
    // Built once and shared by every case, since checking a template only reads the table.
    fs::PluginTable table = TestPluginTable();
    for (const CheckCase& c : cases) {
        // Tags any failure inside this iteration with the case's label, so a failing row can be
        // found in the list.
        SCOPED_TRACE(c.what);
        std::vector<TemplateFault> faults;
        // A fresh vector for each case, so only this template's faults are compared.
        fs::CheckTemplate(c.templ, c.codes, table, faults);
        // The template text is streamed after the comparison, so a failure shows the input as well
        // as the two fault strings.
        EXPECT_EQ(Describe(faults), c.faults) << c.templ;
    }
}

}  // namespace
