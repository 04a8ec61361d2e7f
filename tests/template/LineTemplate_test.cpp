// Templates rendered for one entry through the real loader and the deterministic test
// content plug-in: item mode, plug-in items with fields, units, ranges and modifiers,
// the plug-in table lookup, the character replacement and the all-fields-empty flag.
#include "LineTemplate.h"
#include "Platform.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>

namespace {

using fs::PluginTable;
using fs::ListingEntry;
using fs::LineTemplate;

const std::string d(1, plat::PathDelim());
const std::string kSrc = d + "src" + d;
const std::string kMissing = "the wanted plugin is missing";
const std::string kTooLong = "max length limit reached";
const std::string kBadPair = "Error in the ascii values";

std::string Spaces(size_t n) { return std::string(n, ' '); }

// One slot of a plug-in table: the name it is known by and the test plug-in variant
// loaded into it. No variant leaves the slot empty; a variant that does not exist
// gives a slot whose load failed; `loaded` false marks a loaded plug-in as unusable.
struct Slot {
    std::string name;
    std::string variant;
    bool loaded = true;
};

PluginTable MakeTable(const std::vector<Slot>& slots) {
    wdx::ContentDefaultParamStruct params{};
    params.size = sizeof params;
    params.PluginInterfaceVersionLow = 40;
    params.PluginInterfaceVersionHi = 1;
    std::strncpy(params.DefaultIniName, "contplug.ini", sizeof params.DefaultIniName - 1);
    PluginTable table;
    for (const Slot& slot : slots) {
        if (slot.variant.empty()) {
            table.emplace_back();
            continue;
        }
        auto info = std::make_unique<fs::ContentPlugin>();
        const std::string path = fstest::BinFile(fstest::WdxName(slot.variant));
        info->Loaded = info->Load(slot.name, path, params) && slot.loaded;
        table.push_back(std::move(info));
    }
    return table;
}

struct Rendered {
    std::string text;
    bool allEmpty;
};

// Everything one rendering depends on besides the template.
struct Entry {
    std::string fileName = "abcdef";
    int32_t maxRight = 12;
    uint8_t strReplace = 0;
    std::string strReplaceValue;
    bool isDirectory = false;
    std::string srcPath = kSrc;
};

Rendered Render(PluginTable& table, const std::string& tmpl, const Entry& entry = {},
                int32_t pluginCount = -1) {
    ListingEntry prop;
    prop.SrcPath = entry.srcPath;
    prop.FileName = entry.fileName;
    prop.FileIndex = 3;
    prop.PluginCount = pluginCount < 0 ? int32_t(table.size()) : pluginCount;
    prop.StrReplace = entry.strReplace;
    prop.StrReplaceValue = entry.strReplaceValue;
    LineTemplate line;
    line.SetTemplate(tmpl);
    Rendered r{"", true};
    r.text = line.RenderLine(prop, entry.maxRight, table, entry.isDirectory, r.allEmpty);
    return r;
}

class LineTest : public ::testing::Test {
protected:
    PluginTable table_ = MakeTable({{"tp", "testplugin"}});
};

struct LineCase {
    std::string tmpl;
    std::string expected;
    bool allEmpty;
};

void ExpectLines(PluginTable& table, const std::vector<LineCase>& cases, const Entry& entry = {}) {
    for (const LineCase& c : cases) {
        const Rendered r = Render(table, c.tmpl, entry);
        EXPECT_EQ(r.text, c.expected) << c.tmpl;
        EXPECT_EQ(r.allEmpty, c.allEmpty) << c.tmpl;
    }
}

// The built-in plug-in "diff": a comparison's values by field name, with the rules of
// any plug-in item (ranges, "->R", the all-fields-empty flag, a size as a JSON number,
// every value escaped), and nothing outside a comparison. No library stands behind it:
// the table holds none of that name.
TEST_F(LineTest, DifferenceFieldsTakeTheComparisonsValues) {
    const fs::DifferenceValues moved{"moved", "old/a \"b\".txt", "modified", "file", "file", "12", "12",
                                     "2024-02-03T04:05:06Z", "2024-01-01T00:00:00.5Z", "", ""};
    const fs::DifferenceValues removed{"removed", "", "", "", "folder", "", "", "", "2024-01-01T00:00:00Z", "", ""};
    struct Case {
        const char* what;
        const fs::DifferenceValues* values;  // null: no comparison
        fs::EscapeMode escape;
        std::string tmpl;
        std::string expected;
        bool allEmpty;
    } cases[] = {
        {"each field", &moved, fs::EscapeMode::None,
         "@Mod=Change@diff;|;@Mod=From@diff;|;@Mod=What@diff;|;@Mod=OldType@diff;|;@Mod=OldSize@diff;|"
         ";@Mod=Modified@diff;|;@Mod=OldModified@DIFF",
         "moved|old/a \"b\".txt|modified|file|12|2024-02-03T04:05:06Z|2024-01-01T00:00:00.5Z", false},
        {"names ignore case, a range cuts", &moved, fs::EscapeMode::None, "@Mod=change:1-3@Diff", "mov", false},
        {"right-aligned", &moved, fs::EscapeMode::None, "@Mod=Size@diff->R", Spaces(9) + "12", false},
        {"a removal has no new values", &removed, fs::EscapeMode::None, "@Mod=Size@diff;@Mod=Type@diff", "", true},
        {"outside a comparison every field is empty", nullptr, fs::EscapeMode::None, "@Mod=Change@diff;x", "x",
         true},
        {"a field it does not have", &moved, fs::EscapeMode::None, "@Mod=Nope@diff", "", true},
        {"json: a size is a number, no value null, a path escaped", &moved, fs::EscapeMode::Json,
         "{\"size\":;@Mod=Size@diff;,\"sha\":;@Mod=SHA256@diff;,\"from\":;@Mod=From@diff;}",
         "{\"size\":12,\"sha\":null,\"from\":\"old/a \\\"b\\\".txt\"}", false},
        {"csv: a value with a quote is quoted", &moved, fs::EscapeMode::Csv, "@Mod=Change@diff;,;@Mod=From@diff",
         "moved,\"old/a \"\"b\"\".txt\"", false},
    };
    PluginTable none;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListingEntry prop;
        prop.SrcPath = kSrc;
        prop.FileName = "new/a.txt";
        prop.Difference = c.values;
        LineTemplate line;
        line.Escaping.mode = c.escape;
        line.SetTemplate(c.tmpl);
        bool allEmpty = false;
        EXPECT_EQ(line.RenderLine(prop, 12, none, false, allEmpty), c.expected) << c.tmpl;
        EXPECT_EQ(allEmpty, c.allEmpty) << c.tmpl;
        // A field the plug-in lacks is named, as a content plug-in's is.
        const bool unknown = c.tmpl.find("Nope") != std::string::npos;
        EXPECT_EQ(line.UnknownFields, unknown ? fs::StringList{"Nope@diff"} : fs::StringList{}) << c.tmpl;
    }
}

TEST_F(LineTest, ItemModeAndMarkers) {
    ExpectLines(table_, {
        {"", "", false},
        {"Name@tp", "Name@tp", false},  // without the marker: one literal text
        {"@mod=Name@tp", "@mod=Name@tp", false},  // the marker is case-sensitive
        {"a/IFE/b;c@d%#", "a/IFE/b;c@d;", false},
        {"@Mod=", "", false},
        {"@Mod=/IFE/", "", false},
        {"@Mod=;;;", "", false},
        {"@Mod=Name@tp", "abcdef", false},
        {"Name@tp;@Mod=|%N", "abcdef|abcdef", false},  // the marker may stand anywhere
        {"@Mod=@Mod=Name@tp", "abcdef", false},
        {"@Mod=Name@tp;;%N", "abcdefabcdef", false},
        {"@Mod=/ife/Name@tp/IFE/", "abcdef", false},
        {"@Mod=%#;%%;% ;%N", ";% abcdef", false},
        {"@Mod= a b ;  c ", " a b   c ", false},  // blanks belong to the items
        {"@Mod=\"", "", false},
        {"@Mod=Name@tp@ignored@also", "abcdef", false},  // after a second '@' nothing counts
        {"@Mod=@", "abcdef", false},  // no field, no plug-in name: field 0 of slot 0
    });
}

TEST_F(LineTest, AllFieldsEmptyFlag) {
    ExpectLines(table_, {
        {"@Mod=Empty@tp;Empty@tp;x", "x", true},
        {"@Mod=Empty@tp/IFE/", "", true},
        {"@Mod=NoSuch@tp;FileErr@tp", "", true},
        {"@Mod=Empty@tp;Name@tp", "abcdef", false},
        {"@Mod=Blank@tp", " ", false},  // a blank is a value
        {"@Mod=Name:5-3@tp;x", "x", true},  // empty after its range
        {"@Mod=Empty@tp;[abc]:1-2", "ab", true},  // text items play no part
        {"@Mod=Empty@tp->R", "", true},
    });
    PluginTable none;
    ExpectLines(none, {{"@Mod=Empty@tp", kMissing, false}});  // a fixed text is a value
}

TEST_F(LineTest, FieldUnitAndRange) {
    ExpectLines(table_, {
        {"@Mod=Units@tp", "0", false},
        {"@Mod=Units.k bytes@tp", "1", false},
        {"@Mod=Units.K BYTES@tp", "1", false},
        {"@Mod=Units.M bytes@tp", "2", false},  // reported as 'M_bytes'
        {"@Mod=Units.M_bytes@tp", "", true},  // no such unit: nothing
        {"@Mod=Units.k bytes.major@tp", "1", false},  // the unit ends at a second '.'
        {"@Mod=Units.k bytes:1-3@tp", "1", false},  // the range is not part of the unit
        {"@Mod=Image_Width@tp", "640", false},
        {"@Mod=Image Width@tp", "", true},  // no such field: nothing, never field 0
        {"@Mod=Length.double@tp", "12", false},
        {"@Mod=Name:2-4@tp", "bcd", false},
        {"@Mod=Name:2-@tp", "bcdef", false},
        {"@Mod=Name:10@tp", "", true},  // passes the range test; no '-' selects nothing
        {"@Mod=Echo:2-3:9@tp", "sr", false},  // a second ':' ends the range
        {"@Mod=Spaces:1-3@tp", "pad", false},  // cut from the trimmed value
        {"@Mod=Spaces:3-@tp", "dded", false},
        {"@Mod=Name:2-4@tp;Name@tp", "bcdabcdef", false},  // a range belongs to its item
        // Names that fail the range test are looked up as written, colon included:
        // the plug-in has no such field, and the value is empty.
        {"@Mod=Echo:x@tp", "", true},
        {"@Mod=Echo:5@tp", "", true},
        {"@Mod=Echo:1.5@tp", "", true},  // '.' starts a unit: field 'Echo:1', unit '5'
        {"@Mod=Echo:@tp", "", true},
        {"@Mod=Units.k bytes:5@tp", "", true},  // no unit 'k bytes:5'
        // With a unit, the range is looked for only after it: 'Units:1-3' is a field
        // name the plug-in does not have, so the value is empty.
        {"@Mod=Units:1-3.k bytes@tp", "", true},
    });
}

TEST_F(LineTest, WorkedExample) {
    Entry entry;
    entry.fileName = "docs" + d + "report 2009.txt";
    ExpectLines(table_, {{"@Mod=Length.chars@tp->R;% bytes%T%N;[%O]:1-8",
                          Spaces(9) + "15 bytes\tdocs" + d + "report 2009.txtreport 2", false}},
                entry);
}

TEST_F(LineTest, BracketedText) {
    Entry entry;
    entry.fileName = "readme.txt";
    ExpectLines(table_, {
        {"[%N]:1-3", "rea", false},
        {"[%O.%E]:1-20", "readme.txt", false},
        {"[ %N ]:1-3", "rea", false},
        {"[%N]", "[readme.txt]", false},
        {"x[%N]:1-3", "x[readme.txt]:1-3", false},
        {"@Mod=[%N]:1-3;[%E]:-2;[%N]", "reatx[readme.txt]", false},
        // Nothing after "]:", or bounds that are not numbers: the range selects nothing.
        {"[%N]:", "", false},
        {"[%N]:a-b", "", false},
        {"@Mod=[%N]:;x", "x", false},
    }, entry);
}

TEST_F(LineTest, ValueAndTemplateAfterRendering) {
    ListingEntry prop;
    prop.SrcPath = kSrc;
    prop.FileName = "readme.txt";
    prop.PluginCount = 1;
    LineTemplate line;
    bool empty = false;
    const std::pair<std::string, std::pair<std::string, std::string>> cases[] = {
        {"@Mod=/IFE/Name:2-3@tp;x", {"Name:2-3@tp;x", "readme.txt"}},
        {"@Mod=Name@tp;[%E]:1-2", {"Name@tp;[%E]:1-2", "txt"}},
        {"[%N]:1-3", {"%N", "readme.txt"}},
    };
    for (const auto& [tmpl, state] : cases) {
        line.SetTemplate(tmpl);
        line.RenderLine(prop, 12, table_, false, empty);
        EXPECT_EQ(line.Template, state.first) << tmpl;
        EXPECT_EQ(line.Value, state.second) << tmpl;
    }
}

TEST_F(LineTest, RightAlignment) {
    struct Case {
        std::string fileName;
        int32_t maxRight;
        std::string expected;
    };
    const std::string name49 = std::string(45, 'n') + ".txt";
    const Case cases[] = {
        {"abcd", 12, Spaces(7) + "abcd"},  // ends in column 11
        {"abcd", 0, Spaces(7) + "abcd"},
        {"abcd", 80, Spaces(45) + "abcd"},
        {"abcd", 51, Spaces(45) + "abcd"},
        {"abcd", 50, Spaces(45) + "abcd"},
        {"abcd", -7, Spaces(45) + "abcd"},
        {"abcd", 5, "abcd"},
        {"abcd", 4, kTooLong},
        {"abcd", 1, kTooLong},
        {"abcdefghijk", 12, "abcdefghijk"},
        {"abcdefghijkl", 12, kTooLong},
        {name49, 80, name49},
        {name49 + "x", 80, kTooLong},
    };
    for (const Case& c : cases) {
        Entry entry;
        entry.fileName = c.fileName;
        entry.maxRight = c.maxRight;
        const Rendered r = Render(table_, "@Mod=Name@tp->R", entry);
        EXPECT_EQ(r.text, c.expected) << c.fileName << " in " << c.maxRight;
    }
}

TEST_F(LineTest, Modifiers) {
    Entry entry;
    entry.maxRight = 20;
    ExpectLines(table_, {
        {"@Mod=Multi@tp", "line1\r\nline2", false},
        {"@Mod=Multi@tp->B", "line1 line2", false},
        {"@Mod=Multi@tp->R", Spaces(7) + "line1\r\nline2", false},
        {"@Mod=Multi@tp->R->B", Spaces(8) + "line1 line2", false},
        {"@Mod=Multi@tp->B->R", Spaces(8) + "line1 line2", false},
        {"@Mod=Multi@tp->R->R", Spaces(7) + "line1\r\nline2", false},
        // Lower case is no modifier (it is still no part of the plug-in name).
        {"@Mod=Multi@tp->b->r", "line1\r\nline2", false},
    }, entry);
}

TEST_F(LineTest, CharacterReplacement) {
    struct Case {
        uint8_t strReplace;
        std::string pair;
        std::string tmpl;
        std::string expected;
    };
    const Case cases[] = {
        {1, "32|95", "@Mod=Spaces@tp", "__padded__"},
        {1, "32|95", "@Mod=Spaces@tp;% %N", "__padded__ Banana.A"},  // fields only
        {1, "32|95", "@Mod=Spaces@tp->R", " " + Spaces(2) + "padded  "},  // not when aligned
        {0, "32|95", "@Mod=Spaces@tp", "  padded  "},
        {0, "32|95", "@Mod=Spaces@tp->F", "__padded__"},
        {0, "32|95", "@Mod=Multi@tp->B->F", "line1_line2"},
        {0, "32|95", "@Mod=Multi@tp->F", "line1\r\nline2"},
        {1, "65|95", "@Mod=Name@tp", "B_n_n_._"},  // both cases of a letter
        {1, "97|95", "@Mod=Name@tp", "B_n_n_._"},
        {1, "321|95", "@Mod=Name@tp", "B_n_n_._"},  // the low 8 bits count
        // A replacement of code 0 removes the character: no NUL ever reaches a listing.
        {1, "32|0", "@Mod=Spaces@tp", "padded"},
        {1, "32|256", "@Mod=Spaces@tp", "padded"},
        {1, "65|0", "@Mod=Name@tp", "Bnn."},
        {0, "32|0", "@Mod=Multi@tp->B->F", "line1line2"},
        {1, "0|95", "@Mod=Name@tp", "Banana.A"},
        {1, " 65 | 95 ", "@Mod=Name@tp", "B_n_n_._"},
        {0, "a|b", "@Mod=Name@tp->F", kBadPair},
        {0, "A|_", "@Mod=Name@tp->F", kBadPair},
        {0, "65|x", "@Mod=Name@tp->F", kBadPair},
        {0, "65|9x", "@Mod=Name@tp->F", kBadPair},
        {0, "|95", "@Mod=Name@tp->F", kBadPair},
        {0, "65|99999999999", "@Mod=Name@tp->F", kBadPair},
        {1, "a|b", "@Mod=Name@tp->R", Spaces(3) + "Banana.A"},
        {0, "a|b", "@Mod=Name@tp", "Banana.A"},  // replacement off
        {0, "65", "@Mod=Name@tp->F", "Banana.A"},  // not a pair: unchanged
        {0, "65|95|32", "@Mod=Name@tp->F", "Banana.A"},
        {1, "", "@Mod=Name@tp", "Banana.A"},
        {1, Spaces(20) + "65|95", "@Mod=Name@tp", "Banana.A"},  // cut to 20 characters
    };
    for (const Case& c : cases) {
        Entry entry;
        entry.fileName = "Banana.A";
        entry.strReplace = c.strReplace;
        entry.strReplaceValue = c.pair;
        const Rendered r = Render(table_, c.tmpl, entry);
        EXPECT_EQ(r.text, c.expected) << c.tmpl << " with '" << c.pair << "' " << int(c.strReplace);
    }
    Entry entry;
    entry.strReplace = 1;
    entry.strReplaceValue = "a|b";
    const Rendered r = Render(table_, "@Mod=Empty@tp", entry);
    EXPECT_EQ(r.text, kBadPair);
    EXPECT_FALSE(r.allEmpty);
}

TEST(PluginSlots, LookupByName) {
    const std::string full = kSrc + "abcdef";
    struct Case {
        std::vector<Slot> slots;
        int32_t pluginCount;  // -1: the table's size
        std::string tmpl;
        std::string expected;
    };
    const std::vector<Slot> two = {{"m", "testplugin_many"}, {"tp", "testplugin"}};
    const Case cases[] = {
        {{}, -1, "@Mod=Echo@tp", kMissing},
        {{}, 3, "@Mod=Echo@tp", kMissing},  // never past the table
        {{{"tp", "testplugin"}}, 0, "@Mod=Echo@tp", kMissing},
        {{{"tp", "testplugin"}}, 5, "@Mod=Echo@tp", full},
        {{{"tp", "testplugin"}}, 5, "@Mod=Echo@other", kMissing},  // never another plug-in's value
        {two, -1, "@Mod=Echo@tp", full},
        {two, -1, "@Mod=Echo@TP", full},
        {two, -1, "@Mod=Echo@m", ""},  // m has no field Echo: nothing, never its field 0
        {two, -1, "@Mod=Echo@nosuch", kMissing},  // no match: no plug-in
        {two, -1, "@Mod=@", "v0"},  // no plug-in named: slot 0, no field named: field 0
        {two, -1, "@Mod=Echo@tp->r", full},
        {two, -1, "@Mod=Echo@ tp", kMissing},  // a blank is part of the name
        {two, 1, "@Mod=Echo@tp", kMissing},  // only the first PluginCount slots are searched
        {{{"m", "testplugin_many"}, {"dup", "testplugin"}, {"DUP", "testplugin_single"}},
         -1, "@Mod=Echo@dup", ""},  // the last match wins: the one-field plug-in, which has no Echo
        {{{"m", "testplugin_many"}, {"my plug", "testplugin"}}, -1, "@Mod=Echo@my plug", full},
        {{{}, {"tp", "testplugin"}}, -1, "@Mod=Echo@tp", full},
        {{{}, {"tp", "testplugin"}}, -1, "@Mod=Echo@", kMissing},  // slot 0 is empty
        {{{"bad", "no such library"}, {"tp", "testplugin"}}, -1, "@Mod=Echo@bad", kMissing},
        {{{"bad", "no such library"}, {"tp", "testplugin"}}, -1, "@Mod=Echo@x", kMissing},
        {{{"off", "testplugin", false}}, -1, "@Mod=Echo@off", kMissing},
        {{{"nf", "testplugin_nofields"}}, -1, "@Mod=Echo@nf", " "},
    };
    for (const Case& c : cases) {
        PluginTable table = MakeTable(c.slots);
        EXPECT_EQ(Render(table, c.tmpl, {}, c.pluginCount).text, c.expected)
            << c.tmpl << " with " << c.slots.size() << " slots, count " << c.pluginCount;
    }
}

TEST_F(LineTest, EntryHandedToThePlugin) {
    ASSERT_FALSE(table_[0]->FieldsRead);
    EXPECT_EQ(Render(table_, "@Mod=Echo@tp").text, kSrc + "abcdef");
    EXPECT_TRUE(table_[0]->FieldsRead);  // read on the first value request

    Entry folder;
    folder.fileName = "sub" + d;
    folder.isDirectory = true;
    EXPECT_EQ(Render(table_, "@Mod=Echo@tp;|%N", folder).text, kSrc + "sub|sub" + d);

    Entry deep;
    deep.srcPath = d + std::string(300, 'p') + d;
    // A path that reaches a file is never cut, however deep the file lies.
    EXPECT_EQ(Render(table_, "@Mod=Echo@tp", deep).text, d + std::string(300, 'p') + d + "abcdef");
    deep.fileName = "sub" + d;
    deep.isDirectory = true;
    EXPECT_EQ(Render(table_, "@Mod=Echo@tp", deep).text, d + std::string(300, 'p') + d + "sub");
}

TEST_F(LineTest, Capacities) {
    Entry longName;
    longName.fileName = std::string(600, 'f');
    ExpectLines(table_, {
        {std::string(1024, '%'), std::string(512, '%'), false},
        // The template is cut first, leaving a lone '%' at its end.
        {std::string(1023, 'a') + "%N", std::string(1023, 'a'), false},
        {"%N%N", std::string(1024, 'f'), false},
        {"@Mod=%N;%N", std::string(1024, 'f'), false},
        {"@Mod=Unterminated@tp;Unterminated@tp", std::string(1024, 'x'), false},
    }, longName);

    // A template stored without SetTemplate is cut all the same.
    LineTemplate line;
    line.Template = std::string(1023, 'a') + "%N";
    ListingEntry prop;
    prop.FileName = "abc";
    bool empty = true;
    EXPECT_EQ(line.RenderLine(prop, 12, table_, false, empty), std::string(1023, 'a'));
    EXPECT_FALSE(empty);
}

}  // namespace

namespace {

// UTF-8 names: alignment, ranges and capacities count characters, a range never
// splits one, and bytes that are not UTF-8 (an old Latin-1 name) pass through.
TEST_F(LineTest, Utf8NamesCountCharacters) {
    struct Case {
        std::string fileName;
        std::string tmpl;
        int32_t maxRight;
        std::string expected;
    };
    const std::string resume = "r\xC3\xA9sum\xC3\xA9.txt";                   // 10 characters
    const std::string nihongo = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt";  // 7 characters
    [[maybe_unused]] const std::string latin1 = "caf\xE9.txt";  // 8 characters, not UTF-8
    const Case cases[] = {
        // résumé fits the ANSI code page, so the narrow plug-in gets it on Windows too.
        {resume, "@Mod=Name@tp->R", 12, " " + resume},
        {resume + "xx", "@Mod=Name@tp->R", 12, kTooLong},
        {resume, "@Mod=Name:2-3@tp", 12, "\xC3\xA9s"},
        {nihongo, "[%O]:2-3", 12, "\xE6\x9C\xAC\xE8\xAA\x9E"},
        {nihongo, "[%N]:3-", 12, "\xE8\xAA\x9E.txt"},
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x81.x", "[%O]:2-2", 12, "\xF0\x9F\x98\x81"},
#ifdef _WIN32
        // A name outside the code page, with no short name on disk: a file error.
        {nihongo, "@Mod=Name@tp->R", 12, ""},
#else
        // Linux hands names to narrow plug-ins as they are.
        {nihongo, "@Mod=Name@tp->R", 12, Spaces(4) + nihongo},
        {nihongo, "@Mod=Name:2-3@tp", 12, "\xE6\x9C\xAC\xE8\xAA\x9E"},
        {latin1, "@Mod=Name@tp->R", 12, Spaces(3) + latin1},
        {latin1, "[%O]:4-4", 12, "\xE9"},
        {latin1, "[%N]:2-5", 12, "af\xE9."},
#endif
    };
    for (const Case& c : cases) {
        Entry entry;
        entry.fileName = c.fileName;
        entry.maxRight = c.maxRight;
        EXPECT_EQ(Render(table_, c.tmpl, entry).text, c.expected) << c.fileName << " " << c.tmpl;
    }

    // The 1024 bound of a rendered template counts characters too.
    std::string e600;
    for (int i = 0; i < 600; ++i) e600 += "\xC3\xA9";
    Entry longName;
    longName.fileName = e600;
    std::string e1024;
    for (int i = 0; i < 1024; ++i) e1024 += "\xC3\xA9";
    EXPECT_EQ(Render(table_, "%N%N", longName).text, e1024);
    EXPECT_EQ(Render(table_, "@Mod=%N;%N", longName).text, e1024);
}

// A code of 128 or more is a character of the code page (the Western one here): the
// replacement finds and puts in that whole character, in both its cases, and leaves
// every other character whole, CJK ones whose UTF-8 holds the same byte included.
TEST(CharacterReplacement, CodesBeyondAsciiAreWholeCharacters) {
    PluginTable table = MakeTable({{"tw", "testplugin_wide"}});
    const std::string name = "Caf\xC3\xA9 \xC3\x89" "clair \xE9\x9B\xA3 \xC5\xA0\xC5\xA1 \xC2\xA9.txt";  // Café Éclair 難 Šš ©.txt
    const std::pair<std::string, std::string> cases[] = {
        {"233|101", "Cafe eclair \xE9\x9B\xA3 \xC5\xA0\xC5\xA1 \xC2\xA9.txt"},
        {"201|95", "Caf_ _clair \xE9\x9B\xA3 \xC5\xA0\xC5\xA1 \xC2\xA9.txt"},
        {"233|0", "Caf clair \xE9\x9B\xA3 \xC5\xA0\xC5\xA1 \xC2\xA9.txt"},
        {"138|95", "Caf\xC3\xA9 \xC3\x89" "clair \xE9\x9B\xA3 __ \xC2\xA9.txt"},
        {"169|67", "Caf\xC3\xA9 \xC3\x89" "clair \xE9\x9B\xA3 \xC5\xA0\xC5\xA1 C.txt"},
        {"32|233", "Caf\xC3\xA9\xC3\xA9\xC3\x89" "clair\xC3\xA9\xE9\x9B\xA3\xC3\xA9\xC5\xA0\xC5\xA1\xC3\xA9\xC2\xA9.txt"},
        {"99|233", "\xC3\xA9" "af\xC3\xA9 \xC3\x89\xC3\xA9lair \xE9\x9B\xA3 \xC5\xA0\xC5\xA1 \xC2\xA9.txt"},
        // The bytes of other characters are no characters of their own.
        {"163|95", name},  // 0xA3, the last byte of 難
        {"195|95", name},  // 0xC3, the first byte of é
    };
    for (const auto& [pair, expected] : cases) {
        Entry entry;
        entry.fileName = name;
        entry.strReplace = 1;
        entry.strReplaceValue = pair;
        EXPECT_EQ(Render(table, "@Mod=WName@tw", entry).text, expected) << pair;
    }
}

// A plug-in that answers only through ContentGetValueW: the name reaches it in
// UTF-16 and its wide texts (types 11 and 12) come back as UTF-8.
TEST(WideContentPlugin, ValuesThroughTheWideEntryPoint) {
    PluginTable table = MakeTable({{"tw", "testplugin_wide"}});
    const std::string snowman = "\xE6\x97\xA5\xE6\x9C\xAC \xE2\x98\x83.txt";  // 日本 ☃.txt
    const std::string emoji = "x\xF0\x9F\x98\x80.txt";
    struct Case {
        std::string fileName, tmpl, expected;
    } cases[] = {
        {snowman, "@Mod=WName@tw", snowman},
        {snowman, "@Mod=WText@tw", "text of " + snowman},
        {snowman, "@Mod=WEcho@tw", kSrc + snowman},
        {snowman, "@Mod=Units16@tw", "8"},
        {emoji, "@Mod=Units16@tw", "7"},  // a surrogate pair is two units
        {emoji, "@Mod=WName:2-2@tw", "\xF0\x9F\x98\x80"},
        {"plain.txt", "@Mod=WName@tw->R", Spaces(2) + "plain.txt"},
    };
    for (const Case& c : cases) {
        Entry entry;
        entry.fileName = c.fileName;
        EXPECT_EQ(Render(table, c.tmpl, entry).text, c.expected) << c.fileName << " " << c.tmpl;
    }
}

}  // namespace

namespace {

// Escaping reaches every value the template puts in (codes, ranges, plug-in fields)
// and never the template's own text; values side by side are one value.
TEST(LineEscaping, ValuesAreEscapedAndTextIsNot) {
    using fs::EscapeMode;
    PluginTable table = MakeTable({{"tp", "testplugin"}});
    struct Case {
        EscapeMode mode;
        std::string fileName, tmpl, expected;
    } cases[] = {
        {EscapeMode::None, "a,\"b\".txt", "\"%N\",x", "\"a,\"b\".txt\",x"},
        {EscapeMode::Csv, "a,\"b\".txt", "\"%N\",x", "\"\"a,\"\"b\"\".txt\"\",x"},
        {EscapeMode::Csv, "a,b", "@Mod=%N,;Name@tp;,;Length@tp", "\"a,b\",\"a,b\",3"},
        {EscapeMode::Csv, "a,b", "%P%N", "\"" + kSrc + "a,b\""},  // side by side: one cell
        {EscapeMode::Csv, "a,b", "@Mod=%D;Name@tp", "\"a,b\""},  // also across items
        {EscapeMode::Csv, "a,bcd", "[%N]:1-3", "\"a,b\""},  // the range cuts the value, then it is escaped
        {EscapeMode::Csv, "xa,bcd", "@Mod=Name:2-4@tp", "\"a,b\""},
        {EscapeMode::Csv, "ab", "%T%L%%% %#", "\t\r\n% ;"},  // fixed texts stay text
        {EscapeMode::Json, "say \"hi\"", "{\"n\":\"%N\",\"l\":;@Mod=Length@tp;}",
         "{\"n\":\"say \\\"hi\\\"\",\"l\":8}"},
        {EscapeMode::Json, "x", "@Mod=[\";Multi@tp;\"\"\"]\"", "[\"line1\\r\\nline2\"]"},
        {EscapeMode::Html, "<b>&", "<td>%N</td>", "<td>&lt;b&gt;&amp;</td>"},
        {EscapeMode::Xml, "a'b", "<e n='%O'/>", "<e n='a&#39;b'/>"},
        {EscapeMode::Markdown, "a|b", "| %N | ;@Mod=Multi@tp; |", "| a\\|b | line1<br>line2 |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpl + " / " + fs::EscapeModeName(c.mode));
        ListingEntry prop;
        prop.SrcPath = kSrc;
        prop.FileName = c.fileName;
        prop.PluginCount = int32_t(table.size());
        LineTemplate line;
        line.Escaping.mode = c.mode;
        line.SetTemplate(c.tmpl);
        bool allEmpty = true;
        EXPECT_EQ(line.RenderLine(prop, 12, table, false, allEmpty), c.expected);
    }
}

// A name's line break: its control picture without escaping; the format's own escape
// with it.
TEST(LineEscaping, LineBreaksInNamesTakeTheFormatsEscape) {
    using fs::EscapeMode;
    PluginTable table;
    const std::pair<EscapeMode, std::string> cases[] = {
        {EscapeMode::None, "a\xE2\x90\x8D\xE2\x90\x8A" "b"},
        {EscapeMode::Csv, "\"a\r\nb\""},
        {EscapeMode::Json, "\"a\\r\\nb\""},  // outside a string of the text: a string of its own
        {EscapeMode::Html, "a&#13;&#10;b"},
        {EscapeMode::Markdown, "a<br>b"},
    };
    for (const auto& [mode, expected] : cases) {
        ListingEntry prop;
        prop.FileName = "a\r\nb";
        LineTemplate line;
        line.Escaping.mode = mode;
        line.SetTemplate("%N");
        bool allEmpty = false;
        EXPECT_EQ(line.RenderLine(prop, 12, table, false, allEmpty), expected) << fs::EscapeModeName(mode);
    }
}

// The spreadsheet guard looks at the field's type: a plug-in's number is never
// guarded, a text is. The character replacement makes both start with '-'.
TEST(LineEscaping, CsvGuardSparesNumbers) {
    PluginTable table = MakeTable({{"tp", "testplugin"}});
    ListingEntry prop;
    prop.SrcPath = kSrc;
    prop.FileName = "1bcdefghijkl";  // 12 characters
    prop.PluginCount = int32_t(table.size());
    prop.StrReplace = 1;
    prop.StrReplaceValue = "49|45";  // '1' becomes '-'
    LineTemplate line;
    line.Escaping = {fs::EscapeMode::Csv, ',', true};
    line.SetTemplate("@Mod=Name@tp;,;Length@tp;,;Float@tp;,;%N");
    bool allEmpty = false;
    EXPECT_EQ(line.RenderLine(prop, 12, table, false, allEmpty), "'-bcdefghijkl,-2,3,1bcdefghijkl");
    line.Escaping.csvGuard = false;
    line.SetTemplate("@Mod=Name@tp;,;Length@tp;,;Float@tp;,;%N");
    EXPECT_EQ(line.RenderLine(prop, 12, table, false, allEmpty), "-bcdefghijkl,-2,3,1bcdefghijkl");
}

// The header's values too; its text stays.
TEST(LineEscaping, HeaderValues) {
    LineTemplate line;
    line.Escaping.mode = fs::EscapeMode::Csv;
    line.SetTemplate("path,%P");
    EXPECT_EQ(line.RenderHeaderText("a,b", "t"), "path,\"a,b\"");
    line.Escaping.mode = fs::EscapeMode::None;
    EXPECT_EQ(line.RenderHeaderText("a,b", "t"), "path,a,b");
}

// In json, the template's own quotes say where a value stands: inside a string it is
// the string's body, outside one a JSON value of its own, so an empty or textual value
// in a number's place still leaves valid JSON. The state carries from one part of a
// line to the next and ends with a line break of the text.
TEST(LineEscaping, JsonValuesOutsideStrings) {
    PluginTable table = MakeTable({{"tp", "testplugin"}});
    struct Case {
        std::string fileName;
        std::vector<std::string> parts;
        std::string expected;
    } cases[] = {
        {"ab", {"@Mod={\"n\":;Length@tp;}"}, "{\"n\":2}"},
        {"ab", {"@Mod={\"n\":;Empty@tp;}"}, "{\"n\":null}"},
        {"ab", {"@Mod={\"n\":;FileErr@tp;}"}, "{\"n\":null}"},
        {"ab", {"@Mod={\"n\":;Name@tp;}"}, "{\"n\":\"ab\"}"},
        {"ab", {"@Mod={\"n\":\";Empty@tp;\"\"\"}\""}, "{\"n\":\"\"}"},
        {"ab", {"{\"a\\\"\":\"%N\"}"}, "{\"a\\\"\":\"ab\"}"},   // an escaped quote in the text
        {"ab", {"{\"n\":\"", "%N", "\"}"}, "{\"n\":\"ab\"}"},      // string opened in an earlier part
        {"ab", {"\"%L", "%N"}, "\"\r\n\"ab\""},                    // a line break closes it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parts.front());
        ListingEntry prop;
        prop.SrcPath = kSrc;
        prop.FileName = c.fileName;
        prop.PluginCount = int32_t(table.size());
        LineTemplate line;
        line.Escaping.mode = fs::EscapeMode::Json;
        std::string text;
        for (const std::string& part : c.parts) {
            line.SetTemplate(part);
            bool allEmpty = false;
            text += line.RenderLine(prop, 12, table, false, allEmpty);
        }
        EXPECT_EQ(text, c.expected);
    }
}

// A value that reaches the capacity of a rendered line is cut before its escape, so
// the line never ends inside one.
TEST(LineEscaping, CutAtTheCapacityKeepsEscapesWhole) {
    PluginTable table;
    struct Case {
        fs::EscapeMode mode;
        std::string name;
        std::string prefix;
        std::string lastUnit;
    } cases[] = {
        {fs::EscapeMode::Html, std::string(400, '&'), "x", "&amp;"},
        {fs::EscapeMode::Json, std::string(600, '"'), "\"", "\\\""},
        {fs::EscapeMode::Markdown, std::string(600, '|'), "x", "\\|"},
        {fs::EscapeMode::Csv, std::string(700, '"'), "x", "\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fs::EscapeModeName(c.mode));
        ListingEntry prop;
        prop.FileName = c.name;
        LineTemplate line;
        line.Escaping.mode = c.mode;
        line.SetTemplate(c.prefix + "%N");
        bool allEmpty = false;
        const std::string text = line.RenderLine(prop, 12, table, false, allEmpty);
        ASSERT_LE(text.size(), LineTemplate::kResultCapacity);
        ASSERT_GE(text.size(), LineTemplate::kResultCapacity - c.lastUnit.size() - 1);
        // Every escape whole: the text after the prefix is made of whole units.
        const std::string body = text.substr(c.prefix.size());
        if (c.mode == fs::EscapeMode::Csv) {
            EXPECT_EQ(body.front(), '"');
            EXPECT_EQ(body.back(), '"');
            EXPECT_EQ(body.size() % 2, 0u) << "an odd quote: the cell is left open";
            continue;
        }
        EXPECT_EQ(body.size() % c.lastUnit.size(), 0u) << body.substr(body.size() - 8);
        EXPECT_EQ(body.substr(body.size() - c.lastUnit.size()), c.lastUnit);
    }
}

// "->ISO" and "->UTC" write a date or time of any plug-in in the one form every
// program reads, whatever the locale; a floating number gets a '.'. The plug-in is
// still found under its name.
TEST(LineTemplateModifiers, MachineReadableValues) {
    PluginTable table = MakeTable({{"tp", "testplugin"}});
    const std::string anyTime = "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}";
    struct Case {
        std::string tmpl;
        std::string expected;
    } cases[] = {
        {"@Mod=Stamp@tp->UTC", "2009-03-05 07:04:09"},
        {"@Mod=Stamp@tp->ISO->UTC", "2009-03-05 07:04:09"},
        {"@Mod=Date@tp->ISO", "2009-03-10"},
        {"@Mod=OldDate@tp->UTC", "0987-01-02"},
        {"@Mod=Time@tp->ISO", "07:04:09"},
        {"@Mod=Float@tp->ISO", "2.5"},
        {"@Mod=Tiny@tp->ISO", "1.5E-7"},
        {"@Mod=Length@tp->ISO", "10"},
        {"@Mod=Name@tp->ISO", "abcdefghij"},
        {"@Mod=Stamp:1-4@tp->UTC", "2009"},
        {"@Mod=Stamp@tp->UTC->R", "max length limit reached"},
    };
    for (const Case& c : cases) {
        const Rendered r = Render(table, c.tmpl, Entry{"abcdefghij"});
        EXPECT_EQ(r.text, c.expected) << c.tmpl;
    }
    // Local time: the same form, in the machine's zone.
    EXPECT_TRUE(std::regex_match(Render(table, "@Mod=Stamp@tp->ISO", Entry{"abcdefghij"}).text, std::regex(anyTime)));
    // A lower-case modifier is dropped from the name but changes nothing.
    EXPECT_NE(Render(table, "@Mod=Date@tp->iso", Entry{"abcdefghij"}).text, "2009-03-10");
}

}  // namespace
