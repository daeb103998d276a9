// Firing one special candy: what each kind marks, scores and returns, the
// colour bomb's choice and its late rays, and the square special's comet.
#include "support/BoardHarness.h"

#include <functional>

namespace {

class BoardSpecialTest : public BoardTest {
protected:
    // Steps until `seconds` of simulated time have passed.
    void runFor(double seconds) { step(static_cast<int>(seconds / director()->getAnimationInterval()) + 1); }
    double now() const { return director()->getTotalTime(); }

    // Takes the piece of (x, y) off the board and, when `refill`, puts a fresh
    // candy of `type` there: what a clear pass and a refill would do.
    BaseBox* replacePiece(int x, int y, bool refill, int type)
    {
        // The node and the grid slot are cleared together; a slot still pointing at the removed
        // piece would look like an occupied cell.
        if (BaseBox* old = kernel->boxes[x][y]) {
            old->removeFromParent();
            kernel->boxes[x][y] = nullptr;
        }
        // The mark belongs to the cell and not to the piece, so it must be reset even if no new
        // piece follows, or the newcomer would inherit the mark of the old one.
        kernel->clearMarks[x][y] = MARK_IDLE;
        if (!refill) {
            return nullptr;
        }
        BaseBox* b = BaseBox::create(type, x, y);
        b->setPosition(kernel->getPoint(x, y));
        // The clip holds the new piece as its child; the grid stores only the pointer, and so does
        // the caller that receives it.
        kernel->boardClip->addChild(b, kPieceZ);
        kernel->boxes[x][y] = b;
        return b;
    }
};

// One shot of matchSpecial: the board, the cell that fires, and what must hold straight after the
// call. `prepare` changes the board before the shot, and `check` looks at what the tables cannot
// express.
struct FireCase {
    const char* name;
    Rows board;
    int x, y;
    // The delay that matchSpecial returns, in seconds. A piece without a special gives -1 and
    // leaves score and marks untouched.
    float result;
    int scoreGain;
    // Marks are written as digits, top row first: 1 is idle, 3 is to be cleared, 5 is MARK_COLUMN,
    // 6 is MARK_ROW and 0 is MARK_HELD. `hits` is the second grid, for blockers that take a hit
    // without their cell being marked for clearing.
    Rows marks;
    Rows hits;
    std::function<void(TestKernel*)> prepare = {};
    std::function<void(TestKernel*)> check = {};
};

// Lets the test framework print a case by its name when one fails.
std::ostream& operator<<(std::ostream& o, const FireCase& c) { return o << c.name; }

class BoardFireTest : public BoardSpecialTest, public ::testing::WithParamInterface<FireCase> {};

// The two grids with each cell idle, for the many cases in which no blocker is hit.
const Rows kIdle5x3 = {"1 1 1 1 1", "1 1 1 1 1", "1 1 1 1 1"};
const Rows kIdle3x3 = {"1 1 1", "1 1 1", "1 1 1"};

// Each special that fires scores 200, and an area bomb adds 20 for each neighbour it takes: 8
// neighbours give 360, and with three of them spared 5 are left, giving 300. Stripes give only the
// 200 here, as the pieces in their line are marked but not credited by this call.
const FireCase kFireCases[] = {
    {"RowStripeClearsItsRow", {"1 2 3 4 5", "3 4 2r 5 1", "5 1 4 2 3"}, 2, 1, 0.3f, 200,
     {"1 1 1 1 1", "3 3 3 3 3", "1 1 1 1 1"}, kIdle5x3, {},
     [](TestKernel* k) { EXPECT_EQ(k->boxes[2][1]->special, SPECIAL_NONE) << "a fired stripe is plain"; }},
    {"RowStripeStopsAtAJelly", {"1 2 3 4 5", "3 J 2r 5 1", "5 1 4 2 3"}, 2, 1, 0.3f, 200,
     {"1 1 1 1 1", "1 1 3 3 3", "1 1 1 1 1"}, kIdle5x3, {},
     [](TestKernel* k) { EXPECT_EQ(k->boxes[1][1]->level, 3) << "the jelly is not hit"; }},
    {"ColumnStripeHitsBlockersAndMarksEmptyCells", {"1 o13 3", "2 p:4 5", "3 2c 1", "4 . 2", "5 H 3"}, 1, 2, 0.3f, 200,
     {"1 1 1", "1 1 1", "1 3 1", "1 3 1", "1 1 1"}, {"1 3 1", "1 3 1", "1 1 1", "1 1 1", "1 3 1"}},
    {"ColumnStripeStopsAtAJellyBelow", {"1 4 3", "2 2c 5", "3 J 1", "4 5 2"}, 1, 2, 0.3f, 200,
     {"1 3 1", "1 3 1", "1 1 1", "1 1 1"}, {"1 1 1", "1 1 1", "1 1 1", "1 1 1"}},
    {"AreaBombFirstBlastArmsIt", {"1 2 3", "4 5a 6", "2 3 4"}, 1, 1, 0.2f, 200 + 8 * 20,
     {"3 3 3", "3 3 3", "3 3 3"}, kIdle3x3, {},
     [](TestKernel* k) {
         // The bomb goes off twice. The first blast must leave it on the board, armed and not
         // taken, because the second one starts from the same piece; the next case shows that the
         // second blast removes the special.
         BaseBox* bomb = k->boxes[1][1];
         EXPECT_TRUE(bomb->bombArmed);
         EXPECT_EQ(bomb->special, SPECIAL_AREA) << "it stays a bomb for its second blast";
         EXPECT_NE(bomb->getTag(), kTakenTag);
         EXPECT_EQ(k->boxes[0][0]->getTag(), kTakenTag) << "the victims are taken";
         EXPECT_EQ(k->boxes[2][2]->getTag(), kTakenTag);
     }},
    {"AreaBombSecondBlastIsItsLast", {"1 2 3", "4 5a 6", "2 3 4"}, 1, 1, 0.2f, 200 + 8 * 20,
     {"3 3 3", "3 3 3", "3 3 3"}, kIdle3x3, [](TestKernel* k) { k->boxes[1][1]->bombArmed = true; },
     [](TestKernel* k) { EXPECT_EQ(k->boxes[1][1]->special, SPECIAL_NONE); }},
    // A caged piece and another area bomb are hit but not taken; the jelly is
    // only pushed; the bubbled piece is taken while its bubble takes the hit.
    {"AreaBombSparesCagedBombsAndJellies", {"c:1 2a J", "4 5a 6", "p:2 3 4"}, 1, 1, 0.2f, 200 + 5 * 20,
     {"3 3 1", "3 3 3", "1 3 3"}, {"1 1 1", "1 1 1", "3 1 1"}, {},
     [](TestKernel* k) {
         EXPECT_NE(k->boxes[0][2]->getTag(), kTakenTag) << "caged";
         EXPECT_NE(k->boxes[1][2]->getTag(), kTakenTag) << "area bomb";
         EXPECT_NE(k->boxes[2][2]->getTag(), kTakenTag) << "jelly";
         EXPECT_EQ(k->boxes[0][0]->getTag(), kTakenTag) << "bubbled piece: taken, its bubble hit";
     }},
    {"AreaBombLeavesMarkedCellsAlone", {"1 2 3", "4 5a 6", "2 3 4"}, 1, 1, 0.2f, 200 + 7 * 20,
     {"5 3 3", "3 3 3", "3 3 3"}, kIdle3x3, [](TestKernel* k) { k->clearMarks[0][2] = MARK_COLUMN; },
     [](TestKernel* k) { EXPECT_NE(k->boxes[0][2]->getTag(), kTakenTag); }},
    {"PlainPieceDoesNotFire", {"1 2 3", "4 5 6", "2 3 4"}, 1, 1, -1.0f, 0, {"1 1 1", "1 3 1", "1 1 1"}, kIdle3x3},
    {"ColourBombWaitsOneAndAHalfSeconds", {"1 2 3", "4 B 6", "2 3 4"}, 1, 1, 1.5f, 200,
     {"1 1 1", "1 3 1", "1 1 1"}, kIdle3x3, {},
     [](TestKernel* k) { EXPECT_EQ(k->boxes[1][1]->special, SPECIAL_NONE); }},
};

TEST_P(BoardFireTest, MarksScoreAndDelay)
{
    const FireCase& c = GetParam();
    TestKernel* k = makeBoard(c.board);
    ASSERT_NE(k, nullptr);
    k->clearMarks[c.x][c.y] = MARK_CLEAR; // as the clear pass finds it
    if (c.prepare) {
        c.prepare(k);
    }
    // Read after `prepare`, so only points earned by the shot itself are counted.
    const int before = k->score;
    EXPECT_FLOAT_EQ(k->matchSpecial(c.x, c.y, k->boxes[c.x][c.y]->type), c.result);
    EXPECT_EQ(k->score - before, c.scoreGain);
    // No frame has been stepped since the shot, so these are the marks set inside the call. That
    // is why the colour bomb case shows only its own cell: its rays come later.
    EXPECT_EQ(marks(), c.marks);
    EXPECT_EQ(hits(), c.hits);
    if (c.check) {
        c.check(k);
    }
}

// The case names become part of the test names, so they may contain only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, BoardFireTest, ::testing::ValuesIn(kFireCases),
                         [](const ::testing::TestParamInfo<FireCase>& i) { return std::string(i.param.name); });

TEST_F(BoardSpecialTest, HitOnOneCell)
{
    TestKernel* k = makeBoard({"1 o12 H", "p:2 3 .", "4 5 J"});
    ASSERT_NE(k, nullptr);
    // Two cells already hold a mark other than idle. They must come out as 0 and 6, since
    // overwriting them would lose what another clearing step has planned.
    k->clearMarks[1][0] = MARK_HELD;
    k->clearMarks[1][1] = MARK_ROW;
    // Runs one cell past each edge, from -1 to 3 on a 3 x 3 board, so the bounds test of markAvail
    // is used on all four sides.
    for (int x = -1; x <= 3; ++x) {
        for (int y = -1; y <= 3; ++y) {
            k->markAvail(x, y); // off-board cells are ignored
        }
    }
    EXPECT_EQ(marks(), (Rows{"3 1 1", "1 6 3", "3 0 1"})) << "marked cells are left alone";
    EXPECT_EQ(hits(), (Rows{"1 3 3", "3 1 1", "1 1 3"})) << "obstacles, bubbles and item boxes take the hit";
}

// The fired colour bomb picks a colour that is on the board; with none its
// rays have nowhere to go and only its own cell is marked.
TEST_F(BoardSpecialTest, FiredColourBombPicksAColourOnTheBoard)
{
    // The 6s in the corners are the only colour on the first board. The second has just jams and
    // an item box, which are not colours, so there is nothing for the bomb to pick.
    struct Case {
        Rows board;
        Rows marks;
    } cases[] = {
        {{"6 9 6", "9 B 9", "6 9 6"}, {"3 1 3", "1 3 1", "3 1 3"}},
        {{"9 9 9", "9 B H", "9 9 9"}, {"1 1 1", "1 3 1", "1 1 1"}},
    };
    for (const Case& c : cases) {
        TestKernel* k = makeBoard(c.board);
        ASSERT_NE(k, nullptr);
        k->clearMarks[1][1] = MARK_CLEAR;
        k->matchSpecial(1, 1, BOX_COLOR_BOMB);
        // The targets are not marked by the firing call itself. runFor rounds down and adds a
        // frame, so 0.15 s at 48 frames a second, or 7.2 frames, becomes 8.
        runFor(0.15);
        EXPECT_EQ(marks(), c.marks);
        kernel->removeFromParent();
    }
}

// The pass after a fired colour bomb waits at least 1.5 s and until its last
// ray has landed: with many targets the rays take longer than 1.5 s.
TEST_F(BoardSpecialTest, NextPassWaitsForTheLastRay)
{
    struct Case {
        const char* name;
        Rows board;
        int targets;
    } cases[] = {
        {"few", {"9 2 9", "2 B 2", "9 9 9"}, 3},
        {"many", {"2 2 2 2 2", "2 2 2 2 2", "2 2 B 2 2", "2 2 2 2 2", "2 2 2 2 2"}, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestKernel* k = makeBoard(c.board);
        ASSERT_NE(k, nullptr);
        // The two boards differ in size, so the bomb is looked up instead of being written into
        // the table.
        int bx = 0, by = 0;
        for (int x = 0; x < k->cols; ++x) {
            for (int y = 0; y < k->rows; ++y) {
                if (k->boxes[x][y]->special == SPECIAL_COLOR) {
                    bx = x;
                    by = y;
                }
            }
        }
        k->clearMarks[bx][by] = MARK_CLEAR;
        // The time is taken before the shot, because nextPassNotBefore is a point on the same
        // clock and not a duration.
        const double fired = now();
        k->matchSpecial(bx, by, BOX_COLOR_BOMB);
        EXPECT_GE(k->nextPassNotBefore, fired + 1.5 - 1e-9);
        // Watch the rays' credits land (each scores 20).
        double lastCredit = fired;
        // Credits are counted by watching the score. More than one ray can land in a frame, so the
        // rise is divided by 20. The 200 for firing came before the first reading and is not
        // counted.
        int credits = 0;
        for (int frame = 0; frame < 48 * 4; ++frame) {
            int s = k->score;
            step();
            if (k->score != s) {
                credits += (k->score - s) / 20;
                lastCredit = now();
            }
        }
        EXPECT_EQ(credits, c.targets);
        // A credit is only noticed at the end of its frame, which can date it up to one frame
        // late. The interval is added to allow for that.
        EXPECT_GE(k->nextPassNotBefore + director()->getAnimationInterval(), lastCredit + 0.1)
            << "a pass before the last credit would clear pieces the rays still aim at";
        // With three targets the floor decides, so the time can be checked exactly. For the large
        // board only the lower bound above applies.
        if (c.targets < 10) {
            EXPECT_NEAR(k->nextPassNotBefore, fired + 1.5, 1e-6) << "few rays: the 1.5 s floor holds";
        }
        kernel->removeFromParent();
    }
}

// A ray whose target was cleared (and maybe replaced by a refill) before it
// lands credits nothing and leaves the newcomer alone.
TEST_F(BoardSpecialTest, ColourRayLandingOnAGoneTargetCreditsNothing)
{
    for (bool refill : {false, true}) {
        SCOPED_TRACE(refill ? "replaced" : "emptied");
        TestKernel* k = makeBoard({"2 3 2", "4 B 5", "2 6 2"});
        ASSERT_NE(k, nullptr);
        const int before = k->score;
        k->matchColor(1, 1, 2, 0);
        // The four 2s in the corners are marked as soon as the rays are sent, long before these
        // land. That leaves a gap in which a target can be replaced.
        EXPECT_EQ(marks(), (Rows{"3 1 3", "1 3 1", "3 1 3"}));
        // The newcomer has the same type and stands in the same cell as the old target, so neither
        // can tell the two apart; the ray has to know the piece it was aimed at.
        BaseBox* fresh = replacePiece(0, 0, refill, 2);
        runFor(1.5);
        // Four rays were sent and one target is gone, so 60 points arrive and not 80.
        EXPECT_EQ(k->score - before, 3 * 20) << "only the three targets still there";
        if (fresh) {
            EXPECT_NE(fresh->getTag(), kTakenTag);
            EXPECT_FLOAT_EQ(fresh->getScale(), 1.0f);
        }
        EXPECT_EQ(k->boxes[2][2]->getTag(), kTakenTag);
        kernel->removeFromParent();
    }
}

TEST_F(BoardSpecialTest, ColourPlainTargetsOnlyIdleUnbubbledPiecesOfTheKind)
{
    TestKernel* k = makeBoard({"9 Y 9", "p:9 B c:9", "9 4 9"});
    ASSERT_NE(k, nullptr);
    // Takes one jam out of the choice. Left are the two in the upper corners, the one at (0,0) and
    // the caged one at (2,1); the bubbled jam and the box of another kind are not targets.
    k->clearMarks[2][0] = MARK_ROW;
    const int before = k->score;
    float wait = k->matchColor(1, 1, BOX_JAM, KIND_JAM);
    EXPECT_EQ(marks(), (Rows{"3 1 3", "1 3 3", "3 1 6"}));
    // 4 * 0.06 + 1 is 1.24 s. The caged jam counts here because a ray flies to it, even though it
    // brings no points.
    EXPECT_FLOAT_EQ(wait, 4 * 0.06f + 1.0f) << "four targets";
    runFor(1.5);
    EXPECT_EQ(k->score - before, 3 * 20) << "the caged jam is marked but not credited by its ray";
    EXPECT_NE(k->boxes[2][1]->getTag(), kTakenTag);
    EXPECT_FALSE(k->boxes[1][1]->isVisible()) << "the bomb itself vanishes";
}

// The comet: same type first, else any idle piece without a special; none: no comet.
TEST_F(BoardSpecialTest, SquareCometPicksItsTarget)
{
    struct Case {
        const char* name;
        Rows board;
        int type;
        // Empty when no piece may change. The boards already hold specials, so the count below
        // looks only at these cells and is not confused by the others.
        std::vector<std::pair<int, int>> candidates; // cells that may become special
        bool flies;
    } cases[] = {
        {"sameType", {"1 2 3", "4 5 3", "6 1r 2"}, 3, {{2, 1}, {2, 2}}, true},
        {"anyWhenNoSameType", {"1r 2c B", "4a 5 6r", "2r 1r 2a"}, 3, {{1, 1}}, true},
        {"jamAndItemBoxesGetNothing", {"9 9 B", "H 1r 1r", "9 2c 1a"}, 3, {}, true},
        {"noIdlePiece", {"1r 2c B", "4a . 6r", "# 1r 2a"}, 3, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestKernel* k = makeBoard(c.board);
        ASSERT_NE(k, nullptr);
        Rows before = k->describe();
        k->buildSquare(1, 0, c.type);
        // The comet is found by its node name right after the call, before a frame has passed. A
        // flight does not promise a special: in the third case it flies and changes nothing.
        EXPECT_EQ(k->boardRoot->getChildByName("fly_sp") != nullptr, c.flies);
        runFor(0.5);
        EXPECT_EQ(k->boardRoot->getChildByName("fly_sp"), nullptr) << "the comet is gone after landing";
        int made = 0;
        for (int x = 0; x < k->cols; ++x) {
            for (int y = 0; y < k->rows; ++y) {
                BaseBox* b = k->boxes[x][y];
                bool candidate = false;
                for (auto [cx, cy] : c.candidates) {
                    candidate = candidate || (cx == x && cy == y);
                }
                if (candidate && b->special != SPECIAL_NONE) {
                    ++made;
                    EXPECT_TRUE(b->special == SPECIAL_ROW || b->special == SPECIAL_COLUMN);
                }
            }
        }
        // Two 3s qualify in the first case, but exactly one becomes a stripe; which of them is
        // left open, and so is the direction of the stripe.
        EXPECT_EQ(made, c.candidates.empty() ? 0 : 1);
        if (c.candidates.empty()) {
            EXPECT_EQ(k->describe(), before);
        }
        kernel->removeFromParent();
    }
}

TEST_F(BoardSpecialTest, CometLandingOnARefilledCellMakesNoSpecial)
{
    TestKernel* k = makeBoard({"1r 2c 4a", "5r 3 6c", "1c 2r 4r"}); // (1, 1) is the only candidate
    ASSERT_NE(k, nullptr);
    k->buildSquare(0, 0, 3);
    // The target is swapped for a new piece of the comet's own type while the comet is in the air.
    // Landing must not turn it into a stripe merely because it stands in the right cell.
    BaseBox* fresh = replacePiece(1, 1, true, 3);
    runFor(0.5);
    EXPECT_EQ(fresh->special, SPECIAL_NONE);
}

TEST_F(BoardSpecialTest, BoardQueries)
{
    TestKernel* k = makeBoard({"1 2 3", "Y 5 6", "2 H 4"});
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->hasBoxType(6));
    EXPECT_FALSE(k->hasBoxType(7));
    // Type and kind have to match on the same piece. The box Y has the jam type with another kind,
    // so asking for a plain jam is answered with false although the type is on the board.
    EXPECT_TRUE(k->hasBoxTypeAndKind(BOX_JAM, KIND_SUGAR_BOX));
    EXPECT_FALSE(k->hasBoxTypeAndKind(BOX_JAM, KIND_JAM));
    EXPECT_TRUE(k->hasBoxTypeAndKind(BOX_ITEM, KIND_HAYSTACK));
}

} // namespace
