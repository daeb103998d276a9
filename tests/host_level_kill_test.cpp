// Each grant inside a level, reached through its real pop-ups in the host and
// killed one frame after it (SIGKILL: no exit hook, no final flush). The store
// file read afterwards with SQLite must hold the whole grant exactly once, and
// a second run through the same screen must not give the once-only grants
// (the tool gift, a level's piece) again.
//
// Level 40 and level 10 (a piece level) end in a win at their one move, level
// 41 in a loss on an uncountable target; levels 9, 12 and 25 are played as the
// pack has them, for the tool gift of their opening.
#include <gtest/gtest.h>

#include "support/KillRun.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kWinLevel = 40;
constexpr int kPieceLevel = 10;
constexpr int kLoseLevel = 41;
constexpr int kCoins = 100;

// Until the fast level's board takes input, then its one move.
std::string playFast()
{
    return std::string("waitfor \"Start Level:normal-\"\nat 11\n") + KillRun::kFastMove + "\n";
}
// The lost fast level: its move, then the first out-of-moves offer is up,
// its buy button popped up after the slide.
std::string toFirstOffer()
{
    return playFast() + "waitfor \"you are Lose\" 5\nwait 2\n";
}
// The first offer closed: the second offer is up.
std::string toSecondOffer()
{
    return toFirstOffer() + "tapnode fuhuo/bg/btnClose\nwait 1.5\n";
}
// Both offers closed: the lose pop-up is up with its buttons on.
std::string toLosePopUp()
{
    return toSecondOffer() + "tapnode fuhuo2/bg/btnClose\nwaitfor \"level 41 lost\" 5\nwait 1.5\n";
}
// Level 40 at rest, before its move: the tool bar's first tool (none left) opens the item shop.
std::string toItemShop()
{
    return "waitfor \"Start Level:normal-\"\nat 11\ntapnode @box/tool_1.png\nwait 1\n";
}
// One frame after the grant, the process is killed.
const char* const kKill = "wait 0.021\nkill\n";

class LevelKill : public ::testing::Test {
protected:
    void SetUp() override
    {
        k.useFastLevels({{kWinLevel, KillRun::Ending::Win},
                         {kPieceLevel, KillRun::Ending::Win},
                         {kLoseLevel, KillRun::Ending::Lose}});
    }
    // A fresh store with coins, the level reached and the given writes.
    void seed(int level, const std::function<void(engine::PlayerStore&)>& more = {})
    {
        for (const char* end : {"", "-wal", "-shm", "-journal"}) {
            std::filesystem::remove(k.storePath() + end);
        }
        k.seed([&](engine::PlayerStore& s) {
            s.setIntegerForKey("coin", kCoins);
            s.setIntegerForKey("maxlevel", level);
            s.setIntegerForKey("failTimes", 0);
            s.setIntegerForKey("rescueTimes", 0);
            if (more) {
                more(s);
            }
        });
    }
    // Plays `level` with the script and checks that the run was killed with
    // every wait on the way seen in time.
    void killIn(int level, const std::string& script)
    {
        const KillRun::Result r = k.run({"--level", std::to_string(level)}, script);
        EXPECT_TRUE(r.killed) << r.code << "\n" << r.output;
        const std::string log = k.log();
        EXPECT_EQ(log.find("not seen within"), std::string::npos) << tail(log);
        EXPECT_EQ(log.find("no shown node"), std::string::npos) << tail(log);
        EXPECT_FALSE(HostRun::sanitizerReport(r.output)) << r.output;
    }
    // The analytics reports of the last run with `what` as their way (its second argument).
    size_t reports(const std::string& what) const
    {
        size_t n = 0;
        for (const nlohmann::json& j : k.journal()) {
            n += j.is_object() && j.value("method", "") == "UMSaveProps" && j.contains("args") &&
                 j["args"].size() > 1 && j["args"][1] == what;
        }
        return n;
    }
    // The videos the last run asked for.
    size_t videos() const { return k.calls("showExcitation"); }
    static std::string tail(const std::string& log) { return log.substr(log.size() > 4000 ? log.size() - 4000 : 0); }

    // How many times the last run reported level `level` unlocked (a level's start reports its own).
    size_t unlocks(int level) const
    {
        size_t n = 0;
        for (const nlohmann::json& j : k.journal()) {
            n += j.is_object() && j.value("method", "") == "UnlockStage" && j.contains("args") &&
                 j["args"].size() > 1 && j["args"][1] == level;
        }
        return n;
    }

    KillRun k{std::string("host_level_kill_test-") +
              ::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(LevelKill, TheWinKeepsItsStarsUnlockAndCoinsOnce)
{
    seed(kWinLevel);
    killIn(kWinLevel, playFast() + "waitfor UnlockStage 15\n" + kKill);
    EXPECT_EQ(k.storedInt("lv-star-40"), 3);
    EXPECT_EQ(k.storedInt("maxlevel"), kWinLevel + 1);
    EXPECT_EQ(k.storedInt("coin"), kCoins + 3);
    EXPECT_EQ(unlocks(kWinLevel + 1), 1u);
    EXPECT_EQ(reports("stage"), 1u);
}

TEST_F(LevelKill, APieceLevelGivesItsPieceOnTheFirstWinOnly)
{
    seed(kPieceLevel, [](engine::PlayerStore& s) { s.setStringForKey("PiecesInf", std::string(16, '0')); });
    killIn(kPieceLevel, playFast() + "waitfor UnlockStage 15\n" + kKill);
    const std::string pieces = k.stored("PiecesInf");
    ASSERT_EQ(pieces.size(), 16u) << pieces;
    EXPECT_EQ(std::count(pieces.begin(), pieces.end(), '1'), 1) << pieces;
    EXPECT_EQ(std::count(pieces.begin(), pieces.end(), '0'), 15) << pieces;
    EXPECT_EQ(k.storedInt("lv-star-10"), 3);
    EXPECT_EQ(k.storedInt("maxlevel"), kPieceLevel + 1);
    EXPECT_EQ(k.storedInt("coin"), kCoins + 3);

    // Won again: the best is 3 now, so no piece, no coins, no unlock.
    killIn(kPieceLevel, playFast() + "waitfor \"level 10 won\" 15\n" + kKill);
    EXPECT_EQ(k.stored("PiecesInf"), pieces);
    EXPECT_EQ(k.storedInt("lv-star-10"), 3);
    EXPECT_EQ(k.storedInt("maxlevel"), kPieceLevel + 1);
    EXPECT_EQ(k.storedInt("coin"), kCoins + 3);
    EXPECT_EQ(unlocks(kPieceLevel + 1), 0u);
}

TEST_F(LevelKill, TheDoubleIsPaidOnceAtItsVideosResult)
{
    // The video's result comes a second time just before the kill: nothing more is paid.
    seed(kWinLevel);
    killIn(kWinLevel, playFast() + "waitfor UnlockStage 15\nwait 2\ntapnode btnDouble\nwaitfor UMSaveProps 5\nvideo 1\n" +
                           kKill);
    EXPECT_EQ(k.storedInt("coin"), kCoins + 3 + 2 * 3);
    EXPECT_EQ(videos(), 1u);
    EXPECT_EQ(reports("reward"), 1u);
    EXPECT_EQ(k.storedInt("maxlevel"), kWinLevel + 1);
}

// The revives: the coins (where paid) and the rescue count land together.
struct ReviveCase {
    const char* name;
    std::string script;
    int coins;    // the wallet after the grant
    size_t video; // videos asked
};

TEST_F(LevelKill, EachReviveIsKeptOnceWithItsPayment)
{
    // The free revive is the tap on the made-free buy button, once the video's
    // curtain has gone. A second press or a repeated video result adds nothing.
    const std::vector<ReviveCase> cases = {
        {"first offer, bought twice in a row",
         toFirstOffer() + "tapnode fuhuo/bg/btnBuy\ntapnode fuhuo/bg/btnBuy\n" + kKill, kCoins - 35, 0},
        {"first offer, free by video",
         toFirstOffer() + "tapnode fuhuo/btnVideo\nwaitfor OnGetVideoResponse 5\nwait 2.5\ntapnode fuhuo/bg/btnBuy\nvideo 1\n" +
             kKill,
         kCoins, 1},
        {"second offer, +2 by video",
         toSecondOffer() + "tapnode fuhuo2/bg/add2/btnVideo\nwaitfor OnGetVideoResponse 5\nvideo 1\n" + kKill, kCoins,
         1},
    };
    for (const ReviveCase& c : cases) {
        SCOPED_TRACE(c.name);
        seed(kLoseLevel);
        killIn(kLoseLevel, c.script);
        EXPECT_EQ(k.storedInt("rescueTimes"), 1);
        EXPECT_EQ(k.storedInt("coin"), c.coins);
        EXPECT_EQ(videos(), c.video);
        EXPECT_EQ(reports("other"), c.coins == kCoins ? 0u : 1u);
        EXPECT_EQ(k.storedInt("failTimes"), 0);
    }
}

TEST_F(LevelKill, TheLosePopUpsContinueCountsTheLossOnce)
{
    // Pressed twice before the cover: one loss.
    seed(kLoseLevel, [](engine::PlayerStore& s) { s.setIntegerForKey("failTimes", 2); });
    killIn(kLoseLevel, toLosePopUp() + "tapnode Button_2\ntapnode Button_2\n" + kKill);
    EXPECT_EQ(k.storedInt("failTimes"), 3);
    EXPECT_EQ(k.storedInt("rescueTimes"), 0);
    EXPECT_EQ(k.storedInt("coin"), kCoins);
}

// The in-level item shop of an empty first tool, and the coin shop.
struct ShopCase {
    const char* name;
    int level;
    int coinsBefore;
    std::string script;
    int coinsAfter;
    int tools;    // "tool_0" after the grant
    int lifeTime; // "timeOver": the seconds of unlimited lives granted
};

TEST_F(LevelKill, ShopGrantsAreKeptOnce)
{
    const std::vector<ShopCase> cases = {
        {"a tool bought", kWinLevel, kCoins, toItemShop() + "tapnode btnItem\n" + kKill, kCoins - 25, 1, 0},
        {"a tool pack", kWinLevel, kCoins, toItemShop() + "tapnode btnLibao\n" + kKill, kCoins + 120, 7, 3600},
        {"a coin pack from the item shop, short of coins", kWinLevel, 10,
         toItemShop() + "tapnode btnItem\nwait 1\ntapnode good1/BuyButton\n" + kKill, 10 + 145, 0, 0},
        {"a coin pack from the revive offer's coin bar", kLoseLevel, kCoins,
         toFirstOffer() + "tapnode @level/dinglan.png/add\nwait 1\ntapnode good2/BuyButton\n" + kKill, kCoins + 617,
         0, 0},
    };
    for (const ShopCase& c : cases) {
        SCOPED_TRACE(c.name);
        seed(c.level, [&c](engine::PlayerStore& s) {
            s.setIntegerForKey("coin", c.coinsBefore);
            s.setIntegerForKey("tool_0", 0);
            s.setBoolForKey("grade_tool_0", true);
            s.setIntegerForKey("timeOver", 0);
        });
        killIn(c.level, c.script);
        EXPECT_EQ(k.storedInt("coin"), c.coinsAfter);
        EXPECT_EQ(k.storedInt("tool_0"), c.tools);
        EXPECT_EQ(k.storedInt("timeOver"), c.lifeTime);
        EXPECT_EQ(k.storedInt("rescueTimes"), 0);
    }
}

TEST_F(LevelKill, TheFiveCoinsVideoIsPaidOnceAtItsResult)
{
    // Level 60 with six moves: five moves in, the +5-coins balloon is offered.
    // Each move is one that matches on the board the moves before it left (the
    // clock is fixed, so every run plays the same board).
    constexpr int kLevel = 60;
    k.setMoves(kLevel, 6);
    std::string moves = "waitfor \"Start Level:normal-\"\nat 11\n";
    for (int i = 0; i < 5; ++i) {
        seed(kLevel);
        k.run({"--level", std::to_string(kLevel)}, moves + "dump " + k.host().path("board.json") + "\nkill\n");
        const std::vector<pauseplay::Swap> swaps =
            pauseplay::matchingSwaps(HostRun::pieces(k.host().readJson("board.json"), true));
        ASSERT_FALSE(swaps.empty()) << "no matching swap after " << i << " moves";
        const pauseplay::Swap& s = swaps.front();
        moves += "drag " + std::to_string(s.x1) + " " + std::to_string(s.y1) + " " + std::to_string(s.x2) + " " +
                 std::to_string(s.y2) + " 3\nwait 4\n";
    }
    seed(kLevel);
    killIn(kLevel, moves + "tapnode @game/free5shiping.png\nwaitfor UMSaveProps 5\nvideo 1\n" + kKill);
    EXPECT_EQ(k.storedInt("coin"), kCoins + 5);
    EXPECT_EQ(reports("reward"), 1u);
    EXPECT_EQ(videos(), 1u);
}

TEST_F(LevelKill, TheToolGiftComesOnceOnItsLevels)
{
    const struct {
        int level;
        int tool;
    } gifts[] = {{9, 0}, {12, 1}, {25, 2}};
    for (const auto& g : gifts) {
        SCOPED_TRACE(g.level);
        seed(g.level, [](engine::PlayerStore& s) {
            for (int level : {9, 12, 25}) {
                s.setBoolForKey(("grade_" + std::to_string(level)).c_str(), true);
            }
        });
        const std::string count = "tool_" + std::to_string(g.tool);
        const std::string flag = "grade_tool_" + std::to_string(g.tool);
        killIn(g.level, std::string("waitfor initial 15\n") + kKill);
        EXPECT_EQ(k.storedInt(count), 3);
        EXPECT_EQ(k.stored(flag), "true");
        EXPECT_EQ(reports("initial"), 1u);

        // The same level again: the opening shows no gift.
        killIn(g.level, "waitfor \"Start Level:normal-\"\nat 12\nkill\n");
        EXPECT_EQ(k.storedInt(count), 3);
        EXPECT_EQ(reports("initial"), 0u);
    }
}

} // namespace
