// Two days of visits to the map from outside, on one saved game: the store
// kept from run to run (and across a kill), "maxlevel" raised between the
// days, and every remote switch the screens ask answered once, by the Java
// side or by the script.
#include <gtest/gtest.h>

#include "support/MapDayRun.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using Script = MapDayRun::Script;

const std::string kPlayOpen = "opening the pre-level pop-up";

// The switch names of answers given as "NAME=VALUE", sorted, against the questions, sorted.
void expectEachQuestionAnsweredOnce(const MapDayRun::Visit& v)
{
    std::vector<std::string> asked = v.questions(), answered;
    for (const std::string& a : v.answers()) {
        answered.push_back(a.substr(0, a.find('=')));
    }
    std::sort(asked.begin(), asked.end());
    std::sort(answered.begin(), answered.end());
    EXPECT_EQ(answered, asked);
}

TEST(MapDayRun, ClocksOfLaterDaysFollowTheCalendar)
{
    struct Case {
        const char* first;
        int days;
        const char* clock;
    };
    const Case cases[] = {
        {"2026-12-25", 0, "2026-12-25 09:00:00"},  {"2026-12-25", 7, "2027-01-01 09:00:00"},
        {"2026-12-25", 29, "2027-01-23 09:00:00"}, {"2028-02-27", 2, "2028-02-29 09:00:00"},
        {"2027-02-27", 2, "2027-03-01 09:00:00"},  {"2026-12-25", -1, "2026-12-24 09:00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MapDayRun::clockOn(c.first, c.days, "09:00:00"), c.clock) << c.first << " + " << c.days;
    }
}

TEST(MapDayRun, TheSavedGameGoesFromOneDayToTheNext)
{
    MapDayRun days("map_day_run_test");
    days.write([](engine::PlayerStore& s) {
        s.setIntegerForKey("maxlevel", 25);
        s.setIntegerForKey("life", 5);
        s.setIntegerForKey("coin", 100);
        s.setBoolForKey("isFirstPlayGame", false);
    });

    // Friday morning: the pre-level pop-up of the level reached, over the map.
    const MapDayRun::Visit friday = days.visit(
        MapDayRun::clockOn("2026-12-25", 0, "09:00:00"),
        Script().waitFor(kPlayOpen).wait(1).clock(3600).wait(0.5).quit(), {}, "play:25");
    EXPECT_EQ(friday.code, 0) << friday.output;
    EXPECT_TRUE(friday.logged("pre-level pop-up of level 25 on the map")) << friday.log;
    const std::vector<std::string> asked = friday.questions();
    EXPECT_NE(std::find(asked.begin(), asked.end(), "showMarket"), asked.end()) << "the rate button's question";
    expectEachQuestionAnsweredOnce(friday);
    EXPECT_EQ(days.storedInt("maxlevel"), 25);
    EXPECT_EQ(days.storedInt("coin"), 100);
    const std::map<std::string, std::string> afterFriday = days.storedAll();
    EXPECT_EQ(afterFriday.at("maxlevel"), "25");

    // A level won between the days.
    days.write([](engine::PlayerStore& s) { s.setIntegerForKey("maxlevel", 26); });

    // Saturday: the Java side never answers the rate question; the script
    // does, and the run is killed as a phone kills an app.
    const MapDayRun::Visit saturday = days.visit(
        MapDayRun::clockOn("2026-12-25", 1, "20:00:00"),
        Script().waitFor(kPlayOpen).wait(1).answerSwitch("showMarket", 0).wait(0.1).kill(),
        {{"switches", {{"showMarket", nullptr}}}}, "play:26");
    EXPECT_TRUE(saturday.killed) << saturday.code << "\n" << saturday.output;
    EXPECT_TRUE(saturday.logged("pre-level pop-up of level 26 on the map")) << saturday.log;
    const std::vector<std::string> answers = saturday.answers();
    EXPECT_NE(std::find(answers.begin(), answers.end(), "showMarket=0"), answers.end()) << saturday.log;
    EXPECT_FALSE(saturday.logged("switch answer showMarket=0 has no receiver")) << "the question was still waiting";
    expectEachQuestionAnsweredOnce(saturday);
    EXPECT_EQ(days.storedInt("maxlevel"), 26);
    EXPECT_EQ(days.storedInt("coin"), 100);
    const std::map<std::string, std::string> afterSaturday = days.storedAll();
    for (const auto& [key, value] : afterFriday) {
        EXPECT_EQ(afterSaturday.count(key), 1u) << key << " was saved on Friday and is lost";
    }
    EXPECT_EQ(days.runs(), 2);
    EXPECT_FALSE(HostRun::sanitizerReport(friday.output + saturday.output));
}

} // namespace
