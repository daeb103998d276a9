// The host script's `level N`: one run goes from scene to scene into the
// levels it is told, the way --level N starts one; a level past the last
// (every level done) is refused for the map; anything but a plain number
// from 1 up is a bad script line (exit 2, file and line named).
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/HostRun.h"

namespace {

using nlohmann::json;

// Depth-first search of a scene dump for a node of the given class, which the tests below use to
// tell a level on screen (GameScene) from the map (LevelScene). The root itself counts, and the
// search stops at the first match. A value that is not an object, such as a dump that did not
// parse, gives false, so an absence check proves something only beside a presence check on the
// same dump.
bool hasClass(const json& node, const std::string& cls)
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

// Covers the three places a `level` line can be met: during loading, on the map after quitting a
// level, and inside a running level. The dumps show which scene each step reached, the log which
// level was started and in what order.
TEST(HostLevelCommand, OneRunPlaysLevelsFromLoadingALevelAndTheMap)
{
    HostRun host("host_level_command_test-run");
    // The lessons seen: level 4 opens without its forced move, so the pause button answers.
    const std::string store = "python3 " PRALINOR_SOURCE_DIR "/tools/make_demo_store.py " + host.path("store.db") +
                              " >/dev/null";
    // The store has to exist before the host runs; without it level 4 would open on its lesson and
    // the taps meant for pausing would not reach the map.
    ASSERT_EQ(std::system(store.c_str()), 0);
    const std::string script = "level 4\n"                  // still loading: taken when loading is done
                               "at 12\n"
                               "dump " + host.path("first.json") + "\n"
                               "tap 665 132\nwait 0.7\ntap 630 355\n" // pause, then quit to the map
                               "wait 3\n"
                               "dump " + host.path("map.json") + "\n"
                               "level 9\n"
                               "wait 5\n"
                               "dump " + host.path("second.json") + "\n"
                               "level 600\n"                // straight from a level
                               "wait 5\n"
                               "dump " + host.path("third.json") + "\n"
                               "quit\n";
    std::string out;
    ASSERT_EQ(host.run({"--script", host.file("levels.txt", script), "--log", host.path("run.log")}, &out), 0) << out;
    const std::string log = host.read("run.log");
    EXPECT_NE(log.find("level 4 starts once loading is done"), std::string::npos);
    // The newline in the searched text keeps 1 from matching as the start of a longer number such
    // as 10.
    EXPECT_EQ(log.find("Start Level:normal-1\n"), std::string::npos) << "the first start's level 1 was not taken";
    for (const char* level : {"4", "9", "600"}) {
        EXPECT_NE(log.find(std::string("Start Level:normal-") + level), std::string::npos) << level;
    }
    // A missing line gives npos, the largest value, and would pass as the later one, so these
    // order checks rely on the loop above having found all three.
    EXPECT_LT(log.find("Start Level:normal-4"), log.find("Start Level:normal-9"));
    EXPECT_LT(log.find("Start Level:normal-9"), log.find("Start Level:normal-600"));
    EXPECT_TRUE(hasClass(host.readJson("first.json"), "GameScene"));
    EXPECT_TRUE(hasClass(host.readJson("map.json"), "LevelScene"));
    EXPECT_FALSE(hasClass(host.readJson("map.json"), "GameScene"));
    EXPECT_TRUE(hasClass(host.readJson("second.json"), "GameScene"));
    // Level 9 was already a GameScene, so this dump alone cannot tell 600 from it; the log checks
    // above do that.
    EXPECT_TRUE(hasClass(host.readJson("third.json"), "GameScene"));
    EXPECT_FALSE(HostRun::sanitizerReport(out)) << out;
}

// The refusal is tried twice, during loading and from a running level, with level 5 started from
// the map in between.
TEST(HostLevelCommand, ALevelPastTheLastIsRefusedForTheMap)
{
    HostRun host("host_level_command_test-past");
    const std::string script = "level 601\n"                // still loading
                               "at 10\n"
                               "dump " + host.path("first.json") + "\n"
                               "level 5\n"
                               "at 16\n"
                               "level 1000\n"               // from a level
                               "wait 4\n"
                               "dump " + host.path("second.json") + "\n"
                               "quit\n";
    std::string out;
    ASSERT_EQ(host.run({"--script", host.file("past.txt", script), "--log", host.path("run.log")}, &out), 0) << out;
    const std::string log = host.read("run.log");
    EXPECT_NE(log.find("level 601 is past the last level (600): all levels are done, going to the map"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("level 1000 is past the last level (600): all levels are done, going to the map"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Start Level:normal-601"), std::string::npos);
    EXPECT_EQ(log.find("Start Level:normal-1000"), std::string::npos);
    // Proves that the second refusal really left a level: had 5 not started, the map from the
    // first refusal would still be up and second.json would look the same.
    EXPECT_NE(log.find("Start Level:normal-5"), std::string::npos);
    for (const char* dump : {"first.json", "second.json"}) {
        SCOPED_TRACE(dump);
        EXPECT_TRUE(hasClass(host.readJson(dump), "LevelScene"));
        EXPECT_FALSE(hasClass(host.readJson(dump), "GameScene"));
    }
    EXPECT_FALSE(HostRun::sanitizerReport(out)) << out;
}

TEST(HostLevelCommand, AnythingButAPlainLevelNumberIsABadLine)
{
    HostRun host("host_level_command_test-bad");
    // The quoted forms carry a space or nothing inside one argument, 99999999999 does not fit a
    // 32-bit int, and the last two give no argument and two arguments. Numbers past 600 are
    // missing here because they are valid lines, refused only when played.
    for (const char* arg : {"0", "-3", "+5", "0x10", "\" 5\"", "\"5 \"", "5.0", "1e2", "\"\"", "ten", "99999999999",
                            "", "5 6"}) {
        SCOPED_TRACE(arg);
        const std::string name = "bad.txt";
        // The bad line stands second, between two good ones, so the expected position is `:2:`.
        const std::string path = host.file(name, "at 1\nlevel " + std::string(arg) + "\nquit\n");
        std::string out;
        EXPECT_EQ(host.run({"--script", path}, &out), 2) << out;
        EXPECT_NE(out.find(path + ":2: "), std::string::npos) << out;
        EXPECT_NE(out.find("level"), std::string::npos) << out;
        EXPECT_EQ(out.find("Start Level"), std::string::npos) << "nothing runs after a bad line";
    }
    // The edges of the range are levels.
    for (const char* arg : {"1", "600"}) {
        SCOPED_TRACE(arg);
        std::string out;
        // No --log is given here, so the start line is looked for in the captured output. The `at
        // 8` leaves time for loading to finish and the level to start before the quit.
        EXPECT_EQ(host.run({"--script", host.file("edge.txt", std::string("level ") + arg + "\nat 8\nquit\n")}, &out), 0)
            << out;
        EXPECT_NE(out.find(std::string("Start Level:normal-") + arg), std::string::npos) << out;
    }
}

} // namespace
