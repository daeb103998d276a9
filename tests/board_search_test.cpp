// The move search: which swap it finds at each grade, in which order, what it
// skips and marks; its quick look checked against grading every swap on the
// board; and the idle hint that shows what it finds.
#include "support/BoardHarness.h"

#include <cstdlib>
#include <string>

namespace {

// "x y d" (d: 'd' right, 'w' up) of the swap found at `grade`, or "none".
std::string found(GameKernel* k, int grade)
{
    // findMove hands the two pieces back through these references. They start null and are read
    // only after it returns true, so a search without a result cannot lead to a dereference.
    BaseBox* a = nullptr;
    BaseBox* b = nullptr;
    if (!k->findMove(grade, a, b)) {
        return "none";
    }
    // The partner is either the right neighbour or the upper one, so one test of x is enough: for
    // (2,0) and (3,0) this gives "2 0 d", and a partner with the same x gives "w".
    return std::to_string(a->x) + " " + std::to_string(a->y) + (b->x == a->x + 1 ? " d" : " w");
}

// Every swap graded on the board in the search order, each through checkSwap
// and so through the three run scans.
std::string plainSearch(GameKernel* k, int grade)
{
    // A swap is ruled out when either of its two cells has a cage or a bubble. Without this test
    // checkSwap would be asked about pieces that findMove passes over, and the two searches could
    // name different swaps.
    auto free = [k](int x, int y) { return !k->cages[x][y] && !k->bubbles[x][y]; };
    // The order is part of the result: rows from the bottom up, columns from the left, and for
    // each piece the right partner before the upper one. The comparison below asks for the same
    // first swap, not just for some swap of the same grade.
    for (int y = 0; y < k->rows; ++y) {
        for (int x = 0; x < k->cols; ++x) {
            BaseBox* a = k->boxes[x][y];
            if (!a || !free(x, y)) {
                continue;
            }
            // The bounds test has to come first, because free() and the boxes lookup both index
            // with x + 1. The partner may still be null for an empty cell; checkSwap answers false
            // to that, which a test below pins down.
            if (x + 1 < k->cols && free(x + 1, y) && k->checkSwap(a, k->boxes[x + 1][y], grade)) {
                return std::to_string(x) + " " + std::to_string(y) + " d";
            }
            if (y + 1 < k->rows && free(x, y + 1) && k->checkSwap(a, k->boxes[x][y + 1], grade)) {
                return std::to_string(x) + " " + std::to_string(y) + " w";
            }
        }
    }
    return "none";
}

// The tip marks of row y (0 at the bottom), "2 2 0 2 0".
std::string tipRow(GameKernel* k, int y)
{
    std::string s;
    for (int x = 0; x < k->cols; ++x) {
        // The separator goes before each number but the first, so the string has no blank at
        // either end and can be compared directly with the tables.
        s += (x ? " " : "") + std::to_string(k->tipMarks[x][y]);
    }
    return s;
}

// Plain 3 in the bottom row ((2,0) right), a 4-run in the top row ((2,4) up).
const Rows kPlainAndStrong = {"8 8 7 8 5", "4 5 8 2 3", "2 3 4 5 1", "5 1 2 3 4", "3 4 5 1 2", "6 6 7 6 5"};
// No move at all.
const Rows kNoMove = {"2 3 4 5 1", "5 1 2 3 4", "3 4 5 1 2", "1 2 3 4 5"};

} // namespace

class BoardSearchTest : public BoardTest {};

TEST_F(BoardSearchTest, OrderGradesAndSkippedCells)
{
    // Boards are written top row first, so the last string is y = 0. In kPlainAndStrong that row
    // is 6 6 7 6 5: swapping (2,0) with (3,0) gives 6 6 6 7 5, and the marks "2 2 0 0 0" are the
    // two waiting cells of the run, without the cell the moved piece lands on.
    struct Case {
        const char* what;
        Rows board;
        int grade;
        const char* swap;
        // Left at -1, the marks are not looked at, so a case that is only about which swap is
        // found needs no mark string.
        int markRow = -1; // the tip marks of this row after the search
        const char* marks = "";
    } cases[] = {
        {"no move", kNoMove, 1, "none"},
        {"the plain move comes first in the order", kPlainAndStrong, 1, "2 0 d", 0, "2 2 0 0 0"},
        {"a 4-run is strong", kPlainAndStrong, 2, "2 4 w", 5, "2 2 0 2 0"},
        {"nothing is best", kPlainAndStrong, 3, "none"},
        {"a 5-run is best", {"8 8 7 8 8", "4 5 8 2 3", "2 3 4 5 1", "5 1 2 3 4"}, 3, "2 2 w", 3, "2 2 0 2 2"},
        {"a 2 x 2 block is strong", {"2 3 4 5 1", "5 6 2 3 4", "6 7 5 1 2", "6 6 3 4 5"}, 2, "1 1 w", 0, "2 2 0 0 0"},
        {"... but a plain one before it wins at grade 1", {"2 3 4 5 1", "5 6 2 3 4", "6 7 5 1 2", "6 6 3 4 5"}, 1,
         "0 1 d"},
        {"runs of 3 both ways are strong", {"2 3 6 5 1", "5 1 6 3 4", "6 6 7 6 2", "1 2 3 4 5"}, 2, "2 1 d", 1,
         "2 2 0 0 0"},
        {"a 4-run down a column", {"2 6 4 5 1", "5 6 2 3 4", "6 3 5 1 2", "1 6 3 4 5"}, 2, "0 1 d"},
        // Three valid swaps: (1,1) right, (1,1) up, (3,1) right.
        {"right before up, smaller column first", {"1 2 6 4 5", "6 5 6 2 7", "2 6 4 7 1", "5 1 2 3 7"}, 1, "1 1 d"},
        {"a caged partner on the right", {"1 2 6 4 5", "6 5 6 2 7", "2 6 c:4 7 1", "5 1 2 3 7"}, 1, "1 1 w"},
        {"caged partners right and up", {"1 2 6 4 5", "6 c:5 6 2 7", "2 6 c:4 7 1", "5 1 2 3 7"}, 1, "3 1 d"},
        {"a bubbled first piece", {"1 2 6 4 5", "6 5 6 2 7", "2 p:6 4 7 1", "5 1 2 3 7"}, 1, "3 1 d"},
        {"a caged first piece", {"1 2 6 4 5", "6 5 6 2 7", "2 c:6 4 7 1", "5 1 2 3 7"}, 1, "3 1 d"},
        {"a cell without a piece", {"1 2 6 4 5", "6 5 6 2 7", "2 . 4 7 1", "5 1 2 3 7"}, 1, "3 1 d"},
        {"two stripes lining nothing up", {"2 3 4 5 1", "5 1 2 3 4", "3 4r 5c 1 2", "1 2 3 4 5"}, 3, "1 1 d", 1,
         "0 0 0 0 0"},
        {"a colour bomb with a candy", {"2 3 4 5 1", "5 1 2 3 4", "3 4 B 1 2", "1 2 3 4 5"}, 3, "2 0 w"},
        {"a colour bomb between item boxes", {"2 3 4", "H 1 2", "B H 3"}, 1, "none"},
        {"... and beside a candy", {"2 3 4", "H 1 2", "B 8 3"}, 3, "0 0 d"},
        {"a stripe in the run makes it best", {"2 3 4 5 1", "5 1 2 3 4", "3 4 5 1 2", "6 6r 7 6 5"}, 3, "2 0 d", 0,
         "2 2 0 0 0"},
        {"... without the stripe it is plain", {"2 3 4 5 1", "5 1 2 3 4", "3 4 5 1 2", "6 6 7 6 5"}, 3, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own board, so tip marks from the case before cannot take part in the
        // grading.
        TestKernel* k = makeBoard(c.board);
        ASSERT_NE(k, nullptr);
        const Rows before = k->describe();
        EXPECT_EQ(found(k, c.grade), c.swap);
        // checkCanMatch has to agree with findMove on whether a swap of this grade exists. It runs
        // before the marks are read, so the row compared below must hold after both calls.
        EXPECT_EQ(k->checkCanMatch(false, c.grade), std::string(c.swap) != "none");
        if (c.markRow >= 0) {
            EXPECT_EQ(tipRow(k, c.markRow), c.marks);
        }
        EXPECT_EQ(k->describe(), before) << "the trial swaps leave the board as it was";
        k->removeFromParent();
    }
}

TEST_F(BoardSearchTest, CellGradesAndTheValidMoveTest)
{
    // Column 1 reads 1, 1, 2 from the top, and (2,0) holds a 1. Swapping (1,0) with (2,0)
    // completes three 1s in that column, so validateBox has a move to find although one cell is
    // empty.
    TestKernel* k = makeBoard({"1 1 .", "1 1 3", "4 2 1"});
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->checkAILv(2, 2), -1) << "no piece";
    EXPECT_EQ(k->checkAILv(2, 1), 0);
    EXPECT_EQ(k->checkAILv(1, 1), 2) << "a corner of a 2 x 2 block";
    // Three cells marked 2 add up to 6. The fourth cell of the block is (1,1), the one being
    // graded, which is checked on its own below.
    EXPECT_EQ(k->tipMarks[0][1] + k->tipMarks[1][2] + k->tipMarks[0][2], 6) << "the block's other cells are marked";
    EXPECT_EQ(k->tipMarks[1][1], 0) << "the graded cell itself is never marked";
    // The marks of the grading above are wiped first, since marks left standing influence later
    // gradings.
    k->resetTip();
    EXPECT_FALSE(k->checkSwap(k->boxes[0][0], nullptr, 1));
    EXPECT_TRUE(k->validateBox());

    TestKernel* dead = makeBoard(kNoMove);
    EXPECT_FALSE(dead->validateBox());
}

TEST_F(BoardSearchTest, TheQuickLookAgreesWithGradingEverySwap)
{
    // Few colours so that runs, blocks and specials in runs are common; every
    // other board has eight colours, so that many have no move.
    const char* few[] = {"1", "2", "3", "4", "1", "2", "3", "4", "1", "2", "3", "4", "2r", "3c",
                         "1a", "B",  "9", "H", "J", "c:2", "p:3", "p:1", ".", "4s"};
    const char* many[] = {"1", "2", "3", "4", "5", "6", "7", "8", "1", "2", "3", "4", "5", "6",
                          "7", "8",  "2r", "H", "c:2", "p:3", "9", "5s", "6c", "."};
    // `kinds` is worked out from `few` but also used to index `many`. Both hold 24 entries, and a
    // token added to only one of them has to stop the build, or the draw would run past the
    // shorter table or miss the end of the longer one. Repeated entries give the plain candies
    // more weight.
    static_assert(sizeof few == sizeof many);
    const int kinds = static_cast<int>(sizeof few / sizeof few[0]);
    const char** tokens = few;
    // A fixed seed gives the same sequence of draws on each run.
    srand48(12345);
    // Both counters are indexed by grade, 1 to 3, so element 0 stays unused.
    int foundAt[4] = {};
    int noneAt[4] = {};
    // One small board of 5 x 4 and one large one of 9 x 11, with 150 layouts each. That makes 300
    // searches for each grade.
    for (int size = 0; size < 2; ++size) {
        const int cols = size ? 9 : 5, rows = size ? 11 : 4;
        // These first lines only serve to create a board of the right size; the first round lays
        // out new ones before anything is searched.
        Rows lines(rows);
        for (std::string& l : lines) {
            for (int x = 0; x < cols; ++x) {
                l += std::string(x ? " " : "") + tokens[lrand48() % kinds];
            }
        }
        TestKernel* k = makeBoard(lines);
        ASSERT_NE(k, nullptr);
        for (int round = 0; round < 150; ++round) {
            tokens = round % 2 ? many : few;
            for (std::string& l : lines) {
                l.clear();
                for (int x = 0; x < cols; ++x) {
                    l += std::string(x ? " " : "") + tokens[lrand48() % kinds];
                }
            }
            // The board is laid out anew instead of being created again, so one kernel serves the
            // 150 rounds of its size.
            ASSERT_TRUE(k->layout(lines));
            for (int grade = 1; grade <= 3; ++grade) {
                // Marks left over from an earlier search take part in the grading.
                int start[kBoardCols][kBoardRows];
                for (int x = 0; x < kBoardCols; ++x) {
                    for (int y = 0; y < kBoardRows; ++y) {
                        // About one cell in eight starts with a mark. The whole array is filled,
                        // also beyond cols and rows, so that the comparison further down has a
                        // known starting value for each cell.
                        start[x][y] = k->tipMarks[x][y] = lrand48() % 8 == 0 ? 2 : 0;
                    }
                }
                const std::string quick = found(k, grade);
                int quickMarks[kBoardCols][kBoardRows];
                // The marks are part of what is compared, so the quick search's marks are saved
                // before the second search writes its own.
                std::copy(&k->tipMarks[0][0], &k->tipMarks[0][0] + kBoardCols * kBoardRows, &quickMarks[0][0]);
                // The second search must start from the same marks as the first. Without this copy
                // it would grade with the marks the quick one left, and could differ for that
                // reason alone.
                std::copy(&start[0][0], &start[0][0] + kBoardCols * kBoardRows, &k->tipMarks[0][0]);
                const std::string plain = plainSearch(k, grade);
                ASSERT_EQ(quick, plain) << "grade " << grade << " on\n" << testing::PrintToString(lines);
                for (int x = 0; x < kBoardCols; ++x) {
                    for (int y = 0; y < kBoardRows; ++y) {
                        // The marks must match cell for cell, also when no swap was found, because
                        // a later search starts from them.
                        ASSERT_EQ(quickMarks[x][y], k->tipMarks[x][y]) << "cell " << x << "," << y;
                    }
                }
                (quick == "none" ? noneAt : foundAt)[grade]++;
            }
        }
    }
    for (int grade = 1; grade <= 3; ++grade) {
        // Guards the test itself: if the draws gave hardly any boards with a move, or hardly any
        // without, the agreement above would say little about that outcome.
        EXPECT_GT(foundAt[grade], 10) << "grade " << grade;
        EXPECT_GT(noneAt[grade], 10) << "grade " << grade;
    }
}

TEST_F(BoardSearchTest, TheHintWobblesAStrongMoveBeforeAPlainOne)
{
    struct Case {
        const char* what;
        Rows board;
        engine::Vec2 a, b; // the pieces that wobble
    } cases[] = {
        {"strong first", kPlainAndStrong, {2, 4}, {2, 5}},
        {"else the first plain one", {"2 3 4 5 1", "5 1 2 3 4", "3 4 5 1 2", "6 6 7 6 5"}, {2, 0}, {3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestKernel* k = makeBoard(c.board);
        ASSERT_NE(k, nullptr);
        // Vec2 holds floats, so the coordinates are cast before they can index the grid.
        BaseBox* a = k->boxes[int(c.a.x)][int(c.a.y)];
        BaseBox* b = k->boxes[int(c.b.x)][int(c.b.y)];
        k->showTip(0);
        step(6); // 0.125 s: turning to -12 degrees
        EXPECT_LT(a->getRotation(), -1.0f);
        EXPECT_LT(b->getRotation(), -1.0f);
        EXPECT_EQ(k->tipMarks[a->x][a->y], 0);
        EXPECT_EQ(k->tipMarks[b->x][b->y], 0);
        // Counting the tilted pieces over the whole board shows that nothing besides the pair
        // wobbles. The loop reads each cell without a null test, so the boards in this table must
        // have no empty cells.
        int turning = 0;
        for (int x = 0; x < k->cols; ++x) {
            for (int y = 0; y < k->rows; ++y) {
                turning += k->boxes[x][y]->getRotation() != 0;
            }
        }
        EXPECT_EQ(turning, 2);
        // 1.45 * 48 is 69.6, cut to 69 frames. With the 6 frames before, 75 frames or about 1.56 s
        // have passed, just beyond the 1.4 s of the wobble.
        step(static_cast<int>(1.45 * 48));
        EXPECT_EQ(a->getRotation(), 0) << "the wobble lasts 1.4 s";
        EXPECT_EQ(b->getRotation(), 0);
        EXPECT_EQ(a->getPosition(), k->getPoint(a->x, a->y)) << "the pieces do not move";
        k->removeFromParent();
    }
}

TEST_F(BoardSearchTest, NoHintWhileInputIsOffAndTheTimerRunsOn)
{
    TestKernel* k = makeBoard(kPlainAndStrong);
    ASSERT_NE(k, nullptr);
    // The lower piece of the 4-run move, which the hint prefers on this board.
    BaseBox* a = k->boxes[2][4];
    k->canTouch = false;
    k->startTipTimer();
    // 297 frames, a little over 6 s, with input off. The timer must outlive a tick that shows
    // nothing, hence the check that it is still scheduled.
    step(static_cast<int>(6.2 * 48));
    EXPECT_EQ(a->getRotation(), 0);
    EXPECT_TRUE(k->isScheduled(&GameKernel::showTip));
    k->canTouch = true;
    // The length of this step matters: a wobble lasts 1.4 s, so the tick has to fall within the
    // last 1.4 s of these 288 frames for the tilt to be visible at the check.
    step(static_cast<int>(6.0 * 48));
    EXPECT_NE(a->getRotation(), 0) << "the next tick shows the hint";
}

TEST_F(BoardSearchTest, TheHintTimerStopsForASwapAndRestartsAfterIt)
{
    // (1,1) right and up match, (0,0) right does not.
    TestKernel* k = makeBoard({"1 2 6 4 5", "6 5 6 2 7", "2 6 4 7 1", "5 1 2 3 7"}, BoardSetup{MODE_COLLECT, 10, {{12, 5}}});
    ASSERT_NE(k, nullptr);
    EXPECT_FALSE(k->isScheduled(&GameKernel::showTip));
    // Swapping the 5 and the 1 in the bottom row lines nothing up, so the pieces travel out and
    // back and no settle step follows. The timer has to be restarted on this path too.
    drag(0, 0, 'd');
    EXPECT_FALSE(k->isScheduled(&GameKernel::showTip)) << "stopped while the pieces travel";
    ASSERT_TRUE(runUntilInput(2));
    EXPECT_TRUE(k->isScheduled(&GameKernel::showTip)) << "a swap back restarts it";

    // The hint wobbles (1,1) and (2,1); a swap elsewhere stands them upright at once.
    k->showTip(0);
    step(6);
    BaseBox* a = k->boxes[1][1];
    BaseBox* b = k->boxes[2][1];
    // The wobble must be under way here, or the upright pieces after the drag would prove nothing.
    ASSERT_NE(a->getRotation(), 0);
    // Moves the 7 at (3,1) into column 4, between two other 7s. It is a matching swap that touches
    // neither of the two wobbling pieces.
    drag(3, 1, 'd');
    EXPECT_FALSE(k->isScheduled(&GameKernel::showTip));
    EXPECT_EQ(a->getRotation(), 0);
    EXPECT_EQ(b->getRotation(), 0);
    step(12);
    EXPECT_EQ(a->getRotation(), 0) << "the wobble does not go on";
    ASSERT_TRUE(runUntilInput(10));
    EXPECT_TRUE(k->isScheduled(&GameKernel::showTip)) << "the settle step restarts it";
}
