// The ready schemes for other programs (CSV, JSON Lines, Markdown) over names that
// break a careless listing, read back by real readers: Python's csv and json modules
// and a count of the Markdown table's cells.
#include "FirstUse.h"
#include "HostHarness.h"
#include "Platform.h"
#include "DevToolsPipe.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

using fstest::Hex;
using fstest::WriteFile;

namespace {

// The path delimiter as a one-character string, joined into every path here so the same test
// builds '/' paths on Linux and '\' paths on Windows.
const std::string D(1, plat::PathDelim());

// Reads the listings back and compares every name with the names on disk. The names
// come as hex, so that no byte of theirs depends on how this file is read.
const char kReader[] = R"py(
import csv, io, json, re, sys
folder = sys.argv[1]
def fail(text):
    print(text); sys.exit(1)
with open(folder + "/names.hex") as f:
    expected = [bytes.fromhex(h) for h in f.read().split()]
# Entries whose size and time cannot be read (a link to nothing): no number, no time.
unreadable = [n for n in expected if n.startswith(b"dangling")]
iso = re.compile(r"^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}$")
def read_csv(name, numbered):
    data = open(folder + "/" + name, "rb").read()
    rows = list(csv.reader(io.StringIO(data.decode("utf-8", "surrogateescape"), newline=""), strict=True))
    if numbered:
        # The line number a cell of its own after the last, the header's "#": every
        # record one line.
        for i, r in enumerate(rows):
            if r[-1] != ("#" if i == 0 else "%d" % i): fail("%s: record %d numbered %r" % (name, i, r[-1]))
            r.pop()
    if rows[0] != ["path", "size", "modified"]: fail("csv header %r" % rows[0])
    got = [r[0].encode("utf-8", "surrogateescape") for r in rows[1:]]
    # The ready scheme guards against formulas: a name a spreadsheet would compute
    # starts with a quote, which the spreadsheet shows as no part of the text.
    for i, n in enumerate(expected):
        if name == "CSV.out" and n[:1] in (b"=", b"+", b"-", b"@", b"\t", b"\r"):
            if got[i] != b"'" + n: fail("%s: %r is not guarded: %r" % (name, n, got[i]))
            got[i] = n
    if got != expected: fail("%s names %r, expected %r" % (name, got, expected))
    for r in rows[1:]:
        if len(r) != 3: fail("csv row of %d cells: %r" % (len(r), r))
        if r[0].encode("utf-8", "surrogateescape") in unreadable: continue
        if not r[0].endswith("/") and not r[1].isdigit(): fail("csv size %r" % r)
        if not iso.match(r[2]): fail("csv modified %r" % r)
read_csv("CSV.out", False)
read_csv("CSVNumbered.out", True)
lines = open(folder + "/JSONLines.out", "rb").read().split(b"\r\n")
if lines[-1] != b"": fail("jsonl does not end with a line end")
objects = [json.loads(l.decode("utf-8")) for l in lines[:-1]]
want = [n.decode("utf-8", "replace") for n in expected]
if [o["path"] for o in objects] != want: fail("json paths %r, expected %r" % ([o["path"] for o in objects], want))
for o in objects:
    if o["path"].encode("utf-8") in unreadable:
        if o["size"] is not None: fail("json size of an unreadable entry %r" % o)
        continue
    folder_entry = o["path"].endswith("/")
    if o["type"] != ("folder" if folder_entry else "file"): fail("json type %r" % o)
    if folder_entry != (o["size"] is None) or (o["size"] is not None and type(o["size"]) is not int): fail("json size %r" % o)
    if not iso.match(o["modified"]): fail("json modified %r" % o)
table = open(folder + "/Markdown.out", "rb").read().split(b"\r\n")[:-1]
if len(table) != len(expected) + 2: fail("markdown has %d lines for %d entries" % (len(table), len(expected)))
def cells(line):
    count, i = 0, 0
    while i < len(line):
        if line[i:i+1] == b"\\": i += 2; continue
        if line[i:i+1] == b"|": count += 1
        i += 1
    return count
widths = set(cells(l) for l in table)
if widths != {5}: fail("markdown rows of %r cell borders: %r" % (widths, table))
import xml.etree.ElementTree as ET
# What XML cannot hold (control characters but tab, LF, CR; bytes that are not UTF-8)
# arrives as U+FFFD; everything else exactly.
def in_xml(name):
    text = name.decode("utf-8", "replace")
    return "".join("\ufffd" if ord(c) < 32 and c not in "\t\n\r" else c for c in text)
root = ET.fromstring(open(folder + "/XMLTest.out", "rb").read())
got = [e.get("name") for e in root]
if got != [in_xml(n) for n in expected]: fail("xml names %r, expected %r" % (got, [in_xml(n) for n in expected]))
print("ok")
)py";

// Opens the HTML listing in headless Chromium, driven through the DevTools protocol
// on a pipe (no network, no driver program), and checks the page from its own DOM.
const std::string kBrowserCheck = std::string(R"py(
import http.server, json, os, pathlib, re, subprocess, sys, tempfile, threading
page, folder = sys.argv[1], sys.argv[2]
def fail(text):
    print(text); sys.exit(1)
with open(folder + "/names.hex") as f:
    expected = [bytes.fromhex(h).decode("utf-8", "replace") for h in f.read().split()]
window = "1000,700"
)py") + fstest::kDevToolsPipe + R"py(try:
    session, js = open_page(page)
    rows = "[...document.querySelectorAll('#rows .r')].sort((a, b) => parseInt(a.style.top) - parseInt(b.style.top))"
    # The data: a null, then the folder part, the rest of the path, size and modified for each entry.
    text = open(page, encoding="utf-8").read()
    data = json.loads(text[text.index('<script id="entries" type="application/json">') + 45:text.rindex("</script>")])
    if data[0] is not None or [d + r for d, r in zip(data[1::4], data[2::4])] != expected:
        fail("entries in the page %r, expected %r" % (data, expected))
    # Every entry drawn, in the listing's order until a sort.
    shown = js(rows + ".map(r => r.children[0].textContent)")
    if shown != expected: fail("rows shown %r, expected %r" % (shown, expected))
    if js("document.getElementById('count').textContent") != "%d entries" % len(expected): fail("count")
    if js("window.pwned") is not None: fail("a name ran as script")
    if js("document.querySelectorAll('#rows img, #rows script').length") != 0: fail("a name became markup")
    for name in [n for n in expected if "<" in n]:
        if name not in shown: fail("%r not shown as text" % name)
    # Sizes and times as the data holds them (a time is kept as a number until drawn).
    if js(rows + ".map(r => r.children[1].textContent)") != ["" if s is None else str(s) for s in data[3::4]]:
        fail("sizes shown")
    times = js(rows + ".map(r => r.children[2].textContent)")
    if times != [t or "" for t in data[4::4]]: fail("times shown %r, expected %r" % (times, data[4::4]))
    # Paths sort as texts without case, UTF-16 unit by unit; equal ones keep the
    # listing's order both ways.
    def folded(name):
        units = name.encode("utf-16-be")
        key = []
        for i in range(0, len(units), 2):
            u = int.from_bytes(units[i:i + 2], "big")
            lower = chr(u).lower() if not 0xD800 <= u < 0xE000 else ""
            key.append(ord(lower) if len(lower) == 1 else u)
        return key
    for clicks, want in ((1, sorted(expected, key=folded)), (2, sorted(expected, key=folded, reverse=True))):
        js("document.querySelectorAll('#head button')[0].click()")
        by_path = js(rows + ".map(r => r.children[0].textContent)")
        if by_path != want: fail("by path after %d clicks %r, expected %r" % (clicks, by_path, want))
    # By size, no size first; equal sizes keep the listing's order both ways.
    size_of = dict(zip(expected, [-1 if s is None else s for s in data[3::4]]))
    for way in ("ascending", "descending"):
        js("document.querySelectorAll('#head button')[1].click()")
        by_size = js(rows + ".map(r => r.children[0].textContent)")
        if by_size != sorted(expected, key=size_of.get, reverse=way == "descending"):
            fail("by size, %s: %r" % (way, [(n, size_of[n]) for n in by_size]))
    if js("getComputedStyle(document.querySelector('#rows .r').children[1]).textAlign") != "right": fail("sizes not right-aligned")
    # A filter over the whole path: within the folder's part, within the name, and
    # across the two.
    for query in ("COMMA", "R, WITH", "comma/INNER", "A.TXT"):
        js("{ const f = document.getElementById('filter'); f.value = %s; f.dispatchEvent(new Event('input')); }" % json.dumps(query))
        narrowed = js(rows + ".map(r => r.children[0].textContent)")
        want = [n for n in expected if query.lower() in n.lower()]
        if sorted(narrowed) != sorted(want) or not want: fail("filtered %r: %r, expected %r" % (query, narrowed, want))
        if js("document.getElementById('count').textContent") != "%d of %d entries" % (len(want), len(expected)):
            fail("filtered count")
    js("{ const f = document.getElementById('filter'); f.value = 'COMMA'; f.dispatchEvent(new Event('input')); }")
    want = [n for n in expected if "comma" in n.lower()]
    folders = js(rows + ".filter(r => r.classList.contains('d')).map(r => r.children[0].textContent)")
    if folders != [n for n in want if n.endswith(("/", "\\"))]: fail("folder rows %r" % folders)

    # The page shows the rows it has while the rest of it is still on its way: served
    # in two parts, the second held back until the first part's rows are seen.
    body = open(page, "rb").read()
    start = body.index(b'<script id="entries" type="application/json">[null')
    middle = body.index(b"\n", start + (len(body) - start) // 2) + 1
    early = body[start:middle].count(b"\n,")
    go_on = threading.Event()
    class Page(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[:middle])
            self.wfile.flush()
            go_on.wait(60)
            self.wfile.write(body[middle:])
        def log_message(self, *args):
            pass
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Page)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        call("Page.navigate", {"url": "http://127.0.0.1:%d/page.html" % server.server_address[1]}, session)
        def wait_for(what, expression, want):
            # A deadline so that a page that never gets there fails instead of hanging.
            for _ in range(600):
                got = js("(() => { try { return %s; } catch (e) { return null; } })()" % expression)
                if got == want: return
                call("Runtime.evaluate", {"expression": "new Promise(r => setTimeout(r, 50))", "awaitPromise": True}, session)
            fail("%s: %r, expected %r" % (what, got, want))
        wait_for("count while the page loads", "document.getElementById('count').textContent",
                 "%d entries, reading\u2026" % early)
        first_part = js(rows + ".map(r => r.children[0].textContent)")
        if first_part != expected[:early]: fail("rows of the first part %r, expected %r" % (first_part, expected[:early]))
        go_on.set()
        wait_for("count once loaded", "document.getElementById('count').textContent", "%d entries" % len(expected))
        if js(rows + ".map(r => r.children[0].textContent)") != expected: fail("rows once loaded")
    finally:
        go_on.set()
        server.shutdown()
    print("ok")
finally:
    chrome.kill(); chrome.wait()
)py";

// Each test gets its own temporary folder and a loaded plug-in host; SetUp writes the settings,
// the scheme file and the starter files, and Export runs a listing over files under src.
class ListingFormats : public ::testing::Test {
protected:
    // Runs before every test in this fixture, so each test starts from the starter schemes and may
    // then overwrite cfg files for its own needs.
    void SetUp() override {
        // An ASSERT in SetUp ends the test before its body runs, so no export is tried against a
        // host that failed to load.
        ASSERT_TRUE(host_.loaded());
        fstest::MakeDir(dir_ / "cfg");
        fstest::MakeDir(dir_ / "src");
        const std::string wdx = fstest::WdxName("fileprops");
        WriteFile(dir_ / "cfg/Fieldscribe.ini",
                  "[Main]\nRememberLast=0\n[PluginList]\nfileprops.wdx=" + fstest::BinFile(wdx) + "\n");
        // Starts from the starter schemes alone; the first test rewrites this file later,
        // appending its own CSVNumbered and XMLTest schemes after them.
        WriteFile(dir_ / "cfg/Scheme.ini", fs::kStarterSchemes);
        // Writes every starter file into cfg under its own name, next to the scheme file that uses
        // them.
        for (size_t i = 0; i < fs::kStarterFileCount; ++i)
            WriteFile(dir_ / "cfg" + D + fs::kStarterFiles[i].name, fs::kStarterFiles[i].text);
    }
    // Returns whatever host_.Export writes into out for these names and this scheme; the callers
    // treat an empty result as a failure.
    std::string Export(const std::vector<std::string>& names, const std::string& scheme) {
        std::string out;
        // The names are relative, and the source folder is passed with its trailing delimiter so
        // that each name follows it directly.
        host_.Export(names, scheme, dir_ / "cfg/contplug.ini", "", dir_ / "cfg/anything.ini",
                     dir_ / "src" + D, out);
        return out;
    }
    // Declared before host_, so the folder exists before the host is built and is removed only
    // after the host is destroyed.
    fstest::TempDir dir_;
    fstest::PluginHost host_;
};

// std::system returns 0 only when python3 starts and runs the empty program; a missing interpreter
// gives a nonzero status.
bool HavePython() { return std::system("python3 -c \"\"") == 0; }

// Lays out awkward names on disk and records them in names.hex in listing order. It then exports
// six schemes. On Linux, it has Python read CSV, JSON Lines, Markdown and XML back, and Chromium
// check the HTML page.
TEST_F(ListingFormats, ReadySchemesAreReadBackByTheirReaders) {
    // Names every file system takes, then those only Linux has.
    std::vector<std::string> files = {"comma,name.txt", "a&b.txt", "=SUM(1+1).csv", "-dash.txt",
                                      "+plus", "@at", "it's.txt", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC.txt"};
    const std::string folder = "folder, with comma" + D;
    // Linux uses '/' as its delimiter, and its file systems accept the quote, pipe, tab, newline,
    // control and non-UTF-8 names added below.
    const bool onLinux = plat::PathDelim() == '/';
    if (onLinux) {
        // These names would break a careless listing: quotes and commas for CSV, '|' for Markdown,
        // markup for the HTML page, raw control bytes and an invalid 0xFF byte for JSON and XML.
        for (const char* name : {"quote\"name.txt", "pipe|name.txt", "<script>alert(1)<", "tab\tname.txt",
                                 "<img src=x onerror=\"window.pwned=1\">", "<!--<script>", "ctl\x01\x1f\x7fname",
                                 "new\nline.txt", "cr\r\nlf.txt", "bad\xFF" "byte.txt", "line\xE2\x80\xA8sep"})
            files.push_back(name);
        // A link to nothing: the plug-in reads no size or time for it.
        files.push_back("dangling");
        // The link points at a path that is never created, so it stays dangling. The readers
        // recognise it by the "dangling" prefix and expect no size or time for it.
        std::filesystem::create_symlink(dir_ / "nothing-here", dir_ / "src/dangling");
    }
    // The folder is listed before its contents, the order names.hex records and the readers
    // compare against.
    files.push_back(folder);
    files.push_back(folder + "inner \"one\".txt");
    // Windows names cannot hold '"', so the folder's file there gets a plain name.
    if (plat::PathDelim() != '/') files.back() = folder + "inner one.txt";
    fstest::MakeDir(dir_ / "src" + D + folder);
    // Names that sort before and after the folder's entries ('.' and '0' on either side
    // of the delimiter), listed after them.
    files.push_back("folder, with comma.txt");
    files.push_back("folder, with comma0.txt");
    if (onLinux) {
        // "</script>" across a folder and its file.
        fstest::MakeDir(dir_ / "src/x<");
        // Together with the folder "x<", the full path holds "</script>". The HTML page embeds
        // that path in a script element, which the browser check must see as text only.
        files.push_back("x</script>y");
    }
    // One hex line per name, in the order of files, which is the order every reader expects the
    // listing to keep.
    std::string hex;
    size_t length = 0;
    for (const std::string& name : files) {
        // Sizes differ and are not in name order, so a sort by size shows.
        length = (length * 7 + 5) % 23;
        // No file is written for folders (their names end in the delimiter) or for the dangling
        // link, which already exists as a symlink.
        if (name.back() != plat::PathDelim() && name != "dangling")
            WriteFile(dir_ / "src" + D + name, std::string(length + 1, 'x'));
        // Hex keeps every byte, including newlines and 0xFF, intact; the Python side splits on
        // whitespace and restores them with bytes.fromhex.
        hex += Hex(name) + "\n";
    }
    // names.hex sits in the test folder itself, the folder the reader scripts take as an argument.
    WriteFile(dir_ / "names.hex", hex);
    // The CSV scheme again with line numbers: the numbering pass must not split the
    // quoted cells that hold line breaks.
    WriteFile(dir_ / "cfg/Scheme.ini", std::string(fs::kStarterSchemes) +
                                           "\n[CSVNumbered]\nUse=ack\nEscape=csv\nAddCounter=1\nCounterPos=2\n"
                                           "Header=\"path,size,modified\"\n"
                                           "Name=\"%N,;@Mod=Size.bytes@fileprops.wdx;,;@Mod=Modified@fileprops.wdx->ISO\"\n"
                                           "DirectoryText=\"%N,,;@Mod=Modified@fileprops.wdx->ISO\"\n"
                                           "[XMLTest]\nUse=ackg\nEscape=xml\n"
                                           "Header=\"<?xml version='1.0' encoding='UTF-8'?>%L<files>\"\n"
                                           "Name=\"<file name='%N'/>\"\nDirectoryText=\"<folder name='%N'/>\"\n"
                                           "Footer=</files>\n");
    // These are the starter schemes plus the two appended above. Each output is named
    // <scheme>.out, the file name the readers open.
    for (const char* scheme : {"CSV", "CSVNumbered", "JSONLines", "Markdown", "HTML", "XMLTest"}) {
        const std::string out = Export(files, scheme);
        // ASSERT stops the test at the first scheme that yields nothing, naming it in the message.
        ASSERT_FALSE(out.empty()) << scheme;
        WriteFile(dir_ / (std::string(scheme) + ".out"), out);
    }
    // On Windows the exports have already run and been checked as non-empty; only the read-back is
    // skipped.
    if (plat::PathDelim() != '/') GTEST_SKIP() << "the readers (Python's, Chromium) run in the Linux suite";
    if (!HavePython()) GTEST_SKIP() << "no python3 to read the listings back";
    WriteFile(dir_ / "reader.py", kReader);
    // Paths are quoted because dir_ may hold spaces; stdout and stderr go to reader.txt, so the
    // fail() text printed by Python can be shown below.
    const std::string command = "python3 \"" + (dir_ / "reader.py") + "\" \"" + dir_.path() + "\" > \"" +
                                (dir_ / "reader.txt") + "\" 2>&1";
    // The script exits 0 only after every check passes and it prints "ok"; any fail() exits with
    // 1.
    const int code = std::system(command.c_str());
    // On failure, the message carries the reader's own output and the three text listings, enough
    // to see which cell broke.
    EXPECT_EQ(code, 0) << fstest::ReadFile(dir_ / "reader.txt") << "\nCSV:\n"
                       << fstest::ReadFile(dir_ / "CSV.out") << "\nJSON Lines:\n"
                       << fstest::ReadFile(dir_ / "JSONLines.out") << "\nMarkdown:\n"
                       << fstest::ReadFile(dir_ / "Markdown.out");

    // The Python part has passed or failed by now. A missing browser skips only the page check,
    // judged by whether "chromium --version" runs.
    if (std::system("chromium --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no chromium to open the page";
    WriteFile(dir_ / "page.py", kBrowserCheck);
    const std::string page = dir_ / "HTML.html";
    // The browser script is given this .html copy of the HTML scheme's output, not the .out file.
    WriteFile(page, fstest::ReadFile(dir_ / "HTML.out"));
    // The page path and the test folder become the script's sys.argv[1] and sys.argv[2].
    const std::string open = "python3 \"" + (dir_ / "page.py") + "\" \"" + page + "\" \"" + dir_.path() + "\" > \"" +
                             (dir_ / "page.txt") + "\" 2>&1";
    EXPECT_EQ(std::system(open.c_str()), 0) << fstest::ReadFile(dir_ / "page.txt") << "\nPage:\n"
                                            << fstest::ReadFile(page);
}

// The host's wide route (PackFilesW on Windows) with names outside the code page: the
// CSV and JSON Lines listings hold them whole, escaped, in UTF-8 (with its byte order
// mark where the code page cannot hold them). Checked byte for byte, as the Windows
// prefix has no Python.
TEST_F(ListingFormats, DataSchemesTakeNamesOutsideTheCodePage) {
    const bool windows = plat::PathDelim() == '\\';
    const std::string wdx = fstest::WdxName("fileprops");
    // With these settings, the target's extension picks the scheme: list.csv yields the CSV and
    // list.jsonl the JSON Lines checked below.
    WriteFile(dir_ / "cfg/Fieldscribe.ini", "[Main]\nRememberLast=0\nAssocSchemExt=1\nKnownPlugin=1\nRun=0\n"
                                            "[PluginList]\nfileprops.wdx=" + fstest::BinFile(wdx) + "\n");
    host_.SetDefaultParams(dir_ / "cfg/wcx_plugins.ini");
    fstest::MakeDir(dir_ / "out");
    // Both names lie outside any single-byte code page; the first holds a comma that CSV must
    // quote, and the second holds an '=' that is not at its start, so it needs no guard.
    const std::vector<std::string> names = {"\xE6\x97\xA5\xE6\x9C\xAC,\xE2\x98\x83 x.txt",          // 日本,☃ x.txt
                                            "\xCE\x95\xCE\xBB=1 \xF0\x9D\x84\x9E.txt"};              // Ελ=1 𝄞.txt
    // Seven bytes each, so both listings must report size 7.
    for (const std::string& n : names) WriteFile(dir_ / "src" + D + n, "1234567");
    const std::string src = dir_ / "src" + D;
    // On Windows the wide entry point carries the names; elsewhere the byte route passes their
    // UTF-8 unchanged.
    auto pack = [&](const std::string& target) {
        return windows ? host_.PackW(target, src, names) : host_.Pack(target, src, names);
    };
    // CSV carries a byte order mark for the spreadsheets; JSON never does.
    const std::string bom = "\xEF\xBB\xBF";
    // A time of the form YYYY-MM-DD hh:mm:ss; regex_match below demands that the whole file match,
    // so no stray bytes may surround the rows.
    const std::string time = "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}";

    ASSERT_EQ(pack(dir_ / "out/list.csv"), 0);
    const std::string csv = fstest::ReadFile(dir_ / "out/list.csv");
    // Only the first name is quoted, because only it holds a comma; each row ends in CRLF.
    EXPECT_TRUE(std::regex_match(csv, std::regex(bom + "path,size,modified\r\n\"" + names[0] + "\",7," + time + "\r\n" +
                                                 names[1] + ",7," + time + "\r\n")))
        << csv;

    ASSERT_EQ(pack(dir_ / "out/list.jsonl"), 0);
    const std::string json = fstest::ReadFile(dir_ / "out/list.jsonl");
    // The expected JSON Lines as a pattern, one object per name in the order given.
    std::string lines;
    for (const std::string& n : names)
        lines += "\\{\"path\":\"" + n + "\",\"type\":\"file\",\"size\":7,\"modified\":\"" + time + "\"\\}\r\n";
    // Unlike the CSV pattern, this one starts with the first '{', so any byte order mark would
    // fail the match.
    EXPECT_TRUE(std::regex_match(json, std::regex(lines))) << json;
}

// A file SHA256SUMS cannot read has no hash: the packing run leaves its line out of
// the list and names it in the error log beside the list.
TEST_F(ListingFormats, ChecksumListLogsAFileItCannotRead) {
    WriteFile(dir_ / "cfg/Fieldscribe.ini", "[Main]\nRememberLast=0\nAssocSchemExt=1\nKnownPlugin=1\nRun=0\n"
                                            "[PluginList]\nfileprops.wdx=" +
                                                fstest::BinFile(fstest::WdxName("fileprops")) + "\n");
    host_.SetDefaultParams(dir_ / "cfg/wcx_plugins.ini");
    fstest::MakeDir(dir_ / "out");
    // Sorted names put the unreadable file between two readable ones, so the list must skip a
    // middle line and keep the rest in order.
    const std::vector<std::string> names = {"a.txt", "locked.bin", "z.txt"};
    for (const std::string& n : names) WriteFile(dir_ / "src" + D + n, "bytes of " + n);
    // locked makes the file unreadable for the test's duration; ok() reports whether that worked,
    // and the test stops if it did not.
    fstest::Unreadable locked(dir_ / "src" + D + "locked.bin");
    ASSERT_TRUE(locked.ok());
    // The run still returns 0: one unreadable file does not fail the packing.
    ASSERT_EQ(host_.Pack(dir_ / "out/list.sha256", dir_ / "src" + D, names), 0);
    const std::string list = fstest::ReadFile(dir_ / "out/list.sha256");
    // Exactly two lines: 64 lower-case hex digits, two spaces, then a path ending in a.txt or
    // z.txt ([az] is the set of 'a' and 'z').
    EXPECT_TRUE(std::regex_match(list, std::regex("([0-9a-f]{64}  [^\r\n]*[az]\\.txt\r\n){2}"))) << list;
    // The log's name is the list's name with _ERROR.LOG appended, and it holds only the unreadable
    // file's name with a CRLF.
    EXPECT_EQ(fstest::ReadFile(dir_ / "out/list.sha256_ERROR.LOG"), "locked.bin\r\n");
}

}  // namespace
