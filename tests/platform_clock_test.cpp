/*
 * Checks that the process-wide clock can be pinned to a second, moved by fractions of one and
 * returned to system time, and that parsing and formatting of date text follow TZ. The clock and
 * TZ are shared by the whole process, so the fixture starts each case in UTC and afterwards
 * restores real time and the former zone. Cases that need a fixed time call setNow before advance.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::Clock;

// Runs with a given TZ and restores the previous one.
class ClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The value is copied at once because the pointer from getenv may become invalid after
        // setenv. The flag keeps an unset TZ apart from an empty one.
        const char* tz = std::getenv("TZ");
        m_hadTz = tz != nullptr;
        m_tz = tz ? tz : "";
        setZone("UTC0");
    }
    void TearDown() override
    {
        Clock::useRealTime();
        if (m_hadTz) {
            setenv("TZ", m_tz.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    static void setZone(const char* tz)
    {
        // The C library may keep using the zone it read earlier, so tzset has to follow the
        // change.
        setenv("TZ", tz, 1);
        tzset();
    }

private:
    bool m_hadTz = false;
    std::string m_tz;
};

TEST_F(ClockTest, SetClockStandsStillAndAdvancesWithoutDrift)
{
    Clock::setNow(1000);
    EXPECT_TRUE(Clock::isSet());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(Clock::now(), 1000);

    // 47 frames of 1/48 s stay in the same second; the 48th reaches the next.
    for (int i = 0; i < 47; ++i) {
        // 1/48 has no exact binary form, so a plain running sum of doubles could miss the whole
        // second.
        Clock::advance(1.0 / 48);
    }
    EXPECT_EQ(Clock::now(), 1000);
    Clock::advance(1.0 / 48);
    EXPECT_EQ(Clock::now(), 1001);

    // An hour of frames lands on the exact second.
    for (int i = 0; i < 48 * 3600; ++i) {
        Clock::advance(1.0 / 48);
    }
    EXPECT_EQ(Clock::now(), 1001 + 3600);

    // From 4601 this goes to 4600.5, which now() rounds down to 4600; the next step adds 172800.5
    // and lands on 177401.
    Clock::advance(-0.5);
    EXPECT_EQ(Clock::now(), 1000 + 3600);
    Clock::advance(86400 * 2.0 + 0.5);
    EXPECT_EQ(Clock::now(), 1001 + 3600 + 2 * 86400);

    Clock::setNow(5);
    EXPECT_EQ(Clock::now(), 5);
    EXPECT_DOUBLE_EQ(Clock::nowPrecise(), 5.0);
}

TEST_F(ClockTest, RealTimeIsNotMovedByAdvance)
{
    // Switched on first, so that useRealTime has something to switch off.
    Clock::setFollowFrames(true);
    Clock::useRealTime();
    EXPECT_FALSE(Clock::isSet());
    EXPECT_FALSE(Clock::followsFrames()); // real time never follows frames
    time_t before = std::time(nullptr);
    Clock::advance(100000);
    time_t now = Clock::now();
    EXPECT_GE(now, before);
    EXPECT_LE(now, std::time(nullptr));
}

TEST_F(ClockTest, AdvanceFromManyThreadsLosesNothing)
{
    // 4 threads x 4800 steps / 48 = 400 seconds; one lost update would leave the clock below that.
    Clock::setNow(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 4800; ++i) {
                Clock::advance(1.0 / 48);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(Clock::now(), 400);
}

TEST_F(ClockTest, ParseTable)
{
    struct Case {
        const char* text;
        bool valid;
        time_t expected; // UTC
    };
    const Case cases[] = {
        {"1970-01-01 00:00:00", true, 0},
        {"1969-12-31 23:59:59", true, -1}, // mktime's error value, yet a real time
        {"2024-02-29 23:59:59", true, 1709251199},
        {"2023-12-31 12:00:00", true, 1704024000},
        {"2023-02-29 10:00:00", false, 0}, // not a leap year
        {"2023-04-31 10:00:00", false, 0},
        {"2023-13-01 10:00:00", false, 0},
        {"2023-00-10 10:00:00", false, 0},
        {"2023-01-01 24:00:00", false, 0},
        {"2023-01-01 10:60:00", false, 0},
        {"2023-01-01 10:00:60", false, 0},
        {"2023-1-01 10:00:00", false, 0},
        {"2023-01-01T10:00:00", false, 0},
        {"2023-01-01 10:00:00 ", false, 0},
        {" 2023-01-01 10:00:00", false, 0},
        {"2023-01-01 10:00", false, 0},
        {"2023-01-0a 10:00:00", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        time_t t = 12345;
        EXPECT_EQ(Clock::parse(c.text, t), c.valid);
        if (c.valid) {
            EXPECT_EQ(t, c.expected);
        } else {
            EXPECT_EQ(t, 12345); // untouched
            // This overload reports failure as -1, which is also the valid result for 1969-12-31
            // 23:59:59; the two-argument form tells them apart.
            EXPECT_EQ(Clock::parse(c.text), -1);
        }
    }
}

TEST_F(ClockTest, TimeZoneComesFromTheEnvironment)
{
    const char* text = "2023-07-01 12:00:00";
    const time_t utc = 1688212800;
    struct Zone {
        const char* tz;
        time_t offset; // local minus UTC on that date
    };
    const Zone zones[] = {
        {"UTC0", 0},
        {"JST-9", 9 * 3600},
        {"EST5EDT,M3.2.0,M11.1.0", -4 * 3600}, // summer time in July
        {"CET-1CEST,M3.5.0,M10.5.0/3", 2 * 3600},
    };
    for (const Zone& z : zones) {
        SCOPED_TRACE(z.tz);
        setZone(z.tz);
        // Zones ahead of UTC reach local noon earlier: JST-9 gives 1688212800 - 32400 =
        // 1688180400.
        EXPECT_EQ(Clock::parse(text), utc - z.offset);
        std::tm tm = Clock::localTime(utc);
        EXPECT_EQ(tm.tm_hour, (12 + z.offset / 3600 + 24) % 24);
        EXPECT_EQ(Clock::format(Clock::parse(text)), text);
    }
    // Winter: the summer-time zones are back to their standard offsets.
    setZone("CET-1CEST,M3.5.0,M10.5.0/3");
    // 1673784000 is noon UTC on that day; one hour is subtracted here, not the two of July.
    EXPECT_EQ(Clock::parse("2023-01-15 12:00:00"), 1673784000 - 3600);
}

} // namespace
