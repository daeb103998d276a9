// The host's --level N: the loading scene goes into level N instead of its
// usual exit; a number outside the levels starts as usual; a non-number is a
// bad option. Read from outside: the log and the scene dump.
#include <gtest/gtest.h>

#include "support/TempDir.h"
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

class HostLevelOption : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = makeTempDir(std::string("host_level_option_test-") +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // The host on the real asset pack with a store of our own; exit code.
    int run(const std::vector<std::string>& args, std::string* output = nullptr) const
    {
        std::string cmd = quote(PRALINOR_HOST) + " --headless --assets " + quote(PRALINOR_SOURCE_DIR "/assets") +
                          " --store " + quote(path("store.db")) + " --clock '2026-01-01 10:00:00'";
        for (const std::string& a : args) {
            cmd += " " + quote(a);
        }
        cmd += " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) {
            return -1;
        }
        std::string out;
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) {
            out.append(buf, n);
        }
        int status = pclose(p);
        if (output) {
            *output = out;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string file(const std::string& name, const std::string& text) const
    {
        std::ofstream(path(name)) << text;
        return path(name);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    std::string read(const std::string& name) const
    {
        std::ifstream in(path(name));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs to 10 s with a dump there; the log's text.
    std::string playTo10(const std::vector<std::string>& extra, const std::string& log)
    {
        std::string script = file("play.txt", "at 10\ndump " + path("dump.json") + "\nquit\n");
        std::vector<std::string> args = extra;
        args.insert(args.end(), {"--script", script, "--log", path(log)});
        EXPECT_EQ(run(args), 0);
        return read(log);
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

    fs::path dir;
};

TEST_F(HostLevelOption, NonNumbersAreBadOptions)
{
    for (const char* v : {"three", "3x", "", "99999999999"}) {
        std::string out;
        EXPECT_EQ(run({"--level", v}, &out), 2) << v;
        EXPECT_NE(out.find("--level"), std::string::npos) << out;
    }
    std::string out;
    EXPECT_EQ(run({"--level"}, &out), 2);
    EXPECT_EQ(run({"--help"}, &out), 0);
    EXPECT_NE(out.find("--level N"), std::string::npos);
}

TEST_F(HostLevelOption, StartsInTheLevelAndLeavesTheFirstStartForLater)
{
    std::string log = playTo10({"--level", "3"}, "level.log");
    EXPECT_NE(log.find("LoadingScene: starting in level 3"), std::string::npos);
    EXPECT_NE(log.find("Start Level:normal-3"), std::string::npos);
    EXPECT_EQ(log.find("Start Level:normal-1"), std::string::npos);
    json dump;
    {
        std::ifstream in(path("dump.json"));
        dump = json::parse(in, nullptr, false);
    }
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

TEST_F(HostLevelOption, NumberOutsideTheLevelsStartsAsUsual)
{
    for (const char* n : {"0", "601", "-2"}) {
        SCOPED_TRACE(n);
        std::string log = playTo10({"--level", n}, std::string("out") + n + ".log");
        EXPECT_EQ(log.find("starting in level"), std::string::npos);
        EXPECT_NE(log.find("no level " + std::string(n) + " to start in (1-600), starting as usual"),
                  std::string::npos);
        EXPECT_NE(log.find("Start Level:normal-1"), std::string::npos); // the usual first start
        fs::remove(path("store.db"));
    }
}


// A catalogue cut short holds no level: it says so in one line, and a level
// without its record does not open an empty board but goes back to the map.
TEST_F(HostLevelOption, ALevelWithoutItsRecordGoesBackToTheMap)
{
    const fs::path real = PRALINOR_SOURCE_DIR "/assets";
    const fs::path assets = dir / "assets";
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
    json dump;
    {
        std::ifstream in(path("dump.json"));
        dump = json::parse(in, nullptr, false);
    }
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_TRUE(findClass(dump, "LevelScene")) << dump.dump(1).substr(0, 2000);
    EXPECT_FALSE(findClass(dump, "GameKernel"));
}

// A level played in the host from outside: drags between neighbouring pieces,
// taken from the scene dump, until the level ends one way or the other.
TEST_F(HostLevelOption, ALevelPlayedWithDragsComesToItsEnd)
{
    ASSERT_EQ(run({"--level", "1", "--script", file("look.txt", "at 11\ndump " + path("board.json") + "\nquit\n")}), 0);
    std::ifstream in(path("board.json"));
    json dump = json::parse(in, nullptr, false);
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
    ASSERT_EQ(run({"--level", "1", "--script", file("sweep.txt", script), "--log", path("sweep.log")}), 0);
    std::string log = read("sweep.log");
    bool ended = log.find("level 1 won") != std::string::npos || log.find("level 1 lost") != std::string::npos;
    EXPECT_TRUE(ended) << "the level neither won nor lost";
    EXPECT_EQ(log.find("ERROR"), std::string::npos);
}

} // namespace
