// The map in the host, as a player meets it: from the title's Play or
// `--open map` the map opens behind the cover, its queue brings up the daily
// reward or the pre-level pop-up by itself, and that pop-up's Play starts the
// level. Read from outside: log, scene dumps and store file.
#include <gtest/gtest.h>

#include "engine/store/PlayerStore.h"
#include "support/HostRun.h"
#include "support/StoreFile.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

std::vector<const json*> ofClass(const json& root, const std::string& cls)
{
    std::vector<const json*> out;
    std::function<void(const json&)> walk = [&](const json& n) {
        if (!n.is_object()) {
            return;
        }
        if (n.value("class", "") == cls) {
            out.push_back(&n);
        }
        if (auto it = n.find("children"); it != n.end() && it->is_array()) {
            for (const json& c : *it) {
                walk(c);
            }
        }
    };
    walk(root);
    return out;
}

// The map layer's direct child of `cls`, with its tag, or null.
const json* mapChild(const json& dump, const std::string& cls)
{
    const std::vector<const json*> maps = ofClass(dump, "LevelScene");
    if (maps.size() != 1) {
        return nullptr;
    }
    const auto children = maps[0]->find("children");
    if (children == maps[0]->end() || !children->is_array()) {
        return nullptr;
    }
    for (const json& c : *children) {
        if (c.value("class", "") == cls) {
            return &c;
        }
    }
    return nullptr;
}

// The map is built behind the cover and its first pop-up has popped in.
const std::string kMapOpen = "waitfor \"LoadingScene: opening the map\" 30\nwait 2\n";

class HostMap : public ::testing::Test {
protected:
    // A store whose first start is behind it, at "maxlevel" `level`.
    void seed(int level, const std::function<void(engine::PlayerStore&)>& more = {})
    {
        engine::PlayerStore& store = engine::PlayerStore::getInstance();
        store.open(host.path("store.db"));
        store.setBoolForKey("isOneComeOn1Level", false);
        store.setIntegerForKey("maxlevel", level);
        if (more) {
            more(store);
        }
        ASSERT_TRUE(store.flush());
        store.close();
    }
    std::string run(const std::vector<std::string>& extra, const std::string& script)
    {
        std::vector<std::string> args = extra;
        args.insert(args.end(), {"--script", host.file("run.txt", script), "--log", host.path("run.log")});
        std::string out;
        EXPECT_EQ(host.run(args, &out), 0) << out;
        EXPECT_FALSE(HostRun::sanitizerReport(out)) << out;
        return host.read("run.log");
    }

    HostRun host{std::string("host_map_test-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(HostMap, OpenMapBringsUpThePreLevelPopUpWhosePlayStartsTheLevel)
{
    seed(3);
    const std::string log = run({"--open", "map"}, kMapOpen + "dump " + host.path("map.json") +
                                                       "\ntapnode \"#10000/Button_1\"\nwait 4\ndump " +
                                                       host.path("level.json") + "\nquit\n");
    const json map = host.readJson("map.json");
    const json* play = mapChild(map, "PlayLayer");
    ASSERT_NE(play, nullptr) << map.dump(1).substr(0, 3000);
    EXPECT_EQ((*play).value("tag", 0), 10000);
    EXPECT_EQ((*play).value("z", 0), 500);
    EXPECT_EQ(ofClass(map, "PlayLayer").size(), 1u);

    EXPECT_NE(log.find("Start Level:normal-3"), std::string::npos) << log;
    const json level = host.readJson("level.json");
    EXPECT_EQ(ofClass(level, "GameScene").size(), 1u) << level.dump(1).substr(0, 2000);
    EXPECT_TRUE(ofClass(level, "LevelScene").empty());
    // The level cost its life, saved before the level started.
    EXPECT_EQ(storedInt(host.path("store.db"), "life"), 4);
}

TEST_F(HostMap, TheTitlesPlayLandsOnTheMapAndItsDailyRewardFirst)
{
    seed(10);
    run({}, "at 8\ntapnode @btn_play.png\nwait 3\ndump " + host.path("map.json") + "\nquit\n");
    const json map = host.readJson("map.json");
    ASSERT_EQ(ofClass(map, "LevelScene").size(), 1u) << map.dump(1).substr(0, 3000);
    EXPECT_TRUE(ofClass(map, "StartScene").empty());
    const json* daily = mapChild(map, "DailyLayer");
    ASSERT_NE(daily, nullptr) << map.dump(1).substr(0, 3000);
    EXPECT_EQ((*daily).value("tag", 0), 10003);
    // One queue pop-up at a time: the pre-level pop-up waits for the daily reward.
    EXPECT_TRUE(ofClass(map, "PlayLayer").empty());
}

TEST_F(HostMap, TheBackKeyClosesThePreLevelPopUpThenGoesToTheTitle)
{
    seed(4);
    run({"--open", "map"}, kMapOpen + "back\nwait 0.5\ndump " + host.path("closed.json") + "\nback\nwait 0.5\ndump " +
                               host.path("title.json") + "\nquit\n");
    const json closed = host.readJson("closed.json");
    ASSERT_EQ(ofClass(closed, "LevelScene").size(), 1u) << closed.dump(1).substr(0, 2000);
    EXPECT_TRUE(ofClass(closed, "PlayLayer").empty());
    const json title = host.readJson("title.json");
    EXPECT_EQ(ofClass(title, "StartScene").size(), 1u) << title.dump(1).substr(0, 2000);
    EXPECT_TRUE(ofClass(title, "LevelScene").empty());
}

} // namespace
