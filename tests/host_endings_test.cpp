// A level won and a level lost in the host, through their pop-ups, on a copy
// of the pack whose first two levels end with their first move: level 1 has
// one move and nothing to collect (a win), level 2 one move and far too much
// (a loss). What the pop-ups record is read from the store file after the
// host was killed, as a phone's system would end the app.
#include <gtest/gtest.h>

#include "support/HostRun.h"
#include "support/StoreFile.h"

#include "engine/store/PlayerStore.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class HostEndings : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path real = PRALINOR_SOURCE_DIR "/assets";
        m_pack = host.path("pack");
        fs::create_directories(m_pack);
        for (const fs::directory_entry& e : fs::directory_iterator(real)) {
            if (e.path().filename() != "target.xml") {
                fs::create_symlink(e.path(), fs::path(m_pack) / e.path().filename());
            }
        }
        std::ifstream in(real / "target.xml");
        std::stringstream text;
        text << in.rdbuf();
        m_catalogue = text.str();
        writeCatalogue("12:15");
    }
    // The pack's catalogue: levels 1 and 2 with one move, level 1 collecting `level1`.
    void writeCatalogue(const std::string& level1)
    {
        std::string catalogue = m_catalogue;
        // Level 1's record comes first, then level 2's.
        const std::regex move("<key>move</key><integer>[0-9]+</integer>");
        const std::string one = "<key>move</key><integer>1</integer>";
        const size_t level2 = catalogue.find("<key>2</key>");
        ASSERT_NE(level2, std::string::npos);
        std::string first = std::regex_replace(catalogue.substr(0, level2), move, one);
        const std::string condition = "<key>condition</key><string>12:15</string>";
        const size_t at = first.find(condition);
        ASSERT_NE(at, std::string::npos) << "level 1 collects 15 of code 12";
        first.replace(at, condition.size(), "<key>condition</key><string>" + level1 + "</string>");
        catalogue = first + std::regex_replace(catalogue.substr(level2), move, one,
                                               std::regex_constants::format_first_only);
        std::ofstream(fs::path(m_pack) / "target.xml") << catalogue;
    }

    // The host on the fast pack with its own store `store` and a script.
    int run(int level, const std::string& store, const std::string& script, const std::string& log)
    {
        // The lessons of levels 1 and 2 seen, so the first touch is the player's own move.
        engine::PlayerStore& s = engine::PlayerStore::getInstance();
        s.open(host.path(store));
        s.setBoolForKey("grade_1", true);
        s.setBoolForKey("grade_2", true);
        EXPECT_TRUE(s.flush());
        s.close();
        return HostRun::exec({"--headless", "--assets", m_pack, "--store", host.path(store), "--clock",
                              pauseplay::kClock, "--level", std::to_string(level), "--script",
                              host.file(store + ".txt", script), "--log", host.path(log)});
    }
    // A swap that matches on level `level`'s opening board (the same on every
    // run: the clock is fixed) as a script's first move, and the colour it lines up.
    std::string firstMove(int level, int* colour = nullptr)
    {
        EXPECT_EQ(run(level, "look.db", "at 11\ndump " + host.path("board.json") + "\nquit\n", "look.log"), 0);
        const std::vector<pauseplay::Cell> cells = HostRun::pieces(host.readJson("board.json"));
        const std::vector<pauseplay::Swap> swaps = pauseplay::matchingSwaps(cells);
        if (swaps.empty()) {
            ADD_FAILURE() << "no matching swap on level " << level;
            return "";
        }
        const pauseplay::Swap& s = swaps.front();
        if (colour) {
            *colour = linedColour(cells, s);
        }
        char line[96];
        std::snprintf(line, sizeof line, "at 11\ndrag %d %d %d %d 3\n", s.x1, s.y1, s.x2, s.y2);
        return line;
    }
    // The colour that lines up three or more when `s` is played.
    static int linedColour(const std::vector<pauseplay::Cell>& cells, const pauseplay::Swap& s)
    {
        std::map<std::pair<int, int>, int> g;
        for (const pauseplay::Cell& c : cells) {
            g[{static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(c.y))}] = c.colour;
        }
        const std::pair<int, int> a{s.x1, s.y1}, b{s.x2, s.y2};
        std::swap(g[a], g[b]);
        auto lined = [&g](std::pair<int, int> c) {
            for (const auto& [dx, dy] : {std::pair<int, int>{pauseplay::kCellStep, 0}, {0, pauseplay::kCellStep}}) {
                int n = 1;
                for (int sign : {1, -1}) {
                    for (int k = 1;; ++k) {
                        auto it = g.find({c.first + sign * k * dx, c.second + sign * k * dy});
                        if (it == g.end() || it->second != g[c]) {
                            break;
                        }
                        ++n;
                    }
                }
                if (n >= 3) {
                    return true;
                }
            }
            return false;
        };
        return lined(a) ? g[a] : g[b];
    }
    static bool hasClass(const json& node, const std::string& cls)
    {
        if (!node.is_object()) {
            return false;
        }
        if (node.value("class", "") == cls) {
            return true;
        }
        if (auto it = node.find("children"); it != node.end() && it->is_array()) {
            for (const json& c : *it) {
                if (hasClass(c, cls)) {
                    return true;
                }
            }
        }
        return false;
    }

    HostRun host{std::string("host_endings_test-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::string m_pack;
    std::string m_catalogue;
};

TEST_F(HostEndings, AWonLevelRecordsTheWinAndNextPlaysTheStoryThenLevel2)
{
    int colour = 0;
    const std::string move = firstMove(1, &colour);
    ASSERT_FALSE(move.empty());
    // The first move collects the level's one target.
    writeCatalogue("1" + std::to_string(colour) + ":1");

    // Killed with the win pop-up up: the win is on disk.
    run(1, "killed.db", move + "wait 8\ndump " + host.path("win.json") + "\nkill\n", "killed.log");
    EXPECT_TRUE(hasClass(host.readJson("win.json"), "WinLayer"));
    EXPECT_NE(host.read("killed.log").find("level 1 won: "), std::string::npos);
    EXPECT_EQ(storedInt(host.path("killed.db"), "maxlevel"), 2);
    EXPECT_EQ(storedInt(host.path("killed.db"), "failTimes"), 0);

    // Next, the story's skip, and level 2 starts.
    ASSERT_EQ(run(1, "next.db",
                  move + "wait 12\ntapnode btnNext\nwait 1\ndump " + host.path("story.json") +
                      "\ntapnode btnSkip\nwait 3\ndump " + host.path("level2.json") + "\nquit\n",
                  "next.log"),
              0);
    EXPECT_TRUE(hasClass(host.readJson("story.json"), "StoryLayer"));
    const std::string log = host.read("next.log");
    EXPECT_NE(log.find("Start Level:normal-2"), std::string::npos) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    EXPECT_TRUE(hasClass(host.readJson("level2.json"), "GameKernel"));
    EXPECT_FALSE(hasClass(host.readJson("level2.json"), "WinLayer"));
}

TEST_F(HostEndings, ALostLevelsContinueCountsTheLossBeforeTheCoverAndGoesToTheMap)
{
    const std::string move = firstMove(2);
    ASSERT_FALSE(move.empty());
    // The out-of-moves offer, where there is one, is closed first: far too much is missing for a second.
    const std::string toThePopUp = move + "wait 4\ntapnode btnClose\nwait 2\n";

    run(2, "killed.db", toThePopUp + "dump " + host.path("lose.json") + "\ntapnode Button_2\nkill\n", "killed.log");
    EXPECT_TRUE(hasClass(host.readJson("lose.json"), "LoseLayer"));
    EXPECT_NE(host.read("killed.log").find("level 2 lost: "), std::string::npos);
    EXPECT_EQ(storedInt(host.path("killed.db"), "failTimes"), 1) << "flushed before the cover";

    ASSERT_EQ(run(2, "map.db", toThePopUp + "tapnode Button_2\nwait 2\ndump " + host.path("map.json") + "\nquit\n",
                  "map.log"),
              0);
    EXPECT_TRUE(hasClass(host.readJson("map.json"), "LevelScene"));
    EXPECT_FALSE(hasClass(host.readJson("map.json"), "GameScene"));
}

} // namespace
