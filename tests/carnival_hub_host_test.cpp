// The carnival hub from outside: the host's --open carnival and mission:N,
// Play into a mission whose pause menu leads back to the hub, and kills in
// the middle of a start (the spent ticket is on disk before any start is
// reported). Read from outside: log, scene dump, store file and Java journal.
#include <gtest/gtest.h>

#include "support/HostRun.h"
#include "support/KillRun.h"
#include "support/StoreFile.h"

#include <functional>
#include <random>
#include <string>

namespace {

using nlohmann::json;

// The day stamp of the tests' clock (1 January 2026).
constexpr int kToday = 2026001;

bool hasClass(const json& root, const std::string& cls)
{
    bool found = false;
    std::function<void(const json&)> walk = [&](const json& n) {
        if (!n.is_object() || found) {
            return;
        }
        found = n.value("class", "") == cls;
        if (auto it = n.find("children"); it != n.end() && it->is_array()) {
            for (const json& c : *it) {
                walk(c);
            }
        }
    };
    walk(root);
    return found;
}

void seedHub(const KillRun& k, int tickets)
{
    k.seed([tickets](engine::PlayerStore& s) {
        s.setBoolForKey("isOneComeOn1Level", false);
        s.setIntegerForKey("JiaNianHua_Last_Date", kToday);
        s.setIntegerForKey("carnival-ticket", tickets);
        s.setIntegerForKey("coin", 0);
    });
}

const std::string kHubOpen = "waitfor \"opening the carnival hub\" 30\nwait 1.5\n";

} // namespace

TEST(CarnivalHubHost, PlayLeadsIntoAMissionWhosePauseMenuLeadsBack)
{
    KillRun k("carnival-host-play");
    seedHub(k, 3);
    const KillRun::Result r =
        k.run({"--open", "carnival"}, kHubOpen + "dump " + k.host().path("hub.json") +
                                          "\ntapnode Button_2\nwait 3\ndump " + k.host().path("level.json") +
                                          "\nwait 3\ntap 665 132\nwait 1\ntapnode @game/btn_quit.png\n" // pause, then quit
                                          "wait 3\ndump " + k.host().path("back.json") + "\nquit\n");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_FALSE(HostRun::sanitizerReport(r.output)) << r.output;
    const std::string log = k.log();
    EXPECT_NE(log.find("LoadingScene: opening the carnival hub"), std::string::npos) << log;
    EXPECT_TRUE(hasClass(k.host().readJson("hub.json"), "Carnival"));
    EXPECT_NE(log.find("Start Level:carnival-1"), std::string::npos) << log;
    EXPECT_TRUE(hasClass(k.host().readJson("level.json"), "GameScene"));
    // Back from the mission's pause menu to the hub, not the map: the level
    // scene ran as a carnival mission, and the run goes on (a retry).
    const json back = k.host().readJson("back.json");
    EXPECT_TRUE(hasClass(back, "Carnival")) << back.dump(1).substr(0, 2000);
    EXPECT_FALSE(hasClass(back, "LevelScene"));
    EXPECT_EQ(k.storedInt("carnival-ticket"), 2);
}

TEST(CarnivalHubHost, OpenMissionStartsItAsAFreeStartAfterAWin)
{
    KillRun k("carnival-host-mission");
    seedHub(k, 3);
    const KillRun::Result r = k.run({"--open", "mission:5"}, "waitfor \"starting carnival mission 5\" 30\nwait 3\n"
                                                              "dump " + k.host().path("level.json") + "\nquit\n");
    EXPECT_EQ(r.code, 0) << r.output;
    const std::string log = k.log();
    EXPECT_NE(log.find("Start Level:carnival-5"), std::string::npos) << log;
    EXPECT_TRUE(hasClass(k.host().readJson("level.json"), "GameScene"));
    EXPECT_EQ(k.storedInt("carnival-ticket"), 3);
}

TEST(CarnivalHubHost, AMissionOutsideThePathStartsAsUsual)
{
    for (const char* n : {"0", "9"}) {
        SCOPED_TRACE(n);
        KillRun k(std::string("carnival-host-bad-mission-") + n);
        seedHub(k, 3);
        const KillRun::Result r = k.run({"--open", std::string("mission:") + n}, "at 12\nquit\n");
        EXPECT_EQ(r.code, 0) << r.output;
        const std::string log = k.log();
        EXPECT_NE(log.find(std::string("LoadingScene: no carnival mission ") + n + " (1-8), starting as usual"),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find("Start Level:carnival"), std::string::npos) << log;
    }
}

TEST(CarnivalHubHost, OpenScreensAreBadWithTheWrongForm)
{
    for (const char* screen : {"carnival:2", "mission", "mission:x"}) {
        std::string out;
        HostRun host("carnival-host-bad-form");
        EXPECT_NE(host.run({"--open", screen}, &out), 0) << screen << "\n" << out;
    }
}

// Killed at a random moment before or after a start by ticket: the store
// holds the spent ticket whenever the start was reported, and never more
// than one spend.
TEST(CarnivalHubKill, ATicketSpentOnAStartIsOnDiskBeforeTheStart)
{
    std::mt19937 rng(20260101);
    std::uniform_real_distribution<double> moment(-0.5, 1.2);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        KillRun k("carnival-kill-ticket");
        seedHub(k, 3);
        const double at = moment(rng);
        char script[160];
        if (at < 0) {
            std::snprintf(script, sizeof script, "wait %.3f\nkill\n", -at);
        } else {
            std::snprintf(script, sizeof script, "tapnode Button_2\nwait %.3f\nkill\n", at);
        }
        const KillRun::Result r = k.run({"--open", "carnival"}, kHubOpen + script);
        ASSERT_TRUE(r.killed) << r.output;
        const int tickets = k.storedInt("carnival-ticket");
        // The spend is flushed in the tap's own frame.
        EXPECT_EQ(tickets, at < 0 ? 3 : 2);
        if (k.calls("UMStartLevel") > 0) {
            EXPECT_EQ(tickets, 2);
        }
    }
}
