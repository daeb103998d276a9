// The refill: which piece enters an empty cell, in what order, by what path,
// and what the spawn cells make; then the settle step's fixed order.
#include "support/BoardHarness.h"

#include <map>

namespace {

using Path = std::vector<engine::Vec2>;

// A level that is neither won nor lost yet: one target still open.
BoardSetup openLevel(int mode = MODE_COLLECT)
{
    // Tests that reach the settle step need this setup: with a target open and moves left, that
    // step can go on to cascades or to giving input back instead of ending the level.
    BoardSetup s;
    s.mode = mode;
    s.moves = 10;
    s.targets = {{12, 5}};
    return s;
}

} // namespace

// Most tests here call refill() and then read the path left on each piece, where one entry is one
// step as a cell offset and {0, 0} is a step spent waiting. Tests of the played movement or of the
// settle step call fillBox() or afterFill() instead.
class BoardRefillTest : public BoardTest {
protected:
    // The refill's moves without playing them (fillBox plays and clears the
    // paths at once).
    void refill()
    {
        // The counts start from zero so that afterwards spawnCounts[x] tells how many pieces this
        // refill made in column x.
        for (int& n : kernel->spawnCounts) {
            n = 0;
        }
        int x = 0;
        int y = 0;
        // findNeedFill() hands back the next cell through x and y, and fill() works on that cell.
        // The guard stops after 1000 cells, so a refill that never finishes shows up as failed
        // expectations rather than a hanging test.
        for (int guard = 0; guard < 1000 && kernel->findNeedFill(x, y); ++guard) {
            kernel->fill(x, y, true);
        }
    }
    // Lets a table of cases build one board after another in a single test. The pointer is cleared
    // because the removal may free the kernel.
    void drop()
    {
        kernel->removeFromParent();
        kernel = nullptr;
    }
};

TEST_F(BoardRefillTest, AColumnFallsFirstThenNewPiecesEnterOneAfterAnother)
{
    // Rows are written top first, so the first string is y = 4 and the last is y = 0. Column 0
    // holds a 1 at the top, three empty cells and a 4 at the bottom.
    TestKernel* k = makeBoard({"1 2 3", ". 3 1", ". 1 2", ". 2 3", "4 3 1"});
    ASSERT_NE(k, nullptr);
    BaseBox* top = k->boxes[0][4];
    refill();
    EXPECT_EQ(k->boxes[0][1], top);
    // Three single steps, from y = 4 down to y = 1, the lowest empty cell.
    EXPECT_EQ(top->path, (Path{{0, -1}, {0, -1}, {0, -1}}));
    EXPECT_EQ(top->y, 1);
    // The k-th new piece waits k steps before its first move.
    EXPECT_EQ(k->boxes[0][2]->path, (Path{{0, -1}, {0, -1}, {0, -1}}));
    // New pieces start one row above the board, at y = 5. This one waits once and falls two cells
    // to y = 3; the one before it falls three to y = 2, the one after it waits twice and falls one
    // to y = 4. All the paths have three entries, so the whole column lands together.
    EXPECT_EQ(k->boxes[0][3]->path, (Path{{0, 0}, {0, -1}, {0, -1}}));
    EXPECT_EQ(k->boxes[0][4]->path, (Path{{0, 0}, {0, 0}, {0, -1}}));
    EXPECT_EQ(k->spawnCounts[0], 3);
    EXPECT_EQ(k->spawnCounts[1], 0);
    for (int x = 1; x < 3; ++x) {
        for (int y = 0; y < 5; ++y) {
            EXPECT_TRUE(k->boxes[x][y]->path.empty()) << "untouched column " << x;
        }
    }
}

TEST_F(BoardRefillTest, AProbeSpawnsOnItsWaySoTheCellTakesTheNewPieceStraightDown)
{
    // (1, 1) first looks up: the probe spawns into the empty top cell and
    // finds the column closed for now, so the upper left piece qualifies the
    // cell; the move itself then finds the new piece above and takes it.
    TestKernel* k = makeBoard({"1 . 3", "2 . 1", "3 1 2"});
    ASSERT_NE(k, nullptr);
    BaseBox* upperLeft = k->boxes[0][2];
    refill();
    // The upper left piece only made the cell count as fillable. Had it been moved as well, its
    // path would hold {1, -1} and (0, 2) would have lost it.
    EXPECT_EQ(k->boxes[0][2], upperLeft);
    EXPECT_TRUE(upperLeft->path.empty());
    ASSERT_NE(k->boxes[1][1], nullptr);
    // Two steps from the start row y = 3 down to y = 1. The second new piece waits one step and
    // stops at y = 2, so column 1 made two pieces.
    EXPECT_EQ(k->boxes[1][1]->path, (Path{{0, -1}, {0, -1}}));
    EXPECT_EQ(k->boxes[1][2]->path, (Path{{0, 0}, {0, -1}}));
    EXPECT_EQ(k->spawnCounts[1], 2);
}

TEST_F(BoardRefillTest, NewPiecesStartAboveTheirCellOnTheClipAtScaleZero)
{
    TestKernel* k = makeBoard({". 2 3", "2 3 1", "3 1 2"});
    ASSERT_NE(k, nullptr);
    refill();
    BaseBox* made = k->boxes[0][2];
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getParent(), k->boardClip);
    EXPECT_EQ(made->getLocalZOrder(), kPieceZ);
    // The start is row 3, just above the top row 2. The x and y fields already name the target
    // cell while the node still stands at the start, because refill() does not play the path.
    EXPECT_EQ(made->getPosition(), k->getPoint(0, 3));
    EXPECT_FLOAT_EQ(made->getScale(), 0.0f);
    EXPECT_EQ(made->path, (Path{{0, -1}}));
    EXPECT_EQ(made->x, 0);
    EXPECT_EQ(made->y, 2);
    EXPECT_GE(made->type, 1);
    EXPECT_LE(made->type, 6) << "the level's weights give types 1..6";
}

TEST_F(BoardRefillTest, DiagonalsComeFromTheOuterSideOfEachHalf)
{
    // What lies above each empty cell cannot fall, so only a diagonal can feed it; c: marks a
    // caged piece and p: a bubbled one. In the first case (2, 1) lies under c:3 and could take
    // from x = 1 or x = 3, and the left half tries x = 1 first. With three columns, cols / 2 is 1,
    // so column 1 is left half too and the wall and obstacle cases take from x = 0.
    struct Case {
        const char* what;
        Rows board;
        int x, y;       // the empty cell
        int fromX;      // where its piece comes from (row y + 1); -1 none
    } cases[] = {
        // cols / 2 = 2: column 2 counts as the left half, 3 as the right.
        {"left half, upper left first", {"1 2 c:3 4 5", "2 3 . 5 1", "3 4 5 1 2"}, 2, 1, 1},
        {"right half, upper right first", {"1 2 3 c:4 5", "2 3 1 . 1", "3 4 5 1 2"}, 3, 1, 4},
        {"right half, upper right caged", {"1 2 3 c:4 c:5", "2 3 1 . 1", "3 4 5 1 2"}, 3, 1, 2},
        {"left edge: only the right one", {"c:1 2 3 4 5", ". 3 1 5 1", "3 4 5 1 2"}, 0, 1, 1},
        {"both caged: stays empty", {"c:1 c:2 c:3", "2 . 1", "3 1 2"}, 1, 1, -1},
        {"bubbled above, bubbled diagonals", {"p:1 p:2 p:3", "2 . 1", "3 1 2"}, 1, 1, -1},
        {"under a wall", {"1 2 3", "2 W 1", "3 . 2"}, 1, 0, 0},
        {"under an obstacle", {"1 2 3", "2 o13 1", "3 . 2"}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestKernel* k = makeBoard(c.board);
        ASSERT_NE(k, nullptr);
        // The source piece is remembered before the refill, because its old cell may hold another
        // piece afterwards. Comparing pointers also tells it from a new piece of the same colour.
        BaseBox* expected = c.fromX >= 0 ? k->boxes[c.fromX][c.y + 1] : nullptr;
        refill();
        if (expected) {
            EXPECT_EQ(k->boxes[c.x][c.y], expected);
            ASSERT_FALSE(expected->path.empty());
            // The step is target minus source: from x = 1 to x = 2 it is {1, -1}, from x = 4 to x
            // = 3 it is {-1, -1}.
            EXPECT_EQ(expected->path[0], engine::Vec2(static_cast<float>(c.x - c.fromX), -1));
        } else {
            EXPECT_EQ(k->boxes[c.x][c.y], nullptr);
        }
        drop();
    }
}

TEST_F(BoardRefillTest, HolesLetPiecesFallThroughInOneEntry)
{
    TestKernel* k = makeBoard({"1 2 3", "2 # 1", "3 # 2", "1 . 3"});
    ASSERT_NE(k, nullptr);
    BaseBox* falling = k->boxes[1][3];
    refill();
    EXPECT_EQ(k->boxes[1][0], falling);
    // Both holes are crossed within one step: from y = 3 to y = 0 is a single entry of -3, not
    // three entries of -1.
    EXPECT_EQ(falling->path, (Path{{0, -3}}));
    EXPECT_EQ(k->boxes[1][1], nullptr) << "holes hold no pieces";
    EXPECT_NE(k->boxes[1][3], nullptr) << "the top cell spawned again";
}

TEST_F(BoardRefillTest, ASpawnOpeningFeedsTheCellBelowIt)
{
    TestKernel* k = makeBoard({"S 1 2", ". 2 3", ". 3 1"});
    ASSERT_NE(k, nullptr);
    refill();
    ASSERT_NE(k->boxes[0][0], nullptr);
    ASSERT_NE(k->boxes[0][1], nullptr);
    EXPECT_EQ(k->boxes[0][2], nullptr) << "nothing enters the opening itself";
    // The opening lies at y = 2 and new pieces start there, not above the board: two steps reach y
    // = 0. The second piece waits one step and then moves to y = 1.
    EXPECT_EQ(k->boxes[0][0]->path, (Path{{0, -1}, {0, -1}}));
    EXPECT_EQ(k->boxes[0][1]->path, (Path{{0, 0}, {0, -1}}));
}

TEST_F(BoardRefillTest, PortalsJumpInOneEntryAndAnExitWithoutEntryFeedsNothing)
{
    // When the portal cannot deliver, the cell is not left empty: it falls back to the piece at
    // (1, 1). That makes the two outcomes easy to tell apart by which piece arrives.
    struct Case {
        const char* what;
        int exitNumber;
        engine::Vec2 entry;  // portalEntries[exitNumber] when in range
        bool viaPortal;
    } cases[] = {
        {"entry holds a free piece", 1, {2, 3}, true},
        {"entry never placed", 1, {-1, -1}, false},
        {"entry number beyond the table", 25, {2, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // (0, 0) sits under a wall: a portal or the upper right diagonal.
        TestKernel* k = makeBoard({"1 2 3", "2 3 1", "W 1 2", ". 2 3"});
        ASSERT_NE(k, nullptr);
        k->portalExits[0][0] = c.exitNumber;
        // The bound check keeps the test itself from writing past the end of portalEntries; the
        // kernel still gets the exit number that is out of range.
        if (c.exitNumber < kMaxPortals) {
            k->portalEntries[c.exitNumber] = c.entry;
        }
        BaseBox* entryPiece = k->boxes[2][3];
        BaseBox* diagonal = k->boxes[1][1];
        refill();
        if (c.viaPortal) {
            EXPECT_EQ(k->boxes[0][0], entryPiece);
            // The jump is the plain difference between exit and entry: (0, 0) minus (2, 3) gives
            // {-2, -3}.
            EXPECT_EQ(entryPiece->path, (Path{{-2, -3}})) << "one entry for the jump";
        } else {
            EXPECT_EQ(k->boxes[0][0], diagonal);
            EXPECT_EQ(diagonal->path, (Path{{-1, -1}}));
        }
        drop();
    }
}

TEST_F(BoardRefillTest, SpawnSpecsDecideTheNewPiece)
{
    // In the egg and item box rows the expected level equals the last digit of the spec: 203 and
    // 123 give 3, 150 gives 0. Specs 5 and 9 give a type directly, with level 0.
    struct Case {
        const char* what;
        int spec;
        bool bonus;
        int type, kind, level;
    } cases[] = {
        {"egg", 203, false, BOX_ITEM, KIND_EGG, 3},
        {"a given colour", 5, false, 5, KIND_PLAIN, 0},
        {"jam", 9, false, BOX_JAM, KIND_PLAIN, 0},
        {"an item box", 123, false, BOX_ITEM, KIND_HAYSTACK, 3},
        {"an item box of level 0", 150, false, BOX_ITEM, KIND_HAYSTACK, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestKernel* k = makeBoard({". 2 3", "2 3 1", "3 1 2"});
        ASSERT_NE(k, nullptr);
        k->spawnSpecs[0][2] = c.spec;
        k->bonusPhase = c.bonus;
        // The spawn is called directly on the empty top cell, without the search for cells to
        // fill, so the spec alone is under test.
        k->addNewBox(0, 2);
        BaseBox* made = k->boxes[0][2];
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->type, c.type);
        EXPECT_EQ(made->kind, c.kind);
        EXPECT_EQ(made->level, c.level);
        BaseBox* again = made;
        // The second call finds the cell occupied. Comparing the pointer proves that the piece was
        // kept, not replaced by another one of the same kind.
        k->addNewBox(0, 2);
        EXPECT_EQ(k->boxes[0][2], again) << "a cell with a piece gets nothing";
        drop();
    }
}

TEST_F(BoardRefillTest, SpawnSharesFollowTheLevelAndTheBonusPhase)
{
    BoardSetup setup;
    setup.sugarPercent = 10;
    setup.eggPercent = 5;
    TestKernel* k = makeBoard({". 2 3", "2 3 1", "3 1 2"}, setup);
    ASSERT_NE(k, nullptr);
    // Spawns into the same cell n times and counts the results by label: sugar, egg or the type
    // number.
    auto draw = [k](int n) {
        std::map<std::string, int> seen;
        for (int i = 0; i < n; ++i) {
            k->addNewBox(0, 2);
            BaseBox* b = k->boxes[0][2];
            std::string what = b->type == BOX_JAM && b->kind == KIND_SUGAR_BOX ? "sugar"
                               : b->type == BOX_ITEM && b->kind == KIND_EGG   ? "egg"
                                                                              : std::to_string(b->type);
            ++seen[what];
            b->removeFromParent();
            // The cell must be emptied by hand after each draw. addNewBox() leaves an occupied
            // cell alone, so otherwise the first piece would be counted n times.
            k->boxes[0][2] = nullptr;
        }
        return seen;
    };
    const int n = 4000;
    std::map<std::string, int> plain = draw(n);
    // With 4000 draws, 10 percent means 400 sugar boxes with 80 allowed either way, and 5 percent
    // means 200 eggs with 60 either way. The margins are more than four standard deviations wide,
    // so chance alone hardly ever fails the test.
    EXPECT_NEAR(plain["sugar"], n * 0.10, n * 0.02);
    EXPECT_NEAR(plain["egg"], n * 0.05, n * 0.015);
    for (const auto& [what, count] : plain) {
        EXPECT_TRUE(what == "sugar" || what == "egg" || (what >= "1" && what <= "6")) << what;
    }

    // The bonus phase makes plain candies of all eight colours, whatever the
    // weights, shares and specs say.
    k->bonusPhase = true;
    // In the normal phase this spec makes an egg, as the test above shows. It is set here to prove
    // that the bonus phase takes precedence over it.
    k->spawnSpecs[0][2] = 203;
    std::map<std::string, int> bonus = draw(n);
    // Exactly eight labels means no sugar or egg slipped in. Each colour is then expected 500
    // times, with 120 allowed either way.
    ASSERT_EQ(bonus.size(), 8u);
    for (int t = 1; t <= 8; ++t) {
        EXPECT_NEAR(bonus[std::to_string(t)], n / 8.0, n * 0.03) << "type " << t;
    }
}

TEST_F(BoardRefillTest, AFullBoardSettlesAtOnceAndGivesInputBack)
{
    TestKernel* k = makeBoard({"1 2 3", "2 3 1", "1 3 2"}, openLevel());
    ASSERT_NE(k, nullptr);
    int settled = 0;
    k->onSettledForTests = [&settled] { ++settled; };
    // Input is switched off first, so finding it on afterwards shows that the settle step turned
    // it back on.
    k->canTouch = false;
    k->fillBox();
    EXPECT_EQ(settled, 1) << "nothing moved: no frame in between";
    EXPECT_TRUE(k->canTouch);
    EXPECT_TRUE(k->sugarBgDone);
    EXPECT_TRUE(k->bubbleMachineDone);
    EXPECT_FALSE(k->dyeDone) << "the dye step is not run by the plain settle";
}

TEST_F(BoardRefillTest, TheSettleStepHandsTheTurnOn)
{
    // The first three flags are the state before the settle step and the last three the state
    // after it. Without an extra move aiTurn flips from false to true, even in a collect level.
    // With one, extraMove is used up and aiTurn stays as it was.
    struct Case {
        const char* what;
        bool duel, extraMove, aiTurn;
        bool input, extraAfter, aiAfter;
    } cases[] = {
        {"player again", false, false, false, true, false, true},
        {"an extra move keeps the side", false, true, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestKernel* k = makeBoard({"1 2 3", "2 3 1", "1 3 2"}, openLevel(c.duel ? MODE_DUEL : MODE_COLLECT));
        ASSERT_NE(k, nullptr);
        k->playerCells = k->opponentCells = 0;
        k->duelGoal = 10;
        k->extraMove = c.extraMove;
        k->aiTurn = c.aiTurn;
        k->comboCount = 3;
        k->canTouch = false;
        k->afterFill();
        EXPECT_EQ(k->comboCount, 0) << "the next move counts its cascades afresh";
        EXPECT_EQ(k->canTouch, c.input);
        EXPECT_EQ(k->extraMove, c.extraAfter);
        EXPECT_EQ(k->aiTurn, c.aiAfter);
        drop();
    }
}

TEST_F(BoardRefillTest, ARefillPlaysItsPathsThenSettles)
{
    TestKernel* k = makeBoard({". . .", "2 3 1", "3 1 2"}, openLevel());
    ASSERT_NE(k, nullptr);
    int settled = 0;
    k->onSettledForTests = [&settled] { ++settled; };
    k->canTouch = false;
    k->fillBox();
    EXPECT_EQ(settled, 0) << "the settle step waits for the pieces";
    ASSERT_TRUE(runUntilInput(3));
    EXPECT_EQ(settled, 1);
    for (int x = 0; x < 3; ++x) {
        BaseBox* b = k->boxes[x][2];
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->path.empty());
    }
    // Input can return before the last movement is over, so twenty more frames pass before
    // position and scale are compared with their final values.
    step(20);
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(k->boxes[x][2]->getPosition(), k->getPoint(x, 2));
        EXPECT_FLOAT_EQ(k->boxes[x][2]->getScale(), 1.0f);
    }
}

TEST_F(BoardRefillTest, AMatchOnTheSettledBoardCascades)
{
    TestKernel* k = makeBoard({"1 2 3", "2 3 1", "2 2 2"}, openLevel());
    ASSERT_NE(k, nullptr);
    ASSERT_TRUE(k->matchAll(false)) << "the bottom row is a line of three";
    std::vector<int> combos;
    // Records the count at each settle: the first entry belongs to the afterFill() call below, the
    // second to the refill after the first cascade. Random new pieces may match again and add
    // entries, so the test asks for at least two and checks only the second.
    k->onSettledForTests = [&combos, k] { combos.push_back(k->comboCount); };
    k->canTouch = false;
    k->afterFill();
    EXPECT_EQ(k->comboCount, 1) << "one cascade round";
    ASSERT_TRUE(runUntilInput(20));
    ASSERT_GE(combos.size(), 2u);
    EXPECT_EQ(combos[1], 1) << "the refill after the cascade settles with the round counted";
    EXPECT_EQ(k->comboCount, 0);
    EXPECT_EQ(marks(), (Rows{"1 1 1", "1 1 1", "1 1 1"}));
}
