// The grants made before a level, on the map's pop-ups, against a kill: the
// built host opens a level's pre-level pop-up, a script reaches one grant
// through the real buttons and the process is killed one frame after it.
// The store file, read with SQLite afterwards, holds the grant exactly once;
// a second opening does not repeat the once-only ones.
#include <gtest/gtest.h>

#include "support/MapKillRun.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using nlohmann::json;
using Reports = std::vector<std::string>;

// One frame after the grant, then the process dies.
constexpr const char* kKillNext = "wait 0.021\nkill\n";

// The run ended by the kill, every wait saw its mark and every tap found its
// button, except the one tap that must find none (`missing`, a path).
void expectKilledAsPlanned(const MapKillRun& k, const KillRun::Result& r, const std::string& missing = "")
{
    EXPECT_TRUE(r.killed) << r.code << "\n" << r.output;
    const std::string log = k.log();
    EXPECT_EQ(log.find("not seen within"), std::string::npos) << log;
    size_t misses = 0;
    for (size_t at = log.find("no shown node"); at != std::string::npos; at = log.find("no shown node", at + 1)) {
        ++misses;
    }
    if (missing.empty()) {
        EXPECT_EQ(misses, 0u) << log;
    } else {
        EXPECT_EQ(misses, 1u) << log;
        EXPECT_NE(log.find("tapnode " + missing + ": no shown node"), std::string::npos) << log;
    }
    EXPECT_FALSE(HostRun::sanitizerReport(r.output)) << r.output;
}

// A player past the first levels with lives and coins, no booster slot open.
void seedPlayer(engine::PlayerStore& s, int maxLevel, int lives, int coins)
{
    s.setIntegerForKey("maxlevel", maxLevel);
    s.setIntegerForKey("life", lives);
    s.setIntegerForKey("coin", coins);
    s.setBoolForKey("isFirstPlayGame", false);
    // Today's daily reward seen already (the runs' clock is 1 January 2026),
    // so the map's queue covers the pre-level pop-up with nothing.
    s.setIntegerForKey("Daily_Open_Last_Date", 2026001);
}

TEST(MapKill, PlaySpendsOneLifeOnDiskBeforeTheLevel)
{
    MapKillRun k("host_map_kill_test-play");
    k.seed([](engine::PlayerStore& s) { seedPlayer(s, 5, 3, 10); });
    // Play is tapped twice: the second tap lands on a pop-up already leaving.
    const std::string play = "tapnode \"#10000/Button_1\"\n";
    const KillRun::Result r = k.openPlay(5, MapKillRun::kPopupOpen + play + play + kKillNext);
    expectKilledAsPlanned(k, r);
    EXPECT_EQ(k.storedInt("life"), 2);
    EXPECT_EQ(k.calls("UMStartLevel"), 1u);
    EXPECT_EQ(k.storedInt("coin"), 10);
}

TEST(MapKill, ABoosterUnlockIsKeptOnceAndNotRepeated)
{
    struct Case {
        int level;
        const char* key;                 // the slot's unlock flag
        const char* wallet;              // its booster count
        const char* reported;            // the analytics id of the grant
        std::vector<const char*> opened; // slots unlocked before
    };
    const Case cases[] = {
        {18, "out_tool_grade_1", "out_tool_1", "outTool1", {}},
        {23, "out_tool_grade_2", "out_tool_2", "outTool2", {"out_tool_grade_1"}},
        {28, "out_tool_grade_3", "out_tool_3", "outTool3", {"out_tool_grade_1", "out_tool_grade_2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        MapKillRun k("host_map_kill_test-unlock-" + std::to_string(c.level));
        k.seed([&](engine::PlayerStore& s) {
            seedPlayer(s, c.level, 5, 0);
            for (const char* key : c.opened) {
                s.setBoolForKey(key, true);
            }
            s.setIntegerForKey(c.wallet, 1);
        });
        // The first opening unlocks the slot and grants its three boosters.
        const KillRun::Result first = k.openPlay(c.level, std::string("waitfor UMSaveProps 30\n") + kKillNext);
        expectKilledAsPlanned(k, first);
        EXPECT_EQ(k.stored(c.key), "true");
        EXPECT_EQ(k.storedInt(c.wallet), 4);
        EXPECT_EQ(k.reports(c.reported), Reports{"4 initial"});
        EXPECT_EQ(k.calls("UMSaveProps"), 1u);

        // The second opening shows the slot open and grants nothing.
        const KillRun::Result second = k.openPlay(c.level, MapKillRun::kPopupOpen + "wait 3\nkill\n");
        expectKilledAsPlanned(k, second);
        EXPECT_EQ(k.storedInt(c.wallet), 4);
        EXPECT_EQ(k.calls("UMSaveProps"), 0u);
    }
}

TEST(MapKill, ABoosterBoughtFromAnEmptySlotIsKeptOnce)
{
    MapKillRun k("host_map_kill_test-buy-booster");
    k.seed([](engine::PlayerStore& s) {
        seedPlayer(s, 20, 5, 100);
        s.setBoolForKey("out_tool_grade_1", true);
        s.setIntegerForKey("out_tool_1", 0);
    });
    // The empty slot opens the booster shop; its buy is tapped twice.
    const std::string buy = "tapnode BG/btnBuy\n";
    const KillRun::Result r =
        k.openPlay(20, MapKillRun::kPopupOpen + "tapnode bg_1/Button_tool1\nwait 1\n" + buy + buy + kKillNext);
    // The shop is gone after the first buy: the second tap finds nothing.
    expectKilledAsPlanned(k, r, "BG/btnBuy");
    EXPECT_NE(k.log().find("buy tool success : 0"), std::string::npos) << k.log();
    EXPECT_EQ(k.storedInt("coin"), 85);
    EXPECT_EQ(k.storedInt("out_tool_1"), 1);
    EXPECT_EQ(k.reports("coin"), Reports{"85 other"});
    EXPECT_EQ(k.reports("outTool1"), Reports{"1 other"});
}

TEST(MapKill, TheRateRewardIsKeptOnceAtTheStorePagesAnswer)
{
    MapKillRun k("host_map_kill_test-rate");
    k.seed([](engine::PlayerStore& s) { seedPlayer(s, 5, 5, 10); });
    // The store page answers twice at once; only the first answer pays.
    const json again = {{"native", "gotoMarketCallBack"}, {"args", json::array()}, {"delay", 0}};
    const json java = {{"scripted", {{"gotoMarket", json::array({again})}}}};
    const KillRun::Result first =
        k.openPlay(5, MapKillRun::kPopupOpen + "tapnode btnRate\nwaitfor UMSaveProps 5\n" + kKillNext, java);
    expectKilledAsPlanned(k, first);
    EXPECT_EQ(k.calls("gotoMarket"), 1u);
    EXPECT_EQ(k.stored("has_aready_rate"), "true");
    EXPECT_EQ(k.storedInt("coin"), 15);
    EXPECT_EQ(k.reports("coin"), Reports{"15 reward"});
    EXPECT_NE(k.log().find("no rate reward due"), std::string::npos) << k.log();

    // The next opening has no rate button and grants nothing.
    const KillRun::Result second = k.openPlay(5, MapKillRun::kPopupOpen + "tapnode btnRate\nwait 1\nkill\n", java);
    expectKilledAsPlanned(k, second, "btnRate");
    EXPECT_EQ(k.calls("gotoMarket"), 0u);
    EXPECT_EQ(k.storedInt("coin"), 15);
}

// Without a life Play asks "pay_estimate": off opens the lives pop-up on the
// pre-level pop-up (tag 10002), on opens the life pack on the map.
const json kLivesPopup = {{"switches", {{"pay_estimate", 0}}}};
const std::string kPlayWithoutLife = MapKillRun::kPopupOpen + "tapnode \"#10000/Button_1\"\nwait 1\n";

TEST(MapKill, TheRefillIsKeptWithItsCoins)
{
    MapKillRun k("host_map_kill_test-refill");
    k.seed([](engine::PlayerStore& s) { seedPlayer(s, 5, 0, 40); });
    const KillRun::Result r =
        k.openPlay(5, kPlayWithoutLife + "tapnode BG/btnTili\ntapnode \"#10002/bg12_3/Button_1\"\n" + kKillNext,
                   kLivesPopup);
    // No life pack opened, only the lives pop-up.
    expectKilledAsPlanned(k, r, "BG/btnTili");
    EXPECT_EQ(k.storedInt("life"), 5);
    EXPECT_EQ(k.storedInt("coin"), 13);
    EXPECT_EQ(k.reports("coin"), Reports{"13 other"});
    EXPECT_EQ(k.calls("UMStartLevel"), 0u);
}

TEST(MapKill, TheVideoLifeIsKeptOnceThoughTheResultComesTwice)
{
    MapKillRun k("host_map_kill_test-video-life");
    k.seed([](engine::PlayerStore& s) { seedPlayer(s, 5, 0, 0); });
    // The video is answered by hand, twice.
    json java = kLivesPopup;
    java["video"] = {{"delay", 10000}};
    const KillRun::Result r = k.openPlay(
        5, kPlayWithoutLife + "tapnode \"#10002/Button_2\"\nwait 0.5\nvideo 1\nvideo 1\n" + kKillNext, java);
    expectKilledAsPlanned(k, r);
    EXPECT_EQ(k.calls("showExcitation"), 1u);
    EXPECT_EQ(k.storedInt("life"), 1);
    EXPECT_EQ(k.storedInt("Life_Video_Num"), 2);
    EXPECT_EQ(k.storedInt("coin"), 0);
}

TEST(MapKill, TheLifePackIsKeptOnceThoughBuyIsTappedTwice)
{
    MapKillRun k("host_map_kill_test-life-pack");
    k.seed([](engine::PlayerStore& s) { seedPlayer(s, 5, 0, 10); });
    const std::string buy = "tapnode BG/btnTili\n";
    const KillRun::Result r = k.openPlay(5, kPlayWithoutLife + "tapnode \"#10002/Button_3\"\n" + buy + buy + kKillNext);
    // No lives pop-up opened, only the pack.
    expectKilledAsPlanned(k, r, "#10002/Button_3");
    EXPECT_EQ(k.storedInt("life"), 5);
    EXPECT_EQ(k.storedInt("coin"), 60);
    EXPECT_EQ(k.reports("coin"), Reports{"60 recharge"});
}

} // namespace
