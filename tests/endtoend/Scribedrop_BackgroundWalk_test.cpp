// Scribedrop's walk on a thread of its own, read as the program reads it. The reader
// takes the pieces one after another in a fixed order and checks only what no
// interleaving of the two threads may change: the pieces, joined, are the names of
// the selection in order, each piece whole names ended by one NUL more.
#include "BackgroundWalk.h"
#include "Platform.h"
#include "SameBytes.h"
#include "Scribedrop.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using scribedrop::BackgroundWalk;

const std::string D(1, plat::PathDelim());

// A selection of many files (names only, the walk hands files on without reading the
// disk) and one real folder after them, whose tree the walk reads.
class BackgroundWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = dir_.path() + D;
        fstest::MakeDir(dir_ / "tree/sub");
        fstest::WriteFile(dir_ / "tree/a.txt", "a");
        fstest::WriteFile(dir_ / "tree/sub/b.txt", "b");
        // Enough names for many pieces, so the walk fills its lead, waits for the
        // reader and goes on in rooms the reader handed back.
        for (int i = 0; i < 12000; ++i) {
            char name[96];
            std::snprintf(name, sizeof name, "file %05d with a name long enough to fill pieces fast.txt", i);
            selection_.files.push_back(base_ + name);
        }
        selection_.folders.push_back(dir_ / "tree" + D);
        const std::string t = "tree" + D;
        for (const std::string& name : selection_.files) names_ += name.substr(base_.size()) + '\0';
        for (const std::string& name : {t, t + "a.txt", t + "sub" + D, t + "sub" + D + "b.txt"})
            names_ += name + '\0';
    }

    fstest::TempDir dir_;
    std::string base_;
    const scribedrop::OutputFiles nothingLeftOut_;
    scribedrop::Selection selection_;
    std::string names_;  // every name, each ended by a NUL, in the order of the walk
};

// Whole names, each ended by a NUL, and one NUL more.
::testing::AssertionResult WholePiece(const std::string& piece) {
    if (piece.size() < 2 || piece[piece.size() - 2] != '\0' || piece.back() != '\0')
        return ::testing::AssertionFailure() << "a piece of " << piece.size() << " bytes without its two closing NULs";
    if (piece[0] == '\0') return ::testing::AssertionFailure() << "a piece that begins with an empty name";
    return ::testing::AssertionSuccess();
}

TEST_F(BackgroundWalkTest, EveryNameInOrderWhetherTheReaderHandsRoomsBackOrNot) {
    for (const bool handBack : {true, false}) {
        BackgroundWalk walk(selection_, base_, nothingLeftOut_);
        std::string piece, joined;
        size_t pieces = 0;
        // The program reads into one string, handing each piece's room back with the
        // next call; a reader that keeps its pieces hands back none.
        while (handBack ? walk.Next(piece) : walk.Next(piece = std::string())) {
            ++pieces;
            ASSERT_TRUE(WholePiece(piece)) << "piece " << pieces << ", rooms handed back " << handBack;
            joined.append(piece, 0, piece.size() - 1);
        }
        EXPECT_EQ(walk.Failure(), nullptr);
        EXPECT_TRUE(fstest::SameBytes(names_, joined)) << "rooms handed back " << handBack;
        // With more pieces than the walk may run ahead, and then some, the walk
        // builds pieces in rooms handed back whatever the threads' timing.
        EXPECT_GT(pieces, BackgroundWalk::kAhead + 3);
        EXPECT_FALSE(walk.Next(piece)) << "the walk is done and stays done";
    }
}

TEST_F(BackgroundWalkTest, AReaderThatStopsGetsWholePiecesFromTheStart) {
    for (const size_t taken : {size_t(0), size_t(1), BackgroundWalk::kAhead + 1}) {
        std::string piece, joined;
        {
            BackgroundWalk walk(selection_, base_, nothingLeftOut_);
            for (size_t i = 0; i < taken; ++i) {
                ASSERT_TRUE(walk.Next(piece)) << i;
                joined.append(piece, 0, piece.size() - 1);
            }
            walk.Stop();
            // Pieces finished before the stop may still come; then the walk ends.
            while (walk.Next(piece)) {
                ASSERT_TRUE(WholePiece(piece)) << "after " << taken;
                joined.append(piece, 0, piece.size() - 1);
            }
            EXPECT_EQ(walk.Failure(), nullptr) << "stopping is no failure";
        }
        // The walk runs at most kAhead pieces ahead of the reader: a stop this early
        // leaves most of the names unwalked.
        EXPECT_LT(joined.size(), names_.size()) << "the walk ran to its end after a stop at " << taken;
        EXPECT_TRUE(fstest::SameBytes(names_.substr(0, joined.size()), joined)) << "stopped after " << taken;
    }
}


// For a progress line the walk tells each file's size beside its name, one size per
// name of each piece, however the names fall into pieces; a folder, a file that is
// not there and the base folder itself (which has no name) have none.
TEST_F(BackgroundWalkTest, SizesGoAlongWithTheirNames) {
    fstest::WriteFile(selection_.files.front(), std::string(7, 'x'));
    fstest::WriteFile(dir_ / "tree/a.txt", "abc");
    fstest::WriteFile(dir_ / "tree/sub/b.txt", "bbbbb");
    std::vector<uint64_t> everything(selection_.files.size(), 0);
    everything.front() = 7;
    for (uint64_t size : {0, 3, 0, 5}) everything.push_back(size);  // tree/, a.txt, sub/, sub/b.txt
    scribedrop::Selection tree;
    tree.folders.push_back(dir_ / "tree" + D);
    struct Case {
        const char* what;
        const scribedrop::Selection& selection;
        std::string base;
        std::vector<uint64_t> expected;
    } cases[] = {
        {"many pieces", selection_, base_, everything},
        {"the base folder listed", tree, dir_ / "tree" + D, {3, 0, 5}},
    };
    for (const Case& c : cases) {
        BackgroundWalk walk(c.selection, c.base, nothingLeftOut_, true);
        std::string piece;
        std::vector<uint64_t> sizes, joined;
        while (walk.Next(piece, &sizes)) {
            size_t names = 0;
            for (size_t at = 0; piece[at] != '\0'; at = piece.find('\0', at) + 1) ++names;
            ASSERT_EQ(sizes.size(), names) << c.what;
            joined.insert(joined.end(), sizes.begin(), sizes.end());
        }
        EXPECT_EQ(joined, c.expected) << c.what;
    }
}

}  // namespace
