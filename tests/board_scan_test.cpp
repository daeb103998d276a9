// The two match scans: which cells they mark, where the special goes and
// which shape wins, as a table of small boards.
#include "support/BoardHarness.h"

#include <functional>

namespace {

// One row of the table: a small board, the scan to run on it and the marks expected afterwards.
// Both boards are written top row first, so the last string is y = 0. In the marks 1 is an
// untouched cell and 3 a plain clear; as the case names tell, 4 is the square special, 5 and 6 the
// column and row stripes, 7 the area bomb and 8 the colour bomb.
struct ScanCase {
    // Used unchanged as the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    Rows board;
    int x = -1, y = -1; // the swap scan at this cell; -1: the board scan
    // The answer expected from the report call. For the board scan it says nothing about the apply
    // call, which answers false either way.
    bool matches = true;
    Rows marks;                                // after the scan with apply
    std::function<void(TestKernel*)> prepare = {}; // state the tokens cannot say
};

// Lets GoogleTest print a failing case by its name instead of the bytes of the struct.
std::ostream& operator<<(std::ostream& o, const ScanCase& c) { return o << c.name; }

class BoardScanTest : public BoardTest, public ::testing::WithParamInterface<ScanCase> {};

const Rows kIdle5x3 = {"1 1 1 1 1", "1 1 1 1 1", "1 1 1 1 1"};

// Several layouts appear under both scans, because only the place of the special differs. With 1 1
// 1 1 2 in the bottom row, the board scan puts the column stripe on the second cell and gives 3 5
// 3 3 1, while the swap scan at (2, 0) puts it on the moved piece and gives 3 3 5 3 1. The scans
// also part on colour bombs: three in a line match in a cascade but not after a swap.
const ScanCase kCases[] = {
    // ---- the board scan (a cascade) ----
    {"CascadeHorizontalFourColumnStripeOnSecondCell",
     {"2 3 4 2 3", "3 4 2 3 4", "1 1 1 1 2"}, -1, -1, true,
     {"1 1 1 1 1", "1 1 1 1 1", "3 5 3 3 1"}},
    {"CascadeVerticalFourRowStripeOnThirdFromBottom",
     {"4 2 3", "1 3 2", "1 2 3", "1 3 2", "1 2 3"}, -1, -1, true,
     {"1 1 1", "3 1 1", "6 1 1", "3 1 1", "3 1 1"}},
    {"CascadeFiveCrossingThreeMakesOneColourBomb",
     {"3 1 4 2 3", "2 1 3 4 2", "1 1 1 1 1"}, -1, -1, true,
     {"1 3 1 1 1", "1 3 1 1 1", "3 3 8 3 3"}},
    {"CascadeRunOfSixColourBombOnThirdCell",
     {"2 3 4 2 3 4", "3 4 2 3 4 2", "1 1 1 1 1 1"}, -1, -1, true,
     {"1 1 1 1 1 1", "1 1 1 1 1 1", "3 3 8 3 3 3"}},
    {"CascadeVerticalFiveColourBombOnThirdFromBottom",
     {"1 2 3", "1 3 2", "1 2 3", "1 3 2", "1 2 3"}, -1, -1, true,
     {"3 1 1", "3 1 1", "8 1 1", "3 1 1", "3 1 1"}},
    {"CascadeLAreaBombOnTheCorner",
     {"1 2 3", "1 3 2", "1 1 1"}, -1, -1, true,
     {"3 1 1", "3 1 1", "7 3 3"}},
    {"CascadeTAreaBombWhereTheRunsMeet",
     {"1 1 1", "2 1 3", "3 1 2"}, -1, -1, true,
     {"3 7 3", "1 3 1", "1 3 1"}},
    // The corner cell takes the horizontal five; the column's next cell still
    // sees a vertical five with no special yet and places its own.
    {"CascadeTwoFivesAtACornerMakeTwoColourBombs",
     {"1 2 3 2 3", "1 3 2 3 2", "1 2 3 2 3", "1 3 2 3 2", "1 1 1 1 1"}, -1, -1, true,
     {"3 1 1 1 1", "8 1 1 1 1", "3 1 1 1 1", "3 1 1 1 1", "3 3 8 3 3"}},
    {"CascadeBlockSquareSpecialOnFirstCell",
     {"2 3 4", "1 1 2", "1 1 3"}, -1, -1, true,
     {"1 1 1", "3 3 1", "4 3 1"}},
    {"CascadeBlockInsideRunOfThreeStillSquare",
     {"2 3 4", "1 1 2", "1 1 1"}, -1, -1, true,
     {"1 1 1", "3 3 1", "4 3 3"}},
    {"CascadePlainRunOfThree",
     {"2 3 4", "3 4 2", "1 1 1"}, -1, -1, true,
     {"1 1 1", "1 1 1", "3 3 3"}},
    {"CascadeStripedPieceMatchesItsColour",
     {"2 3 4", "3 4 2", "1r 1 1c"}, -1, -1, true,
     {"1 1 1", "1 1 1", "3 3 3"}},
    {"CascadeJamRunClearsWithoutSpecial",
     {"2 3 4 2", "3 4 2 3", "9 9 9 9"}, -1, -1, true,
     {"1 1 1 1", "1 1 1 1", "3 3 3 3"}},
    {"CascadeItemBoxesNeverMatch", {"2 3 4", "3 4 2", "H H H"}, -1, -1, false, {"1 1 1", "1 1 1", "1 1 1"}},
    {"CascadeBubbleBreaksTheRun", {"2 3 4", "3 4 2", "1 p:1 1"}, -1, -1, false, {"1 1 1", "1 1 1", "1 1 1"}},
    {"CascadeCagedPieceMatches", {"2 3 4", "3 4 2", "1 c:1 1"}, -1, -1, true, {"1 1 1", "1 1 1", "3 3 3"}},
    {"CascadeColourBombsInALineMatch", {"2 3 4", "3 4 2", "B B B"}, -1, -1, true, {"1 1 1", "1 1 1", "3 3 3"}},
    {"CascadeColourBombBlockMatches", {"2 3 4", "B B 2", "B B 3"}, -1, -1, true, {"1 1 1", "3 3 1", "4 3 1"}},
    {"CascadeArmedAreaBombInNoMatchFiresAgain",
     {"2 3 4", "3 5a 2", "4 2 3"}, -1, -1, true,
     {"1 1 1", "1 3 1", "1 1 1"},
     [](TestKernel* k) { k->boxes[1][1]->bombArmed = true; }},
    {"CascadeNothingToMatch", {"1 2 3", "2 3 1", "3 1 2"}, -1, -1, false, {"1 1 1", "1 1 1", "1 1 1"}},

    // ---- the swap scan (the moved piece at x, y) ----
    {"SwapHorizontalFourColumnStripeOnMovedPiece",
     {"2 3 4 2 3", "3 4 2 3 4", "1 1 1 1 2"}, 2, 0, true,
     {"1 1 1 1 1", "1 1 1 1 1", "3 3 5 3 1"}},
    {"SwapVerticalFourRowStripeOnMovedPiece",
     {"4 2 3", "1 3 2", "1 2 3", "1 3 2", "1 2 3"}, 0, 0, true,
     {"1 1 1", "3 1 1", "3 1 1", "3 1 1", "6 1 1"}},
    {"SwapFiveColourBomb",
     {"2 3 4 2 3", "3 4 2 3 4", "1 1 1 1 1"}, 4, 0, true,
     {"1 1 1 1 1", "1 1 1 1 1", "3 3 3 3 8"}},
    {"SwapLAreaBomb", {"1 2 3", "1 3 2", "1 1 1"}, 0, 0, true, {"3 1 1", "3 1 1", "7 3 3"}},
    {"SwapVerticalFiveBeatsL",
     {"1 2 3", "1 3 2", "1 2 3", "1 3 2", "1 1 1"}, 0, 0, true,
     {"3 1 1", "3 1 1", "3 1 1", "3 1 1", "8 3 3"}},
    {"SwapFourAndThreeCrossAreaBomb",
     {"2 1 3 4", "3 1 4 2", "1 1 1 1"}, 1, 0, true,
     {"1 3 1 1", "1 3 1 1", "3 7 3 3"}},
    {"SwapBlockSquareSpecial", {"2 3 4", "1 1 2", "1 1 3"}, 1, 1, true, {"1 1 1", "3 4 1", "3 3 1"}},
    {"SwapBlockUpperRightWhenLowerMissing", {"2 1 1", "3 1 1", "1 3 2"}, 1, 1, true, {"1 3 3", "1 4 3", "1 1 1"}},
    {"SwapRunOfThreeWithBlockMakesSquare", {"2 3 4", "1 1 2", "1 1 1"}, 1, 0, true, {"1 1 1", "3 3 1", "3 4 3"}},
    {"SwapJamOwnMarkIsPlain", {"2 3 4 2", "3 4 2 3", "9 9 9 9"}, 1, 0, true, {"1 1 1 1", "1 1 1 1", "3 3 3 3"}},
    {"SwapColourBombsInALineDoNotMatch", {"2 3 4", "3 4 2", "B B B"}, 1, 0, false, {"1 1 1", "1 1 1", "1 1 1"}},
    {"SwapBubbledCellDoesNotMatch", {"2 3 4", "3 4 2", "1 p:1 1"}, 1, 0, false, {"1 1 1", "1 1 1", "1 1 1"}},
    {"SwapBubbledNeighbourStopsTheRun", {"2 3 4 2", "3 4 2 3", "1 1 p:1 1"}, 0, 0, false,
     {"1 1 1 1", "1 1 1 1", "1 1 1 1"}},
    {"SwapCagedNeighbourExtendsTheRun", {"2 3 4", "3 4 2", "1 c:1 1"}, 0, 0, true, {"1 1 1", "1 1 1", "3 3 3"}},
    {"SwapSugarBoxesMatchTheirKindOnly", {"2 3 4", "3 4 2", "Y Y P"}, 0, 0, false, {"1 1 1", "1 1 1", "1 1 1"}},
};

TEST_P(BoardScanTest, MarksAndPlacement)
{
    const ScanCase& c = GetParam();
    TestKernel* k = makeBoard(c.board);
    ASSERT_NE(k, nullptr);
    // Runs after the layout and before either scan, so that both the report and the apply call see
    // the changed state, such as an area bomb already armed.
    if (c.prepare) {
        c.prepare(k);
    }
    // A negative x picks the scan of the whole board; otherwise x and y name the cell of the moved
    // piece.
    if (c.x < 0) {
        // The report call comes first and must leave each cell at 1. If it left marks behind, the
        // apply call would start from them and the final comparison would no longer show what
        // apply does alone.
        ASSERT_EQ(k->matchAll(false), c.matches);
        for (const std::string& r : marks()) {
            EXPECT_EQ(r.find_first_not_of("1 "), std::string::npos) << "report mode marked a cell";
        }
        EXPECT_FALSE(k->matchAll(true)) << "apply always answers false";
    } else {
        ASSERT_EQ(k->matchItem(c.x, c.y, false), c.matches);
        // Unlike matchAll(), matchItem() gives the same answer with apply as without, so a caller
        // can act on it in either mode.
        EXPECT_EQ(k->matchItem(c.x, c.y, true), c.matches);
    }
    // Also checked when nothing matches: those cases expect a board full of 1s, which proves that
    // a scan without a match leaves no mark.
    EXPECT_EQ(marks(), c.marks);
}

INSTANTIATE_TEST_SUITE_P(Layouts, BoardScanTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ScanCase>& i) { return std::string(i.param.name); });

class BoardScanPartsTest : public BoardTest {};

// The run counters and the block test on their own, as the move search uses them.
TEST_F(BoardScanPartsTest, RunLengthsBlocksAndSameTest)
{
    // From the bottom, row 0 mixes a colour bomb, a bubbled 1, a plain 1, an item box and a 3. Row
    // 1 holds a run of three 1s, and the 2s at (3, 1), (4, 1), (3, 2) and (4, 2) form a block.
    TestKernel* k = makeBoard({"3 4 2 2 2", "1 1 1 2 2", "B p:1 1 H 3"});
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->matchX(0, 1, false), 3);
    // The count goes up from (3, 1) to the 2 at (3, 2) and is stopped below by the item box, which
    // makes 2 with the cell itself.
    EXPECT_EQ(k->matchY(3, 1, false), 2);
    EXPECT_EQ(k->matchX(0, 0, false), 0) << "a colour bomb never counts in the swap scan";
    EXPECT_EQ(k->matchX(3, 0, false), 0) << "item boxes never count";
    // The answer is 1 and not 0, because the cell itself can match and counts as a run of its own
    // length. A 0 means that the starting piece cannot match at all.
    EXPECT_EQ(k->matchX(2, 0, false), 1) << "the bubbled neighbour stops the run";
    EXPECT_TRUE(k->matchSquare(3, 1, false)) << "upper-right block of (3, 1)";
    // Were (1, 0) not bubbled, the 1s at (1, 1), (2, 1), (1, 0) and (2, 0) would make a block.
    EXPECT_FALSE(k->matchSquare(1, 1, false)) << "the bubbled cell below spoils the lower blocks";
    EXPECT_TRUE(k->checkSame(2, 0, 1, 0));
    EXPECT_FALSE(k->checkSame(1, 0, 1, 0)) << "bubbled";
    EXPECT_FALSE(k->checkSame(3, 0, 10, 0)) << "type above 9";
    // The board is five wide, so its columns are 0 to 4. A cell outside answers false, which lets
    // callers look past an edge without a check of their own.
    EXPECT_FALSE(k->checkSame(5, 0, 3, 0)) << "off the board";
    // The comparison itself accepts a colour bomb, although matchX() gave 0 for this same cell.
    // What keeps bombs out of the swap scan is therefore in the run counter, not in checkSame().
    EXPECT_TRUE(k->checkSame(0, 0, BOX_COLOR_BOMB, 0));
    // All the calls so far passed false or only compared, so not one mark may have changed.
    EXPECT_EQ(marks(), (Rows{"1 1 1 1 1", "1 1 1 1 1", "1 1 1 1 1"}));

    // Marks (3, 2), (4, 2) and (4, 1) but leaves (3, 1) at 1. The moved piece's own mark is up to
    // the caller: in the table, matchItem() ends with a 4 there.
    k->matchSquare(3, 1, true);
    EXPECT_EQ(marks(), (Rows{"1 1 1 3 3", "1 1 1 1 3", "1 1 1 1 1"})) << "the block's three other cells, never its own";
}

// A run whose special is already placed by an earlier cell gives the later
// cells plain clears, and a special mark is never overwritten.
TEST_F(BoardScanPartsTest, LaterCellsOfAPlacedRunOnlyClear)
{
    TestKernel* k = makeBoard({"2 3 4 2", "3 4 2 3", "1 1 1 1"});
    ASSERT_NE(k, nullptr);
    // Set by hand to stand for an earlier step of the cascade, which puts the stripe of a run of
    // four on its second cell.
    k->clearMarks[1][0] = MARK_COLUMN;
    // The run is still four long, but it already has its special at (1, 0), so this cell matches
    // and gets only a plain clear. Without that look along the run, one four could yield several
    // stripes.
    EXPECT_TRUE(k->matchAutoX(2, 0));
    EXPECT_EQ(k->clearMarks[2][0], MARK_CLEAR);
    // The cell still reports its match although its mark stays as it was, so the answer tells of
    // the run and not of a changed mark.
    EXPECT_TRUE(k->matchAutoX(1, 0));
    EXPECT_EQ(k->clearMarks[1][0], MARK_COLUMN) << "keeps its own special mark";
    // Column 0 reads 1, 3, 2 from the bottom, so there is no vertical run. That the cell is still
    // idle also shows that the two matchAutoX() calls marked only their own cells, not the whole
    // run.
    EXPECT_FALSE(k->matchAutoY(0, 0));
    EXPECT_EQ(k->clearMarks[0][0], MARK_IDLE);
}

} // namespace
