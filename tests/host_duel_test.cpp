// A duel started from the host, read from outside: once its opening is over
// the top bar shows the owned cells ("p : o", player first) and the goal, and
// the board's tiles are what the count says.
#include <gtest/gtest.h>

#include "support/HostRun.h"

#include "app/TargetUtils.h"
#include "board/BoardTypes.h"
#include "engine/assets/FileUtils.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace {

using nlohmann::json;

// The first duel of the pack's catalogue (0 when there is none).
int firstDuel()
{
    engine::FileUtils::getInstance().setAssetRoot(PRALINOR_SOURCE_DIR "/assets");
    TargetUtils** levels = TargetUtils::getLevels();
    int found = 0;
    for (int i = 0; i < TargetUtils::kLevelCount && !found; ++i) {
        if (levels[i] && levels[i]->mode == MODE_DUEL) {
            found = i + 1;
        }
    }
    TargetUtils::destroy();
    return found;
}

// Every node of the dump, depth first.
void walk(const json& node, const std::function<void(const json&)>& visit)
{
    if (!node.is_object()) {
        return;
    }
    visit(node);
    if (auto it = node.find("children"); it != node.end() && it->is_array()) {
        for (const json& c : *it) {
            walk(c, visit);
        }
    }
}

} // namespace

TEST(HostDuel, TheOpeningShowsTheCountsOnTheTopBar)
{
    const int level = firstDuel();
    ASSERT_NE(level, 0) << "the pack has a duel";
    HostRun host("host_duel_test");
    const std::string script = host.file("play.txt", "at 8\ndump " + host.path("dump.json") + "\nquit\n");
    ASSERT_EQ(host.run({"--level", std::to_string(level), "--script", script, "--log", host.path("run.log")}), 0);
    const std::string log = host.read("run.log");
    EXPECT_NE(log.find("Start Level:normal-" + std::to_string(level)), std::string::npos);
    EXPECT_EQ(log.find("can not start"), std::string::npos);

    const json dump = host.readJson("dump.json");
    ASSERT_FALSE(dump.is_discarded());
    std::string score, goal;
    int player = 0, opponent = 0;
    walk(dump, [&](const json& n) {
        const std::string name = n.value("name", "");
        if (name == "duel_score") {
            score = n.value("text", "");
        } else if (name == "duel_goal") {
            goal = n.value("text", "");
        } else if (name == "pk2") {
            ++player;
        } else if (name == "pk1") {
            ++opponent;
        }
    });
    EXPECT_EQ(score, std::to_string(player) + " : " + std::to_string(opponent));
    EXPECT_FALSE(goal.empty());
    EXPECT_GT(std::stoi(goal.empty() ? "0" : goal), 0);
}
