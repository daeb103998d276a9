// The host's --level N: the loading scene goes into level N instead of its
// usual exit; a number below 1 starts as usual, a level past the last (every
// level done) is refused for the map; a non-number is a bad option. Read from
// outside: the log and the scene dump.
#include <gtest/gtest.h>

#include "support/HostRun.h"
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class HostLevelOption : public ::testing::Test {
protected:
    // Runs to 10 s with a dump there; the log's text.
    std::string playTo10(const std::vector<std::string>& extra, const std::string& log)
    {
        std::string script = host.file("play.txt", "at 10\ndump " + host.path("dump.json") + "\nquit\n");
        std::vector<std::string> args = extra;
        args.insert(args.end(), {"--script", script, "--log", host.path(log)});
        EXPECT_EQ(host.run(args), 0);
        return host.read(log);
    }
    static const json* findClass(const json& node, const std::string& cls)
    {
        if (!node.is_object()) {
            return nullptr;
        }
        if (node.value("class", "") == cls) {
            return &node;
        }
        if (auto it = node.find("children"); it != node.end() && it->is_array()) {
            for (const json& c : *it) { // by reference: the hit points into the dump
                if (const json* hit = findClass(c, cls)) {
                    return hit;
                }
            }
        }
        return nullptr;
    }

    HostRun host{std::string("host_level_option_test-") +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(HostLevelOption, NonNumbersAreBadOptions)
{
    for (const char* v : {"three", "3x", "", "99999999999"}) {
        std::string out;
        EXPECT_EQ(host.run({"--level", v}, &out), 2) << v;
        EXPECT_NE(out.find("--level"), std::string::npos) << out;
    }
    std::string out;
    EXPECT_EQ(host.run({"--level"}, &out), 2);
    EXPECT_EQ(host.run({"--help"}, &out), 0);
    EXPECT_NE(out.find("--level N"), std::string::npos);
}

TEST_F(HostLevelOption, StartsInTheLevelAndLeavesTheFirstStartForLater)
{
    std::string log = playTo10({"--level", "3"}, "level.log");
    EXPECT_NE(log.find("LoadingScene: starting in level 3"), std::string::npos);
    EXPECT_NE(log.find("Start Level:normal-3"), std::string::npos);
    EXPECT_EQ(log.find("Start Level:normal-1"), std::string::npos);
    const json dump = host.readJson("dump.json");
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_EQ(log.find("could not start"), std::string::npos);
    const json* scene = findClass(dump, "GameScene");
    ASSERT_TRUE(scene) << dump.dump(1).substr(0, 2000);
    bool board = false;
    for (const json& c : scene->value("children", json::array())) {
        board = board || (c.value("name", "") == "GameKernel" && c.value("z", 0) == 2);
    }
    EXPECT_TRUE(board);
    // The next plain start is still the very first one, into level 1.
    std::string again = playTo10({}, "again.log");
    EXPECT_NE(again.find("Start Level:normal-1"), std::string::npos);
}

TEST_F(HostLevelOption, NumberBelowTheLevelsStartsAsUsual)
{
    for (const char* n : {"0", "-2"}) {
        SCOPED_TRACE(n);
        std::string log = playTo10({"--level", n}, std::string("out") + n + ".log");
        EXPECT_EQ(log.find("starting in level"), std::string::npos);
        EXPECT_NE(log.find("no level " + std::string(n) + " to start in (1-600), starting as usual"),
                  std::string::npos);
        EXPECT_NE(log.find("Start Level:normal-1"), std::string::npos); // the usual first start
        fs::remove(host.path("store.db"));
    }
}

// "maxlevel" 601 is the all-levels-done state: no level past 600 is loaded,
// the run goes to the map behind the cover, the first start left for later.
TEST_F(HostLevelOption, ALevelPastTheLastIsRefusedForTheMap)
{
    for (const char* n : {"601", "700"}) {
        SCOPED_TRACE(n);
        std::string log = playTo10({"--level", n}, std::string("past") + n + ".log");
        EXPECT_NE(log.find("LoadingScene: level " + std::string(n) +
                           " is past the last level (600): all levels are done, going to the map"),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find("starting in level"), std::string::npos);
        EXPECT_EQ(log.find("Start Level:normal"), std::string::npos) << log;
        EXPECT_EQ(log.find("does not exist"), std::string::npos) << "no board was built";
        const json dump = host.readJson("dump.json");
        ASSERT_FALSE(dump.is_discarded());
        EXPECT_TRUE(findClass(dump, "LevelScene")) << dump.dump(1).substr(0, 2000);
        EXPECT_FALSE(findClass(dump, "GameScene"));
    }
    std::string again = playTo10({}, "again.log");
    EXPECT_NE(again.find("Start Level:normal-1"), std::string::npos) << "the first start is still ahead";
}

// A catalogue cut short holds no level: it says so in one line, and a level
// without its record does not open an empty board but goes back to the map.
TEST_F(HostLevelOption, ALevelWithoutItsRecordGoesBackToTheMap)
{
    const fs::path real = PRALINOR_SOURCE_DIR "/assets";
    const fs::path assets = host.path("assets");
    fs::create_directories(assets);
    for (const fs::directory_entry& e : fs::directory_iterator(real)) {
        if (e.path().filename() != "target.xml") {
            fs::create_directory_symlink(e.path(), assets / e.path().filename());
        }
    }
    std::string whole;
    {
        std::ifstream in(real / "target.xml", std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::ofstream(assets / "target.xml", std::ios::binary) << whole.substr(0, whole.size() / 2);

    std::string log = playTo10({"--assets", assets.string(), "--level", "3"}, "cut.log");
    EXPECT_NE(log.find("TargetUtils: target.xml holds 0 of the 600 levels"), std::string::npos);
    EXPECT_NE(log.find("level 3 can not be played: the catalogue has no record for it"), std::string::npos);
    EXPECT_NE(log.find("GameScene: level 3 could not start, back to the map"), std::string::npos);
    const json dump = host.readJson("dump.json");
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_TRUE(findClass(dump, "LevelScene")) << dump.dump(1).substr(0, 2000);
    EXPECT_FALSE(findClass(dump, "GameKernel"));
}

// A level played in the host from outside: drags between neighbouring pieces,
// taken from the scene dump, until the level ends one way or the other.
TEST_F(HostLevelOption, ALevelPlayedWithDragsComesToItsEnd)
{
    const std::string look = host.file("look.txt", "at 11\ndump " + host.path("board.json") + "\nquit\n");
    ASSERT_EQ(host.run({"--level", "1", "--script", look}), 0);
    const json dump = host.readJson("board.json");
    ASSERT_FALSE(dump.is_discarded());
    std::vector<std::pair<float, float>> cells;
    std::function<void(const json&)> collect = [&](const json& n) {
        if (n.value("class", "") == "BaseBox" && n.contains("world")) {
            cells.emplace_back(n["world"][0].get<float>(), n["world"][1].get<float>());
        }
        if (auto it = n.find("children"); it != n.end() && it->is_array()) {
            for (const json& c : *it) {
                collect(c);
            }
        }
    };
    collect(dump);
    ASSERT_GE(cells.size(), 20u) << "the board shows its pieces";

    // Sweep the board, dragging every piece right and up by one cell, a few times over.
    std::string script = "at 11\n"; // input is on about 3 s after the level scene opens
    for (int round = 0; round < 4; ++round) {
        for (const auto& [x, y] : cells) {
            script += "drag " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + 78) + " " +
                      std::to_string(y) + " 3\nwait 1.2\n";
            script += "drag " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x) + " " +
                      std::to_string(y + 78) + " 3\nwait 1.2\n";
        }
    }
    script += "quit\n";
    ASSERT_EQ(host.run({"--level", "1", "--script", host.file("sweep.txt", script), "--log", host.path("sweep.log")}),
              0);
    std::string log = host.read("sweep.log");
    bool ended = log.find("level 1 won") != std::string::npos || log.find("level 1 lost") != std::string::npos;
    EXPECT_TRUE(ended) << "the level neither won nor lost";
    EXPECT_EQ(log.find("ERROR"), std::string::npos);
}

} // namespace
