// Whole plays driven from outside the game: the host opened on a screen with
// --open, a script of touches, and afterwards the store file, log and scene
// dump as another process reads them.
#include <gtest/gtest.h>

#include "engine/store/PlayerStore.h"
#include "support/DumpQuery.h"
#include "support/HostRun.h"
#include "support/KillRun.h"
#include "support/StoreFile.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class HostPlayThrough : public ::testing::Test {
protected:
    std::string run(const std::vector<std::string>& args, const std::string& body)
    {
        std::vector<std::string> all = args;
        all.insert(all.end(), {"--script", host.file("run.txt", body + "quit\n"), "--log", host.path("run.log")});
        std::string out;
        EXPECT_EQ(host.run(all, &out), 0) << out;
        EXPECT_FALSE(HostRun::sanitizerReport(out)) << out;
        return host.read("run.log");
    }
    std::string stored(const std::string& key) const { return storedValue(host.path("store.db"), key); }
    int storedNumber(const std::string& key) const { return storedInt(host.path("store.db"), key); }

    HostRun host{"play-through"};
};

TEST_F(HostPlayThrough, PictureOnePlacedClaimedAndUnlocked)
{
    engine::PlayerStore& store = engine::PlayerStore::getInstance();
    store.open(host.path("store.db"));
    store.setBoolForKey("isOneComeOn1Level", false);
    store.setBoolForKey("first-show-puzzle", true);
    store.setStringForKey("PiecesInf", "1111111111111111");
    store.setIntegerForKey("coin", 100);
    store.setIntegerForKey("tool_0", 3);
    store.setIntegerForKey("tool_1", 3);
    store.setIntegerForKey("tool_2", 3);
    store.setIntegerForKey("out_tool_1", 2);
    ASSERT_TRUE(store.flush());
    store.close();

    // The board is centred on the 720 x 1280 design: the heap at (360, 640),
    // slot 1 at (150, 950), 140 apart in rows of four going down. The last won
    // piece lies on top of the heap, so the pieces go 16 down to 1. Placing
    // 4, 8 and 16 opens gifts 1, 2 and 3.
    std::string script = "at 10\n";
    for (int n = 16; n >= 1; --n) {
        const int x = 150 + 140 * ((n - 1) % 4);
        const int y = 950 - 140 * ((n - 1) / 4);
        script += "drag 360 640 " + std::to_string(x) + " " + std::to_string(y) + "\n";
        script += n == 13 || n == 9 ? "wait 3.5\ntapnode claim\nwait 4.5\n" : n == 1 ? "wait 3.5\ntapnode claim\nwait 6.5\n" : "wait 1.7\n";
    }
    script += "tapnode unlock\nwait 2\ntapnode btnContinue\nwait 3\ndump " + host.path("dump.json") + "\n";
    const std::string log = run({"--open", "puzzle"}, script);

    for (const char* line : {"script line 10: tapnode claim: tap at", "script line 20: tapnode claim: tap at",
                             "script line 38: tapnode claim: tap at", "tapnode unlock: tap at", "tapnode btnContinue: tap at"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log.substr(log.find("opening the puzzle"));
    }
    EXPECT_EQ(storedNumber("PuzzleIndex"), 2);
    EXPECT_EQ(stored("PiecesInf"), "0000000000000000");
    for (const char* key : {"puzzle1gift1", "puzzle1gift2", "puzzle1gift3"}) {
        EXPECT_EQ(stored(key), "true") << key;
    }
    // 5 + 5 + 10 coins, a hammer twice, a cross and a booster 1, each once.
    EXPECT_EQ(storedNumber("coin"), 120);
    EXPECT_EQ(storedNumber("tool_0"), 5);
    EXPECT_EQ(storedNumber("tool_1"), 4);
    EXPECT_EQ(storedNumber("tool_2"), 3);
    EXPECT_EQ(storedNumber("out_tool_1"), 3);

    // The story's continue left for a new map: no puzzle screen or story on it.
    const nlohmann::json dump = host.readJson("dump.json");
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_EQ(dumpNodesOfClass(dump, "LevelScene").size(), 1u);
    EXPECT_TRUE(dumpNodesOfClass(dump, "PuzzleLayer").empty());
    EXPECT_TRUE(dumpNodesOfClass(dump, "StoryLayer").empty());
}

// The hub's marker ("level/map_tip.png"): the world positions of all shown in a dump.
std::vector<std::pair<float, float>> markers(const nlohmann::json& dump)
{
    std::vector<std::pair<float, float>> out;
    for (const nlohmann::json* n : dumpNodesOfClass(dump, "engine::Sprite")) {
        if (n->value("picture", "") == "level/map_tip.png" && n->contains("world")) {
            out.emplace_back((*n)["world"][0].get<float>(), (*n)["world"][1].get<float>());
        }
    }
    return out;
}

TEST_F(HostPlayThrough, CarnivalMissionOneWonFromTheHubAndTheMarkerJumpsOn)
{
    // A pack whose three variants of mission 1 are the one-move 3 x 3 board
    // of the fast levels: one move, three of colour 1 to collect.
    namespace fs = std::filesystem;
    const fs::path real = PRALINOR_SOURCE_DIR "/assets";
    const fs::path pack = host.path("pack");
    fs::create_directories(pack / "jiannianhua" / "map");
    for (const fs::directory_entry& e : fs::directory_iterator(real)) {
        if (e.path().filename() != "jiannianhua") {
            fs::create_symlink(e.path(), pack / e.path().filename());
        }
    }
    for (const fs::directory_entry& e : fs::directory_iterator(real / "jiannianhua")) {
        if (e.path().filename() != "map") {
            fs::create_symlink(e.path(), pack / "jiannianhua" / e.path().filename());
        }
    }
    std::string map = KillRun::kFastMap;
    map.insert(map.find('\n', map.find("<map ")) + 1,
               " <properties>\n"
               "  <property name=\"move\" type=\"int\" value=\"1\"/>\n"
               "  <property name=\"condition\" value=\"11:3\"/>\n"
               "  <property name=\"star\" value=\"10:20:30\"/>\n"
               "  <property name=\"show\" value=\"10:10:10:10:10:0:0:0:0:0\"/>\n"
               " </properties>\n");
    for (const fs::directory_entry& e : fs::directory_iterator(real / "jiannianhua" / "map")) {
        const std::string name = e.path().filename().string();
        if (name.rfind("map1_", 0) == 0) {
            std::ofstream(pack / "jiannianhua" / "map" / name) << map;
        } else {
            fs::create_symlink(e.path(), pack / "jiannianhua" / "map" / name);
        }
    }

    engine::PlayerStore& store = engine::PlayerStore::getInstance();
    store.open(host.path("store.db"));
    store.setBoolForKey("isOneComeOn1Level", false);
    store.setIntegerForKey("JiaNianHua_Last_Date", 2026001); // the tests' clock's day
    store.setIntegerForKey("carnival-ticket", 3);
    store.setIntegerForKey("coin", 0);
    ASSERT_TRUE(store.flush());
    store.close();

    // Play, the one move once the board has come in, Next after the win
    // pop-up's timeline; the hub is dumped before its marker's jump and after.
    const std::string log =
        run({"--assets", pack.string(), "--open", "carnival"},
            "waitfor \"opening the carnival hub\" 30\nwait 1.5\ndump " + host.path("hub.json") +
                "\ntapnode Button_2\nwaitfor \"Start Level:carnival-1\" 10\nwait 5\n" + KillRun::kFastMove +
                "\nwaitfor \"carnival mission 1 won\" 15\nwait 2.6\ntapnode btnNext\nwait 1.5\ndump " +
                host.path("early.json") + "\nwait 3\ndump " + host.path("back.json") + "\n");
    EXPECT_NE(log.find("Start Level:carnival-1"), std::string::npos) << log;
    EXPECT_NE(log.find("carnival mission 1 won"), std::string::npos) << log;
    EXPECT_NE(log.find("tapnode btnNext: tap at"), std::string::npos) << log;
    EXPECT_EQ(storedNumber("carnival-level"), 2);
    EXPECT_EQ(storedNumber("carnival-ticket"), 2);
    EXPECT_EQ(storedNumber("coin"), 2);

    const nlohmann::json hub = host.readJson("hub.json");
    const nlohmann::json early = host.readJson("early.json");
    const nlohmann::json back = host.readJson("back.json");
    ASSERT_FALSE(hub.is_discarded() || early.is_discarded() || back.is_discarded());
    EXPECT_EQ(dumpNodesOfClass(early, "Carnival").size(), 1u);
    EXPECT_TRUE(dumpNodesOfClass(back, "GameScene").empty());
    // Back on the hub the marker first stands over the won mission, where the
    // first visit showed it, then has jumped on to the next.
    const auto first = markers(hub), before = markers(early), after = markers(back);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(before[0], first[0]);
    EXPECT_NE(after[0], first[0]);
}

} // namespace
