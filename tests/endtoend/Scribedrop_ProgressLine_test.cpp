// Scribedrop's progress line: its text (counts, rate, sizes, the folder cut to the
// terminal's width, names that could break the line) and its pace, on a clock and a
// screen of the test's own.
#include "Platform.h"
#include "ProgressLine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using scribedrop::ProgressLine;
using scribedrop::ProgressText;

const std::string D(1, plat::PathDelim());

TEST(ScribedropProgressLine, ReadableSizes) {
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KiB"},
        {1536, "1.5 KiB"},
        {10239, "10.0 KiB"},
        {1048575, "1.0 MiB"},  // 1023.999 KiB: the next unit, never "1024.0 KiB"
        {5368709120u, "5.0 GiB"},
        {1649267441664u, "1.5 TiB"},
        {UINT64_MAX, "16.0 EiB"},
    };
    for (const auto& [bytes, expected] : cases) EXPECT_EQ(scribedrop::ReadableSize(bytes), expected) << bytes;
}

TEST(ScribedropProgressLine, TextFitsTheTerminalAndShowsNamesSafely) {
    const std::string longFolder = "/very/long/folder/name/here/";
    struct Case {
        const char* what;
        uint64_t entries, millis, bytes;
        std::string folder;
        size_t columns;
        std::string expected;
    } cases[] = {
        {"nothing yet", 0, 0, 0, "", 80, "0 entries, 0/s, 0 B"},
        {"one", 1, 500, 1023, "/data/", 80, "1 entry, 2/s, 1023 B in /data/"},
        {"bytes not counted", 12345, 2000, scribedrop::kBytesNotCounted, "/home/u/photos/", 80,
         "12345 entries, 6172/s in /home/u/photos/"},
        {"many", 12345, 2000, 1536, "/home/u/photos/", 80, "12345 entries, 6172/s, 1.5 KiB in /home/u/photos/"},
        {"a folder too long keeps its end", 3, 3000, 0, longFolder, 40, "3 entries, 1/s, 0 B in ...er/name/here/"},
        {"just room for a folder", 3, 3000, 0, longFolder, 36, "3 entries, 1/s, 0 B in ...ame/here/"},
        {"too little room for a folder", 3, 3000, 0, longFolder, 35, "3 entries, 1/s, 0 B"},
        {"a terminal narrower than the counts", 3, 3000, 0, longFolder, 10, "3 entries"},
        {"a width the system does not tell is 80", 3, 3000, 0, "/" + std::string(100, 'a') + "/", 0,
         "3 entries, 1/s, 0 B in ..." + std::string(52, 'a') + "/"},
        {"control characters", 3, 3000, 0, "/a\tb\nc\x1b[2J\x7f\r/", 80, "3 entries, 1/s, 0 B in /a?b?c?[2J??/"},
        {"UTF-8 stays", 3, 3000, 0, "/caf\xC3\xA9/", 80, "3 entries, 1/s, 0 B in /caf\xC3\xA9/"},
        {"a Latin-1 byte", 3, 3000, 0, "/caf\xE9/", 80, "3 entries, 1/s, 0 B in /caf?/"},
        {"a C1 control", 3, 3000, 0, "/x\xC2\x85y\xC2\x9B" "2J/", 80, "3 entries, 1/s, 0 B in /x?y?2J/"},
        {"broken sequences", 3, 3000, 0, "/\xC0\xAF\xED\xA0\x80/\xE2\x82", 80,
         "3 entries, 1/s, 0 B in /?????/??"},
        // Wide characters take two columns each and are never cut in half.
        {"wide characters", 3, 3000, 0,
         "/\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80/", 36,
         "3 entries, 1/s, 0 B in ...\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80/"},
        {"wide characters, a column spare", 3, 3000, 0,
         "/\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80/", 37,
         "3 entries, 1/s, 0 B in ...\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressText(c.entries, c.millis, c.bytes, c.folder, c.columns), c.expected) << c.what;
}

// A screen that records what it is asked to do.
class RecordingScreen : public scribedrop::ProgressScreen {
public:
    size_t Columns() override { return 80; }
    void Show(const std::string& line) override { events.push_back("show " + line); }
    void Clear() override { events.push_back("clear"); }
    std::vector<std::string> events;
};

TEST(ScribedropProgressLine, AtMostFourUpdatesASecondAndGoneAtTheEnd) {
    struct Step {
        uint64_t at;
        std::string path;  // empty: the run ends here
        uint64_t size;
    };
    const std::string d = D + "d" + D;
    struct Case {
        const char* what;
        uint64_t start;
        std::vector<Step> steps;
        std::vector<std::string> expected;
    } cases[] = {
        {"a short run shows nothing at all", 0,
         {{0, d + "a.txt", 1}, {100, d + "b.txt", 2}, {249, d + "c.txt", 3}, {300, "", 0}},
         {}},
        {"each update a quarter of a second after the last", 1000,
         {{1000, d + "a.txt", 100},
          {1100, d + "b.txt", 200},
          {1250, d + "sub" + D, 0},  // what came before it, and the folder it is in
          {1400, d + "sub" + D + "c.txt", 50},
          {1499, d + "e.txt", 7},
          {1500, d + "f.txt", 9},
          {1700, "", 0}},
         {"show 2 entries, 8/s, 300 B in " + d + "sub" + D, "show 5 entries, 10/s, 357 B in " + d, "clear"}},
        {"a clock that stands still", 5,
         {{5, d + "a.txt", 1}, {5, d + "b.txt", 1}, {5, "", 0}},
         {}},
    };
    for (const Case& c : cases) {
        uint64_t now = c.start;
        RecordingScreen screen;
        {
            ProgressLine line(screen, [&now] { return now; });
            for (const Step& step : c.steps) {
                now = step.at;
                if (step.path.empty()) {
                    line.Finish();
                    // Nothing more once the run is over, not even from a late entry.
                    line.Finish();
                    now += 10000;
                    line.Next(d + "late.txt", 1);
                } else {
                    line.Next(step.path, step.size);
                }
            }
        }
        EXPECT_EQ(screen.events, c.expected) << c.what;
    }
}

TEST(ScribedropProgressLine, ALineShownGoesWhenTheLineIsDestroyed) {
    uint64_t now = 0;
    RecordingScreen screen;
    {
        ProgressLine line(screen, [&now] { return now; });
        now = 300;
        line.Next(D + "a.txt", 1);
    }
    EXPECT_EQ(screen.events, (std::vector<std::string>{"show 0 entries, 0/s, 0 B in " + D, "clear"}));
}

}  // namespace
