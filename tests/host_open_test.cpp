// The host's --open SCREEN: once loading is done the loading scene takes that
// exit instead of the title (or the very first start's level 1), the
// first-start flag left as it is. `map` is the map; `play:N` the map with the
// pre-level pop-up of level N on it, as the map's Play opens it. A level past
// the last is refused (the map alone); a number below 1 starts as usual; an
// unknown screen, or --open with --level, is a bad option. Read from outside:
// exit code, log, scene dump and store file.
#include <gtest/gtest.h>

#include "engine/store/PlayerStore.h"
#include "support/HostRun.h"
#include "support/StoreFile.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Every node of a dump for which `want` holds, in the dump's order.
std::vector<const json*> nodesWhere(const json& root, const std::function<bool(const json&)>& want)
{
    std::vector<const json*> out;
    std::function<void(const json&)> walk = [&](const json& n) {
        if (!n.is_object()) {
            return;
        }
        if (want(n)) {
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

std::vector<const json*> ofClass(const json& root, const std::string& cls)
{
    return nodesWhere(root, [&](const json& n) { return n.value("class", "") == cls; });
}

class HostOpen : public ::testing::Test {
protected:
    // Runs to 10 s with a dump there; the log's text.
    std::string runTo10(const std::vector<std::string>& extra, const std::string& log)
    {
        const std::string script = host.file("run.txt", "at 10\ndump " + host.path("dump.json") + "\nquit\n");
        std::vector<std::string> args = extra;
        args.insert(args.end(), {"--script", script, "--log", host.path(log)});
        std::string out;
        EXPECT_EQ(host.run(args, &out), 0) << out;
        EXPECT_FALSE(HostRun::sanitizerReport(out)) << out;
        return host.read(log);
    }
    // A store whose first start is behind it: the usual exit is the title.
    void firstStartDone()
    {
        engine::PlayerStore& store = engine::PlayerStore::getInstance();
        store.open(host.path("store.db"));
        store.setBoolForKey("isOneComeOn1Level", false);
        ASSERT_TRUE(store.flush());
        store.close();
    }
    // A store whose every level is done: the map's queue shows nothing.
    void allLevelsDone()
    {
        engine::PlayerStore& store = engine::PlayerStore::getInstance();
        store.open(host.path("store.db"));
        store.setIntegerForKey("maxlevel", 601);
        ASSERT_TRUE(store.flush());
        store.close();
    }
    // The dump shows the map with the pre-level pop-up its queue opened by
    // itself (nothing else was due), and nothing of a level or the title.
    void expectTheMapWithItsQueue(const json& dump)
    {
        ASSERT_FALSE(dump.is_discarded());
        const std::vector<const json*> maps = ofClass(dump, "LevelScene");
        ASSERT_EQ(maps.size(), 1u) << dump.dump(1).substr(0, 2000);
        EXPECT_TRUE(ofClass(dump, "GameScene").empty());
        EXPECT_TRUE(ofClass(dump, "StartScene").empty());
        ASSERT_EQ(ofClass(dump, "PlayLayer").size(), 1u);
        int onMap = 0;
        for (const json& c : (*maps[0])["children"]) {
            onMap += c.value("class", "") == "PlayLayer" && c.value("tag", 0) == 10000 ? 1 : 0;
        }
        EXPECT_EQ(onMap, 1);
    }
    // The dump shows the map and nothing of a level or the title.
    void expectTheMapAlone(const json& dump)
    {
        ASSERT_FALSE(dump.is_discarded());
        EXPECT_EQ(ofClass(dump, "LevelScene").size(), 1u) << dump.dump(1).substr(0, 2000);
        EXPECT_TRUE(ofClass(dump, "GameScene").empty());
        EXPECT_TRUE(ofClass(dump, "StartScene").empty());
        EXPECT_TRUE(ofClass(dump, "PlayLayer").empty());
    }

    HostRun host{std::string("host_open_test-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(HostOpen, UnknownScreensAndOpenWithLevelAreBadOptions)
{
    const std::vector<std::vector<std::string>> bad = {
        {"--open", "nowhere"}, {"--open", ""},         {"--open", "play"},     {"--open", "play:"},
        {"--open", "play:x"},  {"--open", "play:3.0"}, {"--open", "play:+3"},  {"--open", "map:2"},
        {"--open", "Map"},     {"--open", "map:"},     {"--open", "play:3:4"}, {"--open"},
        {"--open", "play:3", "--level", "3"},          {"--level", "4", "--open=map"},
    };
    for (const std::vector<std::string>& args : bad) {
        SCOPED_TRACE(args.size() > 1 ? args[1] : args[0]);
        std::string out;
        EXPECT_EQ(host.run(args, &out), 2) << out;
        EXPECT_NE(out.find("--open"), std::string::npos) << out;
        EXPECT_EQ(out.find("loadComplete"), std::string::npos) << "nothing runs after a bad option";
    }
    std::string out;
    EXPECT_EQ(host.run({"--open", "nowhere"}, &out), 2);
    EXPECT_NE(out.find("expected one of map, play:N, puzzle, carnival, mission:N, got 'nowhere'"), std::string::npos) << out;
    EXPECT_EQ(host.run({"--help"}, &out), 0);
    EXPECT_NE(out.find("--open SCREEN"), std::string::npos) << out;
    EXPECT_NE(out.find("play:N"), std::string::npos) << out;
}

TEST_F(HostOpen, MapTakesTheMapExitAndLeavesTheFirstStartForLater)
{
    // On a fresh store (the first start's level 1 would come) and after it (the title would).
    for (bool fresh : {true, false}) {
        SCOPED_TRACE(fresh ? "fresh store" : "first start done");
        fs::remove(host.path("store.db"));
        if (!fresh) {
            firstStartDone();
        }
        const std::string log = runTo10({"--open", "map"}, fresh ? "fresh.log" : "later.log");
        EXPECT_NE(log.find("LoadingScene: opening the map"), std::string::npos) << log;
        EXPECT_EQ(log.find("Start Level:normal"), std::string::npos) << log;
        expectTheMapWithItsQueue(host.readJson("dump.json"));
        // The cover the map was reached behind has gone by 10 s; its tip has
        // slid off the screen and faded out.
        const json dump = host.readJson("dump.json");
        for (const json* n : nodesWhere(dump, [](const json& n) { return n.value("z", 0) == 1000; })) {
            EXPECT_EQ(n->value("name", "").rfind("loading_tips", 0), 0u) << n->dump().substr(0, 300);
            for (const json& c : n->value("children", json::array())) {
                EXPECT_EQ(c.value("opacity", 255), 0) << c.dump().substr(0, 300);
                EXPECT_GE(c["world"][0].get<float>(), 720) << c.dump().substr(0, 300);
            }
        }
        EXPECT_EQ(storedValue(host.path("store.db"), "isOneComeOn1Level"), fresh ? "" : "false");
    }
    // The store the fresh run left still has its first start ahead.
    fs::remove(host.path("store.db"));
    runTo10({"--open", "map"}, "once.log");
    const std::string again = runTo10({}, "again.log");
    EXPECT_NE(again.find("Start Level:normal-1"), std::string::npos) << again;
}

TEST_F(HostOpen, PlayOpensThePreLevelPopUpOnTheMap)
{
    for (int level : {7, 600}) {
        SCOPED_TRACE(level);
        fs::remove(host.path("store.db"));
        const std::string log = runTo10({"--open", "play:" + std::to_string(level)}, "play.log");
        EXPECT_NE(log.find("LoadingScene: opening the pre-level pop-up of level " + std::to_string(level) +
                           " on the map"),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find("Start Level:normal"), std::string::npos) << log;
        const json dump = host.readJson("dump.json");
        ASSERT_FALSE(dump.is_discarded());
        const std::vector<const json*> maps = ofClass(dump, "LevelScene");
        ASSERT_EQ(maps.size(), 1u) << dump.dump(1).substr(0, 2000);
        // On the map layer itself, at z 500 with tag 10000, once.
        int popups = 0;
        for (const json& c : (*maps[0])["children"]) {
            if (c.value("class", "") == "PlayLayer") {
                ++popups;
                EXPECT_EQ(c.value("z", 0), 500);
                EXPECT_EQ(c.value("tag", 0), 10000);
            }
        }
        EXPECT_EQ(popups, 1);
        EXPECT_EQ(ofClass(dump, "PlayLayer").size(), 1u);
        EXPECT_TRUE(ofClass(dump, "GameScene").empty());
        EXPECT_EQ(storedValue(host.path("store.db"), "isOneComeOn1Level"), "");
    }
}

TEST_F(HostOpen, PlayOfNoLevelStartsAsUsualAndPastTheLastOpensTheMapAlone)
{
    for (const char* n : {"0", "-3"}) {
        SCOPED_TRACE(n);
        fs::remove(host.path("store.db"));
        const std::string log = runTo10({"--open", std::string("play:") + n}, "none.log");
        EXPECT_NE(log.find("LoadingScene: no level " + std::string(n) +
                           " for the pre-level pop-up (1-600), starting as usual"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("Start Level:normal-1"), std::string::npos) << "the usual first start";
    }
    for (const char* n : {"601", "9999"}) {
        SCOPED_TRACE(n);
        fs::remove(host.path("store.db"));
        allLevelsDone();
        const std::string log = runTo10({"--open", std::string("play:") + n}, "past.log");
        EXPECT_NE(log.find("LoadingScene: level " + std::string(n) +
                           " is past the last level (600): all levels are done, opening the map without the "
                           "pre-level pop-up"),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find("Start Level:normal"), std::string::npos) << log;
        EXPECT_EQ(log.find("Unlock Level:"), std::string::npos) << log;
        expectTheMapAlone(host.readJson("dump.json"));
    }
}

} // namespace
