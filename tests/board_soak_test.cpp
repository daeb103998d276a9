// Soak: the hand-made levels 1..24 played from the level scene with random
// legal swaps until each level ends (the duel at 24 until a side reaches its
// goal), the board checked after every refill.
//
// This plays the whole game: loading, the display, the scans, the specials,
// the clear pass, the crediting and the turn.
#include "support/BoardPlay.h"
#include "support/DeclineOffers.h"
#include "support/LevelPlayFixture.h"

#include "app/PropSystem.h"
#include "engine/scene/ClippingNode.h"
#include "engine/store/PlayerStore.h"
#include "engine/ui/Button.h"
#include "level/LoseLayer.h"
#include "level/WinLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// An upper bound that keeps the test finite. Reaching it with the level still running is reported
// as a failure after the loop.
constexpr int kMaxSwaps = 400;
// Every this many swaps the next turn uses a tool instead (while any is left).
constexpr int kToolEvery = 7;

using boardplay::Swap;

// The test parameter is the level number. The fixture carries the running level and the counters
// that the checks share: `swaps` dates each failure message, and `failures` stops the play loop.
class BoardSoakTest : public LevelPlayTest<::testing::TestWithParam<int>> {
protected:
    void TearDown() override
    {
        // The references to scene and board go first, so that they do not keep the level alive
        // while the prop system is reset and the base class tears down.
        played = {};
        PropSystem::resetInstance();
        LevelPlayTest::TearDown();
    }

    // The level has ended: its win or lose pop-up is up.
    bool levelOver() const { return boardplay::decided(played.kernel.get(), played.scene.get()); }

    // Steps until input is back on or the level has ended, the score
    // watched; the out-of-moves offers are declined.
    bool waitForInput(GameKernel* k)
    {
        // The callback runs while the wait steps frames, so a fall of the score in the middle of a
        // cascade is seen as well, not just one that remains at the end.
        return boardplay::waitForInput(k, played.scene.get(), [this, k] {
            watchScore(k);
            declineOffer(k);
        });
    }

    void watchScore(GameKernel* k)
    {
        // The score may stand still or rise. lastScore is updated after a fall too, so a single
        // drop is reported once and not again at each later look.
        if (k->score < lastScore) {
            fail("the score fell from " + std::to_string(lastScore) + " to " + std::to_string(k->score));
        }
        lastScore = k->score;
    }

    void fail(const std::string& what)
    {
        // A single broken board can fail in dozens of cells, so only the first ten messages are
        // written. The count goes on, and the play loop ends once it is above zero.
        if (++failures <= 10) {
            ADD_FAILURE() << "level " << GetParam() << ", swap " << swaps << ": " << what;
        }
    }

    // What must hold whenever the pieces have landed.
    void checkBoard(GameKernel* k, bool positions)
    {
        // Walks the full arrays and not just cols by rows, so a piece left in a slot outside the
        // playing area is found too.
        for (int x = 0; x < kBoardCols; ++x) {
            for (int y = 0; y < kBoardRows; ++y) {
                std::ostringstream at;
                at << " at (" << x << ", " << y << ")";
                BaseBox* b = k->boxes[x][y];
                bool inside = x < k->cols && y < k->rows;
                if (!inside) {
                    if (b) {
                        fail("a piece outside the board" + at.str());
                    }
                    continue;
                }
                // Marks are checked before the empty-cell test below, since a cell without a piece
                // must be idle as well once things have landed.
                if (k->clearMarks[x][y] != MARK_IDLE) {
                    fail("clear mark " + std::to_string(k->clearMarks[x][y]) + at.str());
                }
                if (k->hitMarks[x][y] != MARK_IDLE) {
                    fail("hit mark " + std::to_string(k->hitMarks[x][y]) + at.str());
                }
                if (!b) {
                    continue;
                }
                if (b->getReferenceCount() == 0 || b->getParent() != k->boardClip) {
                    fail("a piece not on the board clip" + at.str());
                    continue;
                }
                // A position is kept twice, as the slot in the grid and as x and y in the piece.
                // Code that starts from a piece reads the second, so the two must agree after each
                // move.
                if (b->x != x || b->y != y) {
                    fail("a piece that thinks it is at (" + std::to_string(b->x) + ", " + std::to_string(b->y) + ")" +
                         at.str());
                }
                if (k->cellTypes[x][y] < 0) {
                    fail("a piece in a cell of type " + std::to_string(k->cellTypes[x][y]) + at.str());
                }
                // Positions are compared only on request, and a piece with a running action is
                // left out because it may be on its way or in the middle of an animation.
                if (positions && b->getNumberOfRunningActions() == 0 && b->getPosition() != k->getPoint(x, y)) {
                    fail("a resting piece off its cell centre" + at.str());
                }
            }
        }
        // The bonus phase ends its spending at -1.
        if (k->movesLeft < (k->bonusPhase ? -1 : 0)) {
            fail("moves left " + std::to_string(k->movesLeft));
        }
        // The kernel's own list of broken rules, one line for each, is turned into failures of
        // this level.
        for (const std::string& line : k->brokenInvariants()) {
            fail(line);
        }
        watchScore(k);
    }

    // Every swap the board allows; those that match or combine first.
    static std::vector<Swap> legalSwaps(GameKernel* k, bool& anyGood)
    {
        // The two lists are not mixed. While a good swap exists only good ones are returned, and
        // `anyGood` tells the caller which kind it got, which decides whether the swap is expected
        // to spend a move or to be refused.
        std::vector<Swap> good;
        std::vector<Swap> other;
        for (const Swap& s : boardplay::swaps(k)) {
            (s.matches || boardplay::combines(s.a, s.b) ? good : other).push_back(s);
        }
        anyGood = !good.empty();
        return anyGood ? good : other;
    }

    // Aims tool `tool` with its button and uses it on the first cell, from a
    // pick, that it acts on. False when it found none (nothing was used).
    bool useTool(GameKernel* k, int tool, std::mt19937& pick)
    {
        // Collects the cells the chosen tool can act on, so that a tap is not wasted: the colour
        // ball needs a piece of type BOX_JAM or lower, the cross must not meet a jelly, and each
        // tool needs a piece.
        std::vector<std::pair<int, int>> cells;
        for (int x = 0; x < k->cols; ++x) {
            for (int y = 0; y < k->rows; ++y) {
                const BaseBox* b = k->boxes[x][y];
                const bool jelly = b && b->type >= BOX_ITEM && b->kind == KIND_JELLY;
                if (b && (tool != TOOL_COLOR_BALL || b->type <= BOX_JAM) && (tool != TOOL_CROSS || !jelly)) {
                    cells.emplace_back(x, y);
                }
            }
        }
        if (cells.empty()) {
            return false;
        }
        const auto [x, y] = cells[pick() % cells.size()];
        // Press and release are queued in separate frames, so the game sees a touch that begins in
        // one frame and ends in the next.
        auto tap = [](engine::Vec2 at) {
            boardplay::director()->queueTouchBegan(0, at);
            boardplay::director()->stepFrames(1);
            boardplay::director()->queueTouchEnded(0, at);
            boardplay::director()->stepFrames(1);
        };
        engine::Node* button = k->toolButtons[tool];
        // The button's position is relative to its parent, while touches are given in world space,
        // hence the conversion through the parent.
        tap(button->getParent()->convertToWorldSpace(button->getPosition()));
        // The first tap must have selected the tool. Tapping the board without that would be a
        // touch on a piece and not a tool use.
        if (k->selectedTool != tool) {
            fail("tool " + std::to_string(tool) + " was not aimed");
            return false;
        }
        tap(k->boardRoot->convertToWorldSpace(k->getPoint(x, y)));
        return true;
    }

    boardplay::StartedLevel played; // the level running
    int lastScore = 0;
    int failures = 0;
    int swaps = 0;
    int toolUses = 0;
};

TEST_P(BoardSoakTest, PlaysToTheEnd)
{
    const int level = GetParam();
    // create() takes no level, so the static has to be set before the call.
    LevelScene::curLevel = level;
    // A trial start, so that a level whose board cannot be built fails with a clear message before
    // any scene is involved. The temporary reference ends with this statement, and clearing the
    // pool drops the autoreleased one.
    ASSERT_TRUE(engine::RefPtr<GameKernel>(GameKernel::create())) << "level " << level << ": the board does not start";
    engine::AutoreleasePool::getInstance().clear();

    // The tools are unlocked and owned, so the play uses them now and then.
    for (const char* flag : {"grade_tool_0", "grade_tool_1", "grade_tool_2"}) {
        engine::PlayerStore::getInstance().setBoolForKey(flag, true);
    }
    // The instance is dropped after the flags are stored, so the counts below go into one made
    // with the tools already unlocked.
    PropSystem::resetInstance();
    PropSystem::getInstance()->tool1 = PropSystem::getInstance()->tool2 = PropSystem::getInstance()->tool3 = 3;

    // The capture must exist before the level starts; the line naming the outcome is looked up in
    // it at the end.
    platform::LogCapture cap;
    played = boardplay::startLevel(level);
    ASSERT_TRUE(played.scene);
    ASSERT_NE(GameScene::myGameScene, nullptr);
    GameKernel* k = played.kernel.get();
    ASSERT_NE(k, nullptr) << "the level scene hosts no board";
    int settles = 0;
    // Checks the board at each settle in the middle of a turn, without positions, as pieces may
    // still be animating. The callback refers to the local `settles`, so it must not be called
    // once this test body has returned.
    k->onSettledForTests = [this, k, &settles] {
        ++settles;
        checkBoard(k, false);
    };

    ASSERT_TRUE(waitForInput(k)) << "input never came on";
    // The seed depends only on the level, for example 3 * 7919 = 23757 for level 3, so each level
    // draws its own repeatable sequence of swaps.
    std::mt19937 pick(static_cast<unsigned>(level) * 7919u);
    bool stuck = false;
    while (!levelOver() && swaps < kMaxSwaps && failures == 0) {
        checkBoard(k, true);
        bool anyGood = false;
        std::vector<Swap> options = legalSwaps(k, anyGood);
        if (options.empty()) {
            stuck = true;
            break;
        }
        // A new board has to offer a match. Later in the level the lack of one is accepted and
        // ends the play as stuck.
        if (!anyGood && swaps == 0) {
            fail("no swap matches on the fresh board");
            break;
        }
        // True when 6, 13, 20 and so on swaps have been made. After a tool use the same pass
        // carries on and makes its swap as well.
        if (swaps % kToolEvery == kToolEvery - 1) {
            // The tool is drawn before its count is looked at; when none of that tool is left, the
            // turn is an ordinary swap.
            const int tool = static_cast<int>(pick() % 3);
            const int before = k->toolCounts[tool];
            if (before > 0 && useTool(k, tool, pick)) {
                ++toolUses;
                if (k->toolCounts[tool] != before - 1) {
                    fail("a tool use left its count at " + std::to_string(k->toolCounts[tool]));
                }
                if (!waitForInput(k)) {
                    fail("input stayed off after a tool use");
                    break;
                }
                if (levelOver()) {
                    break;
                }
                checkBoard(k, true);
                // The tool has changed the board, and the old swaps refer to pieces that may be
                // gone, so the list and `anyGood` are worked out again before one is picked.
                options = legalSwaps(k, anyGood);
                if (options.empty()) {
                    stuck = true;
                    break;
                }
            }
        }
        Swap s = options[pick() % options.size()];
        // Read after a possible tool use, so that the comparison below measures the swap alone.
        int movesBefore = k->movesLeft;
        boardplay::drag(k, s);
        ++swaps;
        if (!waitForInput(k)) {
            fail("input stayed off for " + std::to_string(static_cast<int>(boardplay::kMaxWaitForInput)) + " s");
            break;
        }
        // A duel counts no moves: its turns tell nothing here.
        if (anyGood && !levelOver() && !k->isDuel && k->movesLeft == movesBefore) {
            fail("a swap that matches or combines was refused");
            break;
        }
        if (!anyGood) {
            // No swap matches: the board is stuck.
            if (!levelOver() && !k->isDuel && k->movesLeft != movesBefore) {
                fail("a swap without match spent a move");
            }
            stuck = true;
            break;
        }
    }
    // Being stuck is noted in the output but does not fail the test; only a level that neither
    // ended nor got stuck within the limit does.
    if (stuck) {
        std::printf("level %d: no swap matches after %d swaps, stopped there\n", level, swaps);
    } else if (!levelOver() && failures == 0) {
        fail("still running after " + std::to_string(swaps) + " swaps");
    }
    if (levelOver()) {
        EXPECT_TRUE(cap.contains("level " + std::to_string(level) + " won") ||
                    cap.contains("level " + std::to_string(level) + " lost"))
            << "the level ended without its outcome";
        const bool popUp = k->getChildren().end() !=
                           std::find_if(k->getChildren().begin(), k->getChildren().end(), [](engine::Node* c) {
                               return dynamic_cast<WinLayer*>(c) || dynamic_cast<LoseLayer*>(c);
                           });
        EXPECT_TRUE(popUp) << "the level ended without its pop-up";
    }
    // If the settle callback had not run, the checks in the middle of the turns would have been
    // skipped without notice.
    EXPECT_GT(settles, 0);
    RecordProperty("swaps", swaps);
    RecordProperty("settles", settles);
    RecordProperty("tool uses", toolUses);
}

// Range leaves out its upper end, so this covers levels 1 to 24.
INSTANTIATE_TEST_SUITE_P(HandMadeLevels, BoardSoakTest, ::testing::Range(1, 25),
                         [](const testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

} // namespace
