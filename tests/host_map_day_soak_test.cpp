// Weeks of play on the map from outside: the built host on the real pack and
// one saved game, visited day after day by a player who takes every prize
// on offer (the daily reward and its double, the free, video and coin spins,
// the video gifts, the weekend goals), with "maxlevel" raised between the
// days. After every visit the store and the Java journal are held against a
// model of what that visit should have paid: every report's change adds up
// to the wallet's, each prize comes once, the streak follows the calendar,
// and a clock set back a day pays nothing that was taken.
#include <gtest/gtest.h>

#include "support/MapDayModel.h"
#include "support/MapDayRun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Change = MapDayModel::Change;
using Script = MapDayRun::Script;
using Visit = MapDayRun::Visit;

// The wallet's counters: the report's id and the store's key.
struct Counter {
    const char* id;
    const char* key;
};
constexpr Counter kCounters[] = {
    {"coin", "coin"},           {"tool1", "tool_0"},        {"tool2", "tool_1"},        {"tool3", "tool_2"},
    {"outTool1", "out_tool_1"}, {"outTool2", "out_tool_2"}, {"outTool3", "out_tool_3"},
};

// What the wheel can stop on, as a report's change (the lives segment reports nothing).
const std::vector<Change> kWheelPrizes = {
    {"outTool2", 1, "other"}, {"tool1", 1, "other"},    {"coin", 30, "other"}, {"outTool3", 1, "other"},
    {"coin", 50, "other"},    {"tool2", 1, "other"},    {"outTool1", 1, "other"},
};

constexpr int kSeedCoins = 1000;

// A player past the first levels, with coins for the coin spins, who has
// rated the game, bought the packs and opened every booster slot, so that
// only the day's prizes move the wallet.
void seedPlayer(engine::PlayerStore& s, int level)
{
    s.setIntegerForKey("maxlevel", level);
    s.setIntegerForKey("life", 5);
    s.setIntegerForKey("coin", kSeedCoins);
    for (const char* key : {"tool_0", "tool_1", "tool_2", "out_tool_1", "out_tool_2", "out_tool_3"}) {
        s.setIntegerForKey(key, 0);
    }
    for (const char* key : {"has_aready_rate", "super_offer", "easter_offer", "out_tool_grade_1", "out_tool_grade_2",
                            "out_tool_grade_3"}) {
        s.setBoolForKey(key, true);
    }
    s.setBoolForKey("isFirstPlayGame", false);
}

// The pre-level pop-up the queue ends with, closed (nothing when it is not up).
Script& closePlay(Script& s)
{
    return s.tapnode("#10000/Button_2").wait(1);
}

// A day's steps, in the queue's order: the daily's claim and double (opened
// by the queue, or by its button), the weekend pop-up's two claims, then the
// wheel (start, video, start) and the video gifts by their buttons. A step
// whose pop-up is not up taps nothing.
Script& dayScript(Script& s, const MapDayModel::Tries& t, bool dailyByButton = false)
{
    if (t.daily) {
        if (dailyByButton) {
            s.tapnode("@level/btn_daily.png").wait(1.5);
        }
        s.tapnode("#10003/bg/ok").wait(1).tapnode("#10003/@daily/dou.png").wait(4);
    }
    if (t.week) {
        s.tapnode("#10005/bg_1/Button_2").wait(4.5).tapnode("#10005/bg_1/Button_2").wait(3);
        s.tapnode("#10005/bg_1/Button_close").wait(1.5);
    }
    closePlay(s);
    if (t.startTaps > 0 || t.videoSpin) {
        s.tapnode("@level/btn_spin.png").wait(1.5);
        for (int i = 0; i < t.startTaps; ++i) {
            s.tapnode("#10004/btnStart").wait(4).tapnode("spin_claim").wait(1);
            if (i == 0 && t.videoSpin) {
                s.tapnode("#10004/btnVideo").wait(5.5).tapnode("spin_claim").wait(1);
            }
        }
        s.tapnode("#10004/btnClose").wait(1.5);
        closePlay(s);
    }
    for (int i = 0; i < t.gifts; ++i) {
        s.tapnode("video_free/Button_2").wait(1).tapnode("#10001/btnVideo").wait(5);
        closePlay(s);
    }
    return s;
}

// How many of the script's taps on `path` found a node.
size_t taps(const Visit& v, const std::string& path)
{
    return v.loggedCount("tapnode " + path + ": tap at");
}

class MapDaySoak {
public:
    MapDaySoak(const std::string& name, int level, const std::string& zone = "UTC") : m_days(name, zone), m_level(level)
    {
        m_days.write([level](engine::PlayerStore& s) { seedPlayer(s, level); });
    }

    void raiseLevel(int level)
    {
        m_level = level;
        m_days.write([level](engine::PlayerStore& s) { s.setIntegerForKey("maxlevel", level); });
    }

    // One visit at `clock` ("YYYY-MM-DD HH:MM:SS", local), trying `tries`,
    // checked against the model. With `midnight` the run then moves its clock
    // on by that many seconds, into the next day, and takes that day's prizes
    // too, the daily by its button and the wheel (`clock +S`, to about a
    // minute past midnight).
    void visit(const std::string& clock, const MapDayModel::Tries& tries, int midnight = 0)
    {
        SCOPED_TRACE(clock);
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
        ASSERT_EQ(std::sscanf(clock.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &sec), 6);
        const std::chrono::sys_days date{std::chrono::year_month_day{std::chrono::year(y), std::chrono::month(mo),
                                                                      std::chrono::day(d)}};
        const int day = static_cast<int>(date.time_since_epoch().count());
        const int weekday = static_cast<int>(std::chrono::weekday(date).c_encoding());
        const int seconds = h * 3600 + mi * 60 + sec;

        std::vector<int> before;
        for (const Counter& c : kCounters) {
            before.push_back(m_days.storedInt(c.key));
        }
        MapDayModel::Due due =
            m_model.visit(day, seconds, static_cast<long long>(day) * 86400 + seconds, m_level, weekday, tries);
        Script script;
        dayScript(script.waitFor(MapDayRun::kMapOpen).wait(1.5), tries);
        if (midnight > 0) {
            constexpr int kPastMidnight = 60;
            // The video gift's button is made as the map opens, with a gift
            // left: the new day's gifts wait for the next opening.
            const MapDayModel::Tries next{true, false, tries.startTaps, tries.videoSpin, 0};
            const MapDayModel::Due later = m_model.visit(day + 1, kPastMidnight,
                                                         static_cast<long long>(day + 1) * 86400 + kPastMidnight,
                                                         m_level, (weekday + 1) % 7, next);
            dayScript(script.clock(midnight), next, true);
            due.fixed.insert(due.fixed.end(), later.fixed.begin(), later.fixed.end());
            std::sort(due.fixed.begin(), due.fixed.end());
            due.spins += later.spins;
            due.coinSpins += later.coinSpins;
            due.freeSpins += later.freeSpins;
            due.videos += later.videos;
            due.streak = later.streak;
            // The stored count of gifts stays the evening's until a gift opens.
            due.dailies += later.dailies;
            due.gifts += later.gifts;
            due.goals += later.goals;
        }
        const Visit v = m_days.visit(clock, script.quit());
        ASSERT_EQ(v.code, 0) << v.output;
        EXPECT_FALSE(v.logged("not seen within")) << v.log;

        // The reports, counter by counter, as changes from the stored balance before.
        std::vector<Change> fixed, wheel;
        for (size_t i = 0; i < std::size(kCounters); ++i) {
            int balance = before[i];
            for (const std::string& r : v.reports(kCounters[i].id)) {
                int left = 0;
                char reason[32] = {};
                ASSERT_EQ(std::sscanf(r.c_str(), "%d %31s", &left, reason), 2) << r;
                const Change c{kCounters[i].id, left - balance, reason};
                (c.reason == "other" && c.amount > 0 ? wheel : fixed).push_back(c);
                balance = left;
            }
            EXPECT_EQ(m_days.storedInt(kCounters[i].key), balance)
                << kCounters[i].id << ": the stored wallet is not what the reports add up to";
        }
        std::sort(fixed.begin(), fixed.end());
        EXPECT_EQ(fixed, due.fixed) << v.log;

        // Each spin stops once and shows one prize; all but the lives are reported.
        EXPECT_EQ(taps(v, "spin_claim"), static_cast<size_t>(due.spins)) << v.log;
        EXPECT_LE(wheel.size(), static_cast<size_t>(due.spins));
        for (const Change& c : wheel) {
            EXPECT_NE(std::find(kWheelPrizes.begin(), kWheelPrizes.end(), c), kWheelPrizes.end())
                << c.counter << " " << c.amount << " is no prize of the wheel";
        }

        EXPECT_EQ(m_days.storedInt("Daily_Reward_Serial_Day"), due.streak);
        EXPECT_EQ(m_days.storedInt("Map_Video_Num"), due.giftsLeft);
        if (m_model.weekLevel()) {
            EXPECT_EQ(m_days.storedInt("week-level"), m_model.weekLevel());
        }
        EXPECT_EQ(v.calls("showExcitation"), static_cast<size_t>(due.videos)) << v.log;
        EXPECT_FALSE(HostRun::sanitizerReport(v.output));
        m_totals.dailies += due.dailies;
        m_totals.freeSpins += due.freeSpins;
        m_totals.gifts += due.gifts;
        m_totals.goals += due.goals;
    }

    // What the visits paid, as the model counted and every visit confirmed.
    struct Totals {
        int dailies = 0;
        int freeSpins = 0;
        int gifts = 0;
        int goals = 0;
    };
    const Totals& totals() const { return m_totals; }

private:
    MapDayRun m_days;
    MapDayModel m_model;
    int m_level;
    Totals m_totals;
};

// Everything a day offers: the daily, the weekend's claims, a free (or
// coin) spin, a video spin and a coin spin, and one video gift more than the day has.
const MapDayModel::Tries kFullDay{true, true, 2, true, MapDayModel::kGifts + 1};
const char* const kFirstDay = "2026-12-25"; // a Friday

TEST(MapDaySoak, ThirtyDaysAcrossTheYearsEnd)
{
    MapDaySoak soak("host_map_day_soak_test-year", 25);
    int level = 25;
    for (int d = 0; d < 30; ++d) {
        if (d > 0) {
            soak.raiseLevel(++level);
        }
        soak.visit(MapDayRun::clockOn(kFirstDay, d, "09:00:00"), kFullDay);
        if (d == 2) {
            // The first Sunday: past the first goal of the challenge begun
            // on Saturday, then past the second, each claimed in its visit.
            soak.raiseLevel(level += 6);
            soak.visit(MapDayRun::clockOn(kFirstDay, d, "13:00:00"), {false, true, 0, false, 0});
            soak.raiseLevel(level += 11);
            soak.visit(MapDayRun::clockOn(kFirstDay, d, "20:00:00"), {false, true, 0, false, 0});
        }
        if (d == 12) {
            // The evening of the day before: the clock set back a day; then
            // put right again the same evening.
            soak.visit(MapDayRun::clockOn(kFirstDay, d - 1, "20:00:00"), kFullDay);
            soak.visit(MapDayRun::clockOn(kFirstDay, d, "21:00:00"), kFullDay);
        }
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
    // The last evening runs on past midnight into a 31st day.
    soak.visit(MapDayRun::clockOn(kFirstDay, 29, "23:00:00"), kFullDay, 3600);
    // Every day's daily and free spin, five gifts on each of the 30 days and the one weekend's two goals.
    EXPECT_EQ(soak.totals().dailies, 31);
    EXPECT_EQ(soak.totals().freeSpins, 31);
    EXPECT_EQ(soak.totals().gifts, 30 * MapDayModel::kGifts);
    EXPECT_EQ(soak.totals().goals, 2);
}

TEST(MapDaySoak, DaysAroundTheClockChangesOfADaylightSavingZone)
{
    MapDaySoak soak("host_map_day_soak_test-dst", 40, "Europe/Berlin");
    // Clocks go on an hour at 02:00 on 28 March 2027 and back an hour at
    // 03:00 on 31 October 2027: the day before, the change day on both
    // sides of the change, and the day after.
    const char* const visits[] = {
        "2027-03-27 22:00:00", "2027-03-28 01:30:00", "2027-03-28 03:30:00", "2027-03-29 00:30:00",
        "2027-10-30 22:00:00", "2027-10-31 01:30:00", "2027-10-31 02:30:00", "2027-10-31 23:30:00",
        "2027-11-01 00:10:00",
    };
    int level = 40;
    for (const char* clock : visits) {
        soak.raiseLevel(++level);
        soak.visit(clock, kFullDay);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
    // Six dates, each paying its day once, however its hours ran.
    EXPECT_EQ(soak.totals().dailies, 6);
    EXPECT_EQ(soak.totals().freeSpins, 6);
    EXPECT_EQ(soak.totals().gifts, 6 * MapDayModel::kGifts);
}

} // namespace
