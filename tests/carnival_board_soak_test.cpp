// Soak: every variant of every mission played from the level scene with
// random legal swaps until it ends (its win or lose pop-up up), the
// out-of-moves offers declined; the board is checked after every refill and
// before every swap.
#include "support/CarnivalBoard.h"
#include "support/DeclineOffers.h"
#include "support/LevelPlayFixture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// More than any mission's moves and bonus turns.
constexpr int kMaxSwaps = 200;

using boardplay::Swap;

class MissionSoakTest : public LevelPlayTest<::testing::TestWithParam<int>> {
protected:
    void TearDown() override
    {
        GameScene::g_sceneType = 0;
        Carnival::m_isPlay = false;
        LevelPlayTest::TearDown();
    }

    void fail(const std::string& where, const std::string& what)
    {
        if (++failures <= 10) {
            ADD_FAILURE() << where << ": " << what;
        }
    }

    // Plays variant `variant` of the mission to its end.
    void play(int variant)
    {
        const std::string where = mission::mapPath(GetParam(), variant);
        carnivalplay::StartedMission m = carnivalplay::startMission(GetParam(), variant);
        CarnivalGame* k = m.board.get();
        ASSERT_TRUE(k) << where << " did not start";
        ASSERT_EQ(carnivalplay::mapFile(k), where);
        k->onSettledForTests = [&] {
            for (const std::string& line : k->brokenInvariants()) {
                fail(where, line);
            }
        };
        auto waitForInput = [&] { return boardplay::waitForInput(k, m.scene.get(), [k] { declineOffer(k); }); };
        ASSERT_TRUE(waitForInput()) << where << ": input never came on";
        std::mt19937 pick(static_cast<unsigned>(GetParam() * 10 + variant));
        int swaps = 0;
        while (!boardplay::decided(k, m.scene.get()) && swaps < kMaxSwaps && failures == 0) {
            for (const std::string& line : k->brokenInvariants()) {
                fail(where, line);
            }
            std::vector<Swap> good;
            for (const Swap& s : boardplay::swaps(k)) {
                if (s.matches || boardplay::combines(s.a, s.b)) {
                    good.push_back(s);
                }
            }
            if (good.empty()) {
                fail(where, "input is on with no swap that matches");
                break;
            }
            boardplay::drag(k, good[pick() % good.size()]);
            ++swaps;
            if (!waitForInput()) {
                fail(where, "input stayed off after swap " + std::to_string(swaps));
                break;
            }
        }
        EXPECT_TRUE(boardplay::decided(k, m.scene.get())) << where << ": not over after " << swaps << " swaps";
        k->onSettledForTests = nullptr;
        director()->reset();
        director()->setAnimationInterval(kFrame);
        engine::AutoreleasePool::getInstance().clear();
    }

    int failures = 0;
};

TEST_P(MissionSoakTest, EveryVariantPlaysToItsEnd)
{
    for (int v = 1; v <= mission::kVariants; ++v) {
        play(v);
    }
}

INSTANTIATE_TEST_SUITE_P(Missions, MissionSoakTest, ::testing::Range(1, mission::kMissions + 1));

} // namespace
