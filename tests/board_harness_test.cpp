// The text board the rule tests build on: what it lays out is what the board holds.
#include "support/BoardHarness.h"

// Builds small boards from text rows and compares them with what the kernel reports through
// describe, marks and its coordinate functions. Rows are written top line first while the kernel
// counts y from the bottom, so a layout's last line is y 0. Each test takes its kernel from
// makeBoard and stops on null before reading it.
class BoardHarnessTest : public BoardTest {};

TEST_F(BoardHarnessTest, LaysOutAndReadsBackEveryToken)
{
    // Compared as text at the end, so describe has to return the tokens in this spelling and in
    // this row order.
    const Rows board = {
        "1 2r c:3 # J",
        "4c .f2 B S H2",
        "5s W p2:E o13 Y",
        "9 3a .f31 E1 c2:p:P",
    };
    TestKernel* k = makeBoard(board);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->cols, 5);
    EXPECT_EQ(k->rows, 4);
    EXPECT_EQ(k->describe(), board);
}

TEST_F(BoardHarnessTest, PiecesSitOnTheClipAtTheirCells)
{
    TestKernel* k = makeBoard({"1 2 3", "2 3 1", "3 1 2"});
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->describe(), (Rows{"1 2 3", "2 3 1", "3 1 2"}));
    EXPECT_EQ(marks(), (Rows{"1 1 1", "1 1 1", "1 1 1"}));
    EXPECT_TRUE(k->canTouch);
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 3; ++y) {
            BaseBox* b = k->boxes[x][y];
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->x, x);
            EXPECT_EQ(b->y, y);
            EXPECT_EQ(b->getParent(), k->boardClip);
            EXPECT_EQ(b->getPosition(), k->getPoint(x, y));
        }
    }
    // Column 0 reads 1, 2, 3 from the top, so y 0 holds 3 and y 2 holds 1; a vertically flipped
    // board would swap them.
    EXPECT_EQ(k->boxes[0][0]->type, 3) << "the last line is the bottom row";
    EXPECT_EQ(k->boxes[0][2]->type, 1);
}

TEST_F(BoardHarnessTest, CellsAre78PointsAndTheBoardSitsBelowTheCentre)
{
    TestKernel* k = makeBoard({"1 2 3", "2 3 1", "3 1 2"});
    ASSERT_NE(k, nullptr);
    // A 3 x 3 board has a 5 x 5 tile map (390 points): the middle cell is the
    // window centre, 10 points down.
    EXPECT_EQ(k->getPoint(1, 1), engine::Vec2(360, 630));
    // One cell left and one down from the middle: 360 - 78 = 282 and 630 - 78 = 552.
    EXPECT_EQ(k->getPoint(0, 0), engine::Vec2(282, 552));
    EXPECT_EQ(k->getPoint(2, 1), engine::Vec2(438, 630));
    EXPECT_EQ(k->getPoint(1, 2), engine::Vec2(360, 708));
    EXPECT_EQ(k->getActualPoint(engine::Vec2(100, 200)), engine::Vec2(100, 200)) << "unscaled at 720 wide";
}

TEST_F(BoardHarnessTest, AFreshBoardStartsFromItsConstructorValues)
{
    TestKernel* k = makeBoard({"1 2 3", "2 3 1", "3 1 2"}, BoardSetup{.moves = 7, .targets = {{12, 5}, {31, 2}}});
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->movesLeft, 7);
    EXPECT_EQ(k->targetCount, 2);
    EXPECT_EQ(k->targetLeft[1], 2);
    EXPECT_EQ(k->targets[2].type, 0);
    EXPECT_EQ(k->targets[3].count, 0);
    EXPECT_EQ(k->portalEntries[0], engine::Vec2(-1, -1));
    // This cell lies far outside the 3 x 3 board, so the starting value has to cover the grid
    // beyond the cells in play.
    EXPECT_EQ(k->bubbleMachineCounters[8][10], -1);
    EXPECT_EQ(k->selectedTool, -1);
    EXPECT_FLOAT_EQ(k->boardScale, 1.0f);
}
