// The pause menu closed by a tap on the board with play straight after, run in
// the host program: the fold-back must not let two moves run at once. Every
// run must end cleanly (a crash or a sanitizer report fails it) and leave a
// board whose resting pieces each stand on a cell of their own.
#include <gtest/gtest.h>

#include "support/HostRun.h"

#include <set>
#include <utility>

namespace {

using nlohmann::json;

// Runs `script` on `level` with a dump at its end; the output.
std::string play(const HostRun& host, int level, const std::string& script, const std::string& name)
{
    std::string text = script;
    const std::string quit = "quit\n";
    text.insert(text.rfind(quit), "dump " + host.path(name + ".json") + "\n");
    std::string out;
    int rc = host.run({"--level", std::to_string(level), "--script", host.file(name + ".txt", text)}, &out);
    EXPECT_EQ(rc, 0) << name << ":\n" << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
    EXPECT_FALSE(HostRun::sanitizerReport(out)) << name << ":\n" << out;
    EXPECT_NE(out.find("Start Level:normal-" + std::to_string(level)), std::string::npos) << name;
    json dump = host.readJson(name + ".json");
    EXPECT_FALSE(dump.is_discarded()) << name;
    std::set<std::pair<long, long>> seen;
    for (const pauseplay::Cell& c : HostRun::pieces(dump, true)) {
        EXPECT_TRUE(seen.insert({std::lround(c.x), std::lround(c.y)}).second)
            << name << ": two pieces at " << c.x << ", " << c.y;
    }
    EXPECT_GE(seen.size(), 20u) << name << ": the board shows its pieces";
    return out;
}

TEST(HostPausePlay, Level335TapAndQuickPlayEndsCleanly)
{
    HostRun host("host_pause_play_test-335");
    play(host, 335, pauseplay::kLevel335Script, "level335");
}

class HostPauseTapThenPlay : public ::testing::TestWithParam<int> {};

TEST_P(HostPauseTapThenPlay, EveryVariantEndsCleanly)
{
    const int level = GetParam();
    HostRun host("host_pause_play_test-" + std::to_string(level));
    // The board as it stands just before the pause button is tapped.
    ASSERT_EQ(host.run({"--level", std::to_string(level), "--script",
                        host.file("look.txt", "at 9.45\ndump " + host.path("board.json") + "\nquit\n")}),
              0);
    const std::vector<pauseplay::Swap> swaps = pauseplay::matchingSwaps(HostRun::pieces(host.readJson("board.json")));
    ASSERT_FALSE(swaps.empty()) << "level " << level << " offers no matching swap";
    for (int v = 0; v < pauseplay::kVariants; ++v) {
        SCOPED_TRACE(v);
        play(host, level, pauseplay::script(swaps, v), "variant" + std::to_string(v));
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, HostPauseTapThenPlay, ::testing::ValuesIn(pauseplay::levels()));

} // namespace
