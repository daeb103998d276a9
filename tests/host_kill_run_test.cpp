// The kill-test fixture (support/KillRun.h) on what the game grants today:
// the fast levels end at their one move, won or lost; `waitfor` stops the
// script at a grant's Java report, and the kill right after it leaves the
// grant in the store exactly once, read with SQLite after the process died.
#include <gtest/gtest.h>

#include "support/KillRun.h"

#include <string>

namespace {

TEST(KillRunFixture, FastLevelsEndAtTheirOneMove)
{
    KillRun k("host_kill_run_test-fast");
    k.useFastLevels({{40, KillRun::Ending::Win}, {41, KillRun::Ending::Lose}});
    for (int level : {40, 41}) {
        SCOPED_TRACE(level);
        // A loss first offers more moves: both offers are declined.
        const std::string decline = level == 41 ? "waitfor \"you are Lose\" 5\nwait 1\ntapnode fuhuo/bg/btnClose\n"
                                                  "wait 1.5\ntapnode fuhuo2/bg/btnClose\n"
                                                : "";
        const KillRun::Result r = k.run({"--level", std::to_string(level)},
                                        std::string("waitfor \"Start Level:normal-\"\nat 11\n") + KillRun::kFastMove +
                                            "\n" + decline + "waitfor \"level " + std::to_string(level) +
                                            " \" 12\nquit\n");
        EXPECT_EQ(r.code, 0) << r.output;
        const std::string log = k.log();
        EXPECT_NE(log.find(level == 40 ? "level 40 won: 3 stars" : "level 41 lost: score"), std::string::npos)
            << log;
        EXPECT_EQ(log.find("not seen within"), std::string::npos) << log;
        EXPECT_FALSE(HostRun::sanitizerReport(r.output)) << r.output;
    }
}

TEST(KillRunFixture, AKillRightAfterAGrantKeepsItOnce)
{
    KillRun k("host_kill_run_test-booster");
    k.seed([](engine::PlayerStore& s) { s.setIntegerForKey("out_tool_1", 2); });
    // The extra-moves booster is spent by the level's opening and reported to
    // the analytics; the process dies in the very next frame.
    const KillRun::Result r =
        k.run({"--level", "1", "--boosters", "0"}, "waitfor UMSaveProps 30\nwait 0.021\nkill\nquit\n");
    EXPECT_TRUE(r.killed) << r.code << "\n" << r.output;
    EXPECT_NE(k.log().find("waitfor UMSaveProps: seen at"), std::string::npos) << k.log();
    EXPECT_EQ(k.log().find("script line 4: quit"), std::string::npos);
    EXPECT_EQ(k.storedInt("out_tool_1"), 1);
    EXPECT_EQ(k.calls("UMSaveProps"), 1u);
    EXPECT_EQ(k.calls("UMStartLevel"), 1u);

    // A wait that sees nothing says so and the script goes on; nothing pending
    // is saved by a kill (the title's music switch is not flushed by itself).
    k.seed([](engine::PlayerStore& s) { s.setBoolForKey("isOneComeOn1Level", false); });
    const KillRun::Result title = k.run({}, "waitfor \"no such line\" 8\ntapnode @game/game_pause.png\nwait 1\n"
                                            "tapnode @game/btn_music.png\nwait 0.5\nkill\n");
    EXPECT_TRUE(title.killed) << title.output;
    EXPECT_NE(k.log().find("script line 1: waitfor no such line: not seen within 8.000 s"), std::string::npos)
        << k.log();
    EXPECT_NE(k.log().find("tapnode @game/btn_music.png: tap at"), std::string::npos) << k.log();
    EXPECT_EQ(k.stored("music"), "");
}

TEST(KillRunFixture, WaitforWithoutATextOrWithBadSecondsIsABadLine)
{
    HostRun host("host_kill_run_test-bad");
    for (const char* line : {"waitfor", "waitfor \"\"", "waitfor x -1", "waitfor x 1e3", "waitfor x 1 2"}) {
        SCOPED_TRACE(line);
        const std::string file = host.file("bad.txt", std::string("at 1\n") + line + "\nquit\n");
        std::string out;
        EXPECT_EQ(host.run({"--script", file}, &out), 2) << out;
        EXPECT_NE(out.find(file + ":2: "), std::string::npos) << out;
        EXPECT_NE(out.find("waitfor"), std::string::npos) << out;
    }
}

} // namespace
