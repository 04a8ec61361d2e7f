// The scheme store: the record's setters and their cuts, the 24 keys as written
// and as read, extended texts, and the list operations around RunTemp.
#include "SchemeStore.h"
#include "SchemeTextFiles.h"
#include "Platform.h"
#include "Profile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using fs::StringList;
using fs::SchemeStore;
using fstest::ReadFile;
using fstest::TempDir;
using fstest::WriteFile;

namespace {

// Gives each test its own temporary folder and a store whose FileName points at Scheme.ini inside
// it. dir is declared before scheme, so the folder exists by the time SetUp assigns the path.
class Store : public ::testing::Test {
protected:
    void SetUp() override { scheme.FileName = dir / "Scheme.ini"; }
    // Copies only FileName into a new store. Whatever a loaded store holds must then have come
    // through the file, not from the writer's fields.
    SchemeStore Fresh() const {
        SchemeStore s;
        s.FileName = scheme.FileName;
        return s;
    }
    // Reads the file as a list of lines, so tests can compare the exact key spellings and the
    // order the writer uses.
    StringList Lines() const { return fs::SplitLines(ReadFile(scheme.FileName)); }
    TempDir dir;
    SchemeStore scheme;
};

// ---- setters ----------------------------------------------------------------------

TEST(SchemeSetters, QuoteAfterCuttingTo255ThenCutToTheField) {
    // The lengths sit at the cuts. With its two quotes, 18 characters make 20 and fit the
    // Extension field. 19 characters make 21, so the closing quote is cut off. 300 characters pass
    // the 255 limit applied before quoting.
    const std::string s18(18, 'e'), s19(19, 'e'), s300(300, 't');
    // A pointer to member lets one loop drive Set through every text field and read the same field
    // back.
    struct Case {
        const char* what;
        std::string SchemeStore::*field;
        std::string arg, expected;
    } cases[] = {
        {"Use", &SchemeStore::Use, "abce", "\"abce\""},
        {"Extension 18", &SchemeStore::Extension, s18, "\"" + s18 + "\""},
        {"Extension 19", &SchemeStore::Extension, s19, "\"" + s19},
        {"Extension 25", &SchemeStore::Extension, s18 + "1234567",
         "\"" + s18 + "1"},
        {"Divider", &SchemeStore::Divider, " | ", "\" | \""},
        {"Name", &SchemeStore::Name, "%N", "\"%N\""},
        {"Header long", &SchemeStore::Header, s300,
         "\"" + std::string(255, 't') + "\""},
        {"before", &SchemeStore::Before, "b", "\"b\""},
        {"between", &SchemeStore::Between, "", "\"\""},
        {"wdxinfo", &SchemeStore::WdxInfo, "[=x]", "\"[=x]\""},
        {"after", &SchemeStore::After, "a\"q", "\"a\"q\""},
        {"footer", &SchemeStore::Footer, "-1", "\"-1\""},
        {"DirectoryText", &SchemeStore::DirectoryText, "%P", "\"%P\""},
        {"ExtensionList", &SchemeStore::ExtensionList, "jpg|png",
         "\"jpg|png\""},
        {"AdditionalText", &SchemeStore::AdditionalText, "--", "\"--\""},
        {"DisplayComment long", &SchemeStore::DisplayComment, s300,
         "\"" + std::string(255, 't') + "\""},
    };
    // Each case uses a new store, so one case's cut can't leak into the next. Extension 25 is
    // traced as follows: 25 characters are under 255 and are quoted to 27, then cut to 20. That
    // leaves the opening quote, 18 'e' and "1".
    for (const auto& c : cases) {
        SchemeStore s;
        s.Set(c.field, c.arg);
        // The inner quote in the "after" case stays as given, so Set wraps values in quotes
        // without escaping what is inside.
        EXPECT_EQ(s.*c.field, c.expected) << c.what;
    }
}

// SetStrReplace joins the two strings with a bar, quotes the pair and cuts it to 20. The flag is
// stored as passed.
TEST(SchemeSetters, StrReplaceQuotesTheWholePairAndCutsTo20) {
    SchemeStore s;
    s.SetStrReplace(1, "65", "66");
    EXPECT_EQ(s.StrReplace, 1);
    EXPECT_EQ(s.StrReplaceValue, "\"65|66\"");
    // Traced: 9 + 1 + 9 = 19 characters, 21 once quoted. The cut to 20 drops only the closing
    // quote.
    s.SetStrReplace(0, "123456789", "123456789");
    EXPECT_EQ(s.StrReplace, 0);
    EXPECT_EQ(s.StrReplaceValue, "\"123456789|123456789");
}

// ClearScheme resets all fourteen text fields and six options, and leaves the listed five as they
// were. The chained assignment first gives every text the value "old", so any text that clear
// skips would show up in the loop below.
TEST(SchemeSetters, ClearSchemeResetsTheTextsAndSomeOptions) {
    SchemeStore s;
    s.MaxRight = 40;
    s.RecursionDepth = 3;
    s.StrReplace = 1;
    s.StrReplaceValue = "\"65|66\"";
    s.Extended = 1;
    s.AddCounter = 1;
    s.SaveErrorLog = 0;
    s.DoNotWriteEmpty = 0;
    s.CounterLength = 4;
    s.IntervalNbr = 10;
    s.CounterPos = 2;
    s.Use = s.Extension = s.Divider = s.Name = s.Header = s.Before = s.Between = s.WdxInfo =
        s.After = s.Footer = s.DirectoryText = s.ExtensionList = s.AdditionalText =
            s.DisplayComment = "old";
    s.ClearScheme();
    // A cleared text holds two quote characters, the quoted form of an empty value, not an empty
    // string. That is why a cleared text is written to the file as key="".
    for (const std::string* t : {&s.Use, &s.Extension, &s.Divider, &s.Name, &s.Header, &s.Before,
                                 &s.Between, &s.WdxInfo, &s.After, &s.Footer, &s.DirectoryText,
                                 &s.ExtensionList, &s.AdditionalText, &s.DisplayComment})
        EXPECT_EQ(*t, "\"\"");
    EXPECT_EQ(s.AddCounter, 0);
    // SaveErrorLog and DoNotWriteEmpty are set to 1 by a clear, not 0, while the counter fields go
    // to 0.
    EXPECT_EQ(s.SaveErrorLog, 1);
    EXPECT_EQ(s.DoNotWriteEmpty, 1);
    EXPECT_EQ(s.CounterLength, 0);
    EXPECT_EQ(s.IntervalNbr, 0);
    EXPECT_EQ(s.CounterPos, 0);
    // Carried over from the scheme held before.
    EXPECT_EQ(s.MaxRight, 40);
    EXPECT_EQ(s.RecursionDepth, 3);
    EXPECT_EQ(s.StrReplace, 1);
    EXPECT_EQ(s.StrReplaceValue, "\"65|66\"");
    EXPECT_EQ(s.Extended, 1);
}

// ---- writing and loading -------------------------------------------------------------

TEST_F(Store, WriteSchemeWrites24KeysInOrderWithTheWritersSpelling) {
    // Set stores the quoted form, so each text key below appears in the file with its quotes.
    scheme.Set(&fs::SchemeStore::Use, "abcdefghijkl");
    scheme.Set(&fs::SchemeStore::Extension, ".htm");
    scheme.Set(&fs::SchemeStore::Divider, " | ");
    scheme.Set(&fs::SchemeStore::Header, "<table>");
    scheme.Set(&fs::SchemeStore::Before, "<tr>");
    scheme.Set(&fs::SchemeStore::Name, "%N");
    scheme.Set(&fs::SchemeStore::Between, "<td>");
    scheme.Set(&fs::SchemeStore::WdxInfo, "[=size]");
    scheme.Set(&fs::SchemeStore::After, "</tr>");
    scheme.Set(&fs::SchemeStore::Footer, "</table>");
    scheme.Set(&fs::SchemeStore::DirectoryText, "[%P]");
    scheme.Set(&fs::SchemeStore::ExtensionList, "jpg|png");
    scheme.Set(&fs::SchemeStore::AdditionalText, "---");
    scheme.DisplayComment = "line one\\nline two";  // as the comment editor stores it
    scheme.AddCounter = 1;
    scheme.DoNotWriteEmpty = 0;
    // SaveErrorLog is set to 7 but written as 1. CounterLength -3 is written as it is.
    scheme.SaveErrorLog = 7;
    scheme.MaxRight = 15;
    scheme.IntervalNbr = 10;
    scheme.CounterLength = -3;
    scheme.CounterPos = 2;
    scheme.RecursionDepth = 4;
    // This store's text fields receive their values only through Set or SetStrReplace, except
    // DisplayComment, which is assigned directly. So DisplayComment is the only text written
    // without quotes.
    scheme.SetStrReplace(1, "65", "66");
    scheme.WriteScheme("Html");
    // The expected list fixes both the order of the 24 keys and their spelling, mixed case
    // included. Texts come first, then DisplayComment, the numeric options, and strReplaceValue
    // ahead of strReplace.
    EXPECT_EQ(Lines(), (StringList{
                           "[Html]",
                           "use=\"abcdefghijkl\"",
                           "Extension=\".htm\"",
                           "Divider=\" | \"",
                           "header=\"<table>\"",
                           "before=\"<tr>\"",
                           "name=\"%N\"",
                           "between=\"<td>\"",
                           "wdxinfo=\"[=size]\"",
                           "after=\"</tr>\"",
                           "footer=\"</table>\"",
                           "DirectoryText=\"[%P]\"",
                           "ExtensionList=\"jpg|png\"",
                           "AdditionalText=\"---\"",
                           "DisplayComment=line one\\nline two",
                           "AddCounter=1",
                           "DoNotWriteEmpty=0",
                           "SaveErrorLog=1",
                           "MaxRight=15",
                           "IntervalNbr=10",
                           "CounterLength=-3",
                           "CounterPos=2",
                           "RecursionDepth=4",
                           "strReplaceValue=\"65|66\"",
                           "strReplace=1",
                       }));
}

TEST_F(Store, EveryFieldWithinItsCapacityMakesTheRoundTrip) {
    // 253 characters plus two quotes make 255, the limit reached before quoting.
    const std::string t253(253, 'w');  // the longest text a setter keeps whole
    scheme.Set(&fs::SchemeStore::Use, "ache");
    scheme.Set(&fs::SchemeStore::Extension, std::string(18, 'x'));
    // The quotes written around each value keep leading and trailing blanks, and the ';' and '='
    // inside values, through the file.
    scheme.Set(&fs::SchemeStore::Divider, "  ;  ");
    scheme.Set(&fs::SchemeStore::Name, "'single quoted'");
    scheme.Set(&fs::SchemeStore::Header, t253);
    scheme.Set(&fs::SchemeStore::Before, " lead");
    scheme.Set(&fs::SchemeStore::Between, "trail ");
    scheme.Set(&fs::SchemeStore::WdxInfo, "[=a.b]|[=c.d.e]");
    // "%extended" has no closing percent sign, so it is ordinary text. The Extended flag set to 1
    // below is reset to 0 by the load.
    scheme.Set(&fs::SchemeStore::After, "%extended");
    scheme.Set(&fs::SchemeStore::Footer, "f=g");
    scheme.Set(&fs::SchemeStore::DirectoryText, "dir ; text");
    scheme.Set(&fs::SchemeStore::ExtensionList, "a|b|c");
    scheme.Set(&fs::SchemeStore::AdditionalText, "\"inner\"");
    scheme.Set(&fs::SchemeStore::DisplayComment, t253);
    scheme.AddCounter = 1;
    scheme.DoNotWriteEmpty = 1;
    scheme.SaveErrorLog = 1;
    scheme.MaxRight = -8;
    scheme.CounterLength = 5;
    // The int extremes check that numeric keys are written and parsed back without loss.
    scheme.IntervalNbr = 2147483647;
    scheme.CounterPos = -2147483647 - 1;
    scheme.RecursionDepth = 0;
    scheme.SetStrReplace(1, "9", "32");
    scheme.WriteScheme("All fields");

    SchemeStore r = Fresh();
    r.Extended = 1;
    r.LoadScheme("all FIELDS");  // sections are matched ignoring case
    EXPECT_EQ(r.Use, "ache");
    EXPECT_EQ(r.Extension, std::string(18, 'x'));
    EXPECT_EQ(r.Divider, "  ;  ");
    EXPECT_EQ(r.Name, "'single quoted'");
    EXPECT_EQ(r.Header, t253);
    EXPECT_EQ(r.Before, " lead");
    EXPECT_EQ(r.Between, "trail ");
    EXPECT_EQ(r.WdxInfo, "[=a.b]|[=c.d.e]");
    EXPECT_EQ(r.After, "%extended");
    EXPECT_EQ(r.Footer, "f=g");
    EXPECT_EQ(r.DirectoryText, "dir ; text");
    EXPECT_EQ(r.ExtensionList, "a|b|c");
    EXPECT_EQ(r.AdditionalText, "\"inner\"");
    EXPECT_EQ(r.DisplayComment, t253);
    EXPECT_EQ(r.AddCounter, 1);
    EXPECT_EQ(r.DoNotWriteEmpty, 1);
    EXPECT_EQ(r.SaveErrorLog, 1);
    EXPECT_EQ(r.MaxRight, -8);
    EXPECT_EQ(r.CounterLength, 5);
    EXPECT_EQ(r.IntervalNbr, 2147483647);
    EXPECT_EQ(r.CounterPos, -2147483647 - 1);
    EXPECT_EQ(r.RecursionDepth, 0);
    EXPECT_EQ(r.StrReplace, 1);
    // The quoted pair written by SetStrReplace is read back without its quotes.
    EXPECT_EQ(r.StrReplaceValue, "9|32");
    EXPECT_EQ(r.Extended, 0);
}

TEST_F(Store, SetterCutsShowAfterARoundTrip) {
    const std::string s19(19, 'n');
    scheme.ClearScheme();
    // 19 characters quote to 21, and the cut to 20 keeps only the opening quote. That unmatched
    // quote is stored and comes back as part of the value.
    scheme.Set(&fs::SchemeStore::Extension, s19);
    // 300 characters are cut to 255 before quoting, so the round trip returns 255 'm'.
    scheme.Set(&fs::SchemeStore::Name, std::string(300, 'm'));
    scheme.WriteScheme("cut");
    SchemeStore r = Fresh();
    r.LoadScheme("cut");
    EXPECT_EQ(r.Extension, "\"" + s19);  // only the opening quote was stored
    EXPECT_EQ(r.Name, std::string(255, 'm'));
    EXPECT_EQ(r.Header, "");  // cleared texts are stored as "" and read back empty
    EXPECT_EQ(r.DisplayComment, "");
    // The key is present with the value "", so reading it gives an empty string rather than the
    // default passed in.
    EXPECT_EQ(profile::ReadString(scheme.FileName, "cut", "footer", "missing"), "");
    EXPECT_NE(ReadFile(scheme.FileName).find("footer=\"\""), std::string::npos);
    // ClearScheme set both flags to 1, and they survive the round trip.
    EXPECT_EQ(r.DoNotWriteEmpty, 1);
    EXPECT_EQ(r.SaveErrorLog, 1);
}

TEST_F(Store, LoadSchemeReadsTheWritersSpellingsAndCutsToCapacity) {
    // The section is written with CRLF line endings and keys in assorted cases. Each value is
    // either longer than its field or written in a notation the loader must interpret.
    WriteFile(scheme.FileName,
              "[s]\r\n"
              "use=\"" + std::string(30, 'u') + "\"\r\n"
              "EXTENSION=.txt\r\n"
              "divider='" + std::string(25, 'd') + "'\r\n"
              "header=H\r\n"
              "BEFORE=B\r\n"
              "name=" + std::string(1500, 'n') + "\r\n"
              "Between=D\r\n"
              "WDXINFO=E\r\n"
              "After=F\r\n"
              "Footer=G\r\n"
              "directorytext=K\r\n"
              "extensionlist=I\r\n"
              "additionaltext=J\r\n"
              "displaycomment=" + std::string(400, 'c') + "\r\n"
              "addcounter=1\r\n"
              "donotwriteempty=-5\r\n"
              "saveerrorlog=0x0\r\n"
              "maxright=0x20\r\n"
              "intervalnbr=3\r\n"
              "counterlength=2\r\n"
              "counterpos=1\r\n"
              "recursiondepth=9\r\n"
              "strReplaceValue=" + std::string(30, 'r') + "\r\n"
              "strReplace=1\r\n");
    // "S" finds the section "[s]", so section names are matched ignoring case.
    scheme.LoadScheme("S");
    // Double quotes around use are stripped before the cut to 20. The 25-character divider comes
    // back as 20 'd' with no single quote, so single quotes are stripped as well.
    EXPECT_EQ(scheme.Use, std::string(20, 'u'));
    EXPECT_EQ(scheme.Extension, ".txt");
    EXPECT_EQ(scheme.Divider, std::string(20, 'd'));
    EXPECT_EQ(scheme.Header + scheme.Before + scheme.Between + scheme.WdxInfo + scheme.After +
                  scheme.Footer + scheme.DirectoryText + scheme.ExtensionList + scheme.AdditionalText,
              "HBDEFGKIJ");
    // Name keeps 1024 characters and DisplayComment 260, while most other texts stop at 20 or 255.
    EXPECT_EQ(scheme.Name, std::string(1024, 'n'));
    EXPECT_EQ(scheme.DisplayComment, std::string(260, 'c'));
    EXPECT_EQ(scheme.AddCounter, 1);
    // donotwriteempty=-5 loads as 1 and saveerrorlog=0x0 as 0. maxright=0x20 loads as 32, so hex
    // notation is parsed.
    EXPECT_EQ(scheme.DoNotWriteEmpty, 1);
    EXPECT_EQ(scheme.SaveErrorLog, 0);
    EXPECT_EQ(scheme.MaxRight, 32);
    EXPECT_EQ(scheme.IntervalNbr, 3);
    EXPECT_EQ(scheme.CounterLength, 2);
    EXPECT_EQ(scheme.CounterPos, 1);
    EXPECT_EQ(scheme.RecursionDepth, 9);
    EXPECT_EQ(scheme.StrReplaceValue, std::string(20, 'r'));
    EXPECT_EQ(scheme.StrReplace, 1);
}

TEST_F(Store, AMissingSchemeOrBadValuesGiveTheDefaults) {
    std::string binary;
    // Fills 2000 bytes of generated content, used as a file that is not a valid scheme file.
    for (int i = 0; i < 2000; ++i) binary += char((i * 37) % 256);
    const std::pair<const char*, std::string> files[] = {
        {"no such section", "[other]\nuse=abc\nMaxRight=5\n"},
        {"numbers that are not numbers",
         "[s]\nAddCounter=yes\nMaxRight=wide\nRecursionDepth=\nCounterPos=1.5\nstrReplace=on\n"},
        {"binary", binary},
        {"empty", ""},
    };
    // Each file is tried on a new store whose fields first hold stale values. A field that the
    // load left untouched would then fail the checks.
    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        WriteFile(scheme.FileName, bytes);
        SchemeStore s = Fresh();
        s.Set(&fs::SchemeStore::Use, "stale");
        s.Set(&fs::SchemeStore::Name, "stale");
        s.Set(&fs::SchemeStore::DisplayComment, "stale");
        s.SetStrReplace(1, "1", "2");
        s.Extended = 1;
        s.AddCounter = s.DoNotWriteEmpty = s.SaveErrorLog = 1;
        s.CounterLength = s.IntervalNbr = s.CounterPos = 7;
        s.LoadScheme("s");
        // Every text, StrReplaceValue included, reads empty when its key is missing or the section
        // is not found.
        for (const std::string* t : {&s.Use, &s.Extension, &s.Divider, &s.StrReplaceValue, &s.Name,
                                     &s.Header, &s.Before, &s.Between, &s.WdxInfo, &s.After,
                                     &s.Footer, &s.ExtensionList, &s.AdditionalText,
                                     &s.DirectoryText, &s.DisplayComment})
            EXPECT_EQ(*t, "");
        EXPECT_EQ(s.AddCounter + s.DoNotWriteEmpty + s.SaveErrorLog + s.StrReplace + s.Extended, 0);
        // MaxRight defaults to 12 and RecursionDepth to 1. The other numbers default to 0,
        // including values such as "wide", "" and "1.5" that do not parse.
        EXPECT_EQ(s.MaxRight, 12);
        EXPECT_EQ(s.RecursionDepth, 1);
        EXPECT_EQ(s.CounterPos, 0);
        EXPECT_EQ(s.CounterLength, 0);
        EXPECT_EQ(s.IntervalNbr, 0);
    }
    // A file that does not exist at all yields the same defaults.
    SchemeStore absent;
    absent.FileName = dir / "absent.ini";
    absent.LoadScheme("s");
    EXPECT_EQ(absent.MaxRight, 12);
    EXPECT_EQ(absent.RecursionDepth, 1);
}

TEST_F(Store, WriteSchemeKeepsOtherKeysAndTheSpellingFound) {
    // The keep section already spells its key "Use" and holds a key the store does not know.
    WriteFile(scheme.FileName, "[first]\nx=1\n\n[keep]\nUse=old\nMyOwnKey=stays\n");
    scheme.ClearScheme();
    scheme.Set(&fs::SchemeStore::Use, "c");
    scheme.WriteScheme("keep");
    scheme.WriteScheme("new one");
    const StringList lines = Lines();
    // After writing, the file reads "[first]", "x=1", a blank line, "[keep]", then the keys of
    // keep.
    ASSERT_GE(lines.size(), 8u);
    // The existing key is replaced where it stood, keeping the file's spelling. Keys it did not
    // have are appended after MyOwnKey.
    EXPECT_EQ(lines[4], "Use=\"c\"");  // replaced in place under the file's spelling
    EXPECT_EQ(lines[5], "MyOwnKey=stays");
    EXPECT_EQ(lines[6], "Extension=\"\"");
    // The new section is appended after the existing ones.
    EXPECT_EQ(profile::ReadSections(scheme.FileName),
              (StringList{"first", "keep", "new one"}));
    // The 24 written keys plus MyOwnKey make 25. The new section has exactly the 24, since the
    // cleared escaping settings add no keys.
    EXPECT_EQ(profile::ReadSectionKeys(scheme.FileName, "keep").size(), 25u);
    EXPECT_EQ(profile::ReadSectionKeys(scheme.FileName, "new one").size(), 24u);
}

// ---- extended texts ---------------------------------------------------------------------

TEST_F(Store, ExtendedTextsJoinTheNamedKeys) {
    // Each case puts a different wdxinfo value beside the same set of lookup keys. For example,
    // "%extended%|p1|p2" joins p1=ab and p2=cd into "abcd".
    struct Case {
        const char* what;
        std::string value, expected;
        bool extended;
    } cases[] = {
        {"two keys", "%extended%|p1|p2", "abcd", true},
        {"marker in capitals is literal", "%EXTENDED%|p1|p2", "%EXTENDED%|p1|p2", false},
        {"text before the marker joins the first key", "x%extended%|k1", "xk1 value", true},
        {"blanks separate keys too", "%extended%|a b|c", "ABC", true},
        {"every marker goes, in any case", "%extended%|p1|%Extended%|p2", "abcd", true},
        {"missing keys are empty", "%extended%|p1|nope|p2", "abcd", true},
        {"empty key list", "%extended%|", "", true},
        {"values are not expanded again", "%extended%|nested", "%extended%|p1", true},
        {"the text stops at 1024", "%extended%|long|long", std::string(1024, 'L'), true},
    };
    // A marker is recognised only in lower case. Once it is found, every marker in any case is
    // removed. "x%extended%|k1" then names the key "xk1", and blanks split "a b|c" into three
    // keys.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(scheme.FileName, "[s]\n"
                                   "wdxinfo=" + c.value + "\n"
                                   "p1=ab\np2=cd\n"
                                   "xk1=xk1 value\n"
                                   "a=A\nb=B\nc=C\n"
                                   "nested=%extended%|p1\n"
                                   "long=" + std::string(700, 'L') + "\n");
        // One store serves all cases. Because the capitals case follows a case that set Extended
        // to 1 and expects 0, each load must reset the flag.
        scheme.LoadScheme("s");
        // The long case joins two 700-character values, 1400 in all, and keeps the first 1024. The
        // nested case shows a looked-up value is not expanded a second time.
        EXPECT_EQ(scheme.WdxInfo, c.expected);
        EXPECT_EQ(scheme.Extended, c.extended ? 1 : 0);
    }
}

TEST_F(Store, EveryExtendableTextExpandsAndOthersDoNot) {
    // The marker is placed in ten text keys to separate the seven that expand from the three that
    // never do.
    WriteFile(scheme.FileName, "[s]\n"
                               "Header=%extended%|k\nbefore=%extended%|k\nbetween=%extended%|k\n"
                               "wdxinfo=%extended%|k\nafter=%extended%|k\nfooter=%extended%|k\n"
                               "DirectoryText=%extended%|k\n"
                               "Name=%extended%|k\nAdditionalText=%extended%|k\n"
                               "ExtensionList=%extended%|k\nk=V\n");
    scheme.LoadScheme("s");
    EXPECT_EQ(scheme.Header + scheme.Before + scheme.Between + scheme.WdxInfo + scheme.After +
                  scheme.Footer + scheme.DirectoryText,
              "VVVVVVV");
    // Name, AdditionalText and ExtensionList keep the marker as literal text.
    EXPECT_EQ(scheme.Name, "%extended%|k");
    EXPECT_EQ(scheme.AdditionalText, "%extended%|k");
    EXPECT_EQ(scheme.ExtensionList, "%extended%|k");
    EXPECT_EQ(scheme.Extended, 1);
}

// ---- copy, delete, lists ---------------------------------------------------------------

TEST_F(Store, CopySchemeSectionRequotesEveryValue) {
    // RunTemp already holds a key the source lacks and an old use value, so the test shows both
    // what is kept and what is overwritten.
    WriteFile(scheme.FileName, "[src]\n"
                               "use=\"ab\"\n"
                               "header=\"  padded  \"\n"
                               "plain=text\n"
                               "inner=\"\"quoted\"\"\n"
                               "[RunTemp]\n"
                               "onlyintarget=1\n"
                               "use=old\n");
    // Every source value is written to the target wrapped in quotes. Values that were already
    // quoted look the same in the file, while plain=text gains quotes.
    scheme.CopySchemeSection("src", "RunTemp");
    // The source section is left unchanged. The target keeps onlyintarget, and its use is
    // overwritten in place.
    EXPECT_EQ(Lines(), (StringList{"[src]", "use=\"ab\"", "header=\"  padded  \"", "plain=text",
                                   "inner=\"\"quoted\"\"", "[RunTemp]", "onlyintarget=1",
                                   "use=\"ab\"", "header=\"  padded  \"", "plain=\"text\"",
                                   "inner=\"\"quoted\"\""}));
    // Loading the copy strips the quotes again, and the padding inside them survives.
    scheme.LoadScheme("RunTemp");
    EXPECT_EQ(scheme.Use, "ab");
    EXPECT_EQ(scheme.Header, "  padded  ");
}

TEST_F(Store, DeleteSchemeRemovesOneSection) {
    WriteFile(scheme.FileName, "[a]\nuse=x\n[b]\nuse=y\n[c]\nuse=z\n");
    // "B" removes section b, so deletion matches names ignoring case. A name that is not present
    // changes nothing.
    scheme.DeleteScheme("B");
    scheme.DeleteScheme("never there");
    EXPECT_EQ(profile::ReadSections(scheme.FileName), (StringList{"a", "c"}));
    EXPECT_EQ(profile::ReadString(scheme.FileName, "c", "use", ""), "z");
}

TEST_F(Store, ListsLeaveOutRunTempExceptTheExtensionList) {
    // RunTemp sits between two ordinary schemes. Scheme a spells its key in lower case and quotes
    // the value.
    WriteFile(scheme.FileName, "[b]\nExtension=.b\nDisplayComment=bee\n"
                               "[RunTemp]\nExtension=.run\nDisplayComment=handed over\n"
                               "[a]\nextension=\".a\"\n");
    StringList schemes = {"C0", "aa"};
    // The result shows the sort ignores case, since "C0" comes after "b", and that RunTemp is left
    // out.
    scheme.ListSchemes(schemes);  // appends, then sorts what it holds
    EXPECT_EQ(schemes, (StringList{"a", "aa", "b", "C0"}));

    StringList names = {"stale"}, extensions;
    // The names list is emptied first, as "stale" shows. Both lists keep file order, include
    // RunTemp and strip the quotes from ".a".
    scheme.ListSchemeExtensions(names, extensions);
    EXPECT_EQ(names, (StringList{"b", "RunTemp", "a"}));
    EXPECT_EQ(extensions, (StringList{".b", ".run", ".a"}));

    StringList comments;
    // Entries take the form name=comment. A scheme without a comment gives "a=", and RunTemp is
    // left out.
    scheme.ListComments(comments);
    EXPECT_EQ(comments, (StringList{"b=bee", "a="}));

    // SchemeExists matches case exactly, is false for the reserved RunTemp, and is false for an
    // empty name.
    const std::pair<const char*, bool> exists[] = {
        {"a", true}, {"A", false}, {"b", true}, {"RunTemp", false}, {"c", false}, {"", false}};
    for (const auto& [name, expected] : exists) EXPECT_EQ(scheme.SchemeExists(name), expected) << name;
}

TEST_F(Store, OnlyTheExactNameRunTempIsReserved) {
    // Only the exact spelling RunTemp is reserved. "runtemp" differs in case, so it is listed and
    // reported as existing.
    WriteFile(scheme.FileName, "[runtemp]\nExtension=.r\n[Z]\n");
    StringList schemes;
    scheme.ListSchemes(schemes);
    EXPECT_EQ(schemes, (StringList{"runtemp", "Z"}));
    EXPECT_TRUE(scheme.SchemeExists("runtemp"));
    EXPECT_FALSE(scheme.SchemeExists("RunTemp"));
}

TEST_F(Store, AMissingFileHasNoSchemes) {
    scheme.FileName = dir / "absent.ini";
    // names starts non-empty to show that the extension listing empties it even when there is no
    // file to read.
    StringList schemes, names = {"stale"}, extensions, comments;
    scheme.ListSchemes(schemes);
    scheme.ListSchemeExtensions(names, extensions);
    scheme.ListComments(comments);
    EXPECT_TRUE(schemes.empty() && names.empty() && extensions.empty() && comments.empty());
    EXPECT_FALSE(scheme.SchemeExists("a"));
    // Deleting from a missing file does not create it.
    scheme.DeleteScheme("a");
    EXPECT_FALSE(plat::FileExists(scheme.FileName));
}

TEST_F(Store, ARefusedWriteNamesTheSchemeFile) {
    // The folder does not exist, so the write cannot succeed.
    scheme.FileName = dir / "missing folder/Scheme.ini";
    scheme.ClearScheme();
    // WriteScheme must throw profile::WriteError. Reaching FAIL means nothing was thrown.
    try {
        scheme.WriteScheme("s");
        FAIL() << "writing into a missing folder must be refused";
    } catch (const profile::WriteError& e) {
        // The message must contain the scheme file's path.
        EXPECT_NE(std::string(e.what()).find(scheme.FileName), std::string::npos) << e.what();
    }
}

}  // namespace

namespace {

// Each case adds escaping keys to a minimal section. Mode names are matched ignoring case and
// quotes, and an unknown name such as yaml falls back to None.
TEST_F(Store, EscapingKeysAreReadWithTheirDefaults) {
    using fs::EscapeMode;
    // The separator accepts ";" and the word "tab", but not "|", which gives ','. The guard is
    // true only for "1" among the values tried here.
    struct Case {
        const char* keys;
        EscapeMode mode;
        char separator;
        bool guard;
    } cases[] = {
        {"", EscapeMode::None, ',', false},
        {"Escape=csv\n", EscapeMode::Csv, ',', false},
        {"escape=\"JSON\"\n", EscapeMode::Json, ',', false},
        {"Escape=html\n", EscapeMode::Html, ',', false},
        {"Escape=xml\n", EscapeMode::Xml, ',', false},
        {"Escape=markdown\n", EscapeMode::Markdown, ',', false},
        {"Escape=yaml\n", EscapeMode::None, ',', false},
        {"Escape=csv\nCsvSeparator=;\nCsvGuard=1\n", EscapeMode::Csv, ';', true},
        {"Escape=csv\nCsvSeparator=tab\n", EscapeMode::Csv, '\t', false},
        {"Escape=csv\nCsvSeparator=|\nCsvGuard=x\n", EscapeMode::Csv, ',', false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        WriteFile(scheme.FileName, std::string("[s]\nUse=c\n") + c.keys);
        SchemeStore s = Fresh();
        // The preset Xml mode and true guard must both be replaced by what the file says, or by
        // the defaults.
        s.Escaping.mode = EscapeMode::Xml;  // a previous scheme's value never survives
        s.Escaping.csvGuard = true;
        s.LoadScheme("s");
        EXPECT_EQ(s.Escaping.mode, c.mode);
        EXPECT_EQ(s.Escaping.csvSeparator, c.separator);
        EXPECT_EQ(s.Escaping.csvGuard, c.guard);
    }
}

TEST_F(Store, EscapingKeysAreWrittenOnlyWhenTheySaySomething) {
    // A scheme file without the keys is written back without them.
    WriteFile(scheme.FileName, "[s]\nUse=c\n");
    // The section has no escaping keys, and writing it back must add none. No line may contain
    // "Csv", and the file must not contain "Escape".
    scheme.LoadScheme("s");
    scheme.WriteScheme("s");
    for (const std::string& line : Lines())
        EXPECT_EQ(line.find("Csv"), std::string::npos) << line;
    EXPECT_EQ(ReadFile(scheme.FileName).find("Escape"), std::string::npos);

    // A non-default setting is written and read back. The tab separator is stored as the word
    // "tab".
    scheme.Escaping = {fs::EscapeMode::Csv, '\t', true};
    scheme.WriteScheme("t");
    SchemeStore back = Fresh();
    back.LoadScheme("t");
    EXPECT_EQ(back.Escaping.mode, fs::EscapeMode::Csv);
    EXPECT_EQ(back.Escaping.csvSeparator, '\t');
    EXPECT_TRUE(back.Escaping.csvGuard);
    EXPECT_EQ(profile::ReadString(scheme.FileName, "t", "CsvSeparator", ""), "tab");

    // Keys that were there are set back, never left saying what the scheme no longer does.
    back.Escaping = {};
    // Section t now holds escaping keys, so writing default settings must overwrite them. Loading
    // again then gives None, ',' and false.
    back.WriteScheme("t");
    SchemeStore again = Fresh();
    again.LoadScheme("t");
    EXPECT_EQ(again.Escaping.mode, fs::EscapeMode::None);
    EXPECT_EQ(again.Escaping.csvSeparator, ',');
    EXPECT_FALSE(again.Escaping.csvGuard);
}

// HeaderFile= and FooterFile= are read as written (paths are never cut), written back
// only by a scheme that has them, and cleared with the record.
TEST_F(Store, TextFileKeysAreKeptOnlyWhereTheyWere) {
    // The path is well over 255 characters. The test checks it is kept whole on load and on write.
    const std::string longPath = std::string(300, 'p') + "/page.html";
    WriteFile(scheme.FileName, "[plain]\nUse=c\n[page]\nUse=ac\nHeaderFile=" + longPath + "\nFooterFile=end.html\n");
    scheme.LoadScheme("page");
    EXPECT_EQ(scheme.HeaderFile, longPath);
    EXPECT_EQ(scheme.FooterFile, "end.html");
    // Writing a new section carries both file keys across.
    scheme.WriteScheme("copy");
    EXPECT_EQ(profile::ReadString(scheme.FileName, "copy", "HeaderFile", ""), longPath);
    EXPECT_EQ(profile::ReadString(scheme.FileName, "copy", "FooterFile", ""), "end.html");

    SchemeStore plain = Fresh();
    plain.LoadScheme("page");
    plain.LoadScheme("plain");  // a previous scheme's files never survive
    EXPECT_EQ(plain.HeaderFile, "");
    // [plain] comes before [page] in the file, so the substring between the two headers is the
    // plain section. It must contain no key with "File" in it.
    plain.WriteScheme("plain");
    const std::string text = ReadFile(scheme.FileName);
    const std::string plainSection = text.substr(text.find("[plain]"), text.find("[page]") - text.find("[plain]"));
    EXPECT_EQ(plainSection.find("File"), std::string::npos) << plainSection;

    // ClearScheme empties both file names.
    scheme.ClearScheme();
    EXPECT_EQ(scheme.HeaderFile, "");
    EXPECT_EQ(scheme.FooterFile, "");
}

// A text file of a scheme lies in the scheme file's folder or below it; anything
// else is refused with a message naming what was written.
TEST_F(Store, TextFilesResolveBesideTheSchemeFileOnly) {
    // folder comes from ExtractFilePath with a trailing delimiter. Expected paths are built from
    // it with the platform delimiter d.
    const std::string d(1, plat::PathDelim());
    const std::string folder = fs::ExtractFilePath(scheme.FileName);
    struct Case {
        std::string value;
        std::string path;  // empty: refused
    } cases[] = {
        {"page.html", folder + "page.html"},
        {"html/page.html", folder + "html" + d + "page.html"},
        {"html\\page.html", folder + "html" + d + "page.html"},
        {"./page.html", folder + "page.html"},
        {"", ""},
        {"/etc/passwd", ""},
        {"\\\\server\\share\\x", ""},
        {"\\x.html", ""},
        {"C:\\x.html", ""},
        {"c:x.html", ""},
        {"../x.html", ""},
        {"html/../../x.html", ""},
        {"html\\..\\x.html", ""},
        {"..", ""},
    };
    // Accepted values are relative names in or below the folder. Either slash becomes d and a
    // leading "./" is dropped. Refused values are empty, rooted, network, drive-lettered, or
    // contain "..", even "html\..\x.html", which would land back inside the folder.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::string path, error;
        const bool ok = fs::ResolveSchemeTextFile(scheme.FileName, c.value, path, error);
        EXPECT_EQ(ok, !c.path.empty());
        // When a value is refused, the error quotes it as written.
        if (ok) EXPECT_EQ(path, c.path);
        else EXPECT_NE(error.find("\"" + c.value + "\""), std::string::npos) << error;
    }
}

// The run reads both files; a missing one is named, with the value that named it.
TEST_F(Store, TextFilesAreReadForARun) {
    // head.html starts with a UTF-8 byte order mark, and its text holds a placeholder and
    // non-ASCII bytes.
    fstest::MakeDir(dir / "html");
    WriteFile(dir / "html/head.html", "\xEF\xBB\xBF<p>h\xC3\xA9" "ad %O</p>\n");
    WriteFile(scheme.FileName, "[s]\nUse=ag\nHeaderFile=html/head.html\nFooterFile=foot.html\n[t]\nUse=a\n");
    scheme.LoadScheme("s");
    std::string error;
    // foot.html does not exist yet, so loading fails. The error names the resolved path and says
    // "not found".
    EXPECT_FALSE(fs::LoadSchemeTextFiles(scheme, error));
    EXPECT_NE(error.find(fs::ExtractFilePath(scheme.FileName) + "foot.html"), std::string::npos) << error;
    EXPECT_NE(error.find("not found"), std::string::npos) << error;
    // 2000 bytes is more than any scheme text field holds, which shows the file texts are not cut
    // to a field size.
    WriteFile(dir / "foot.html", std::string(2000, 'f'));
    EXPECT_TRUE(fs::LoadSchemeTextFiles(scheme, error)) << error;
    EXPECT_EQ(scheme.HeaderFileText, "<p>h\xC3\xA9" "ad %O</p>\n") << "the byte order mark is no part of the text";
    EXPECT_EQ(scheme.FooterFileText, std::string(2000, 'f')) << "longer than any scheme value";
    // One byte past kSchemeTextFileCapacity is refused, with an error that mentions "1 MiB".
    WriteFile(dir / "foot.html", std::string(fs::kSchemeTextFileCapacity + 1, 'f'));
    EXPECT_FALSE(fs::LoadSchemeTextFiles(scheme, error));
    EXPECT_NE(error.find("1 MiB"), std::string::npos) << error;
    // Scheme t names no files. Loading its texts succeeds and leaves HeaderFileText empty.
    scheme.LoadScheme("t");
    EXPECT_TRUE(fs::LoadSchemeTextFiles(scheme, error));
    EXPECT_EQ(scheme.HeaderFileText, "");
}

#ifndef _WIN32
// What a name in the scheme's folder leads to decides, not how it is spelled: a link out
// of the folder, a FIFO, a device and a folder are refused with the reason, each at once
// (a FIFO would block the open, a device read without end); a file is read to 1 MiB, by
// its byte order mark. A link that stays inside the folder is as good as the file.
TEST_F(Store, TextFilesAreRegularFilesInsideTheFolderOnly) {
    // This test is POSIX only. Each entry in the scheme folder covers one case: a link to a file
    // outside, a link to a folder outside, a link to a device, links that stay inside, a dangling
    // link and a FIFO.
    TempDir elsewhere;
    WriteFile(elsewhere / "secret.txt", "secret");
    fstest::MakeDir(dir / "html");
    WriteFile(dir / "html/real.html", "real");
    // exact.html holds exactly the capacity and over.html one byte more, to pin the limit to the
    // byte.
    const std::string mib(fs::kSchemeTextFileCapacity, 'm');
    WriteFile(dir / "exact.html", mib);
    WriteFile(dir / "over.html", mib + "m");
    // be.html and le.html each begin with a byte order mark. Both must read to the same UTF-8 text
    // given in their cases.
    WriteFile(dir / "be.html", std::string("\xFE\xFF\0<\0\xE9\x65\xE5\xD8\x3D\xDE\x00", 12));
    WriteFile(dir / "le.html", std::string("\xFF\xFE<\0\xE9\0\xE5\x65\x3D\xD8\x00\xDE", 12));
    ASSERT_EQ(symlink((elsewhere / "secret.txt").c_str(), (dir / "page.html").c_str()), 0);
    ASSERT_EQ(symlink(elsewhere.path().c_str(), (dir / "etc").c_str()), 0);
    // zero.html is refused as outside the folder before its type is looked at.
    ASSERT_EQ(symlink("/dev/zero", (dir / "zero.html").c_str()), 0);
    // Relative link targets resolve inside the folder, so the alias and the inside link lead to
    // the real file.
    ASSERT_EQ(symlink("html/real.html", (dir / "alias.html").c_str()), 0);
    ASSERT_EQ(symlink("html", (dir / "inside").c_str()), 0);
    ASSERT_EQ(symlink("gone.html", (dir / "dangling.html").c_str()), 0);
    ASSERT_EQ(mkfifo((dir / "hf.fifo").c_str(), 0600), 0);

    const char* const kOutside = "is outside the scheme's folder";
    const char* const kNotRegular = "is not a regular file";
    // refusal holds the reason the error must contain. An empty text in a refused case is never
    // compared.
    struct Case {
        std::string value;
        const char* refusal;  // nullptr: read
        std::string text;
    } cases[] = {
        {"page.html", kOutside, ""},
        {"etc/secret.txt", kOutside, ""},
        {"zero.html", kOutside, ""},
        {"hf.fifo", kNotRegular, ""},
        {"html", kNotRegular, ""},
        {"inside", kNotRegular, ""},
        {"none.html", "was not found", ""},
        {"dangling.html", "was not found", ""},
        {"over.html", "is larger than 1 MiB", ""},
        {"exact.html", nullptr, mib},
        {"be.html", nullptr, "<\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80"},
        {"le.html", nullptr, "<\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80"},
        {"alias.html", nullptr, "real"},
        {"inside/real.html", nullptr, "real"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Each case runs under fstest::Watchdog, given 10 and a label naming the file. A FIFO or
        // device read that never returned is then tied to its case.
        const fstest::Watchdog watchdog(10, "reading the scheme's file " + c.value);
        // text starts as "before". exact.html matching the capacity exactly shows that a
        // successful read replaces the text rather than appending to it.
        std::string text = "before", error;
        const bool read = fs::ReadSchemeTextFile(scheme.FileName, c.value, text, error);
        EXPECT_EQ(read, c.refusal == nullptr) << error;
        if (read) {
            EXPECT_EQ(text, c.text);
        } else {
            // Each refusal quotes the value as written and states its reason.
            EXPECT_NE(error.find("\"" + c.value + "\""), std::string::npos) << error;
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
        }
    }
}
#endif

}  // namespace
