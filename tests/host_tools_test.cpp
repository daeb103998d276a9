// The in-level tools from outside: a store written by tools/make_demo_store.py
// (the tools unlocked, three of each), the host tapping the bar under the
// board and a cell, then the scene dump, the log's analytics lines and the
// store file as sqlite3 reads it.
#include <gtest/gtest.h>

#include "support/HostRun.h"
#include "support/StoreFile.h"

#include <sqlite3.h>

#include <cstdlib>

namespace {

using nlohmann::json;

bool hasName(const json& node, const std::string& name)
{
    if (!node.is_object()) {
        return false;
    }
    if (node.value("name", "") == name) {
        return true;
    }
    if (auto it = node.find("children"); it != node.end() && it->is_array()) {
        for (const json& c : *it) {
            if (hasName(c, name)) {
                return true;
            }
        }
    }
    return false;
}

int countPictures(const json& node, const std::string& picture)
{
    if (!node.is_object()) {
        return 0;
    }
    int n = node.value("picture", "") == picture ? 1 : 0;
    if (auto it = node.find("children"); it != node.end() && it->is_array()) {
        for (const json& c : *it) {
            n += countPictures(c, picture);
        }
    }
    return n;
}

bool setStoredInt(const std::string& db, const char* key, int value)
{
    sqlite3* h = nullptr;
    bool ok = sqlite3_open(db.c_str(), &h) == SQLITE_OK;
    const std::string sql = "UPDATE store SET value = '" + std::to_string(value) + "' WHERE key = '" + key + "'";
    ok = ok && sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(h);
    return ok;
}

void writeDemoStore(const HostRun& host)
{
    const std::string cmd = "python3 " PRALINOR_SOURCE_DIR "/tools/make_demo_store.py " + host.path("store.db") +
                            " >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
}

// Level 2 played with `script` on the store in the host's folder; `log` gets
// the run's log. The run ends cleanly, with no sanitizer report.
void playLevel2(HostRun& host, const std::string& script, std::string& log)
{
    std::string out;
    ASSERT_EQ(host.run({"--level", "2", "--script", host.file("tools.txt", script), "--log", host.path("run.log")},
                       &out),
              0)
        << out;
    EXPECT_FALSE(HostRun::sanitizerReport(out)) << out;
    log = host.read("run.log");
}

// Level 2 from its start; its board covers the window's centre, where the
// tools are aimed. The tool buttons stand at (90, 178), (270, 178), (450, 178).
TEST(HostTools, AimedToolsAreUsedOnTheBoardAndSavedToTheStore)
{
    HostRun host("host_tools_test-use");
    writeDemoStore(host);
    const std::string script = "at 15\n"
                               "tap 90 178\nwait 0.5\n"
                               "dump " + host.path("aim.json") + "\n"
                               "tap 360 640\nwait 6\n"
                               "dump " + host.path("used.json") + "\n"
                               "tap 450 178\nwait 0.5\ntap 360 640\nwait 8\n"
                               "quit\n";
    std::string log;
    ASSERT_NO_FATAL_FAILURE(playLevel2(host, script, log));
    EXPECT_NE(log.find("[{\"propsId\":\"tool1\",\"propsLeft\":2}]"), std::string::npos) << log;
    EXPECT_NE(log.find("[{\"propsId\":\"tool3\",\"propsLeft\":2}]"), std::string::npos);
    EXPECT_TRUE(hasName(host.readJson("aim.json"), "tool_snow"));
    EXPECT_TRUE(hasName(host.readJson("aim.json"), "tool_shade"));
    EXPECT_FALSE(hasName(host.readJson("used.json"), "tool_snow"));

    const std::string db = host.path("store.db");
    EXPECT_EQ(storedInt(db, "tool_0"), 2);
    EXPECT_EQ(storedInt(db, "tool_1"), 3);
    EXPECT_EQ(storedInt(db, "tool_2"), 2);
    EXPECT_EQ(storedInt(db, "out_tool_1"), 2);
}

TEST(HostTools, AToolWithNoneLeftShowsThePlusLogsGoToBuyAndSpendsNothing)
{
    HostRun host("host_tools_test-empty");
    writeDemoStore(host);
    const std::string db = host.path("store.db");
    ASSERT_TRUE(setStoredInt(db, "tool_1", 0));
    ASSERT_TRUE(setStoredInt(db, "tool_2", -1)); // unlocked, never had one: shown as none left
    const std::string script = "at 15\n"
                               "tap 270 178\nwait 0.5\n"
                               "dump " + host.path("after.json") + "\n"
                               "tap 360 640\nwait 3\n"
                               "quit\n";
    std::string log;
    ASSERT_NO_FATAL_FAILURE(playLevel2(host, script, log));
    EXPECT_NE(log.find("go to buy tools"), std::string::npos);
    EXPECT_EQ(log.find("\"propsId\":\"tool2\""), std::string::npos);
    const json after = host.readJson("after.json");
    EXPECT_FALSE(hasName(after, "tool_snow"));
    EXPECT_EQ(countPictures(after, "game/tool_add.png"), 2);
    EXPECT_EQ(countPictures(after, "game/tool_yuan.png"), 1);
    EXPECT_EQ(countPictures(after, "game/tool_suo.png"), 0);
    EXPECT_EQ(storedInt(db, "tool_1"), 0);
    EXPECT_EQ(storedInt(db, "tool_0"), 3);
}

} // namespace
