// What a long session holds: a piece made off the board that is never placed
// leaves nothing queued, and one process playing level after level keeps its
// running actions, timers and in-memory journals bounded.
#include "support/BoardHarness.h"
#include "support/LevelPlayFixture.h"
#include "support/LevelRun.h"

#include "app/SDKUtil.h"
#include "engine/actions/ActionManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Scheduler.h"
#include "platform/JavaSide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

engine::ActionManager* actions() { return engine::Director::getInstance()->getActionManager(); }

// Actions of the nodes of a tree (the running scene's: everything a frame can reach).
size_t actionsInTree(const engine::Node* n)
{
    size_t count = n->getNumberOfRunningActions();
    for (const engine::Node* c : n->getChildren()) {
        count += actionsInTree(c);
    }
    return count;
}

size_t actionsOutsideTheScene()
{
    return actions()->getNumberOfRunningActions() - actionsInTree(engine::Director::getInstance()->getRunningScene());
}

using FlyerTest = BoardTest;

// A fired stripe's flyer is made off the board; it is placed only when a
// target counts stripes and there is a top bar to fly to. A test board has no
// top bar, so no flyer of its is ever placed.
TEST_F(FlyerTest, AFiredStripeWhoseFlyerIsNeverPlacedLeavesNoActionQueued)
{
    struct Case {
        const char* what;
        Rows board;
        int x, y;
        char dir;
        int target; // never met, so the level goes on
    };
    const Case cases[] = {
        {"row stripe in a match, stripes not counted", {"3 4 1 5", "1r 1 2 6", "4 5 6 3"}, 2, 1, 'w', 5},
        {"column stripe in a match, stripes not counted", {"3 4 1 5", "1c 1 2 6", "4 5 6 3"}, 2, 1, 'w', 5},
        {"row stripe in a match, stripes counted", {"3 4 1 5", "1r 1 2 6", "4 5 6 3"}, 2, 1, 'w', TARGET_STRIPE},
        {"two stripes swapped, stripes counted", {"3 4 5 6", "1r 2c 3 4", "4 5 6 3"}, 0, 1, 'd', TARGET_STRIPE},
    };
    for (const Case& c : cases) {
        BoardSetup setup;
        setup.targets = {{c.target, 99}};
        TestKernel* k = makeBoard(c.board, setup);
        ASSERT_NE(k, nullptr) << c.what;
        ASSERT_TRUE(runUntilInput(5)) << c.what;
        const int movesBefore = k->movesLeft;
        drag(c.x, c.y, c.dir);
        ASSERT_TRUE(runUntilInput(20)) << c.what;
        EXPECT_EQ(k->movesLeft, movesBefore - 1) << c.what << ": the swap did not play";
        engine::AutoreleasePool::getInstance().clear();
        step();
        EXPECT_EQ(actionsOutsideTheScene(), 0u) << c.what;
        k->removeFromParent();
        kernel = nullptr;
        step();
    }
}

using LongRunTest = JavaLevelPlayTest<>;

TEST_F(LongRunTest, FiftyLevelsInOneProcessKeepActionsTimersAndJournalsBounded)
{
    // The map holds a handful of actions and timers; a level that leaves
    // something behind adds a few each time, over 50 levels far more.
    constexpr size_t kMaxActions = 16;
    constexpr size_t kMaxTimers = 16;
    constexpr int kLevels = 50;
    LevelRun run;
    size_t mostActions = 0, mostTimers = 0, mostAudio = 0, mostJava = 0;
    int ended = 0;
    for (int level = 1; level <= kLevels; ++level) {
        ended += run.play(level, 400) == LevelRun::Outcome::Ended;
        ASSERT_NE(LevelScene::myLevelScene, nullptr) << "level " << level << ": the map is not back";
        EXPECT_EQ(actionsOutsideTheScene(), 0u) << "level " << level << " left actions on nodes outside the scene";
        mostActions = std::max(mostActions, actions()->getNumberOfRunningActions());
        mostTimers = std::max(mostTimers, engine::Director::getInstance()->getScheduler()->timerCount());
        mostAudio = std::max(mostAudio, engine::AudioEngine::getInstance()->journal().size());
        mostJava = std::max(mostJava, platform::JavaSide::journal().size());
    }
    EXPECT_GT(ended, kLevels / 2) << "most levels should be played to their end";
    EXPECT_LE(mostActions, kMaxActions);
    EXPECT_LE(mostTimers, kMaxTimers);
    // Far more calls were made than the journals keep, and the latest are there.
    auto* audio = engine::AudioEngine::getInstance();
    EXPECT_GT(audio->journalTotal(), 4 * engine::AudioEngine::kJournalKeep);
    EXPECT_LE(mostAudio, 2 * engine::AudioEngine::kJournalKeep);
    EXPECT_GE(audio->journal().size(), engine::AudioEngine::kJournalKeep);
    EXPECT_LE(mostJava, 2 * platform::JavaSide::kJournalKeep);
}

} // namespace
