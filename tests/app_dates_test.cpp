/*
 * Tests the code that compares dates kept in the player's store with the local clock. A date is
 * stored as a stamp, the year times 1000 plus the day of the year, and a time as seconds since
 * midnight. Each test sets the clock, writes or saves some keys and then checks the answers of
 * TimeRecorder or TimeManager. The table tests open a new in-memory store for each row, because a
 * key that was never written is a case of its own.
 */
#include "app/TimeManager.h"
#include "app/TimeRecorder.h"

#include "support/PlayerStateFixture.h"

#include <climits>
#include <optional>

namespace {

using DatesTest = PlayerStateTest;

TEST_F(DatesTest, StampsAndPartsOfTheLocalTime)
{
    // The day of the year counts from 1 and fills the last three digits: 1 February 2025 is day 31
    // + 1 = 32, hence 2025032. The rows from 2024 check that 29 February shifts the days after it.
    struct Case {
        const char* now;
        int stamp;
    } cases[] = {{"2025-01-01 00:00:00", 2025001}, {"2025-02-01 08:00:00", 2025032},
                 {"2025-12-31 23:59:59", 2025365}, {"2024-12-31 12:00:00", 2024366},
                 {"2024-02-29 12:00:00", 2024060}, {"2024-03-01 12:00:00", 2024061}};
    for (const Case& c : cases) {
        setClock(c.now);
        TimeRecorder::recordCurrentDate("stamp");
        EXPECT_EQ(store().getIntegerForKey("stamp"), c.stamp) << c.now;
        EXPECT_EQ(TimeRecorder::getCurrentStamp(), c.stamp) << c.now;
    }

    setClock("2025-03-10 12:34:56"); // a Monday
    // The index selects the part: 1 year, 2 month, 3 day of the year, 4 day of the month, 5
    // weekday, 6 hour, 7 minute, 8 second. Indexes outside 1..8 give 0. Day 69 is 31 + 28 + 10.
    const int expected[] = {0, 2025, 3, 69, 10, 1, 12, 34, 56, 0};
    for (int what = 0; what <= 9; ++what) {
        EXPECT_EQ(TimeRecorder::getCurrentTime(what), expected[what]) << what;
    }
    EXPECT_EQ(TimeRecorder::getCurrentTime(-1), 0);
    EXPECT_EQ(TimeRecorder::getCurrentYear(), 2025);
    EXPECT_EQ(TimeRecorder::getCurrentMonth(), 3);
    EXPECT_EQ(TimeRecorder::getCurrentDayOfYear(), 69);
    EXPECT_EQ(TimeRecorder::getCurrentDayOfMonth(), 10);
    EXPECT_EQ(TimeRecorder::getCurrentDayOfWeek(), 1);
    EXPECT_EQ(TimeRecorder::getCurrentHour(), 12);
    EXPECT_EQ(TimeRecorder::getCurrentMinute(), 34);
    EXPECT_EQ(TimeRecorder::getCurrentSecond(), 56);
    EXPECT_EQ(TimeRecorder::getCurTime(), 12 * 3600 + 34 * 60 + 56);
    TimeRecorder::recordCurrentTime("tod");
    EXPECT_EQ(store().getIntegerForKey("tod"), 45296);

    // Years divisible by 4 are leap years, except full centuries, which must be divisible by 400:
    // 2000 and 2400 are, 1900 and 2100 are not.
    for (auto [year, leap] : {std::pair{2000, true}, {1900, false}, {2024, true}, {2025, false}, {2100, false},
                              {2400, true}, {1000, false}}) {
        EXPECT_EQ(TimeRecorder::isLeapYear(year), leap) << year;
    }
}

// Stored stamp (nullopt: key never written) against the clock.
struct DayCase {
    std::optional<int> stored;
    const char* now;
    bool same, continuous;
    // Days since the stored date. It is 0 for today and also for a key without a date, and -1 for
    // a date ahead of the clock or two years back.
    int lastDate;
};

// Across a year's end the distance is what was left of the old year plus the day in the new one:
// from 2024061 to 2025069 that is 366 - 61 + 69 = 374. A plain difference of the stamps would be
// wrong there.
const DayCase kDays[] = {
    {std::nullopt, "2025-03-10 12:00:00", false, false, 0},
    {0, "2025-03-10 12:00:00", false, false, 0},
    {2025069, "2025-03-10 00:00:00", true, false, 0},
    {2025068, "2025-03-10 23:59:59", false, true, 1},
    {2025067, "2025-03-10 12:00:00", false, false, 2},
    {2025070, "2025-03-10 12:00:00", true, false, -1},  // a day ahead: the clock was set back
    {2024069, "2025-03-10 12:00:00", false, false, 366}, // same day of the year, a year back
    {2024366, "2025-01-01 00:00:00", false, true, 1},   // 31 Dec of a leap year
    {2023365, "2024-01-01 00:00:00", false, true, 1},   // 31 Dec of a common year
    {2024365, "2025-01-01 00:00:00", false, false, 2},  // 30 Dec of a leap year
    {2024061, "2025-03-10 12:00:00", false, false, 374},
    {2023069, "2025-03-10 12:00:00", false, false, -1}, // two years back
    {2026001, "2025-03-10 12:00:00", false, false, -1}, // a year ahead
};

TEST_F(DatesTest, DayComparisonsTable)
{
    for (const DayCase& c : kDays) {
        SCOPED_TRACE(std::string(c.now) + " against " + (c.stored ? std::to_string(*c.stored) : "none"));
        // Opening ":memory:" again starts with an empty store, so the key of the previous row
        // cannot leak into a row that expects none.
        store().open(":memory:");
        setClock(c.now);
        if (c.stored) {
            store().setIntegerForKey("d", *c.stored);
        }
        // getLastDate has to come last: for a key without a date it writes today's stamp, after
        // which isSameDate would answer true.
        EXPECT_EQ(TimeRecorder::isSameDate("d"), c.same);
        EXPECT_EQ(TimeRecorder::isContinuousRecord("d"), c.continuous);
        EXPECT_EQ(TimeRecorder::getLastDate("d"), c.lastDate);
        if (!c.stored || *c.stored == 0) {
            // getLastDate recorded today for a key without a date.
            EXPECT_EQ(store().getIntegerForKey("d"), TimeRecorder::getCurrentStamp());
        } else {
            EXPECT_EQ(store().getIntegerForKey("d"), *c.stored);
        }
    }
}

struct SecondsCase {
    const char* what;
    // Either key may be missing. Without a time the day counts from midnight; without a date the
    // result is INT_MAX, whatever the time says.
    std::optional<int> stamp, timeOfDay;
    const char* now;
    int expected;
};

// The result is days times 86400 plus the difference of the times. Over New Year that is 86400 +
// 3600 - 82800 = 7200. A result below 0 becomes 0, and one too large for an int becomes INT_MAX:
// 24837 days are 2145916800 seconds and still fit, 70 years do not.
const SecondsCase kSeconds[] = {
    {"over New Year", 2024366, 23 * 3600, "2025-01-01 01:00:00", 7200},
    {"same day, backwards", 2025069, 10 * 3600, "2025-03-10 09:00:00", 0},
    {"same day, forwards", 2025069, 9 * 3600, "2025-03-10 10:00:00", 3600},
    {"stored date ahead", 2025070, 0, "2025-03-10 12:00:00", 0},
    {"three days, earlier hour", 2025066, 13 * 3600, "2025-03-10 12:00:00", 3 * 86400 - 3600},
    {"into a leap year", 2023365, 12 * 3600, "2024-01-01 12:00:00", 86400},
    {"from 28 Feb of a leap year", 2024059, 0, "2024-03-01 00:00:00", 2 * 86400},
    {"two years back", 2023069, 12 * 3600, "2025-03-10 12:00:00", 731 * 86400},
    {"time key never written", 2025068, std::nullopt, "2025-03-10 00:00:10", 86410},
    {"date key never written", std::nullopt, 0, "2025-03-10 12:00:00", INT_MAX},
    {"neither key written", std::nullopt, std::nullopt, "2025-03-10 12:00:00", INT_MAX},
    {"damaged: negative stamp", -2000000000, 0, "2025-03-10 12:00:00", INT_MAX},
    {"damaged: largest stamp", INT_MAX, 0, "2025-03-10 12:00:00", 0},
    {"damaged: day 999", 2024999, 0, "2025-03-10 12:00:00", 0},
    {"68 years back still fits", 1957069, 43200, "2025-03-10 12:00:00", 24837 * 86400},
    {"70 years back is capped", 1955069, 43200, "2025-03-10 12:00:00", INT_MAX},
};

TEST_F(DatesTest, DiscrepantSecondsTable)
{
    for (const SecondsCase& c : kSeconds) {
        SCOPED_TRACE(c.what);
        store().open(":memory:");
        setClock(c.now);
        if (c.stamp) {
            store().setIntegerForKey("date", *c.stamp);
        }
        if (c.timeOfDay) {
            store().setIntegerForKey("time", *c.timeOfDay);
        }
        EXPECT_EQ(TimeRecorder::getDiscrepantSeconds("date", "time"), c.expected);
    }
}

// The day of the spin is kept without its year, so the same day in another year also counts as the
// day of the spin.
TEST_F(DatesTest, SpinClockKeepsNoYear)
{
    TimeManager& spin = *TimeManager::instance;
    EXPECT_FALSE(spin.IsSameDayWithSpin());
    // -1 means that no spin time was ever saved; resetSpinTime stores 0 instead, as the end of
    // this test shows.
    EXPECT_EQ(spin.getSpinTime(), -1);

    setClock("2025-03-10 08:30:15");
    spin.saveSpinDay();
    spin.saveSpinTime();
    EXPECT_EQ(store().getIntegerForKey("SpinDay"), 68); // day of the year from 0
    EXPECT_EQ(spin.getSpinTime(), 8 * 3600 + 30 * 60 + 15);
    EXPECT_EQ(spin.getCurrentTime(), 30615);
    EXPECT_TRUE(spin.IsSameDayWithSpin());

    setClock("2025-03-11 00:00:00");
    EXPECT_FALSE(spin.IsSameDayWithSpin());
    // A year later the day of the year is 68 again, which is enough for a match.
    setClock("2026-03-10 23:00:00");
    EXPECT_TRUE(spin.IsSameDayWithSpin());
    setClock("2024-03-09 12:00:00"); // day 68 of a leap year
    EXPECT_TRUE(spin.IsSameDayWithSpin());

    spin.resetSpinTime();
    EXPECT_EQ(spin.getSpinTime(), 0);
}

// "SpinDay" (nullopt: never written) and "SpinDate" against the clock.
struct SpinDayCase {
    const char* what;
    std::optional<int> day, date;
    const char* now;
    bool same;
};

// A row matches when the stored day is today's, or when the stamp is 1 to 30 days ahead of the
// clock. On day 69, stamp 2025099 is 30 ahead and matches, 2025100 is 31 ahead and does not. The
// damaged rows store day 1, which is not today's, so the stamp alone decides them.
const SpinDayCase kSpinDays[] = {
    {"never spun", std::nullopt, std::nullopt, "2025-03-10 12:00:00", false},
    {"spun today", 68, 2025069, "2025-03-10 00:00:00", true},
    {"spun yesterday", 67, 2025068, "2025-03-10 12:00:00", false},
    {"clock set back a day", 69, 2025070, "2025-03-10 12:00:00", true},
    {"clock set back 30 days", 98, 2025099, "2025-03-10 12:00:00", true},
    {"stamped 31 days ahead", 99, 2025100, "2025-03-10 12:00:00", false},
    {"set back over the year's end", 0, 2026001, "2025-12-31 23:59:59", true},
    {"set back onto a leap day", 60, 2024061, "2024-02-29 12:00:00", true},
    {"a year back, same day of the year", 68, 2024069, "2025-03-10 12:00:00", true},
    {"only the day, never stamped", 68, std::nullopt, "2025-03-10 12:00:00", true},
    {"damaged stamp: day 999", 1, 2025999, "2025-03-10 12:00:00", false},
    {"damaged stamp: negative", 1, -2025070, "2025-03-10 12:00:00", false},
};

TEST_F(DatesTest, SpinDayIsTodayOrAStampSetBackUpTo30Days)
{
    for (const SpinDayCase& c : kSpinDays) {
        SCOPED_TRACE(c.what);
        store().open(":memory:");
        setClock(c.now);
        if (c.day) {
            store().setIntegerForKey("SpinDay", *c.day);
        }
        if (c.date) {
            store().setIntegerForKey("SpinDate", *c.date);
        }
        EXPECT_EQ(TimeManager::instance->IsSameDayWithSpin(), c.same);
    }
}

TEST_F(DatesTest, SpinDayIsStampedTooAndTimeSinceNeverGoesBelowZero)
{
    TimeManager& spin = *TimeManager::instance;
    setClock("2025-12-31 10:00:00");
    spin.saveSpinDay();
    EXPECT_EQ(store().getIntegerForKey("SpinDay"), 364);
    EXPECT_EQ(store().getIntegerForKey("SpinDate"), 2025365);

    // The clock still stands at 10:00, which is 36000 seconds. A stored 35900 gives 100 and a
    // later time gives 0. Subtracting INT_MIN would overflow an int, so that result is held at
    // INT_MAX.
    const std::pair<int, int> since[] = {{36000 - 100, 100}, {36000, 0}, {39600, 0}, {-1, 36001}, {0, 36000},
                                         {INT_MIN, INT_MAX}};
    for (auto [stored, seconds] : since) {
        EXPECT_EQ(spin.secondsSince(stored), seconds) << stored;
    }
}

TEST_F(DatesTest, ASpinOnAClockSetBackKeepsTheSpinsDayAhead)
{
    TimeManager& spin = *TimeManager::instance;
    setClock("2026-01-01 09:00:00");
    spin.saveSpinDay();
    setClock("2025-12-31 20:00:00");
    ASSERT_TRUE(spin.IsSameDayWithSpin());
    // The stored stamp is one day ahead of this clock, so saving again must leave both keys alone.
    // Writing 31 December over them would grant another spin once the clock is right.
    spin.saveSpinDay();
    EXPECT_EQ(store().getIntegerForKey("SpinDay"), 0);
    EXPECT_EQ(store().getIntegerForKey("SpinDate"), 2026001);

    // The clock put right: the day's spin is still taken; the next day has its own.
    setClock("2026-01-01 21:00:00");
    EXPECT_TRUE(spin.IsSameDayWithSpin());
    setClock("2026-01-02 09:00:00");
    EXPECT_FALSE(spin.IsSameDayWithSpin());

    // A stamp further ahead than a set-back clock explains is written over.
    setClock("2025-11-01 09:00:00");
    spin.saveSpinDay();
    EXPECT_EQ(store().getIntegerForKey("SpinDate"), 2025305);
}

} // namespace
