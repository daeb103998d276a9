// A won level's bonus phase in the host, seen from outside: one matching
// drag wins a level that asks for one candy of the colour it lines up, the
// banner and the skip button show, and the skip ends the level at once with
// the moves paid and the stars of that score in the win line.
#include "support/HostRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kLevel = 7; // no guide on it

class HostBonus : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path real = PRALINOR_SOURCE_DIR "/assets";
        fs::create_directories(assets);
        for (const fs::directory_entry& e : fs::directory_iterator(real)) {
            if (e.path().filename() != "target.xml") {
                fs::create_directory_symlink(e.path(), assets / e.path().filename());
            }
        }
        std::ifstream in(real / "target.xml", std::ios::binary);
        catalogue.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        writeLevel(1);
    }

    // The pack's level 7 with 10 moves, asking for one candy of `colour`
    // (the targets do not change the board a seed deals).
    void writeLevel(int colour)
    {
        std::string xml = catalogue;
        const std::string key = "<key>" + std::to_string(kLevel) + "</key>";
        const size_t from = xml.find(key);
        ASSERT_NE(from, std::string::npos);
        const size_t to = xml.find("</dict>", from);
        std::string record = xml.substr(from, to - from);
        const std::string target = "1" + std::to_string(colour) + ":1";
        set(record, "move", "integer", "10");
        set(record, "conditionnumber", "string", "1");
        set(record, "condition", "string", target);
        set(record, "star", "string", "800:1600:9000");
        std::ofstream(assets / "target.xml", std::ios::binary | std::ios::trunc)
            << xml.substr(0, from) << record << xml.substr(to);
    }

    // The value of <key>KEY</key><TAG>...</TAG> in a record.
    static void set(std::string& record, const std::string& key, const std::string& tag, const std::string& value)
    {
        const std::string open = "<key>" + key + "</key><" + tag + ">";
        const size_t at = record.find(open);
        ASSERT_NE(at, std::string::npos) << key;
        const size_t from = at + open.size();
        record.replace(from, record.find("</" + tag + ">", from) - from, value);
    }

    // Runs the level with `script` (after input is on at 11 s); the log's text.
    std::string play(const std::string& name, const std::string& script)
    {
        const std::string file = host.file(name + ".txt", "at 11\n" + script + "quit\n");
        EXPECT_EQ(host.run({"--assets", assets.string(), "--level", std::to_string(kLevel), "--script", file, "--log",
                            host.path(name + ".log")}),
                  0);
        return host.read(name + ".log");
    }

    // A drag between two neighbouring pieces that makes a line of three, in
    // world points, from the plain pieces of a dump.
    static bool matchingDrag(const json& dump, std::vector<float>& drag, int& matched)
    {
        const std::vector<pauseplay::Cell> cells = HostRun::pieces(dump, true);
        if (cells.size() < 9) {
            return false;
        }
        std::vector<float> xs;
        for (const pauseplay::Cell& c : cells) {
            xs.push_back(c.x);
        }
        std::sort(xs.begin(), xs.end());
        float step = 0;
        for (size_t i = 1; i < xs.size(); ++i) {
            if (xs[i] - xs[i - 1] > 5 && (step == 0 || xs[i] - xs[i - 1] < step)) {
                step = xs[i] - xs[i - 1];
            }
        }
        const float x0 = xs.front();
        float y0 = cells.front().y;
        for (const pauseplay::Cell& c : cells) {
            y0 = std::min(y0, c.y);
        }
        std::map<std::pair<int, int>, int> colour;
        for (const pauseplay::Cell& c : cells) {
            const int x = static_cast<int>(std::lround((c.x - x0) / step));
            const int y = static_cast<int>(std::lround((c.y - y0) / step));
            colour[{x, y}] = c.colour;
        }
        auto at = [&](int x, int y) {
            auto it = colour.find({x, y});
            return it == colour.end() ? -1 : it->second;
        };
        auto lineThrough = [&](int x, int y, int c) {
            auto run = [&](int dx, int dy) {
                int n = 0;
                for (int k = 1; at(x + k * dx, y + k * dy) == c; ++k) {
                    ++n;
                }
                return n;
            };
            return run(1, 0) + run(-1, 0) >= 2 || run(0, 1) + run(0, -1) >= 2;
        };
        const std::map<std::pair<int, int>, int> dealt = colour;
        for (const auto& [cell, c] : dealt) {
            for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                const int bx = cell.first + dx;
                const int by = cell.second + dy;
                const int other = at(bx, by);
                if (other < 0 || other == c) {
                    continue;
                }
                colour[cell] = other;
                colour[{bx, by}] = c;
                const bool first = lineThrough(cell.first, cell.second, other);
                const bool match = first || lineThrough(bx, by, c);
                colour[cell] = c;
                colour[{bx, by}] = other;
                if (match) {
                    matched = first ? other : c;
                    drag = {x0 + cell.first * step, y0 + cell.second * step, x0 + bx * step, y0 + by * step};
                    return true;
                }
            }
        }
        return false;
    }

    // The world point of the shown skip button (false when none is shown).
    static bool skipButton(const json& node, bool shown, std::vector<float>& at)
    {
        if (!node.is_object()) {
            return false;
        }
        const bool visible = shown && node.value("visible", true);
        if (node.value("picture", "") == "win/TapToSkip.png" && visible && node.contains("world")) {
            at = {node["world"][0].get<float>(), node["world"][1].get<float>()};
            return true;
        }
        if (auto it = node.find("children"); it != node.end() && it->is_array()) {
            for (const json& c : *it) {
                if (skipButton(c, visible, at)) {
                    return true;
                }
            }
        }
        return false;
    }

    // Armatures on the board layer itself (the pieces' own sit inside them).
    static int boardArmatures(const json& node)
    {
        if (!node.is_object()) {
            return 0;
        }
        int n = 0;
        const auto it = node.find("children");
        if (it == node.end() || !it->is_array()) {
            return 0;
        }
        for (const json& c : *it) {
            if (node.value("name", "") == "GameKernel" && c.value("class", "") == "engine::Armature") {
                ++n;
            }
            n += boardArmatures(c);
        }
        return n;
    }

    HostRun host{std::string("host_bonus_test-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    fs::path assets = host.path("assets");
    std::string catalogue;
};

TEST_F(HostBonus, TheSkipEndsTheBonusWithTheMovesPaidAndTheirStars)
{
    play("look", "dump " + host.path("board.json") + "\n");
    std::vector<float> drag;
    int colour = 0;
    ASSERT_TRUE(matchingDrag(host.readJson("board.json"), drag, colour)) << "no matching swap on the board";
    writeLevel(colour); // the move collects the level's one target
    char move[128];
    std::snprintf(move, sizeof move, "drag %.1f %.1f %.1f %.1f 3\n", drag[0], drag[1], drag[2], drag[3]);

    // Some seconds after the move the phase is in its shower.
    const std::string log = play("mid", std::string(move) + "wait 5\ndump " + host.path("mid.json") + "\n");
    EXPECT_EQ(log.find("level 7 won"), std::string::npos) << "the bonus phase comes first";
    const json mid = host.readJson("mid.json");
    ASSERT_FALSE(mid.is_discarded());
    EXPECT_EQ(boardArmatures(mid), 1) << "the level-complete banner";
    std::vector<float> skip;
    ASSERT_TRUE(skipButton(mid, true, skip)) << "no skip button shown";

    char tap[64];
    std::snprintf(tap, sizeof tap, "tap %.1f %.1f\n", skip[0], skip[1]);
    const std::string skipped = play("skip", std::string(move) + "wait 5\n" + tap + "wait 1\n");
    int stars = -1;
    int score = -1;
    const size_t at = skipped.find("level 7 won: ");
    ASSERT_NE(at, std::string::npos) << "the skip ends the level";
    ASSERT_EQ(std::sscanf(skipped.c_str() + at, "level 7 won: %d stars, score %d", &stars, &score), 2);
    EXPECT_GE(score, 9000) << "the nine moves left are paid";
    EXPECT_EQ(stars, 3) << "the stars of the paid score, not of the label's lag";
    EXPECT_EQ(skipped.find("ERROR"), std::string::npos);
}

} // namespace
