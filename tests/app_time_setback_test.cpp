// "Today" for the daily rules when the clock has been set back: a stamp up to
// 30 days ahead still reads as today, so a prize taken "tomorrow" is not paid
// again today; further ahead it reads as not today. Days are the local
// calendar's, in the zone TZ names. The lives pop-up's daily videos follow it.
#include "app/TimeRecorder.h"
#include "map/LifeLayer.h"

#include "support/MapPopupFixture.h"
#include "support/PlayerStateFixture.h"

#include <climits>
#include <optional>

namespace {

using SetBackClockTest = PlayerStateTest;

struct SameDayCase {
    const char* what;
    const char* zone;
    const char* now; // local time in zone
    std::optional<int> stored;
    bool same;
};

const SameDayCase kSameDay[] = {
    {"today, last second", "UTC", "2026-03-02 23:59:59", 2026061, true},
    {"today, first second", "UTC", "2026-03-02 00:00:00", 2026061, true},
    {"yesterday, one second past midnight", "UTC", "2026-03-03 00:00:01", 2026061, false},
    {"clock set back a day", "UTC", "2026-03-02 12:00:00", 2026062, true},
    {"clock set back a day, one second before midnight", "UTC", "2026-03-02 23:59:59", 2026062, true},
    {"clock set back 30 days", "UTC", "2026-03-02 12:00:00", 2026091, true},
    {"31 days ahead is not today", "UTC", "2026-03-02 12:00:00", 2026092, false},
    {"a year ahead is not today", "UTC", "2026-03-02 12:00:00", 2027061, false},
    {"year end: tomorrow is next year", "UTC", "2026-12-31 23:00:00", 2027001, true},
    {"year end: 30 days into next year", "UTC", "2026-12-31 12:00:00", 2027030, true},
    {"year end: 31 days into next year", "UTC", "2026-12-31 12:00:00", 2027031, false},
    {"new year's day: 31 December is yesterday", "UTC", "2027-01-01 00:00:00", 2026365, false},
    {"leap day ahead of 28 February", "UTC", "2028-02-28 12:00:00", 2028060, true},
    {"leap day itself", "UTC", "2028-02-29 12:00:00", 2028060, true},
    {"30 days from 1 December of a leap year", "UTC", "2028-12-01 12:00:00", 2028366, true},
    {"31 days from 30 November of a leap year", "UTC", "2028-11-30 12:00:00", 2028366, false},
    {"leap year end: 30 days on", "UTC", "2028-12-31 12:00:00", 2029030, true},
    {"leap year end: 31 days on", "UTC", "2028-12-31 12:00:00", 2029031, false},
    {"never written", "UTC", "2026-03-02 12:00:00", std::nullopt, false},
    {"damaged: day 0", "UTC", "2026-12-31 12:00:00", 2027000, false},
    {"damaged: day 366 of a common year", "UTC", "2026-12-31 12:00:00", 2026366, false},
    {"damaged: negative", "UTC", "2026-03-02 12:00:00", -2026062, false},
    {"damaged: largest int", "UTC", "2026-03-02 12:00:00", INT_MAX, false},
    {"east of UTC the new year has begun", "Pacific/Auckland", "2027-01-01 01:00:00", 2026365, false},
    {"east of UTC: set back over the new year", "Pacific/Auckland", "2026-12-31 23:30:00", 2027001, true},
    {"west of UTC the old year goes on", "America/New_York", "2026-12-31 19:00:00", 2026365, true},
    {"daylight-saving change day, before midnight", "Europe/Berlin", "2026-03-29 23:59:59", 2026088, true},
    {"the day after the change", "Europe/Berlin", "2026-03-30 00:00:00", 2026088, false},
    {"set back across the change", "Europe/Berlin", "2026-03-28 12:00:00", 2026089, true},
};

TEST_F(SetBackClockTest, StampsUpToThirtyDaysAheadReadAsToday)
{
    for (const SameDayCase& c : kSameDay) {
        SCOPED_TRACE(std::string(c.what) + " (" + c.zone + ", " + c.now + ")");
        setenv("TZ", c.zone, 1);
        tzset();
        store().open(":memory:");
        setClock(c.now);
        if (c.stored) {
            store().setIntegerForKey("d", *c.stored);
        }
        EXPECT_EQ(TimeRecorder::isSameDate("d"), c.same);
        if (c.stored) {
            EXPECT_EQ(store().getIntegerForKey("d"), *c.stored) << "reading writes nothing";
        }
    }
}

TEST_F(SetBackClockTest, OneMomentIsADifferentDayInAnotherZone)
{
    // 31 December 2026, 12:00 UTC: still that day in UTC and New York, already
    // 1 January in Auckland, where a stamp of 31 December is yesterday.
    struct Case {
        const char* zone;
        int stamp;
        bool sameAs31Dec;
    };
    const Case cases[] = {{"UTC", 2026365, true}, {"America/New_York", 2026365, true},
                          {"Pacific/Auckland", 2027001, false}};
    setenv("TZ", "UTC", 1);
    tzset();
    setClock("2026-12-31 12:00:00");
    store().setIntegerForKey("d", 2026365);
    for (const Case& c : cases) {
        setenv("TZ", c.zone, 1);
        tzset();
        EXPECT_EQ(TimeRecorder::getCurrentStamp(), c.stamp) << c.zone;
        EXPECT_EQ(TimeRecorder::isSameDate("d"), c.sameAs31Dec) << c.zone;
    }
}

TEST_F(SetBackClockTest, ADailyMarkTakenUnderASetBackClockIsNotTakenAgain)
{
    // The pattern of every daily rule: take it when the mark is not today, then mark today.
    auto takeIfDue = [] {
        if (TimeRecorder::isSameDate("mark")) {
            return false;
        }
        TimeRecorder::recordCurrentDate("mark");
        return true;
    };
    struct Step {
        const char* now;
        bool taken;
    };
    const Step days[] = {
        {"2026-12-30 09:00:00", true},
        {"2026-12-30 20:00:00", false},
        {"2026-12-31 09:00:00", true},  // a new day
        {"2026-12-30 10:00:00", false}, // clock set back a day: the mark of the 31st holds
        {"2026-12-31 18:00:00", false}, // corrected: still the 31st
        {"2027-01-01 00:00:00", true},  // the new year
        {"2026-11-01 12:00:00", true},  // set back two months: the mark is too far ahead to hold
        {"2026-11-01 13:00:00", false},
    };
    for (const Step& d : days) {
        setClock(d.now);
        EXPECT_EQ(takeIfDue(), d.taken) << d.now;
    }
}

TEST_F(MapPopupTest, TheLivesPopUpTakesASetBackDayForToday)
{
    struct Case {
        const char* what;
        const char* now;
        int videoLeft;
        int stampAfter;
    };
    const Case cases[] = {
        {"a day back: the videos watched stay watched", "2026-03-01 10:00:00", 0, 2026061},
        {"30 days back", "2026-01-31 10:00:00", 0, 2026061},
        {"31 days back: a new day with three videos", "2026-01-30 10:00:00", LifeLayer::kDailyVideos, 2026030},
    };
    auto& store = engine::PlayerStore::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All of 2 March's videos watched.
        store.setIntegerForKey(LifeLayer::kVideoDateKey, 2026061);
        store.setIntegerForKey(LifeLayer::kVideoNumKey, 0);
        platform::Clock::setNow(platform::Clock::parse(c.now));
        LifeLayer* layer = LifeLayer::create();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->videoLeft, c.videoLeft);
        EXPECT_EQ(store.getIntegerForKey(LifeLayer::kVideoDateKey), c.stampAfter);
    }
}

} // namespace
