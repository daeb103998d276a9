/*
 * Checks how lives regrow, tick by tick and across an absence, against a set clock and the player
 * store. Creating the LifeSystem singleton reads the stored clock, counter and lives, credits the
 * time that passed and stores the new state; after that the scheduler ticks it once a second
 * through updata(). Lives are kept in the store, while the running counter sits in the object
 * between catch-ups. A test of the catch-up therefore fills the store and sets the clock before it
 * asks for the instance.
 */
#include "app/LifeSystem.h"

#include "engine/scene/Scheduler.h"
#include "platform/Log.h"
#include "support/PlayerStateFixture.h"

#include <cstdio>

namespace {

class LivesTest : public PlayerStateTest {
protected:
    void SetUp() override
    {
        PlayerStateTest::SetUp();
        // The singleton outlives a test; without the reset getInstance() would hand back an old
        // object and run no catch-up.
        LifeSystem::resetForTests();
    }
    void TearDown() override
    {
        LifeSystem::resetForTests();
        PlayerStateTest::TearDown();
    }
    // The clock the last catch-up stored, "YYYY-MM-DD HH:MM:SS".
    static void storeClock(const char* when)
    {
        int y, mo, d, h, mi, s;
        // All six fields must be read. An ASSERT here leaves only this helper, so the calling test
        // goes on after a bad date.
        ASSERT_EQ(std::sscanf(when, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s), 6) << when;
        store().setIntegerForKey("year", y);
        store().setIntegerForKey("month", mo);
        store().setIntegerForKey("day", d);
        store().setIntegerForKey("hour", h);
        store().setIntegerForKey("min", mi);
        store().setIntegerForKey("second", s);
    }
    static int life() { return store().getIntegerForKey("life", -100); }
};

// The player left at `stored` with `lives` and the counter at `counter`
// (an unlimited period of `period` s when period > 0) and comes back at `now`.
struct CatchUp {
    const char* what;
    const char* stored;
    const char* now;
    // The counter holds seconds towards the next life, or seconds used of an unlimited period when
    // period is above 0.
    int lives, counter, period;
    int lifeAfter, counterAfter;
    bool normalAfter;
};

constexpr int kFull = 5;

// Normal rows add the time away to the counter and turn each 1200 s into a life, up to kFull: 1000
// + 1800 = 2800 gives two lives and leaves 400. A refill row ends with kFull and counter 0, so the
// counter helps to tell the two apart. In a period row 3600 is taken off first: 6100 s leave 2500,
// which is two lives and 100.
const CatchUp kCatchUps[] = {
    // same day
    {"30 min away fills up, remainder counts on", "2025-03-10 12:00:00", "2025-03-10 12:30:00", 3, 1000, 0, kFull, 400, true},
    {"10 min away, no life yet", "2025-03-10 12:00:00", "2025-03-10 12:10:00", 2, 0, 0, 2, 600, true},
    {"exactly one interval", "2025-03-10 12:00:00", "2025-03-10 12:20:00", 2, 0, 0, 3, 0, true},
    {"six lives come back as the cap", "2025-03-10 12:00:00", "2025-03-10 12:10:00", 6, 0, 0, kFull, 600, true},
    {"clock set back an hour", "2025-03-10 13:00:00", "2025-03-10 12:00:00", 1, 700, 0, kFull, 0, true},
    {"nothing passed", "2025-03-10 12:00:00", "2025-03-10 12:00:00", 0, 10, 0, 0, 10, true},
    // days of one month
    {"next day", "2025-03-09 23:50:00", "2025-03-10 00:10:00", 1, 0, 0, 2, 0, true},
    {"two days later refills", "2025-03-10 12:00:00", "2025-03-12 12:00:00", 1, 100, 0, kFull, 0, true},
    {"three days later are credited", "2025-03-10 12:00:00", "2025-03-13 12:00:00", 1, 100, 0, kFull, 100, true},
    {"a day back refills", "2025-03-11 12:00:00", "2025-03-10 12:00:00", 1, 100, 0, kFull, 0, true},
    // month ends
    {"31 Jan to 1 Feb", "2025-01-31 23:59:00", "2025-02-01 00:01:00", 2, 100, 0, 2, 220, true},
    {"30 Apr to 1 May", "2025-04-30 23:50:00", "2025-05-01 00:10:00", 1, 0, 0, 2, 0, true},
    {"30 Jan is no month end", "2025-01-30 23:50:00", "2025-02-01 00:10:00", 1, 0, 0, kFull, 0, true},
    {"28 Feb to 1 Mar, common year", "2025-02-28 23:00:00", "2025-03-01 00:00:00", 1, 0, 0, 4, 0, true},
    {"28 Feb to 1 Mar, leap year", "2024-02-28 23:00:00", "2024-03-01 00:00:00", 1, 0, 0, kFull, 0, true},
    {"29 Feb to 1 Mar, leap year", "2024-02-29 23:00:00", "2024-03-01 00:00:00", 1, 0, 0, 4, 0, true},
    {"month end to 1 Apr of the same year", "2025-01-31 23:00:00", "2025-04-01 00:00:00", 1, 0, 0, 4, 0, true},
    {"month end to 2nd of next month", "2025-01-31 23:00:00", "2025-02-02 00:00:00", 1, 0, 0, kFull, 0, true},
    // months back in the same year: only the day pattern is looked at
    {"clock back to 1 Mar from 30 Apr", "2025-04-30 12:00:00", "2025-03-01 11:00:30", 1, 0, 0, kFull, 30, true},
    {"clock back to 10 Mar from 30 Apr", "2025-04-30 12:00:00", "2025-03-10 12:00:00", 1, 0, 0, kFull, 0, true},
    {"stored December, same year", "2025-12-05 11:50:00", "2025-03-10 12:00:00", 1, 0, 0, 1, 600, true},
    // year changes
    {"31 Dec to 1 Jan", "2024-12-31 23:50:00", "2025-01-01 00:10:00", 1, 0, 0, 2, 0, true},
    {"31 Dec to 2 Jan", "2024-12-31 23:50:00", "2025-01-02 00:10:00", 1, 0, 0, kFull, 0, true},
    {"same month a year later", "2024-03-10 12:00:00", "2025-03-10 12:10:00", 1, 100, 0, kFull, 0, true},
    {"31 Dec to 1 Jan two years on", "2023-12-31 23:50:00", "2025-01-01 00:10:00", 1, 0, 0, kFull, 0, true},
    {"clock set back a year", "2026-05-01 12:00:00", "2025-03-10 12:00:00", 1, 0, 0, kFull, 0, true},
    // unlimited periods (3600 s)
    {"period goes on", "2025-03-10 12:00:00", "2025-03-10 12:33:20", 2, 1000, 3600, 2, 3000, false},
    {"period ends while away", "2025-03-10 12:00:00", "2025-03-10 12:50:00", 2, 1000, 3600, 2, 400, true},
    {"period ends, lives earned after", "2025-03-10 12:00:00", "2025-03-10 13:41:40", 2, 0, 3600, 4, 100, true},
    {"period ends at the last second", "2025-03-10 12:00:00", "2025-03-10 12:59:00", 2, 60, 3600, 2, 0, true},
    {"period and a reset", "2025-03-10 12:00:00", "2025-03-12 12:00:00", 2, 10, 3600, kFull, 0, true},
    {"period and clock set back", "2025-03-10 12:00:00", "2025-03-10 11:00:00", 2, 10, 3600, kFull, 0, true},
    {"period over New Year", "2024-12-31 23:50:00", "2025-01-01 00:10:00", 2, 100, 3600, 2, 1300, false},
};

// A stored month end followed by a 1st counts as one night: 28 Feb 23:00 to 1 Mar 00:00 gives 3600
// s and three lives in 2025, but in 2024 the 28th is no month end and the lives are refilled. From
// 30 Apr 12:00 back to 1 Mar 11:00:30 that night is 82830 s, 69 intervals and 30 s over, so the
// expected counter is 30.
TEST_F(LivesTest, CatchUpTable)
{
    for (const CatchUp& c : kCatchUps) {
        SCOPED_TRACE(c.what);
        // Singleton, director and store all start anew, so no row sees the ticks or keys of the
        // one before.
        LifeSystem::resetForTests();
        director()->reset();
        store().open(":memory:");
        // Keeps getInstance() from treating this as a first run, which would store the defaults.
        store().setBoolForKey("isFirstPlayGame", false);
        store().setIntegerForKey("maxlife", 5);
        storeClock(c.stored);
        store().setIntegerForKey("life", c.lives);
        store().setIntegerForKey("timenow", c.counter);
        store().setBoolForKey("istimeone", c.period == 0);
        if (c.period > 0) {
            store().setIntegerForKey("timeOver", c.period);
        }
        setClock(c.now);

        platform::LogCapture cap;
        // Creating the object runs the catch-up, so store, clock and log capture have to be ready
        // by now.
        LifeSystem* lives = LifeSystem::getInstance();
        EXPECT_EQ(life(), c.lifeAfter);
        EXPECT_EQ(lives->timeNow, c.counterAfter);
        EXPECT_EQ(lives->isTimeOne, c.normalAfter);

        // The catch-up stores the clock of now and the counter it arrived at.
        int y, mo, d, h, mi, s;
        ASSERT_EQ(std::sscanf(c.now, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s), 6);
        EXPECT_EQ(store().getIntegerForKey("year"), y);
        EXPECT_EQ(store().getIntegerForKey("month"), mo);
        EXPECT_EQ(store().getIntegerForKey("day"), d);
        EXPECT_EQ(store().getIntegerForKey("hour"), h);
        EXPECT_EQ(store().getIntegerForKey("min"), mi);
        EXPECT_EQ(store().getIntegerForKey("second"), s);
        EXPECT_EQ(store().getIntegerForKey("timenow", -1), c.counterAfter);
        // The default is the opposite of what is expected, so a missing key fails.
        EXPECT_EQ(store().getBoolForKey("istimeone", !c.normalAfter), c.normalAfter);
        char line[64];
        std::snprintf(line, sizeof line, "--------------%d-%d-%d-%d-%d-%d", y, mo, d, h, mi, s);
        EXPECT_EQ(cap.count(line), 1u) << line;
    }
}

TEST_F(LivesTest, FirstRunStoresDefaultsAndTheClock)
{
    LifeSystem* lives = LifeSystem::getInstance();
    EXPECT_EQ(LifeSystem::getInstance(), lives);
    EXPECT_EQ(lives->maxLife, 5);
    EXPECT_EQ(lives->lifeInterval, 1200);
    EXPECT_EQ(lives->timeOver, 3600);
    EXPECT_TRUE(lives->isTimeOne);
    EXPECT_EQ(lives->timeNow, 0);
    EXPECT_EQ(life(), 5);
    EXPECT_EQ(store().getIntegerForKey("maxlife"), 5);
    EXPECT_FALSE(store().getBoolForKey("isFirstPlayGame", true));
    EXPECT_EQ(store().getIntegerForKey("year"), 2025);
    EXPECT_EQ(store().getIntegerForKey("month"), 3);
    EXPECT_EQ(store().getIntegerForKey("day"), 10);
    EXPECT_EQ(store().getIntegerForKey("hour"), 12);

    // A later run keeps a changed cap.
    LifeSystem::resetForTests();
    store().setIntegerForKey("maxlife", 3);
    store().setIntegerForKey("life", 2);
    EXPECT_EQ(LifeSystem::getInstance()->maxLife, 3);
    EXPECT_EQ(store().getIntegerForKey("maxlife"), 3);
    EXPECT_EQ(life(), 2);
}

TEST_F(LivesTest, AddLifeClampsToZeroAndTheCap)
{
    struct Case {
        // Even adding 0 clamps: 6 stored lives become 5, and 2 - 5 stops at 0 instead of -3.
        int stored, n, expected;
    } cases[] = {{0, -1, 0}, {1, -1, 0}, {2, -5, 0}, {3, 1, 4}, {5, 1, 5}, {3, 0, 3}, {6, 0, 5}, {0, 7, 5}};
    LifeSystem* lives = LifeSystem::getInstance();
    for (const Case& c : cases) {
        store().setIntegerForKey("life", c.stored);
        lives->addLife(c.n);
        EXPECT_EQ(life(), c.expected) << c.stored << " + " << c.n;
        EXPECT_EQ(lives->getLife(), c.expected);
    }
    store().deleteValueForKey("life");
    EXPECT_EQ(lives->getLife(), 5);
}

TEST_F(LivesTest, TickRegeneratesBelowTheCapOnly)
{
    LifeSystem* lives = LifeSystem::getInstance();
    // Full: the counter rests at 0.
    lives->timeNow = 300;
    // With 5 of 5 lives a tick sets the counter back, here from 300.
    director()->stepSeconds(2);
    EXPECT_EQ(lives->timeNow, 0);

    // Below the cap the scheduler ticks once a second...
    store().setIntegerForKey("life", 3);
    director()->stepSeconds(3);
    EXPECT_EQ(lives->timeNow, 3);
    // ...and at the interval one life comes back. Nothing of the counter is stored.
    lives->timeNow = 1198;
    // updata() is called by hand to reach the edge without 1200 s of frames: 1199 gives nothing,
    // 1200 gives the life and clears the counter.
    lives->updata(1.0f);
    EXPECT_EQ(life(), 3);
    lives->updata(1.0f);
    EXPECT_EQ(life(), 4);
    EXPECT_EQ(lives->timeNow, 0);
    EXPECT_EQ(store().getIntegerForKey("timenow"), 0);

    // Six lives (a video refill) are not "full": the counter runs and the
    // life it adds brings the count back to the cap.
    store().setIntegerForKey("life", 6);
    // Only a count equal to the cap stops the counter, so 6 lives count up just as 3 do; at 1200 s
    // the 6 + 1 is clamped to 5.
    for (int i = 0; i < 1199; ++i) {
        lives->updata(1.0f);
    }
    EXPECT_EQ(lives->timeNow, 1199);
    EXPECT_EQ(life(), 6);
    lives->updata(1.0f);
    EXPECT_EQ(life(), 5);
    EXPECT_EQ(lives->timeNow, 0);
}

TEST_F(LivesTest, UnlimitedPeriodStartsExtendsAndEnds)
{
    LifeSystem* lives = LifeSystem::getInstance();
    store().setIntegerForKey("life", 1);
    // The 500 s earned towards a life are dropped when the period starts, since the same counter
    // then measures the period.
    lives->timeNow = 500;
    lives->setTwoHour(7200);
    EXPECT_FALSE(lives->isTimeOne);
    EXPECT_EQ(lives->timeNow, 0);
    EXPECT_EQ(lives->timeOver, 7200);
    EXPECT_EQ(store().getIntegerForKey("timeOver"), 7200);
    EXPECT_FALSE(store().getBoolForKey("istimeone", true));

    director()->stepSeconds(10);
    EXPECT_EQ(lives->timeNow, 10);
    // 7200 + 3600 = 10800; the 10 s already used stay counted.
    lives->setTwoHour(3600); // a second grant lengthens the running period
    EXPECT_EQ(lives->timeOver, 10800);
    EXPECT_EQ(lives->timeNow, 10);
    EXPECT_EQ(store().getIntegerForKey("timeOver"), 10800);

    // 10799 keeps the period, 10800 ends it; the counter then starts from 0 for normal regrowth.
    lives->timeNow = 10798;
    lives->updata(1.0f);
    EXPECT_FALSE(lives->isTimeOne);
    lives->updata(1.0f);
    EXPECT_TRUE(lives->isTimeOne);
    EXPECT_EQ(lives->timeNow, 0);
    EXPECT_EQ(life(), 1); // the period's end grants nothing
}

TEST_F(LivesTest, ForegroundCatchUpAndUncalledMembers)
{
    LifeSystem* lives = LifeSystem::getInstance();
    store().setIntegerForKey("life", 2);
    setClock("2025-03-10 12:45:00");
    // 45 minutes are 2700 s = 2 x 1200 + 300, counted from the 12:00 that getInstance() stored.
    lives->timeAndTime();
    EXPECT_EQ(life(), 4);
    EXPECT_EQ(lives->timeNow, 300);

    lives->timeNow = 77;
    setClock("2025-03-10 13:00:00");
    // Stores the clock and the counter as they are and credits nothing: 15 minutes have passed
    // since the catch-up, yet the counter stays 77 and does not become 977.
    lives->setEndTime();
    EXPECT_EQ(store().getIntegerForKey("timenow"), 77);
    EXPECT_EQ(store().getIntegerForKey("hour"), 13);
    EXPECT_EQ(store().getIntegerForKey("min"), 0);
    lives->setTimeNow();
    EXPECT_EQ(lives->timeNow, 0);
    lives->setMaxLife(7);
    EXPECT_EQ(lives->getMaxLife(), 7);
    EXPECT_EQ(store().getIntegerForKey("maxlife"), 7);
}

TEST_F(LivesTest, DamagedStoredValuesDoNotOverflow)
{
    store().setBoolForKey("isFirstPlayGame", false);
    store().setIntegerForKey("year", 2025);
    store().setIntegerForKey("month", 3);
    store().setIntegerForKey("day", 10);
    // The date matches the clock's, so the hour goes into the same-day sum: -2000000000 x 3600 is
    // -7200000000000, far outside a 32-bit int. Adding a life to 2147483647 would overflow as
    // well.
    store().setIntegerForKey("hour", -2000000000);
    store().setIntegerForKey("min", 0);
    store().setIntegerForKey("second", 0);
    store().setIntegerForKey("life", 2147483647);
    store().setIntegerForKey("timenow", -50);
    platform::LogCapture cap;
    LifeSystem* lives = LifeSystem::getInstance();
    EXPECT_EQ(life(), 5);
    // Only the range is checked: whatever the damaged clock adds up to, the counter must end
    // within one interval.
    EXPECT_GE(lives->timeNow, 0);
    EXPECT_LT(lives->timeNow, 1200);
    EXPECT_TRUE(cap.contains("\"timenow\" -50 is negative"));
}

} // namespace
