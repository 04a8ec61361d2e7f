// A listing written a piece at a time: the numbering post-pass fed in any pieces, and
// the export that takes names and hands the listing back a piece at a time.
#include "ListingRun.h"
#include "HostHarness.h"
#include "ListingPostPass.h"
#include "Platform.h"
#include "SameBytes.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using fstest::WriteFile;

namespace {

const std::string D(1, plat::PathDelim());

// A run prepared from a scheme file, as the exports prepare theirs.
class SchemeRun {
public:
    explicit SchemeRun(const std::string& scheme) {
        WriteFile(dir_ / "Fieldscribe.ini", "[Main]\nRememberLast=0\n");
        WriteFile(dir_ / "Scheme.ini", "[S]\n" + scheme);
        run_.PrepareExportRun(dir_ / "any.ini", dir_ / "contplug.ini");
        run_.LoadScheme("S");
    }
    fs::ListingRun& get() { return run_; }

private:
    fstest::TempDir dir_;
    fs::ListingRun run_;
};

std::string PostPass(fs::ListingRun& run, const std::vector<std::string>& pieces) {
    fs::ListingPostPass post(run);
    std::string out;
    for (const std::string& piece : pieces) post.Feed(piece, out);
    post.Finish(out);
    return out;
}

TEST(ListingPostPass, SameLinesWhereverTheTextIsCut) {
    struct Case {
        const char* what;
        const char* scheme;
        std::string text, expected;
    };
    // Line ends of every kind, an empty line, a CR LF pair, a last line without an end.
    const std::string mixed = "H\r\na\nb\rc\r\n\r\nlast";
    const Case cases[] = {
        {"numbers in front", "Use=c\nAddCounter=1\nCounterPos=1\nCounterLength=3\n", mixed,
         "000 H\r\n001 a\r\n002 b\r\n003 c\r\n004 \r\n005 last\r\n"},
        {"numbers after the divider", "Use=ch\ndivider=;\nAddCounter=1\nCounterPos=2\nCounterLength=0\n", mixed,
         "H;0\r\na;1\r\nb;2\r\nc;3\r\n;4\r\nlast;5\r\n"},
        {"interval text", "Use=cj\ndivider=x\nAdditionalText=--\nIntervalNbr=2\n", mixed,
         "H\r\na\r\n--b\r\nc\r\n--\r\nlast\r\n"},
        // The lines are numbered first, so the interval text stands in front of a number
        // at the front of the line.
        {"interval text every line, numbers in front",
         "Use=cj\ndivider=;\nAdditionalText=--\nIntervalNbr=1\nAddCounter=1\nCounterPos=1\nCounterLength=2\n", mixed,
         "00;H\r\n--01;a\r\n--02;b\r\n--03;c\r\n--04;\r\n--05;last\r\n"},
        {"interval text every second line, numbers in front",
         "Use=cj\ndivider=;\nAdditionalText=--\nIntervalNbr=2\nAddCounter=1\nCounterPos=1\nCounterLength=2\n", mixed,
         "00;H\r\n01;a\r\n--02;b\r\n03;c\r\n--04;\r\n05;last\r\n"},
        {"interval text every line, numbers after",
         "Use=cj\ndivider=;\nAdditionalText=--\nIntervalNbr=1\nAddCounter=1\nCounterPos=2\n", mixed,
         "H;0\r\n--a;1\r\n--b;2\r\n--c;3\r\n--;4\r\n--last;5\r\n"},
        {"interval text every second line, numbers after",
         "Use=cj\ndivider=;\nAdditionalText=--\nIntervalNbr=2\nAddCounter=1\nCounterPos=2\n", mixed,
         "H;0\r\na;1\r\n--b;2\r\nc;3\r\n--;4\r\nlast;5\r\n"},
        // Without a divider the numbers take a blank and the interval text is empty.
        {"no divider: interval text every line, numbers in front",
         "Use=cj\nAdditionalText=--\nIntervalNbr=1\nAddCounter=1\nCounterPos=1\nCounterLength=2\n", mixed,
         "00 H\r\n01 a\r\n02 b\r\n03 c\r\n04 \r\n05 last\r\n"},
        {"no divider: interval text every second line, numbers in front",
         "Use=cj\nAdditionalText=--\nIntervalNbr=2\nAddCounter=1\nCounterPos=1\nCounterLength=2\n", mixed,
         "00 H\r\n01 a\r\n02 b\r\n03 c\r\n04 \r\n05 last\r\n"},
        {"no divider: interval text every line, numbers after",
         "Use=cj\nAdditionalText=--\nIntervalNbr=1\nAddCounter=1\nCounterPos=2\n", mixed,
         "H 0\r\na 1\r\nb 2\r\nc 3\r\n 4\r\nlast 5\r\n"},
        {"no divider: interval text every second line, numbers after",
         "Use=cj\nAdditionalText=--\nIntervalNbr=2\nAddCounter=1\nCounterPos=2\n", mixed,
         "H 0\r\na 1\r\nb 2\r\nc 3\r\n 4\r\nlast 5\r\n"},
        {"line ends only", "Use=c\nAddCounter=1\nCounterPos=3\n", mixed, "H\r\na\r\nb\r\nc\r\n\r\nlast\r\n"},
        {"a CR before a CR LF, a CR at the end", "Use=c\nAddCounter=1\nCounterPos=1\n", "x\r\r\ny\r",
         "0 x\r\n1 \r\n2 y\r\n"},
        {"ten lines widen the number", "Use=c\nAddCounter=1\nCounterPos=1\nCounterLength=-1\n",
         "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\n", "0 a\r\n1 b\r\n2 c\r\n3 d\r\n4 e\r\n5 f\r\n6 g\r\n7 h\r\n8 i\r\n9 j\r\n10 k\r\n"},
        {"nothing", "Use=c\nAddCounter=1\nCounterPos=1\n", "", ""},
    };
    for (const Case& c : cases) {
        SchemeRun run(c.scheme);
        EXPECT_EQ(PostPass(run.get(), {c.text}), c.expected) << c.what;
        const size_t n = c.text.size();
        for (size_t i = 0; i <= n; ++i)
            for (size_t j = i; j <= n; ++j)
                ASSERT_EQ(PostPass(run.get(), {c.text.substr(0, i), c.text.substr(i, j - i), c.text.substr(j)}),
                          c.expected)
                    << c.what << ": cut at " << i << " and " << j;
    }
    // The number carries across every digit boundary up to four digits; the width pads
    // only the numbers shorter than it.
    std::string text, expected;
    for (int i = 0; i <= 1000; ++i) {
        text += "x\n";
        expected += (i < 10 ? "0" : "") + std::to_string(i) + " x\r\n";
    }
    SchemeRun run("Use=c\nAddCounter=1\nCounterPos=1\nCounterLength=2\n");
    EXPECT_EQ(PostPass(run.get(), {text}), expected);
}

// The export in pieces, driven as Scribedrop drives it: names handed over `perPiece`
// at a time while the listing comes back.
struct Feed {
    const std::vector<std::string>* names = nullptr;
    size_t perPiece = 1;
    size_t offered = 0;    // names the plug-in took
    bool refused = false;  // the plug-in asked to stop
    int produced = 0;      // calls of produce
};

void FS_STDCALL Produce(void* owner, const FsNameSink* sink) {
    auto* feed = static_cast<Feed*>(owner);
    ++feed->produced;
    const std::vector<std::string>& names = *feed->names;
    for (size_t i = 0; i < names.size(); i += feed->perPiece) {
        std::string piece;
        for (size_t k = i; k < names.size() && k < i + feed->perPiece; ++k) piece += names[k] + '\0';
        piece += '\0';
        if (sink->add(sink->session, piece.data()) == 0) {
            feed->refused = true;
            return;
        }
        feed->offered = std::min(names.size(), i + feed->perPiece);
    }
}

struct Pieces {
    std::vector<std::string> got;
    int refuseFrom = -1;  // the call (from 0) from which writes are refused
};

int32_t FS_STDCALL Write(void* owner, const char* bytes, size_t size) {
    auto* pieces = static_cast<Pieces*>(owner);
    if (pieces->refuseFrom >= 0 && int(pieces->got.size()) >= pieces->refuseFrom) return 0;
    pieces->got.emplace_back(bytes, size);
    return 1;
}

class ListingExportInPieces : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host_.loaded());
        ASSERT_NE(host_.CopyWdxInfoInPieces, nullptr);
        fstest::MakeDir(dir_ / "cfg");
        WriteFile(dir_ / "cfg/Fieldscribe.ini", "[Main]\nRememberLast=0\n[PluginList]\n");
        WriteFile(dir_ / "cfg/Scheme.ini",
                  "[Numbered]\nUse=ac\nHeader=H\nName=%N\nAddCounter=1\nCounterPos=1\nCounterLength=5\n"
                  "[Plain]\nUse=c\nName=%N\n");
        // Enough long names for a listing of several pieces.
        for (int i = 1; i <= 4000; ++i) {
            char name[96];
            std::snprintf(name, sizeof name, "folder-%03d%sa rather long file name, number %05d.txt", i / 100,
                          D.c_str(), i);
            names_.push_back(name);
        }
    }
    int Export(Feed& feed, const std::string& scheme, Pieces& pieces, const std::string& settings = "") {
        feed.names = &names_;
        const FsNameSource source{&feed, &Produce};
        const FsListingPieces output{&pieces, &Write};
        const std::string settingsRef = settings.empty() ? dir_ / "cfg/anything.ini" : settings;
        return host_.CopyWdxInfoInPieces(&source, scheme.c_str(), (dir_ / "cfg/contplug.ini").c_str(), "",
                                         settingsRef.c_str(), (dir_ / "src" + D).c_str(), &output);
    }
    static std::string Joined(const std::vector<std::string>& pieces) {
        std::string all;
        for (const std::string& p : pieces) all += p;
        return all;
    }
    fstest::TempDir dir_;
    fstest::PluginHost host_;
    std::vector<std::string> names_;
};

TEST_F(ListingExportInPieces, TheListingOfNamesInAnyPiecesIsTheWholeListing) {
    std::string expected = "00000 H\r\n";
    for (size_t i = 0; i < names_.size(); ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "%05zu ", i + 1);
        expected += number + names_[i] + "\r\n";
    }
    for (size_t perPiece : {size_t(1), size_t(7), names_.size()}) {
        Feed feed;
        feed.perPiece = perPiece;
        Pieces pieces;
        EXPECT_EQ(Export(feed, "Numbered", pieces), 1) << perPiece;
        EXPECT_EQ(feed.produced, 1);
        EXPECT_EQ(feed.offered, names_.size());
        ASSERT_GT(pieces.got.size(), 1u) << "a listing of " << expected.size() << " bytes in one piece";
        for (const std::string& piece : pieces.got)
            EXPECT_EQ(piece.substr(piece.size() - 2), "\r\n") << "a piece ends where a line ends";
        EXPECT_TRUE(fstest::SameBytes(expected, Joined(pieces.got))) << perPiece;
    }
    // The export of the whole add list gives the same bytes.
    std::string whole;
    EXPECT_EQ(host_.Export(names_, "Numbered", dir_ / "cfg/contplug.ini", "", dir_ / "cfg/anything.ini",
                           dir_ / "src" + D, whole),
              int(expected.size()));
    EXPECT_TRUE(fstest::SameBytes(expected, whole));
}

TEST_F(ListingExportInPieces, AnOutputThatRefusesStopsTheNamesToo) {
    Feed feed;
    feed.perPiece = 10;
    Pieces pieces;
    pieces.refuseFrom = 0;  // the first piece comes long before the last name
    EXPECT_EQ(Export(feed, "Plain", pieces), FS_EXPORT_STOPPED);
    EXPECT_TRUE(pieces.got.empty());
    EXPECT_TRUE(feed.refused);
    EXPECT_LT(feed.offered, names_.size());
}

TEST_F(ListingExportInPieces, NothingToListAsksForNoNames) {
    struct Case {
        const char* what;
        std::string scheme, settings;
        int result;
    };
    const Case cases[] = {
        {"a scheme the file does not hold", "NoSuchScheme", "", 0},
        {"a settings path too long to hold", "Plain", dir_ / std::string(300, 'd') + D + "any.ini",
         FS_EXPORT_PATH_TOO_LONG},
    };
    for (const Case& c : cases) {
        Feed feed;
        Pieces pieces;
        EXPECT_EQ(Export(feed, c.scheme, pieces, c.settings), c.result) << c.what;
        EXPECT_EQ(feed.produced, 0) << c.what;
        EXPECT_TRUE(pieces.got.empty()) << c.what;
    }
}

TEST_F(ListingExportInPieces, AnEmptyListingMakesNoCall) {
    names_.clear();
    Feed feed;
    Pieces pieces;
    EXPECT_EQ(Export(feed, "Plain", pieces), 0);
    EXPECT_EQ(feed.produced, 1);
    EXPECT_TRUE(pieces.got.empty());
}

// What the plug-in tells of a scheme it cannot list, so that its caller need not read
// the plug-in's files to explain: the names the scheme file holds, or why a header file
// cannot be read.
struct Said {
    std::vector<std::pair<int32_t, std::string>> notes;
    int64_t count = -1;
};

void FS_STDCALL Tell(void* owner, int32_t kind, int64_t count, const char* text) {
    auto* said = static_cast<Said*>(owner);
    said->notes.emplace_back(kind, text ? text : "");
    said->count = count;
}

TEST_F(ListingExportInPieces, AnUnlistableSchemeIsExplainedInANote) {
    ASSERT_NE(host_.CopyWdxInfoInPiecesEx, nullptr);
    WriteFile(dir_ / "cfg/Scheme.ini",
              "[plain]\nUse=c\nName=%N\n[RunTemp]\nUse=c\n[Headed]\nUse=ac\nHeaderFile=gone.html\n"
              "[Idle]\nUse=\n");
    struct Case {
        const char* scheme;
        int result;
        int32_t kind;      // the note told, 0 for none
        std::string text;  // its text, or the start of it
    } cases[] = {
        {"NoSuchScheme", 0, FS_NOTE_UNKNOWN_SCHEME, "Headed\nIdle\nplain\n"},
        {"Idle", 0, 0, ""},   // held, but switches nothing on: nothing to explain
        {"PLAIN", 1, 0, ""},  // names ignore case, as loading does
        {"Headed", FS_EXPORT_SCHEME_FILE, FS_NOTE_SCHEME_FILE, "gone.html"},
    };
    for (const Case& c : cases) {
        Feed feed;
        feed.names = &names_;
        Pieces pieces;
        Said said;
        const FsNameSource source{&feed, &Produce};
        const FsListingPieces output{&pieces, &Write};
        const FsListingNotes notes{&said, &Tell};
        EXPECT_EQ(host_.CopyWdxInfoInPiecesEx(&source, c.scheme, (dir_ / "cfg/contplug.ini").c_str(), "",
                                              (dir_ / "cfg/anything.ini").c_str(), (dir_ / "src" + D).c_str(),
                                              &output, &notes),
                  c.result)
            << c.scheme;
        if (c.kind == 0) {
            EXPECT_TRUE(said.notes.empty()) << c.scheme;
            continue;
        }
        ASSERT_EQ(said.notes.size(), 1u) << c.scheme;
        EXPECT_EQ(said.notes[0].first, c.kind) << c.scheme;
        if (c.kind == FS_NOTE_UNKNOWN_SCHEME) {
            EXPECT_EQ(said.notes[0].second, c.text);
            EXPECT_EQ(said.count, 3);
        } else {
            EXPECT_TRUE(fs::Contains(said.notes[0].second, c.text)) << said.notes[0].second;
        }
    }
}

}  // namespace
