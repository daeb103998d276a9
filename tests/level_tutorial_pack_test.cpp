// Every guide of the pack played headless on a fresh store, with a few
// starting clocks (the board's random seed): the tool gift first where there
// is one, then each step in table order; each forced move is accepted (a move
// spent, or the tool used) and settles; the level's flag is set with its last
// step and not before.
#include "support/BoardPlay.h"
#include "support/LevelPlayFixture.h"

#include "app/PropSystem.h"
#include "engine/store/PlayerStore.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The second test parameter indexes this array, so Range(0, 3) at the end of the file must match
// its length.
const char* const kClocks[] = {"2026-03-02 10:00:00", "2026-05-17 21:13:07", "2027-01-09 06:41:59"};

// The set drops the repeats of guides with several steps and sorts the levels, so a level is
// listed once, in rising order.
std::vector<int> guidedLevels()
{
    std::set<int> levels;
    for (const TutorialStep& s : tutorialSteps()) {
        levels.insert(s.level);
    }
    return {levels.begin(), levels.end()};
}

// Runs one guide per test; the parameter is the level and the index of the starting clock.
class TutorialPackTest : public LevelPlayTest<::testing::TestWithParam<std::tuple<int, int>>> {
protected:
    void SetUp() override
    {
        LevelPlayTest::SetUp();
        PropSystem::resetInstance();
        // The clock must be set before the level starts, since the board takes its random seed
        // from it.
        platform::Clock::setNow(platform::Clock::parse(kClocks[std::get<1>(GetParam())]));
    }
    void TearDown() override
    {
        // The test's hold on the scene and the kernel is dropped first, while the tool counts and
        // the base fixture are still in place.
        played = {};
        PropSystem::resetInstance();
        LevelPlayTest::TearDown();
    }

    // A level has ended once the director runs a scene other than the one it was started in.
    bool levelOver() const { return director()->getRunningScene() != played.scene.get(); }

    // Frames until the board takes input (false: the level ended or 30 s passed).
    bool untilInput(GameKernel* k)
    {
        // 30 s at 48 frames is 1440. A frame is stepped before the first look, and the end of the
        // level is checked before canTouch, so the board of a level that is over is not taken as
        // ready.
        for (int i = 0; i < 30 * 48; ++i) {
            director()->stepFrame();
            if (levelOver()) {
                return false;
            }
            if (k->canTouch) {
                return true;
            }
        }
        return false;
    }

    bool flag(int level) const
    {
        return engine::PlayerStore::getInstance().getBoolForKey("grade_" + std::to_string(level), false);
    }

    boardplay::StartedLevel played;
};

TEST_P(TutorialPackTest, EveryStepShowsInOrderAndEachForcedMoveSettles)
{
    const int level = std::get<0>(GetParam());
    // Pointers into the table are kept, so the order check below compares identity and not just
    // equal keys.
    std::vector<const TutorialStep*> expected;
    for (const TutorialStep& s : tutorialSteps()) {
        if (s.level == level) {
            expected.push_back(&s);
        }
    }
    // Capturing starts before the level does, so a step skipped right at the start is also seen.
    platform::LogCapture cap;
    played = boardplay::startLevel(level);
    GameKernel* k = played.kernel.get();
    ASSERT_NE(k, nullptr);
    int settles = 0;
    // Counting settles proves that a forced move ran through its settle step and did not merely
    // hand input back.
    k->onSettledForTests = [&settles] { ++settles; };

    std::vector<std::string> shown;
    for (size_t n = 0; n < expected.size(); ++n) {
        ASSERT_TRUE(untilInput(k)) << "input stayed off before step " << n;
        ASSERT_TRUE(boardplay::lessonUp(k)) << "no lesson up for " << expected[n]->key;
        const TutorialStep* step = boardplay::lessonShown(k);
        ASSERT_NE(step, nullptr);
        shown.push_back(step->key);
        ASSERT_EQ(step, expected[n]) << "shown out of table order";
        // False for the earlier steps and true for the last, so this one line checks both halves
        // of the rule.
        EXPECT_EQ(flag(level), step->last) << "the flag comes with the last step";

        const int moves = k->movesLeft;
        const int settled = settles;
        const int gift = tutorialGiftTool(level);
        // The gift is -1 on a level without one, which must not be used as an index.
        const int tools = gift >= 0 ? k->toolCounts[gift] : 0;
        ASSERT_TRUE(boardplay::playLesson(k)) << step->key;
        // The other kinds spend no move; the next round waits for input again.
        if (step->kind != TutorialStep::Forced) {
            continue;
        }
        // The forced move is taken and runs to its settle step.
        for (int i = 0; i < 48 && k->canTouch; ++i) {
            director()->stepFrame();
        }
        ASSERT_TRUE(untilInput(k)) << step->key << ": the move did not settle";
        EXPECT_GT(settles, settled) << step->key;
        // A tap uses up one of the gift tool and leaves the moves alone; a swap does the reverse.
        // The index is the gift, so a tap step needs a level that has one.
        if (step->gesture == GameKernel::GuideGesture::Tap) {
            EXPECT_EQ(k->toolCounts[gift], tools - 1) << step->key << ": the tool was used";
            EXPECT_EQ(k->movesLeft, moves);
        } else {
            EXPECT_EQ(k->movesLeft, moves - 1) << step->key << ": the swap was accepted";
        }
    }
    EXPECT_EQ(shown.size(), expected.size());
    EXPECT_TRUE(flag(level));
    // The overlay is looked at only while the level's own scene still runs.
    if (!levelOver()) {
        director()->stepFrames(2);
        EXPECT_FALSE(boardplay::lessonUp(k)) << "nothing after the last step";
        EXPECT_FALSE(k->guideActive);
    }
    EXPECT_FALSE(cap.contains("skipped")) << "every step has its cells in the level file";
    if (const int gift = tutorialGiftTool(level); gift >= 0) {
        EXPECT_TRUE(engine::PlayerStore::getInstance().getBoolForKey("grade_tool_" + std::to_string(gift), false));
    }
}

// Names such as Level9Clock0 are unique for each pair and hold just letters and digits, as the
// test framework requires.
INSTANTIATE_TEST_SUITE_P(GuidedLevels, TutorialPackTest,
                         ::testing::Combine(::testing::ValuesIn(guidedLevels()), ::testing::Range(0, 3)),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return "Level" + std::to_string(std::get<0>(info.param)) + "Clock" +
                                    std::to_string(std::get<1>(info.param));
                         });

} // namespace
