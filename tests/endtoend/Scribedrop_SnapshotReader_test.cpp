// The strict reader of snapshots: the lines the ready schemes write and the JSON they
// may hold (escapes, surrogate pairs, numbers as written), each line that is not such
// an object refused with the reason, and a file's bad line named by file and number.
#include "SnapshotReader.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using scribedrop::ParseSnapshotLine;
using scribedrop::SnapshotEntry;

TEST(SnapshotReader, LinesOfTheSnapshotShape) {
    struct Case {
        const char* line;
        SnapshotEntry expected;
    } cases[] = {
        {R"({"path":"data/a.txt","type":"file","size":12,"modified":"2009-03-05T07:04:09.5Z","sha256":"ab12"})",
         {"data/a.txt", "file", "12", "2009-03-05T07:04:09.5Z", "ab12", true}},
        {R"({"path":"data/","type":"folder","size":null,"modified":"2009-03-05T07:04:09Z","sha256":null})",
         {"data/", "folder", "", "2009-03-05T07:04:09Z", "", true}},
        // A quick snapshot has no sha256 member at all.
        {R"({"path":"q","type":"file","size":0,"modified":"2009-03-05T07:04:09Z"})", {"q", "file", "0", "2009-03-05T07:04:09Z", "", false}},
        // Every escape of JSON, and a character past the first plane as a surrogate pair.
        {R"({"path":"a\"b\\c\/d\be\ff\ng\rh\ti\u00e9\u20ac\ud83d\ude00\u0041","type":"file"})",
         {"a\"b\\c/d\be\ff\ng\rh\ti\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" "A", "file", "", "", "", false}},
        // Blanks between the tokens, members in any order, others ignored, numbers as written.
        {" { \"line\" : 7 , \"type\" : \"link\" , \"size\" : -1.5e+3 , \"path\" : \"x\" } ",
         {"x", "link", "-1.5e+3", "", "", false}},
        // A digest a writer took for a number keeps its digits.
        {R"({"path":"n","type":"file","sha256":1234})", {"n", "file", "", "", "1234", true}},
        // UTF-8 bytes pass as they stand.
        {"{\"path\":\"Gr\xC3\xBC\xC3\x9F" "e\",\"type\":\"file\"}", {"Gr\xC3\xBC\xC3\x9F" "e", "file", "", "", "", false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SnapshotEntry e;
        std::string why;
        ASSERT_TRUE(ParseSnapshotLine(c.line, e, why)) << why;
        EXPECT_EQ(e.path, c.expected.path);
        EXPECT_EQ(e.type, c.expected.type);
        EXPECT_EQ(e.size, c.expected.size);
        EXPECT_EQ(e.modified, c.expected.modified);
        EXPECT_EQ(e.sha256, c.expected.sha256);
        EXPECT_EQ(e.hashMember, c.expected.hashMember);
    }
}

TEST(SnapshotReader, WhatIsNotASnapshotLineIsRefusedWithItsReason) {
    struct Case {
        const char* line;
        const char* why;  // the start of the reason
    } cases[] = {
        {"", "no JSON object"},
        {"data/a.txt", "no JSON object"},
        {"[\"path\"]", "no JSON object"},
        {R"({"path":"a","type":"file"} x)", "more after the object's end"},
        {R"({"path":"a","type":"file"}{"path":"b","type":"file"})", "more after the object's end"},
        {R"({"path":"a","type":"file")", "no ',' or '}' after the member \"type\""},
        {R"({"path":"a" "type":"file"})", "no ',' or '}' after the member \"path\""},
        {R"({"path":"a","type":"file",})", "no '\"' where a text starts"},
        {R"({path:"a"})", "no '\"' where a text starts"},
        {R"({"path""a"})", "no ':' after the member name \"path\""},
        {R"({"type":"file"})", "no \"path\""},
        {R"({"path":"a"})", "no \"type\""},
        {R"({"path":"","type":"file"})", "\"path\" is no text"},
        {R"({"path":1,"type":"file"})", "\"path\" is no text"},
        {R"({"path":null,"type":"file"})", "\"path\" is no text"},
        {R"({"path":"a","type":null})", "\"type\" is no text"},
        {R"({"path":"a","type":"file","size":"12"})", "\"size\" is no number"},
        {R"({"path":"a","type":"file","modified":12})", "\"modified\" is no text"},
        {R"({"path":"a","type":"file","size":true})", "a value that is no text, number or null"},
        {R"({"path":"a","type":"file","x":{}})", "a value that is no text, number or null"},
        {R"({"path":"a","type":"file","x":[1]})", "a value that is no text, number or null"},
        {R"({"path":"a","type":"file","size":012})", "a number with a leading 0"},
        {R"({"path":"a","type":"file","size":1.})", "a number without digits after its '.'"},
        {R"({"path":"a","type":"file","size":1e})", "a number without digits in its exponent"},
        {R"({"path":"a","type":"file","size":-})", "a '-' without digits"},
        {"{\"path\":\"a\tb\",\"type\":\"file\"}", "a control character inside a text"},
        {"{\"path\":\"a\nb\",\"type\":\"file\"}", "a control character inside a text"},
        {R"({"path":"a\x","type":"file"})", "an unknown escape \\x"},
        {R"({"path":"a\u12","type":"file"})", "a \\u escape without four hex digits"},
        {R"({"path":"a\u12g4","type":"file"})", "a \\u escape without four hex digits"},
        {R"({"path":"a\ud83d","type":"file"})", "a high surrogate without its low one"},
        {R"({"path":"a\ud83d\u0041","type":"file"})", "a high surrogate without its low one"},
        {R"({"path":"a\ude00","type":"file"})", "a low surrogate without its high one"},
        {R"({"path":"a)", "a text without its closing '\"'"},
        {R"({"path":"a\)", "a text ending in '\\'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SnapshotEntry e;
        std::string why;
        EXPECT_FALSE(ParseSnapshotLine(c.line, e, why));
        EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
    }
}

// A file: LF or CR LF line ends, a byte order mark, a last line without its end, a
// line longer than the reader's buffer; a bad line named by file and line number.
TEST(SnapshotReader, FilesAreReadLineByLineAndABadLineIsNamed) {
    fstest::TempDir dir;
    const std::string longName(600000, 'n');
    const std::string good = dir / "good.jsonl";
    fstest::WriteFile(good, "\xEF\xBB\xBF{\"path\":\"a\",\"type\":\"file\"}\r\n{\"path\":\"" + longName +
                                "\",\"type\":\"file\"}\n{\"path\":\"c\",\"type\":\"folder\"}");
    scribedrop::SnapshotReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(good, error)) << error;
    SnapshotEntry e;
    std::vector<std::string> paths;
    while (reader.Next(e, error)) paths.push_back(e.path);
    EXPECT_EQ(error, "");
    EXPECT_EQ(paths, (std::vector<std::string>{"a", longName, "c"}));

    const std::string bad = dir / "bad.jsonl";
    fstest::WriteFile(bad, "{\"path\":\"a\",\"type\":\"file\"}\n{\"path\":\"b\",\"type\":\"file\"}\n\n");
    ASSERT_TRUE(reader.Open(bad, error)) << error;
    while (reader.Next(e, error)) {
    }
    EXPECT_EQ(error, bad + ", line 3: no JSON object (at character 1)");

    EXPECT_FALSE(reader.Open(dir / "missing.jsonl", error));
    EXPECT_EQ(error, "cannot open the snapshot " + (dir / "missing.jsonl"));
    EXPECT_FALSE(reader.Open(dir.path(), error));  // a folder is no snapshot
}

}  // namespace
