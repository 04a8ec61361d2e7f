// Listings for other programs at the edges: paths far past a template's capacity,
// names made of control bytes, line counters, names that are Markdown markup, plug-in
// items that name what does not exist. Each listing is read back by the reader it is
// made for (Python's csv in strict mode, json, xml.etree, cmark-gfm), never by eye.
#include "FirstUse.h"
#include "HostHarness.h"
#include "Platform.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using fstest::Hex;
using fstest::WriteFile;

namespace {

const std::string D(1, plat::PathDelim());
bool OnLinux() { return plat::PathDelim() == '/'; }
bool Have(const char* command) {
    return std::system((std::string("command -v ") + command + " >/dev/null 2>&1").c_str()) == 0;
}

class ListingEdges : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host_.loaded());
        fstest::MakeDir(dir_ / "cfg");
        fstest::MakeDir(dir_ / "src");
        WriteFile(dir_ / "cfg/Fieldscribe.ini", "[Main]\nRememberLast=0\n[PluginList]\nfileprops.wdx=" +
                                                    fstest::BinFile(fstest::WdxName("fileprops")) + "\n");
        SetSchemes("");
        for (size_t i = 0; i < fs::kStarterFileCount; ++i)
            WriteFile(dir_ / "cfg" + D + fs::kStarterFiles[i].name, fs::kStarterFiles[i].text);
    }
    // The ready schemes and `more`.
    void SetSchemes(const std::string& more) {
        WriteFile(dir_ / "cfg/Scheme.ini", std::string(fs::kStarterSchemes) + "\n" + more);
    }
    std::string Export(const std::vector<std::string>& names, const std::string& scheme) {
        std::string out;
        host_.Export(names, scheme, dir_ / "cfg/contplug.ini", "", dir_ / "cfg/anything.ini", dir_ / "src" + D, out);
        return out;
    }
    // Runs a Python program on the folder; its output when it fails.
    void Read(const std::string& program) {
        WriteFile(dir_ / "reader.py", program);
        const std::string command = "python3 \"" + (dir_ / "reader.py") + "\" \"" + dir_.path() + "\" > \"" +
                                    (dir_ / "reader.txt") + "\" 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << fstest::ReadFile(dir_ / "reader.txt");
    }
    fstest::TempDir dir_;
    fstest::PluginHost host_;
};

// Paths of about 1 000, 2 000 and 4 000 bytes and a name of 255 control bytes (six
// characters each once escaped for JSON) through every ready data scheme: every
// record whole, every name exactly the name on disk.
const char kLongReader[] = R"py(
import csv, io, json, re, sys
import xml.etree.ElementTree as ET
folder = sys.argv[1]
def fail(text):
    print(text[:3000]); sys.exit(1)
expected = [bytes.fromhex(h).decode("utf-8") for h in open(folder + "/names.hex").read().split()]
def text(name):
    return open(folder + "/" + name + ".out", "rb").read().decode("utf-8")
rows = list(csv.reader(io.StringIO(text("CSV").lstrip("\ufeff"), newline=""), strict=True))
if rows[0] != ["path", "size", "modified"]: fail("csv header %r" % rows[0])
if [r[0] for r in rows[1:]] != expected: fail("csv names %r" % [r[0] for r in rows[1:]])
for r in rows[1:]:
    if len(r) != 3 or not r[1].isdigit() or not re.match(r"^\d{4}-", r[2]): fail("csv record %r" % r)
objects = [json.loads(l) for l in text("JSONLines").split("\r\n")[:-1]]
if [o["path"] for o in objects] != expected: fail("jsonl names")
if any(o["size"] != 3 for o in objects): fail("jsonl sizes %r" % [o["size"] for o in objects])
page = text("HTML")
data = page[page.index('<script id="entries" type="application/json">') + 45:page.rindex("</script>")]
# A null, then the folder part, the rest of the path, size and modified for each entry.
entries = json.loads(data)
if entries[0] is not None or [d + r for d, r in zip(entries[1::4], entries[2::4])] != expected: fail("html data names")
root = ET.fromstring(text("XMLTest"))
if [e.get("name") for e in root] != [n.replace("\x01", "\ufffd") for n in expected]: fail("xml names")
sums = text("SHA256SUMS").split("\r\n")[:-1]
if len(sums) != len(expected): fail("%d checksum lines for %d files" % (len(sums), len(expected)))
print("ok")
)py";

TEST_F(ListingEdges, LongPathsAndLongValuesAreNeverCutInDataSchemes) {
    if (!OnLinux()) GTEST_SKIP() << "paths past 1 000 bytes and control bytes in names are Linux's";
    SetSchemes("[XMLTest]\nUse=ackg\nEscape=xml\nHeader=\"<?xml version='1.0' encoding='UTF-8'?>%L<files>\"\n"
               "Name=\"<file name='%N'/>\"\nFooter=</files>\n");
    std::vector<std::string> files;
    // Folders of 200 characters, five, ten and twenty-one deep.
    const std::string part(200, 'd');
    for (int depth : {5, 10, 21}) {
        std::string folder = "deep" + std::to_string(depth);
        for (int i = 0; i < depth - 1; ++i) folder += D + part;
        fstest::MakeDir(dir_ / "src" + D + folder);
        files.push_back(folder + D + "a,\"quoted\" <name>.txt");
    }
    files.push_back(std::string(255, '\x01'));
    std::string hex;
    for (const std::string& name : files) {
        WriteFile(dir_ / "src" + D + name, "abc");
        hex += Hex(name) + "\n";
    }
    ASSERT_GT(files[2].size(), 4000u);
    WriteFile(dir_ / "names.hex", hex);
    for (const char* scheme : {"CSV", "JSONLines", "HTML", "XMLTest", "SHA256SUMS"}) {
        const std::string out = Export(files, scheme);
        ASSERT_FALSE(out.empty()) << scheme;
        WriteFile(dir_ / (std::string(scheme) + ".out"), out);
    }
    if (!OnLinux()) GTEST_SKIP() << "the readers (Python's) run in the Linux suite";
    if (!Have("python3")) GTEST_SKIP() << "no python3 to read the listings back";
    Read(kLongReader);
}

// A plain scheme keeps its capacity: the line is cut as ever, and the run says so (the
// packing run in its error log; Scribedrop's part is in its own tests).
TEST_F(ListingEdges, APlainSchemeStillCutsAndTheRunSaysSo) {
    const std::string wdx = fstest::WdxName("fileprops");
    WriteFile(dir_ / "cfg/Fieldscribe.ini", "[Main]\nRememberLast=0\nAssocSchemExt=1\nKnownPlugin=1\nRun=0\n"
                                            "[PluginList]\nfileprops.wdx=" + fstest::BinFile(wdx) + "\n");
    host_.SetDefaultParams(dir_ / "cfg/wcx_plugins.ini");
    const std::string longName(OnLinux() ? 250 : 200, 'n');
    const std::vector<std::string> names = {"short.txt", longName + "1", longName + "2", longName + "3"};
    for (const std::string& n : names) WriteFile(dir_ / "src" + D + n, "x");
    fstest::MakeDir(dir_ / "out");
    // Six long names do not fit the 1 024 characters of a template's result.
    SetSchemes("[Long]\nUse=c\nExtension=.long\nSaveErrorLog=1\nName=\"%N|%N|%N|%N|%N|%N\"\n");
    ASSERT_EQ(host_.Pack(dir_ / "out/list.long", dir_ / "src" + D, names), 0);
    const std::string listing = fstest::ReadFile(dir_ / "out/list.long");
    EXPECT_EQ(listing.find("short.txt|short.txt|short.txt|short.txt|short.txt|short.txt\r\n"), 0u)
        << listing.substr(0, 200);
    const size_t second = listing.find("\r\n") + 2;
    EXPECT_EQ(listing.find("\r\n", second) - second, 1024u);
    EXPECT_EQ(fstest::ReadFile(dir_ / "out/list.long_ERROR.LOG"),
              "3 line(s) cut to the scheme's capacity, the first: " + (dir_ / "src" + D) + names[1] + "\r\n");
}

// A line counter in a data scheme is part of the record: a CSV cell of its own (the
// header's caption "#"), a JSON member "line" or an array's element, in front or at
// the end as the scheme says; strict readers take every line.
const char kCounterReader[] = R"py(
import csv, io, json, sys
folder = sys.argv[1]
def fail(text):
    print(text); sys.exit(1)
def text(name):
    return open(folder + "/" + name + ".out", "rb").read().decode("utf-8").lstrip("\ufeff")
def loads(line):
    try:
        return json.loads(line)
    except ValueError:
        fail("not JSON: %r" % line)
front = list(csv.reader(io.StringIO(text("CsvFront"), newline=""), strict=True))
if front[0] != ["#", "path", "size"]: fail("csv header in front %r" % front[0])
if [r[0] for r in front[1:]] != ["1", "2", "3"] or front[1][1] != "a,b.txt" or front[1][2] != "3": fail("csv front %r" % front)
back = list(csv.reader(io.StringIO(text("CsvBack"), newline=""), strict=True, delimiter=";"))
if back[0] != ["path", "size", "#"] or [r[-1] for r in back[1:]] != ["001", "002", "003"]: fail("csv back %r" % back)
objects = [loads(l) for l in text("JsonFront").splitlines()]
if [o["line"] for o in objects] != [0, 1, 2] or list(objects[0])[0] != "line" or objects[0]["path"] != "a,b.txt": fail("json front %r" % objects)
objects = [loads(l) for l in text("JsonBack").splitlines()]
if [o["line"] for o in objects] != [0, 1, 2] or list(objects[0])[-1] != "line": fail("json back %r" % objects)
arrays = [loads(l) for l in text("JsonArray").splitlines()]
if [a[-1] for a in arrays] != [0, 1, 2] or arrays[0][0] != "a,b.txt": fail("json array %r" % arrays)
print("ok")
)py";

TEST_F(ListingEdges, ALineCounterIsACellOrAMemberOfTheRecord) {
    const std::string csv = "Escape=csv\nHeader=\"path,size\"\nName=\"%N,;@Mod=Size.bytes@fileprops.wdx\"\n";
    const std::string json =
        "Escape=json\nName={\"path\":\"%N\",\"size\":;@Mod=Size.bytes@fileprops.wdx;}\n";
    SetSchemes("[CsvFront]\nUse=ac\nAddCounter=1\nCounterPos=1\n" + csv +
               "[CsvBack]\nUse=ac\nAddCounter=1\nCounterPos=2\nCounterLength=3\nCsvSeparator=;\n" +
               "Escape=csv\nHeader=\"path;size\"\nName=\"%N;;@Mod=Size.bytes@fileprops.wdx\"\n" +
               "[JsonFront]\nUse=c\nAddCounter=1\nCounterPos=1\n" + json +
               "[JsonBack]\nUse=c\nAddCounter=1\nCounterPos=2\nLineEnd=lf\n" + json +
               "[JsonArray]\nUse=c\nAddCounter=1\nCounterPos=2\nEscape=json\nName=[\"%N\"]\n");
    const std::vector<std::string> names = {"a,b.txt", "c d.txt", "e'f.txt"};
    for (const std::string& n : names) WriteFile(dir_ / "src" + D + n, "abc");
    for (const char* scheme : {"CsvFront", "CsvBack", "JsonFront", "JsonBack", "JsonArray"}) {
        const std::string out = Export(names, scheme);
        ASSERT_FALSE(out.empty()) << scheme;
        WriteFile(dir_ / (std::string(scheme) + ".out"), out);
    }
    // LineEnd=lf: not one CR in the listing.
    EXPECT_EQ(fstest::ReadFile(dir_ / "JsonBack.out").find('\r'), std::string::npos);
    EXPECT_NE(fstest::ReadFile(dir_ / "JsonFront.out").find("\r\n"), std::string::npos);
    if (!OnLinux()) GTEST_SKIP() << "the readers (Python's) run in the Linux suite";
    if (!Have("python3")) GTEST_SKIP() << "no python3 to read the listings back";
    Read(kCounterReader);
}

// Names that are Markdown markup come out of a GFM renderer as the names: a Windows
// path's backslashes, emphasis, code, links, raw HTML and entities.
TEST_F(ListingEdges, MarkdownCellsRenderAsTheNames) {
    std::vector<std::string> names = {"Mixed+plus.txt", "_under_ score", "`code`", "[link](x)", "![img](y)",
                                      "~strike~", "a&amp;b", "Platform_posix.cpp"};
    // What only Linux takes in a name: * | < > and the backslash.
    if (OnLinux())
        for (const char* n : {"**Mixed**", "a*b*c", "x|y.txt", "<img src=x onerror=alert(1)>.txt",
                              "back\\slash\\*.txt", "tail\\"})
            names.push_back(n);
    std::string hex;
    for (const std::string& n : names) {
        WriteFile(dir_ / "src" + D + n, "abc");
        hex += Hex(n) + "\n";
    }
    WriteFile(dir_ / "names.hex", hex);
    const std::string md = Export(names, "Markdown");
    ASSERT_FALSE(md.empty());
    WriteFile(dir_ / "Markdown.out", md);
    EXPECT_NE(md.find("| Platform_posix.cpp |"), std::string::npos) << md;
    if (!OnLinux()) GTEST_SKIP() << "the Markdown renderer runs in the Linux suite";
    if (!Have("python3") || !Have("cmark-gfm")) GTEST_SKIP() << "no python3 or cmark-gfm to render the table";
    Read(R"py(
import html, re, subprocess, sys
folder = sys.argv[1]
expected = [bytes.fromhex(h).decode("utf-8") for h in open(folder + "/names.hex").read().split()]
page = subprocess.run(["cmark-gfm", "-e", "table", "-e", "strikethrough", "-e", "autolink", folder + "/Markdown.out"],
                      capture_output=True, check=True).stdout.decode("utf-8")
rows = re.findall(r"<tr>(.*?)</tr>", page, re.S)[1:]
cells = [re.findall(r"<td[^>]*>(.*?)</td>", r, re.S)[1] for r in rows]
if any("<" in c for c in cells): print("markup in a cell: %r" % [c for c in cells if "<" in c]); sys.exit(1)
got = [html.unescape(c) for c in cells]
if got != expected: print("cells %r\nnames %r" % (got, expected)); sys.exit(1)
print("ok")
)py");
}

// An item naming a plug-in the run does not have gets the missing-plug-in text, never
// another plug-in's value; a field or unit the plug-in lacks gives nothing; an item
// that names no plug-in still takes the first.
TEST_F(ListingEdges, UnknownPluginsAndFieldsGiveNoOtherValue) {
    SetSchemes("[Items]\nUse=c\nName=\"%M|;@Mod=Size.bytes@nosuch.wdx;|;@Mod=NoSuchField@fileprops.wdx;|"
               ";@Mod=Size.nounit@fileprops.wdx;|;@Mod=Size.bytes@fileprops.wdx;|\"\n");
    WriteFile(dir_ / "src" + D + "five.txt", "12345");
    EXPECT_EQ(Export({"five.txt"}, "Items"), "five.txt|the wanted plugin is missing|||5|\r\n");
}

// A data scheme is UTF-8 whatever ListingEncoding says: JSON, HTML, XML, Markdown and
// checksum lists without a byte order mark, CSV with one (spreadsheets take it as
// UTF-8 only then); a plain scheme follows the setting.
TEST_F(ListingEdges, DataSchemesAreUtf8WhateverTheSetting) {
    const std::string wdx = fstest::WdxName("fileprops");
    for (const char* encoding : {"ansi", "utf16", "auto"}) {
        WriteFile(dir_ / "cfg/Fieldscribe.ini", std::string("[Main]\nRememberLast=0\nAssocSchemExt=1\nKnownPlugin=1\n") +
                                                    "Run=0\nListingEncoding=" + encoding +
                                                    "\n[PluginList]\nfileprops.wdx=" + fstest::BinFile(wdx) + "\n");
        host_.SetDefaultParams(dir_ / "cfg/wcx_plugins.ini");
        // A name inside the Western code page, and one outside it.
        const std::vector<std::string> names = {"\xC3\x9Cn\xC3\xAF" "c\xC3\xB6" "d\xC3\xA9.txt",  // Ünïcödé.txt
                                                "\xE6\x97\xA5\xE6\x9C\xAC.txt"};                  // 日本.txt
        for (const std::string& n : names) WriteFile(dir_ / "src" + D + n, "abc");
        fstest::MakeDir(dir_ / "out");
        for (const char* ext : {"jsonl", "csv", "md", "sha256"}) {
            const std::string target = dir_ / "out" + D + "list." + ext;
            std::filesystem::remove(target);
            const int packed = plat::PathDelim() == '\\' ? host_.PackW(target, dir_ / "src" + D, names)
                                                         : host_.Pack(target, dir_ / "src" + D, names);
            ASSERT_EQ(packed, 0) << ext;
            const std::string bytes = fstest::ReadFile(target);
            const bool bom = bytes.rfind("\xEF\xBB\xBF", 0) == 0;
            EXPECT_EQ(bom, std::string(ext) == "csv") << encoding << " " << ext;
            for (const std::string& n : names)
                EXPECT_NE(bytes.find(n), std::string::npos) << encoding << " " << ext << ": " << bytes;
        }
    }
}

}  // namespace
