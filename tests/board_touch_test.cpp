// Picking a piece, dragging it onto a neighbour, and the swap's three endings.
#include "support/BoardHarness.h"

#include "engine/audio/AudioEngine.h"
#include "engine/scene/Sprite.h"

#include <algorithm>

namespace {

// The first row is the top one, y = 2. Each row and column holds 1, 2 and 3 once, so swapping two
// neighbours puts at most two alike in a line: no swap here can match, and a failed swap leaves
// the board as it was.
const Rows kNoMatch = {"1 2 3", "2 3 1", "3 1 2"};

BoardSetup withMoves(int moves, bool grow = false)
{
    BoardSetup s;
    s.moves = moves;
    s.grow = grow;
    s.targets = {{12, 50}}; // an open target: the level goes on after a move
    return s;
}

// Counts entries equal to the whole string, so the kind of sound and its path must both be spelled
// as the journal has them.
int count(const std::vector<std::string>& journal, const std::string& entry)
{
    return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
}

} // namespace

class BoardTouchTest : public BoardTest {
protected:
    // The journal belongs to the shared audio engine and keeps growing, so the tests here clear it
    // once the board is made and then count from zero.
    const std::vector<std::string>& journal() const { return engine::AudioEngine::getInstance()->journal(); }

    // Touch down on the centre of (x, y), then move the finger by (dx, dy)
    // points; the touch stays down.
    void press(int x, int y, float dx, float dy)
    {
        // The press and the move get a frame each, so a test sees what the move alone did. The
        // touch stays down because lifting it resets the selection cells that some tests read
        // first.
        engine::Vec2 from = kernel->screenPoint(x, y);
        director()->queueTouchBegan(0, from);
        step();
        director()->queueTouchMoved(0, engine::Vec2(from.x + dx, from.y + dy));
        step();
    }
    void lift()
    {
        // The end point is the origin, not where the finger was; the reset of both cells expected
        // after a lift does not depend on it.
        director()->queueTouchEnded(0, engine::Vec2());
        step();
    }
};

// The longer axis picks the neighbour, from 4 whole points on, and the swap starts at 6. So (5, 5)
// chooses (1, 2) without swapping, (6, 2) swaps with (2, 1), and -3.9 loses its fraction and stays
// below 4.
TEST_F(BoardTouchTest, DragThresholdsAndTiesPickTheDirection)
{
    struct Case {
        float dx, dy;
        bool swaps;
        engine::Vec2 target; // swapTargetCell after the move; (0, 0) = untouched
    } cases[] = {
        {5, 5, false, {1, 2}},   // a tie goes vertical, 5 points only chooses
        {6, 2, true, {2, 1}},    // right
        {-6, 0, true, {0, 1}},   // left
        {0, -6, true, {1, 0}},   // down
        {6, 6, true, {1, 2}},    // a tie that swaps: up
        {-2, 7, true, {1, 2}},   // up
        {4, 0, false, {2, 1}},   // 4 points choose, no swap yet
        {3, 3, false, {0, 0}},   // below 4 points: ignored
        {-3.9f, 3.9f, false, {0, 0}}, // truncated to 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drag (" << c.dx << ", " << c.dy << ")");
        // Each case needs a fresh board: an ignored drag is recognised by the target still being
        // (0, 0), while a lift leaves it at (-1, -1).
        TestKernel* k = makeBoard(kNoMatch);
        ASSERT_NE(k, nullptr);
        BaseBox* touched = k->boxes[1][1];
        press(1, 1, c.dx, c.dy);
        EXPECT_EQ(k->swapTargetCell, c.target);
        if (c.swaps) {
            int tx = static_cast<int>(c.target.x);
            int ty = static_cast<int>(c.target.y);
            EXPECT_FALSE(k->canTouch);
            EXPECT_FALSE(k->pieceSelected);
            // The grid and the piece's own x and y must change in the same frame, before the
            // pieces have travelled; input stays off meanwhile.
            EXPECT_EQ(k->boxes[tx][ty], touched) << "the cells change at once";
            EXPECT_EQ(touched->x, tx);
            EXPECT_EQ(touched->y, ty);
        } else {
            EXPECT_TRUE(k->canTouch);
            EXPECT_TRUE(k->pieceSelected);
            EXPECT_EQ(k->boxes[1][1], touched);
        }
        // In the swapping cases the finger leaves while the pieces are still moving, and both
        // cells must be reset all the same.
        lift();
        EXPECT_EQ(k->selectedCell, engine::Vec2(-1, -1));
        EXPECT_EQ(k->swapTargetCell, engine::Vec2(-1, -1));
        kernel->removeFromParent();
        // The fixture's pointer goes with the board, so nothing reaches the removed node through
        // it before the next makeBoard.
        kernel = nullptr;
    }
}

// A blocked move must be refused outright, not started and taken back. The drags start on a free
// piece and aim at the obstacle or off the grid: 's' from (2, 0) would lead to y = -1.
TEST_F(BoardTouchTest, BlockedNeighboursAndEdgesDoNothing)
{
    struct Case {
        const char* what;
        Rows board;
        int x, y;
        char dir;
    } cases[] = {
        {"caged neighbour", {"1 2 3", "2 3 c:1", "3 1 2"}, 1, 1, 'd'},
        {"bubbled neighbour", {"1 p:2 3", "2 3 1", "3 1 2"}, 1, 1, 'w'},
        {"empty cell", {"1 2 3", ". 3 1", "3 1 2"}, 1, 1, 'a'},
        {"wall", {"1 2 3", "2 3 1", "3 W 2"}, 1, 1, 's'},
        {"left edge", kNoMatch, 0, 1, 'a'},
        {"top edge", kNoMatch, 1, 2, 'w'},
        {"right edge", kNoMatch, 2, 0, 'd'},
        {"bottom edge", kNoMatch, 2, 0, 's'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestKernel* k = makeBoard(c.board);
        ASSERT_NE(k, nullptr);
        const Rows before = k->describe();
        engine::AudioEngine::getInstance()->clearJournal();
        drag(c.x, c.y, c.dir);
        // A swap that merely fails would have input off at this point and would have sounded; a
        // refused one does neither.
        EXPECT_TRUE(k->canTouch);
        EXPECT_EQ(k->describe(), before);
        EXPECT_EQ(count(journal(), "effect music/swap.mp3"), 0);
        // 30 frames at 48 a second are about 0.63 s, longer than the 0.4 s a failed swap needs to
        // go and return, so a late change would show as well.
        step(30);
        EXPECT_EQ(k->describe(), before);
        kernel->removeFromParent();
        kernel = nullptr;
    }
}

TEST_F(BoardTouchTest, PickingRaisesThePieceAndACageOnlyShakes)
{
    TestKernel* k = makeBoard({"1 2 3", "2 c:3 1", "3 1 2"});
    ASSERT_NE(k, nullptr);
    engine::AudioEngine::getInstance()->clearJournal();

    director()->queueTouchBegan(0, k->screenPoint(0, 1));
    step();
    EXPECT_TRUE(k->pieceSelected);
    EXPECT_EQ(k->selectedCell, engine::Vec2(0, 1));
    EXPECT_EQ(k->boxes[0][1]->getLocalZOrder(), kTouchedZ);
    EXPECT_EQ(count(journal(), "effect music/ElementFall.mp3"), 1);
    lift();

    // The caged piece is not picked; the earlier one goes back down.
    director()->queueTouchBegan(0, k->screenPoint(1, 1));
    step();
    EXPECT_FALSE(k->pieceSelected);
    EXPECT_EQ(k->selectedCell, engine::Vec2(-1, -1));
    EXPECT_EQ(k->boxes[0][1]->getLocalZOrder(), kPieceZ);
    EXPECT_EQ(k->boxes[1][1]->getLocalZOrder(), kPieceZ);
    // The count runs on from the pick above: one for that piece, one for the cage.
    EXPECT_EQ(count(journal(), "effect music/ElementFall.mp3"), 2) << "the cage's shake sounds";
    // 30 points are far beyond the 6 that start a swap, so only the missing selection holds the
    // caged piece back.
    director()->queueTouchMoved(0, k->screenPoint(1, 1) + engine::Vec2(30, 0));
    step();
    EXPECT_TRUE(k->canTouch);
    EXPECT_EQ(k->describe(), (Rows{"1 2 3", "2 c:3 1", "3 1 2"}));
    lift();

    // Input off: the touch is not even claimed.
    k->canTouch = false;
    // Called directly because the return value, which tells whether the touch is claimed, can't be
    // seen through the director's queue.
    EXPECT_FALSE(k->onTouchesBegan(engine::Touch::create(0, k->screenPoint(0, 0)), nullptr));
    EXPECT_FALSE(k->pieceSelected);
}

TEST_F(BoardTouchTest, CancelledAndStaleTouchesLeaveNothingPicked)
{
    TestKernel* k = makeBoard(kNoMatch);
    ASSERT_NE(k, nullptr);
    director()->queueTouchBegan(0, k->screenPoint(0, 0));
    step();
    ASSERT_EQ(k->selectedCell, engine::Vec2(0, 0));
    director()->queueTouchCancelled(0, k->screenPoint(0, 0));
    step();
    EXPECT_EQ(k->selectedCell, engine::Vec2(-1, -1));
    EXPECT_EQ(k->swapTargetCell, engine::Vec2(-1, -1));

    // A selection left behind by a lost touch: the next touch, outside every
    // piece, drops it, so dragging that finger swaps nothing.
    k->pieceSelected = true;
    // Set by hand to imitate a touch whose end never came. If it survived the next touch, the 40
    // points to the right would swap (0, 0) with (1, 0).
    k->selectedCell = engine::Vec2(0, 0);
    engine::Vec2 outside(10, 10);
    director()->queueTouchBegan(1, outside);
    step();
    EXPECT_FALSE(k->pieceSelected);
    EXPECT_EQ(k->selectedCell, engine::Vec2(-1, -1));
    director()->queueTouchMoved(1, outside + engine::Vec2(40, 0));
    step();
    EXPECT_TRUE(k->canTouch);
    EXPECT_EQ(k->describe(), kNoMatch);
}

TEST_F(BoardTouchTest, ASwapWithoutMatchCostsNothingAndReturnsIn02Seconds)
{
    TestKernel* k = makeBoard(kNoMatch, withMoves(9));
    ASSERT_NE(k, nullptr);
    BaseBox* a = k->boxes[1][1];
    BaseBox* b = k->boxes[2][1];
    engine::AudioEngine::getInstance()->clearJournal();
    press(1, 1, 30, 0);
    EXPECT_EQ(count(journal(), "effect music/swap.mp3"), 1);
    EXPECT_FALSE(k->canTouch);
    // Both pieces reach the other's cell in 0.2 s, then come back in 0.2 s.
    director()->stepSeconds(0.2 - 1.0 / 48);
    EXPECT_NEAR(a->getPosition().x, k->getPoint(2, 1).x, 8);
    // Some 0.02 s of the way out and 0.2 s of the way back remain, about 0.22 s, so input has to
    // return within 0.3 s.
    ASSERT_TRUE(runUntilInput(0.3));
    EXPECT_EQ(k->movesLeft, 9);
    EXPECT_EQ(k->boxes[1][1], a);
    EXPECT_EQ(k->boxes[2][1], b);
    EXPECT_EQ(a->x, 1);
    EXPECT_EQ(b->x, 2);
    // Exact positions, not near ones: a piece left slightly off its cell, scaled or raised would
    // carry that into the next move.
    EXPECT_EQ(a->getPosition(), k->getPoint(1, 1));
    EXPECT_EQ(b->getPosition(), k->getPoint(2, 1));
    EXPECT_FLOAT_EQ(a->getScale(), 1.0f);
    EXPECT_EQ(a->getLocalZOrder(), kPieceZ);
    EXPECT_EQ(count(journal(), "effect music/changeFailed.mp3"), 1);
    lift();
}

TEST_F(BoardTouchTest, SwapSoundsFollowTheSoundSwitch)
{
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "sound on" : "sound off");
        AudioUtils::sound = on;
        TestKernel* k = makeBoard(kNoMatch);
        ASSERT_NE(k, nullptr);
        engine::AudioEngine::getInstance()->clearJournal();
        // The 3 at (0, 0) goes up against the 2 and matches nothing, so this one drag passes
        // through all three sounds: the pick, the swap and the failure.
        press(0, 0, 0, 30);
        ASSERT_TRUE(runUntilInput(1));
        lift();
        int expected = on ? 1 : 0;
        EXPECT_EQ(count(journal(), "effect music/ElementFall.mp3"), expected);
        EXPECT_EQ(count(journal(), "effect music/swap.mp3"), expected);
        EXPECT_EQ(count(journal(), "effect music/changeFailed.mp3"), expected);
        kernel->removeFromParent();
        kernel = nullptr;
    }
    // The switch is global and outlives the test, so it is put back on for the tests that count
    // sounds.
    AudioUtils::sound = true;
}

TEST_F(BoardTouchTest, ATutorialStepOnlyLetsItsOwnCellsSwap)
{
    TestKernel* k = makeBoard(kNoMatch);
    ASSERT_NE(k, nullptr);
    k->guideActive = true;
    k->guideStep = 2;
    // The values are the types the cells must hold after the swap. The board has 3 at (1, 1) and 2
    // at (1, 2), so the step wants these two exchanged; going right would put 1 at (1, 1) instead
    // of 2.
    k->guideValues[1][1][2] = 2;
    k->guideValues[1][2][2] = 3;
    k->guideValues[2][1][2] = 1; // shown, but not part of the swap
    engine::AudioEngine::getInstance()->clearJournal();

    press(1, 1, 30, 0); // towards (2, 1): refused
    EXPECT_TRUE(k->canTouch);
    EXPECT_TRUE(k->pieceSelected) << "the same drag may go on";
    EXPECT_EQ(k->describe(), kNoMatch);
    // The swap sound is heard even though the step refuses the move, unlike at a blocked
    // neighbour, which stays silent.
    EXPECT_EQ(count(journal(), "effect music/swap.mp3"), 1);

    // The finger turns upwards: that swap is the step's.
    director()->queueTouchMoved(0, k->screenPoint(1, 1) + engine::Vec2(0, 40));
    step();
    EXPECT_FALSE(k->canTouch);
    EXPECT_EQ(k->boxes[1][2]->type, 3);
    EXPECT_EQ(k->boxes[1][1]->type, 2);
    lift();
}

TEST_F(BoardTouchTest, ChangeBoxWithBoxSwapsCellsWithoutMoving)
{
    TestKernel* k = makeBoard(kNoMatch);
    ASSERT_NE(k, nullptr);
    BaseBox* a = k->boxes[0][0];
    BaseBox* b = k->boxes[0][1];
    k->changeBoxWithBox(a, b);
    EXPECT_EQ(k->boxes[0][1], a);
    EXPECT_EQ(k->boxes[0][0], b);
    EXPECT_EQ(a->y, 1);
    EXPECT_EQ(b->y, 0);
    // The piece already counts as (0, 1) but still stands at (0, 0): a caller that wants it seen
    // there has to move it itself.
    EXPECT_EQ(a->getPosition(), k->getPoint(0, 0)) << "no animation, no move";
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
}

TEST_F(BoardTouchTest, SpendingAMoveRearmsTheOnceAMoveSteps)
{
    for (bool grow : {false, true}) {
        SCOPED_TRACE(grow ? "growing level" : "plain level");
        TestKernel* k = makeBoard(kNoMatch, withMoves(5, grow));
        ASSERT_NE(k, nullptr);
        // Every flag starts opposite to what a spent move should leave, so each check below proves
        // a change; spreadArmed is the exception, as it turns on for a growing level alone.
        k->dyeDone = k->sugarBgDone = k->bubbleMachineDone = true;
        k->conveyorPending = k->spreadArmed = false;
        k->spendMove();
        EXPECT_EQ(k->movesLeft, 4);
        EXPECT_FALSE(k->dyeDone);
        EXPECT_FALSE(k->sugarBgDone);
        EXPECT_FALSE(k->bubbleMachineDone);
        EXPECT_TRUE(k->conveyorPending);
        EXPECT_EQ(k->spreadArmed, grow);
        kernel->removeFromParent();
        kernel = nullptr;
    }
}

TEST_F(BoardTouchTest, AMatchingSwapSpendsAMoveAndStartsTheClear)
{
    TestKernel* k = makeBoard({"1 2 3 4", "2 1 1 3", "1 3 4 2"}, withMoves(9));
    ASSERT_NE(k, nullptr);
    k->sugarBgDone = k->bubbleMachineDone = true;
    drag(0, 2, 's'); // the 1 at the top left comes down between 1 1
    // 15 frames are about 0.31 s, past the 0.2 s swap, so the move is already paid while the clear
    // may still be going on.
    step(15);
    EXPECT_EQ(k->movesLeft, 8);
    // At least one of the two must be off by now; the check does not ask for both.
    EXPECT_FALSE(k->sugarBgDone && k->bubbleMachineDone) << "re-armed by the move";
    ASSERT_TRUE(runUntilInput(20));
    for (int x = 0; x < k->cols; ++x) {
        for (int y = 0; y < k->rows; ++y) {
            ASSERT_NE(k->boxes[x][y], nullptr) << "refilled at " << x << "," << y;
        }
    }
}

TEST_F(BoardTouchTest, ACombinationWaitsItsDelayThenClears)
{
    TestKernel* k = makeBoard({"1 2 3", "2r 3c 1", "3 1 2"}, withMoves(9));
    ASSERT_NE(k, nullptr);
    // Row 1 becomes 3 2 1 and no line gets three alike, so the move is spent for the combination
    // itself, not for a colour match.
    drag(0, 1, 'd'); // stripe onto stripe
    // 10 frames are about 0.21 s, just past the 0.2 s swap.
    step(10);
    EXPECT_EQ(k->movesLeft, 8);
    ASSERT_TRUE(runUntilInput(20));
    EXPECT_FLOAT_EQ(k->comboDelay, 0.0f) << "the delay is used up";
}

TEST_F(BoardTouchTest, ACandySwapLeavesAShortShadowBetweenTheCells)
{
    ASSERT_NE(engine::Sprite::create("box/yingzi2.png"), nullptr) << "the pack's swap shadow";
    struct Case {
        Rows board;
        bool shadow;
    } cases[] = {{kNoMatch, true}, {{"1 2 3", "2 9 1", "3 1 2"}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shadow ? "a candy moves first" : "the jam piece moves first");
        TestKernel* k = makeBoard(c.board);
        ASSERT_NE(k, nullptr);
        press(1, 1, 0, 30);
        // Shadows are told apart by their z order alone, so no other child of boardRoot may use
        // kSwapShadowZ.
        auto shadows = [k] {
            std::vector<engine::Node*> out;
            for (engine::Node* n : k->boardRoot->getChildren()) {
                if (n->getLocalZOrder() == kSwapShadowZ) {
                    out.push_back(n);
                }
            }
            return out;
        };
        std::vector<engine::Node*> made = shadows();
        ASSERT_EQ(made.size(), c.shadow ? 1u : 0u);
        if (c.shadow) {
            engine::Vec2 mid = (k->getPoint(1, 1) + k->getPoint(1, 2)) * 0.5f;
            EXPECT_EQ(made[0]->getPosition(), mid);
            EXPECT_EQ(static_cast<engine::Sprite*>(made[0])->getPictureName(), "box/yingzi3.png");
            EXPECT_LT(made[0]->getOpacity(), 255) << "it fades in";
            // The failed swap turns back at 0.2 s. A second shadow made then with the same 0.6 s
            // life would still be there at 0.7 s, so this also shows that the way back leaves
            // none.
            director()->stepSeconds(0.7);
            EXPECT_TRUE(shadows().empty()) << "gone after 0.6 s";
        }
        lift();
        kernel->removeFromParent();
        kernel = nullptr;
    }
}
