// Levels of the pack started with every level-start boost at once and played
// for a few moves, one of them made while the video boost is still on its
// way: the boosts arrive, the wallet pays once each, and input never comes on
// while a booster has a piece to convert.
#include "support/BoardPlay.h"
#include "support/LevelPlayFixture.h"

#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "engine/store/PlayerStore.h"
#include "platform/JavaSide.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using boardplay::Swap;

class BoostersPlayTest : public JavaLevelPlayTest<::testing::TestWithParam<int>> {
protected:
    void SetUp() override
    {
        JavaLevelPlayTest::SetUp();
        // The lessons and the tool gifts were seen: the opening is the boosts' alone.
        engine::PlayerStore& store = engine::PlayerStore::getInstance();
        for (const TutorialStep& step : tutorialSteps()) {
            store.setBoolForKey("grade_" + std::to_string(step.level), true);
        }
        for (const char* flag : {"grade_tool_0", "grade_tool_1", "grade_tool_2"}) {
            store.setBoolForKey(flag, true);
        }
    }
    void TearDown() override
    {
        played = {};
        LevelScene::freeBoots = 0;
        LevelScene::videoToos = false;
        for (bool& b : LevelScene::g_bringBoots) {
            b = false;
        }
        JavaLevelPlayTest::TearDown();
    }

    void fail(const std::string& what)
    {
        if (++failures <= 5) {
            ADD_FAILURE() << "level " << GetParam() << ": " << what;
        }
    }

    // One frame, then the input gate and the taken marks checked.
    void frame(GameKernel* k)
    {
        director()->stepFrame();
        if (levelOver()) {
            return;
        }
        if (k->canTouch && k->boostersPending()) {
            fail("input on while a booster comet is on its way");
        }
        if (k->canTouch && !k->boostersPending()) {
            for (int x = 0; x < k->cols; ++x) {
                for (int y = 0; y < k->rows; ++y) {
                    const BaseBox* b = k->boxes[x][y];
                    if (b && b->getLocalZOrder() == kTouchedZ && b != lastA && b != lastB) {
                        fail("a piece still taken at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
                    }
                }
            }
        }
    }
    bool levelOver() const { return boardplay::decided(played.kernel.get(), played.scene.get()); }

    // Steps until input is on (true) or the level is over; false when stuck.
    bool untilInput(GameKernel* k)
    {
        for (int i = 0; i < static_cast<int>(boardplay::kMaxWaitForInput * 48); ++i) {
            frame(k);
            if (levelOver() || k->canTouch) {
                return true;
            }
        }
        return false;
    }

    // A random swap that matches, dragged; false when there is none.
    bool playOne(GameKernel* k, std::mt19937& pick)
    {
        std::vector<Swap> good;
        for (const Swap& s : boardplay::swaps(k)) {
            if (s.matches) {
                good.push_back(s);
            }
        }
        if (good.empty()) {
            return false;
        }
        const Swap s = good[pick() % good.size()];
        lastA = s.a;
        lastB = s.b;
        boardplay::drag(k, s);
        return true;
    }

    boardplay::StartedLevel played;
    const BaseBox* lastA = nullptr;
    const BaseBox* lastB = nullptr;
    int failures = 0;
};

TEST_P(BoostersPlayTest, EveryBoostAtOnceThenAFewMoves)
{
    const int level = GetParam();
    PropSystem* wallet = PropSystem::getInstance();
    wallet->outTool1 = wallet->outTool2 = wallet->outTool3 = 3;
    LevelScene::freeBoots = 1;
    LevelScene::videoToos = true;
    for (bool& b : LevelScene::g_bringBoots) {
        b = true;
    }
    played = boardplay::startLevel(level);
    GameKernel* k = played.kernel.get();
    ASSERT_NE(k, nullptr);
    const int moves = k->movesLeft;

    ASSERT_TRUE(untilInput(k)) << "the opening never gave input";
    ASSERT_FALSE(levelOver());
    EXPECT_EQ(LevelScene::freeBoots, 0);
    EXPECT_FALSE(LevelScene::videoToos);

    // The free boost has landed; while the video boost's skeleton plays the
    // player moves.
    std::mt19937 pick(static_cast<unsigned>(level) * 104729u);
    for (int i = 0; i < 48 && !k->canTouch; ++i) {
        frame(k);
    }
    const bool movedEarly = k->canTouch && playOne(k, pick);
    int playedMoves = movedEarly ? 1 : 0;
    for (int i = 0; i < 8 * 48 && !levelOver(); ++i) {
        frame(k);
    }
    ASSERT_TRUE(untilInput(k)) << "input stayed off after the boosts";
    if (!levelOver()) {
        EXPECT_EQ(k->movesLeft, moves + 4 - playedMoves) << "one move from the video, three from booster 0";
    }
    for (bool b : LevelScene::g_bringBoots) {
        EXPECT_FALSE(b);
    }
    EXPECT_EQ(wallet->outTool1, 2);
    EXPECT_EQ(wallet->outTool2, 2);
    EXPECT_EQ(wallet->outTool3, 2);

    for (int n = 0; n < 5 && !levelOver() && failures == 0; ++n) {
        if (!playOne(k, pick)) {
            break;
        }
        ASSERT_TRUE(untilInput(k)) << "input stayed off after move " << n;
    }
    EXPECT_EQ(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Levels1To12, BoostersPlayTest, ::testing::Range(1, 13),
                         [](const testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

} // namespace
