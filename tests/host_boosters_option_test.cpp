// The host's --boosters LIST: the level-start boosts as if earned or chosen
// before the level. Read from outside: exit code, log, scene dump and store.
#include <gtest/gtest.h>

#include "engine/store/PlayerStore.h"
#include "support/HostRun.h"
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Each test works on a HostRun named after itself and passes data to the host through files.
// storeBoosters() fills the wallet and must come before play(); specials() and storedBoosters()
// read what that run left, so they come after it.
class HostBoostersOption : public ::testing::Test {
protected:
    // Level 1 with `boosters`, run to 15 s (the boosts have landed) and dumped.
    std::string play(const std::string& boosters)
    {
        const std::string script = host.file("play.txt", "at 15\ndump " + host.path("dump.json") + "\nquit\n");
        EXPECT_EQ(host.run({"--level", "1", "--boosters", boosters, "--script", script, "--log", host.path("run.log")}),
                  0);
        return host.read("run.log");
    }

    // The booster counters the host left in its store.
    std::vector<int> storedBoosters() const
    {
        // The store is a singleton of the test process, so this helper and storeBoosters() open it
        // on the host's file and close it again, leaving it free for the next user.
        engine::PlayerStore& store = engine::PlayerStore::getInstance();
        store.open(host.path("store.db"));
        // A counter that was not written reads as 0, so a test that seeds nothing still gets three
        // values.
        std::vector<int> out = {store.getIntegerForKey("out_tool_1", 0), store.getIntegerForKey("out_tool_2", 0),
                                store.getIntegerForKey("out_tool_3", 0)};
        store.close();
        return out;
    }
    void storeBoosters(int n) const
    {
        engine::PlayerStore& store = engine::PlayerStore::getInstance();
        store.open(host.path("store.db"));
        for (const char* key : {"out_tool_1", "out_tool_2", "out_tool_3"}) {
            store.setIntegerForKey(key, n);
        }
        // The host is another process and sees just what has reached the file, so the counts are
        // flushed before play() starts it.
        store.flush();
        store.close();
    }

    // The specials on the dumped board: "row", "column", "area", "colour".
    std::map<std::string, int> specials()
    {
        std::map<std::string, int> out;
        std::function<void(const json&, bool)> walk = [&](const json& n, bool inPiece) {
            // The flag is passed by value: it holds for everything below a BaseBox and does not
            // leak to that piece's siblings. The same picture or name elsewhere in the scene is
            // not counted.
            inPiece = inPiece || n.value("class", "") == "BaseBox";
            if (inPiece) {
                const std::string picture = n.value("picture", "");
                const std::string name = n.value("name", "");
                if (picture == "box/hengxiao.png") {
                    // The key appears with its first hit, so an empty map means no special of the
                    // four kinds, and readers check count() before at(), which throws on a missing
                    // key.
                    ++out["row"];
                } else if (picture == "box/shuxiao.png") {
                    ++out["column"];
                } else if (name == "boom") {
                    ++out["area"];
                } else if (name == "tongsexiaochu") {
                    ++out["colour"];
                }
            }
            if (auto it = n.find("children"); it != n.end() && it->is_array()) {
                for (const json& c : *it) {
                    walk(c, inPiece);
                }
            }
        };
        const json dump = host.readJson("dump.json");
        EXPECT_FALSE(dump.is_discarded());
        walk(dump, false);
        return out;
    }

    HostRun host{std::string("host_boosters_option_test-") +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(HostBoostersOption, UnknownItemsAreBadOptions)
{
    // Besides unknown words these cover empty items (first, middle, last or the whole list), wrong
    // case and separators other than a comma.
    for (const char* v : {"3", "zero", "", "0,,1", "0,", ",free", "free video", "VIDEO", "0;1"}) {
        SCOPED_TRACE(v);
        std::string out;
        EXPECT_EQ(host.run({"--boosters", v}, &out), 2);
        EXPECT_NE(out.find("--boosters"), std::string::npos) << out;
    }
    std::string out;
    EXPECT_EQ(host.run({"--boosters"}, &out), 2);
    EXPECT_EQ(host.run({"--help"}, &out), 0);
    EXPECT_NE(out.find("--boosters LIST"), std::string::npos);
}

TEST_F(HostBoostersOption, PreLevelBoostersArriveAndAreSpent)
{
    // Two of each, so that 2 - 1 = 1 tells one spent from a wallet that was emptied.
    storeBoosters(2);
    const std::string log = play("0,1,2");
    for (const char* prop : {"outTool1", "outTool2", "outTool3"}) {
        EXPECT_NE(log.find(std::string("[{\"propsId\":\"") + prop + "\",\"propsLeft\":1}]"), std::string::npos)
            << prop;
    }
    // Booster 0 has no check on the board; its use shows in the log and the store.
    const std::map<std::string, int> s = specials();
    EXPECT_GE(s.count("column") ? s.at("column") : 0, 1);
    EXPECT_GE(s.count("area") ? s.at("area") : 0, 1);
    EXPECT_GE(s.count("colour") ? s.at("colour") : 0, 1);
    EXPECT_EQ(storedBoosters(), (std::vector<int>{1, 1, 1}));
}

TEST_F(HostBoostersOption, FreeAndVideoBoostsCostNothing)
{
    const std::string log = play("free,video");
    // A spent booster is logged with its propsId, so the log must have none.
    EXPECT_EQ(log.find("propsId"), std::string::npos);
    const std::map<std::string, int> s = specials();
    EXPECT_GE(s.count("row") ? s.at("row") : 0, 1) << "the video boost's row stripe";
    EXPECT_GE(s.count("column") ? s.at("column") : 0, 1) << "the free boost's column stripe";
    EXPECT_GE(s.count("area") ? s.at("area") : 0, 1) << "the free boost's area bomb";
    EXPECT_EQ(storedBoosters(), (std::vector<int>{0, 0, 0}));
}

TEST_F(HostBoostersOption, AnEmptyWalletAppliesNothing)
{
    // Nothing was seeded, so the wallet is empty. play() still expects exit code 0: a booster that
    // can't be paid for is a log line, not an error.
    const std::string log = play("1,2");
    EXPECT_NE(log.find("booster 1 (column stripe and area bomb) chosen but the wallet holds 0, not applied"),
              std::string::npos);
    EXPECT_NE(log.find("booster 2 (colour bomb) chosen but the wallet holds 0, not applied"), std::string::npos);
    EXPECT_TRUE(specials().empty());
    EXPECT_EQ(storedBoosters(), (std::vector<int>{0, 0, 0}));
}

} // namespace
