// The grants of the pre-level pop-up and of the lives pop-ups it opens, in
// the built host: each is reached through the real pop-ups from
// `--open play:N`, the process is killed one frame after the grant's report
// (or its video result), and the store file must hold the whole grant, once.
// The once-only grants (the booster unlock, the rate reward, and the tool
// gift at the start of level 9) give nothing on a second run through the
// same screen.
#include <gtest/gtest.h>

#include "support/KillRun.h"

#include <functional>
#include <ostream>
#include <string>

namespace {

// Behind the cover to the map, then the pre-level pop-up's pop-in.
const std::string kOpened = "waitfor \"opening the pre-level pop-up\" 20\nwait 1\n";
// The frame after a grant made and reported inside the tap, then the kill.
const std::string kKillNextFrame = "wait 0.021\nkill\n";
// One frame after a report that comes in a later frame, then the kill.
const std::string kKillAfterReport = "waitfor UMSaveProps 10\nwait 0.021\nkill\n";
// Play with no life left: the life pack (the switch is on), then its pop-in.
const std::string kToThePack = kOpened + "tapnode Button_1\nwait 1\n";
// The pack refused: the lives pop-up opens in its place.
const std::string kToTheLives = kToThePack + "tapnode BG/btnClose\nwait 1\n";

struct GrantCase {
    const char* name;
    std::function<void(engine::PlayerStore&)> seed;
    std::vector<std::string> args;
    std::string script;
    std::function<void(const KillRun&)> check;
};

void PrintTo(const GrantCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostPreLevelKill : public ::testing::TestWithParam<GrantCase> {};

TEST_P(HostPreLevelKill, TheGrantIsStoredWholeOnce)
{
    const GrantCase& c = GetParam();
    KillRun k(std::string("host_pre_level_kill_test-") + c.name);
    k.seed(c.seed);
    const KillRun::Result r = k.run(c.args, c.script);
    EXPECT_TRUE(r.killed) << r.code << "\n" << r.output << "\n" << k.log();
    EXPECT_FALSE(HostRun::sanitizerReport(r.output)) << r.output;
    EXPECT_EQ(k.log().find("not seen within"), std::string::npos) << k.log();
    c.check(k);
}

// Every booster slot open, so no unlock holds Play back.
void fiveLives(engine::PlayerStore& s)
{
    for (const char* key : {"out_tool_grade_1", "out_tool_grade_2", "out_tool_grade_3"}) {
        s.setBoolForKey(key, true);
    }
    s.setIntegerForKey("life", 5);
    s.setIntegerForKey("maxlevel", 20);
    s.setBoolForKey("has_aready_rate", true);
    // Today's daily reward seen already (the runs' clock is 1 January 2026),
    // so the map's queue covers the pre-level pop-up with nothing.
    s.setIntegerForKey("Daily_Open_Last_Date", 2026001);
}

void noLife(engine::PlayerStore& s, int coins)
{
    fiveLives(s);
    s.setIntegerForKey("life", 0);
    s.setIntegerForKey("coin", coins);
}

INSTANTIATE_TEST_SUITE_P(
    Grants, HostPreLevelKill,
    ::testing::Values(
        GrantCase{"playsLife", [](engine::PlayerStore& s) { fiveLives(s); s.setIntegerForKey("life", 3); },
                  {"--open", "play:20"}, kOpened + "tapnode Button_1\n" + kKillNextFrame,
                  [](const KillRun& k) {
                      EXPECT_EQ(k.storedInt("life"), 2);
                      EXPECT_EQ(k.calls("UMStartLevel"), 1u);
                  }},
        GrantCase{"lifePack", [](engine::PlayerStore& s) { noLife(s, 10); }, {"--open", "play:20"},
                  kToThePack + "tapnode BG/btnTili\n" + kKillNextFrame,
                  [](const KillRun& k) {
                      EXPECT_EQ(k.storedInt("life"), 5);
                      EXPECT_EQ(k.storedInt("coin"), 60);
                  }},
        GrantCase{"refill", [](engine::PlayerStore& s) { noLife(s, 30); }, {"--open", "play:20"},
                  kToTheLives + "tapnode bg12_3/Button_1\n" + kKillNextFrame,
                  [](const KillRun& k) {
                      EXPECT_EQ(k.storedInt("life"), 5);
                      EXPECT_EQ(k.storedInt("coin"), 3);
                  }},
        GrantCase{"videoLife", [](engine::PlayerStore& s) { noLife(s, 0); }, {"--open", "play:20"},
                  // The stand-in's video answers 1 s after it was asked.
                  kToTheLives + "tapnode Button_2\nwait 1.021\nkill\n",
                  [](const KillRun& k) {
                      EXPECT_EQ(k.storedInt("life"), 1);
                      EXPECT_EQ(k.storedInt("Life_Video_Num"), 2);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// A once-only grant: killed one frame after its report, then the same screen
// again, which must give nothing more.
struct OnceCase {
    const char* name;
    std::function<void(engine::PlayerStore&)> seed;
    std::vector<std::string> args;
    std::string first;
    std::string again;
    std::function<void(const KillRun&)> check;
};

void PrintTo(const OnceCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostPreLevelOnce : public ::testing::TestWithParam<OnceCase> {};

TEST_P(HostPreLevelOnce, TheGrantIsStoredAndNotRepeated)
{
    const OnceCase& c = GetParam();
    KillRun k(std::string("host_pre_level_kill_test-") + c.name);
    k.seed(c.seed);
    const KillRun::Result first = k.run(c.args, c.first);
    EXPECT_TRUE(first.killed) << first.code << "\n" << first.output << "\n" << k.log();
    EXPECT_EQ(k.log().find("not seen within"), std::string::npos) << k.log();
    EXPECT_EQ(k.calls("UMSaveProps"), 1u);
    c.check(k);

    const KillRun::Result again = k.run(c.args, c.again);
    EXPECT_TRUE(again.killed) << again.code << "\n" << again.output;
    EXPECT_FALSE(HostRun::sanitizerReport(again.output)) << again.output;
    EXPECT_EQ(k.calls("UMSaveProps"), 0u) << k.log();
    c.check(k);
}

INSTANTIATE_TEST_SUITE_P(
    Grants, HostPreLevelOnce,
    ::testing::Values(
        OnceCase{"boosterUnlock",
                 [](engine::PlayerStore& s) {
                     fiveLives(s);
                     s.setBoolForKey("out_tool_grade_1", false);
                     s.setIntegerForKey("maxlevel", 18);
                 },
                 {"--open", "play:18"}, "waitfor UMSaveProps 20\nwait 0.021\nkill\n", kOpened + "wait 2\nkill\n",
                 [](const KillRun& k) {
                     EXPECT_EQ(k.storedInt("out_tool_1"), 3);
                     EXPECT_EQ(k.storedInt("out_tool_2"), 0);
                     EXPECT_NE(k.stored("out_tool_grade_1"), "");
                     EXPECT_NE(k.stored("out_tool_grade_1"), "false");
                 }},
        OnceCase{"rateReward",
                 [](engine::PlayerStore& s) {
                     fiveLives(s);
                     s.setBoolForKey("has_aready_rate", false);
                     s.setIntegerForKey("coin", 7);
                 },
                 {"--open", "play:20"}, kOpened + "tapnode btnRate\n" + kKillAfterReport,
                 kOpened + "tapnode btnRate\nwait 3\nkill\n",
                 [](const KillRun& k) {
                     EXPECT_EQ(k.storedInt("coin"), 12);
                     EXPECT_NE(k.stored("has_aready_rate"), "");
                     EXPECT_NE(k.stored("has_aready_rate"), "false");
                 }},
        OnceCase{"toolGift",
                 [](engine::PlayerStore& s) {
                     fiveLives(s);
                     s.setIntegerForKey("maxlevel", 9);
                 },
                 {"--level", "9"}, "waitfor UMSaveProps 20\nwait 0.021\nkill\n", "wait 8\nkill\n",
                 [](const KillRun& k) {
                     EXPECT_EQ(k.storedInt("tool_0"), 3);
                     EXPECT_NE(k.stored("grade_tool_0"), "");
                     EXPECT_NE(k.stored("grade_tool_0"), "false");
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
