// The host's script commands `kill` (the process ends by SIGKILL, as a phone's
// system ends an app) and `tapnode NAME`, read from outside: exit status, log
// and the store file read with SQLite after the kill.
#include <gtest/gtest.h>

#include "engine/store/PlayerStore.h"
#include "support/HostRun.h"
#include "support/StoreFile.h"

#include <csignal>
#include <filesystem>
#include <string>

namespace {

TEST(HostScriptKill, EndsAtOnceAndKeepsWhatWasSavedBefore)
{
    HostRun host("host_script_kill");
    engine::PlayerStore& store = engine::PlayerStore::getInstance();
    store.open(host.path("store.db"));
    store.setIntegerForKey("out_tool_1", 2);
    ASSERT_TRUE(store.flush());
    store.close();

    // The extra-moves booster is spent (and saved) by the level's opening; the
    // kill comes after it and nothing after the kill runs.
    const std::string script =
        host.file("kill.txt", "at 15\nkill\ndump " + host.path("after.json") + "\nquit\n");
    std::string out;
    // Killed by SIGKILL: seen as a signal, or as 128 + 9 from the shell that ran it.
    const int rc = host.run({"--level", "1", "--boosters", "0", "--script", script}, &out);
    EXPECT_TRUE(rc == -1 || rc == 128 + SIGKILL) << rc << "\n" << out;
    EXPECT_NE(out.find("script line 2: kill"), std::string::npos) << out;
    EXPECT_EQ(out.find("script line 4: quit"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(host.path("after.json")));
    EXPECT_EQ(storedValue(host.path("store.db"), "out_tool_1"), "1");
}

TEST(HostScriptKill, TapnodeOfNoShownNodeIsSaidAndTheRunGoesOn)
{
    HostRun host("host_script_tapnode");
    const std::string script = host.file("tap.txt", "at 13\ntapnode no_such_node\nwait 0.1\nquit\n");
    std::string out;
    EXPECT_EQ(host.run({"--level", "1", "--script", script}, &out), 0) << out;
    EXPECT_NE(out.find("script line 2: tapnode no_such_node: no shown node of that name"), std::string::npos) << out;
    EXPECT_NE(out.find("script line 4: quit"), std::string::npos) << out;

    const std::string bad = host.file("bad.txt", "tapnode\n");
    EXPECT_EQ(host.run({"--script", bad}, &out), 2) << out;
    EXPECT_NE(out.find("bad.txt:1:"), std::string::npos) << out;
}

} // namespace
