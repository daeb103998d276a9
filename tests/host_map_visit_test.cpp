// A player's visit in the host: the title's Play opens the map, the day's
// daily reward is claimed, the wheel's free spin is taken and its prize
// claimed, then the pre-level pop-up the queue ends with starts the level.
// Read from outside: scene dumps, log and store file.
#include <gtest/gtest.h>

#include "engine/store/PlayerStore.h"
#include "support/DumpQuery.h"
#include "support/HostRun.h"
#include "support/StoreFile.h"

#include <string>

namespace {

using nlohmann::json;

TEST(HostMapVisit, FromTheTitleThroughTheDaysRewardsIntoALevel)
{
    HostRun host("host_map_visit_test");
    {
        engine::PlayerStore& store = engine::PlayerStore::getInstance();
        store.open(host.path("store.db"));
        store.setBoolForKey("isOneComeOn1Level", false);
        // Level 8: the daily reward is due and the wheel is new.
        store.setIntegerForKey("maxlevel", 8);
        store.setIntegerForKey("coin", 0);
        ASSERT_TRUE(store.flush());
        store.close();
    }
    const std::string script = "at 8\ntapnode @btn_play.png\nwait 3\ndump " + host.path("daily.json") +
                               "\ntapnode \"#10003/ok\"\nwait 1\ntapnode \"#10003/@daily/claim.png\"\nwait 2\ndump " +
                               host.path("wheel.json") +
                               "\ntapnode \"#10004/btnStart\"\nwait 5\ntapnode \"#10004/spin_claim\"\nwait 1\n"
                               "tapnode \"#10004/btnClose\"\nwait 2\ndump " +
                               host.path("play.json") + "\ntapnode \"#10000/Button_1\"\nwait 4\ndump " +
                               host.path("level.json") + "\nquit\n";
    std::string out;
    ASSERT_EQ(host.run({"--script", host.file("run.txt", script), "--log", host.path("run.log")}, &out), 0) << out;
    EXPECT_FALSE(HostRun::sanitizerReport(out)) << out;
    const std::string log = host.read("run.log");
    const std::string db = host.path("store.db");

    const json daily = host.readJson("daily.json");
    const json* dailyLayer = dumpMapChild(daily, "DailyLayer");
    ASSERT_NE(dailyLayer, nullptr) << daily.dump(1).substr(0, 3000);
    EXPECT_EQ(dailyLayer->value("tag", 0), 10003);
    EXPECT_TRUE(dumpNodesOfClass(daily, "PlayLayer").empty());

    const json wheel = host.readJson("wheel.json");
    ASSERT_NE(dumpMapChild(wheel, "SpinLayer"), nullptr) << log;
    EXPECT_EQ(dumpMapChild(wheel, "DailyLayer"), nullptr);
    EXPECT_TRUE(dumpNodesOfClass(wheel, "PlayLayer").empty());

    const json play = host.readJson("play.json");
    ASSERT_NE(dumpMapChild(play, "PlayLayer"), nullptr) << log;
    EXPECT_EQ(dumpMapChild(play, "SpinLayer"), nullptr);

    const json level = host.readJson("level.json");
    EXPECT_EQ(dumpNodesOfClass(level, "GameScene").size(), 1u) << log;
    EXPECT_NE(log.find("Start Level:normal-8"), std::string::npos) << log;

    // Both prizes were taken and saved: the day's claim and the free spin.
    EXPECT_EQ(storedInt(db, "Daily_Reward_Serial_Day"), 1);
    EXPECT_NE(storedValue(db, "Daily_Reward_Last_Date"), "");
    EXPECT_NE(storedInt(db, "SpinDay"), -1000);
}

} // namespace
