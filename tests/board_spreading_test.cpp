// Growing obstacles spreading onto a neighbouring candy: which neighbour,
// which candies are spared, one spread a call, the random scan side, and
// the settle step that spreads once a move.
#include "support/BoardHarness.h"

#include "engine/audio/AudioEngine.h"
#include "engine/scene/Sprite.h"

#include <algorithm>

namespace {

class BoardSpreadingTest : public BoardTest {
protected:
    static void seconds(double s) { director()->stepSeconds(s); }
    // Counts the obstacles on the fixture's current board. The tests compare counts, which shows
    // that one was added without fixing where it grew.
    int obstacleCount() const
    {
        int n = 0;
        for (int x = 0; x < kernel->cols; ++x) {
            for (int y = 0; y < kernel->rows; ++y) {
                n += kernel->obstacles[x][y] != nullptr;
            }
        }
        return n;
    }
};

TEST_F(BoardSpreadingTest, ACloudGrowsIntoItsFirstFreeNeighbour)
{
    // A token such as o51 is an obstacle of type 5 and level 1, and the last string is the bottom
    // row. In the case with o62 the new obstacle is o61: it takes over the type but starts at
    // level 1. The candy 8 is the pink one that is spared, so boards are filled with 8s to close
    // off directions.
    struct Case {
        const char* name;
        Rows board;
        Rows after;
    };
    const Case cases[] = {
        {"right first", {"8 8 8", "3 4 5", "1 o51 2"}, {"8 8 8", "3 4 5", "1 o51 o51"}},
        {"left when the right is pink", {"8 8 8", "3 4 5", "1 o51 8"}, {"8 8 8", "3 4 5", "o51 o51 8"}},
        {"up after left and right", {"8 8 8", "3 4 5", "8 o51 8"}, {"8 8 8", "3 o51 5", "8 o51 8"}},
        {"down last", {"8 8 8", "8 o51 8", "3 4 5"}, {"8 8 8", "8 o51 8", "3 o51 5"}},
        {"the board edge is skipped", {"8 8 8", "3 8 8", "o51 8 8"}, {"8 8 8", "o51 8 8", "o51 8 8"}},
        {"no special, cage or pink", {"9 3r H", "c:2 o51 8", "J 5a B"}, {"9 3r H", "c:2 o51 8", "J 5a B"}},
        {"no jam, item box or jelly", {"8 8 8", "3 9 5", "H o51 J"}, {"8 8 8", "3 9 5", "H o51 J"}},
        {"a plain obstacle does not grow", {"8 8 8", "3 4 5", "1 o41 2"}, {"8 8 8", "3 4 5", "1 o41 2"}},
        {"a higher growing type grows as itself", {"8 8 8", "3 4 5", "1 o62 2"}, {"8 8 8", "3 4 5", "1 o62 o61"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestKernel* k = makeBoard(c.board);
        ASSERT_NE(k, nullptr);
        // Fixes the draw for the scan side. Each board here has at most one obstacle that grows,
        // so the side has nothing to choose between and the order of the neighbours alone decides.
        srand48(3);
        k->extendObstacle();
        // Comparing the whole board also shows that the source obstacle and the spared pieces stay
        // as they were.
        EXPECT_EQ(k->describe(), c.after);
        kernel->removeFromParent();
        // The fixture's pointer is cleared together with the board, so the next turn of the loop
        // does not start with a pointer to a removed one.
        kernel = nullptr;
    }
}

TEST_F(BoardSpreadingTest, TheGrowthShowsFromItsSide)
{
    // Direction 1 comes from the left neighbour: the picture grows from its left edge.
    struct Case {
        Rows board;
        int x, y;
        engine::Vec2 anchor;
    };
    // The obstacle stands at (1,0), or at (1,1) in the last case, and one 2 is the only candy it
    // can eat. Growing right into (2,0) puts the anchor at {0, 0.5}, the left edge; growing up
    // into (1,1) puts it at {0.5, 0}, the bottom edge.
    const Case cases[] = {
        {{"8 8 8", "8 8 8", "8 o61 2"}, 2, 0, {0, 0.5f}},
        {{"8 8 8", "8 8 8", "2 o61 8"}, 0, 0, {1, 0.5f}},
        {{"8 8 8", "8 2 8", "8 o61 8"}, 1, 1, {0.5f, 0}},
        {{"8 8 8", "8 o61 8", "8 2 8"}, 1, 0, {0.5f, 1}},
    };
    for (const Case& c : cases) {
        TestKernel* k = makeBoard(c.board);
        k->extendObstacle();
        const Obstacle* grown = k->obstacles[c.x][c.y];
        ASSERT_NE(grown, nullptr);
        ASSERT_NE(grown->sprite, nullptr);
        EXPECT_EQ(grown->sprite->getAnchorPoint(), c.anchor);
        kernel->removeFromParent();
        kernel = nullptr;
    }
}

TEST_F(BoardSpreadingTest, TheEatenCandyFadesAndTheObstacleTakesTheCell)
{
    TestKernel* k = makeBoard({"8 8 8", "3 4 5", "1 o51 2"});
    // This reference keeps the candy alive after the board has let go of it, so that its parent
    // can still be asked for once the fade is over.
    const engine::RefPtr<BaseBox> eaten(k->boxes[2][0]);
    // Empties the journal, so that a sound found in it later comes from this spread and not from
    // building the board.
    engine::AudioEngine::getInstance()->reset();
    k->extendObstacle();
    // The grid slot is emptied at once, while the candy's node stays on the clip until its fade
    // ends. Grid and picture differ for that short time.
    EXPECT_EQ(k->boxes[2][0], nullptr);
    const Obstacle* grown = k->obstacles[2][0];
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown->type, 5);
    EXPECT_EQ(grown->level, 1);
    EXPECT_EQ(grown->kind, OBSTACLE_PLAIN);
    EXPECT_EQ(grown->getParent(), k->boardClip);
    EXPECT_EQ(grown->getLocalZOrder(), kObstacleZ);
    EXPECT_EQ(grown->getPosition(), k->getPoint(2, 0));
    const auto& journal = engine::AudioEngine::getInstance()->journal();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "effect music/yun_1.mp3"), journal.end());
    EXPECT_EQ(eaten->getParent(), k->boardClip) << "fading out";
    seconds(0.25);
    EXPECT_EQ(eaten->getParent(), nullptr);
}

TEST_F(BoardSpreadingTest, OneSpreadPerCallAndTheScanSideIsDrawn)
{
    // Two clouds, each with a neighbour to grow into: the draw picks the
    // scan side (0 from the left, 1 from the right), and only one grows.
    for (long seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        srand48(seed);
        // Takes the draw that extendObstacle will make, to predict the side: an odd number means
        // the scan starts from the right.
        const bool fromRight = lrand48() % 2 == 1;
        TestKernel* k = makeBoard({"8 8 8 8", "8 8 8 8", "o51 2 3 o51"});
        // Seeded again because the prediction has used up the first number. Without this the
        // spread would work with a later draw than the one predicted.
        srand48(seed);
        k->extendObstacle();
        // Two clouds at the start plus one new obstacle. The left cloud can only grow into (1,0)
        // and the right one into (2,0), so the cell that is filled tells which cloud was reached
        // first.
        EXPECT_EQ(obstacleCount(), 3);
        EXPECT_EQ(k->obstacles[1][0] != nullptr, !fromRight);
        EXPECT_EQ(k->obstacles[2][0] != nullptr, fromRight);
        kernel->removeFromParent();
        kernel = nullptr;
    }
}

TEST_F(BoardSpreadingTest, AFailedTryChangesNothing)
{
    // The arguments of the calls below are the target cell, the obstacle type and the direction it
    // comes from. The cell (0,1) above the cloud holds a 3 and could be eaten; (1,0) is caged and
    // (1,1) is pink.
    TestKernel* k = makeBoard({"8 8 8", "3 8 8", "o51 c:2 8"});
    const Rows before = k->describe();
    EXPECT_FALSE(k->extendObstacle(3, 0, 5, 1)) << "off the board";
    EXPECT_FALSE(k->extendObstacle(-1, 0, 5, 2));
    EXPECT_FALSE(k->extendObstacle(1, 1, 5, 3)) << "pink";
    EXPECT_FALSE(k->extendObstacle(1, 0, 5, 1)) << "caged";
    // Only the mark stands in the way here. The same call succeeds at the end once the cell is
    // idle again, which shows that nothing else had refused it.
    k->clearMarks[0][1] = MARK_CLEAR;
    EXPECT_FALSE(k->extendObstacle(0, 1, 5, 3)) << "not idle";
    EXPECT_EQ(k->describe(), before);
    k->clearMarks[0][1] = MARK_IDLE;
    EXPECT_TRUE(k->extendObstacle(0, 1, 5, 3));
}

TEST_F(BoardSpreadingTest, HasEmptyFloor)
{
    struct Case {
        const char* name;
        Rows board;
        bool taken; // the plain candy is taken by a throw (z 6)
        bool expected;
    };
    // The suffix f1 or f2 puts a floor under the piece. The answer is true when a piece stands on
    // a cell without one; an empty cell without a floor does not count, as the last case shows.
    const Case cases[] = {
        {"a piece on no floor", {"1f1 2f1 3f1", "2f1 3f1 1f1", "3f1 1f1 2"}, false, true},
        {"every piece on a floor", {"1f1 2f1 3f1", "2f1 3f1 1f1", "3f1 1f1 2f2"}, false, false},
        {"the one piece off the floors is taken", {"1f1 2f1 3f1", "2f1 3f1 1f1", "3f1 1f1 2"}, true, false},
        {"no piece off the floors", {"1f1 2f1 3f1", "2f1 3f1 1f1", "3f1 1f1 ."}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestKernel* k = makeBoard(c.board);
        if (c.taken) {
            // The raised z order is what marks a piece as taken by a throw, so the only piece off
            // the floors stops counting.
            k->boxes[2][0]->setLocalZOrder(kTouchedZ);
        }
        EXPECT_EQ(k->hasEmptyFloor(), c.expected);
        kernel->removeFromParent();
        kernel = nullptr;
    }
}

TEST_F(BoardSpreadingTest, TheSettleStepSpreadsOnceAMoveWhileArmed)
{
    struct Case {
        const char* name;
        bool grow;
        int grown; // obstacles added by the move
    };
    const Case cases[] = {{"a growing level", true, 1}, {"the grow flag off", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardSetup setup;
        // A goal of 99 is far beyond what one move can reach, so the level does not end before the
        // settle step has run.
        setup.targets = {{TARGET_HAYSTACK, 99}};
        setup.grow = c.grow;
        // The move on the left is far from the cloud in the top right corner.
        ASSERT_NE(makeBoard({"1 2 3 4 o51", "3 1 4 5 6", "1 3 3 5 6", "4 4 5 6 4"}, setup), nullptr);
        const int before = obstacleCount();
        // Swaps the 1 at (0,1) with the 3 above it, which makes the second row from the bottom
        // start with 3 3 3. The cloud at (4,3) is outside the match and can still eat the 4 on its
        // left.
        drag(0, 1, 'w');
        ASSERT_TRUE(runUntilInput(10));
        EXPECT_EQ(obstacleCount() - before, c.grown);
        // The move's spread is spent: the settle step reached again in the
        // same move (after a reshuffle's cascade) spreads nothing more.
        EXPECT_FALSE(kernel->spreadArmed);
        const int after = obstacleCount();
        // Calls the settle step a second time by hand. With the flag spent, the count must stay
        // the same whether or not the level grows obstacles.
        kernel->settleTail();
        EXPECT_EQ(obstacleCount(), after);
        kernel->removeFromParent();
        kernel = nullptr;
    }
}

} // namespace
