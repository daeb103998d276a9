/*
 * Drives the play-time counter with simulated frames and checks what it leaves in the player store
 * under "Spin_Times". start() loads the stored seconds and hangs a repeating tick on the
 * scheduler; a tick adds one and writes the sum, and stop() writes once more and drops the static
 * instance. That static pointer and the store are the state the tests share, so a counter must not
 * outlive its test.
 */
#include "app/GlobalSchedule.h"

#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "platform/Log.h"
#include "support/PlayerStateFixture.h"

namespace {

class GlobalScheduleTest : public PlayerStateTest {
protected:
    void TearDown() override
    {
        // The pointer is static and survives the fixture object, and stop() still writes to the
        // store, so a running counter ends before the base class tears down.
        if (GlobalSchedule::m_pSchedule) {
            GlobalSchedule::stop();
        }
        PlayerStateTest::TearDown();
    }
    // The default -1 tells a key never written from a stored count of 0.
    static int stored() { return store().getIntegerForKey("Spin_Times", -1); }
};

TEST_F(GlobalScheduleTest, CountsForegroundSecondsOnTopOfEarlierRuns)
{
    store().setIntegerForKey("Spin_Times", 100);
    platform::LogCapture cap;
    GlobalSchedule::start(1.0f, 0.0f);
    ASSERT_NE(GlobalSchedule::m_pSchedule, nullptr);
    EXPECT_TRUE(cap.contains("GlobalSchedule()"));
    EXPECT_EQ(GlobalSchedule::m_pSchedule->playSeconds, 100);

    // 48 frames make one second here: 47 leave the count at 100, and the 48th brings it to 101.
    director()->stepFrames(47);
    EXPECT_EQ(stored(), 100); // the first tick comes after a whole second
    director()->stepFrames(1);
    EXPECT_EQ(stored(), 101);

    // Scenes come and go; the counter hangs on the scheduler, not on a scene.
    director()->runWithScene(engine::Scene::create());
    director()->stepSeconds(2);
    director()->replaceScene(engine::Scene::create());
    director()->stepSeconds(2);
    EXPECT_EQ(stored(), 105);
    EXPECT_EQ(GlobalSchedule::getPlayTimes(), 105);

    // In the background the frame loop stands still, and so does the count.
    director()->stopAnimation();
    director()->stepSeconds(30);
    EXPECT_EQ(stored(), 105);
    director()->startAnimation();
    director()->stepSeconds(3);
    // Three full ticks would give 108; the bound of 107 lets one go missing around the restart.
    EXPECT_GE(stored(), 107);
}

TEST_F(GlobalScheduleTest, StopStoresTheCountAndEndsTheTicks)
{
    GlobalSchedule::start(1.0f, 0.0f);
    director()->stepSeconds(3);
    // Three seconds of ticks have stored 3, so a 42 in the store can only come from stop().
    GlobalSchedule::m_pSchedule->playSeconds = 42; // a tick since the last store, say
    platform::LogCapture cap;
    GlobalSchedule::stop();
    EXPECT_EQ(GlobalSchedule::m_pSchedule, nullptr);
    EXPECT_EQ(stored(), 42);
    const auto lines = cap.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "GlobalSchedule().stop()");
    EXPECT_EQ(lines[1], "~GlobalSchedule()");
    EXPECT_EQ(director()->getScheduler()->timerCount(), 0u);
    director()->stepSeconds(3);
    EXPECT_EQ(stored(), 42);
}

// Shutdown before launch ever started the counter.
TEST_F(GlobalScheduleTest, StopWithoutCounterOnlyLogs)
{
    platform::LogCapture cap;
    GlobalSchedule::stop();
    GlobalSchedule::stop();
    EXPECT_TRUE(cap.contains("no counter is running"));
    EXPECT_FALSE(store().hasKey("Spin_Times"));
    EXPECT_EQ(GlobalSchedule::m_pSchedule, nullptr);
}

TEST_F(GlobalScheduleTest, SecondStartKeepsTheRunningCounter)
{
    GlobalSchedule::start(1.0f, 0.0f);
    GlobalSchedule* first = GlobalSchedule::m_pSchedule;
    platform::LogCapture cap;
    GlobalSchedule::start(1.0f, 0.0f);
    EXPECT_EQ(GlobalSchedule::m_pSchedule, first);
    EXPECT_TRUE(cap.contains("already runs"));
    director()->stepSeconds(4);
    EXPECT_EQ(stored(), 4); // one tick a second, not two
}

TEST_F(GlobalScheduleTest, DelayPauseResumeAndReset)
{
    GlobalSchedule::start(1.0f, 2.0f);
    // The delay takes the place of the first interval: the first tick comes at 2.0 s, not at 2.0 +
    // 1.0 s.
    director()->stepSeconds(1.5);
    EXPECT_FALSE(store().hasKey("Spin_Times"));
    director()->stepSeconds(0.5);
    EXPECT_EQ(stored(), 1);

    platform::LogCapture cap;
    GlobalSchedule::m_pSchedule->pause();
    director()->stepSeconds(5);
    EXPECT_EQ(stored(), 1);
    GlobalSchedule::m_pSchedule->resume();
    director()->stepSeconds(2);
    EXPECT_EQ(stored(), 3);
    EXPECT_TRUE(cap.contains("GlobalSchedule().pause()"));
    EXPECT_TRUE(cap.contains("GlobalSchedule().resume()"));

    GlobalSchedule::reset();
    EXPECT_EQ(stored(), 0);
    EXPECT_EQ(GlobalSchedule::getPlayTimes(), 0);
    director()->stepSeconds(1);
    EXPECT_EQ(stored(), 1);

    // The store is changed behind the counter's back; initData() has to read it again for
    // getPlayTimes() to give 50.
    store().setIntegerForKey("Spin_Times", 50);
    GlobalSchedule::m_pSchedule->initData();
    EXPECT_EQ(GlobalSchedule::getPlayTimes(), 50);
}

} // namespace
