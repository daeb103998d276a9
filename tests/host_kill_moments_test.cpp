// The host killed at random moments (seeded, so every run kills at the same
// ones) around a win and around a revive purchase. Whatever the moment, the
// store holds all of the grant or none of it, never half and never twice, and
// it holds it exactly when the journal shows the grant's report.
#include <gtest/gtest.h>

#include "support/KillRun.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {

constexpr int kWinLevel = 40;
constexpr int kLoseLevel = 41;
constexpr int kCoins = 100;
constexpr int kMoments = 20;
constexpr unsigned kSeed = 20261227;

const std::string kPlay = std::string("waitfor \"Start Level:normal-\"\nat 11\n") + KillRun::kFastMove + "\n";
const std::string kLost = "waitfor \"you are Lose\" 5\n";
const char* const kBuy = "wait 2\ntapnode fuhuo/bg/btnBuy\n";

std::string at(double seconds)
{
    char line[48];
    std::snprintf(line, sizeof line, "at %.3f\n", seconds);
    return line;
}

// When the last run's `waitfor TEXT` saw it, in simulated seconds; -1 when it did not.
double seenAt(const std::string& log, const std::string& text)
{
    std::smatch m;
    const std::regex seen("waitfor " + text + ": seen at ([0-9.]+) s");
    return std::regex_search(log, m, seen) ? std::stod(m[1]) : -1;
}

class KillMoments : public ::testing::Test {
protected:
    void SetUp() override
    {
        k.useFastLevels({{kWinLevel, KillRun::Ending::Win}, {kLoseLevel, KillRun::Ending::Lose}});
    }
    void seed(int level)
    {
        for (const char* end : {"", "-wal", "-shm", "-journal"}) {
            std::filesystem::remove(k.storePath() + end);
        }
        k.seed([level](engine::PlayerStore& s) {
            s.setIntegerForKey("coin", kCoins);
            s.setIntegerForKey("maxlevel", level);
            s.setIntegerForKey("failTimes", 0);
            s.setIntegerForKey("rescueTimes", 0);
        });
    }
    // The moments, spread over a second either side of the grant.
    std::vector<double> moments(double grant) const
    {
        std::mt19937 random(kSeed);
        std::uniform_real_distribution<double> around(grant - 1.0, grant + 1.0);
        std::vector<double> out;
        for (int i = 0; i < kMoments; ++i) {
            out.push_back(around(random));
        }
        return out;
    }
    // How many UMSaveProps reports of the last run had `what` as their way (its second argument).
    size_t reports(const std::string& what) const
    {
        size_t n = 0;
        for (const nlohmann::json& j : k.journal()) {
            n += j.is_object() && j.value("method", "") == "UMSaveProps" && j.contains("args") &&
                 j["args"].size() > 1 && j["args"][1] == what;
        }
        return n;
    }

    // How many times the last run reported level `level` unlocked (a level's start reports its own).
    size_t unlocks(int level) const
    {
        size_t n = 0;
        for (const nlohmann::json& j : k.journal()) {
            n += j.is_object() && j.value("method", "") == "UnlockStage" && j.contains("args") &&
                 j["args"].size() > 1 && j["args"][1] == level;
        }
        return n;
    }

    KillRun k{std::string("host_kill_moments_test-") +
              ::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(KillMoments, AWinIsKeptWholeOrNotAtAll)
{
    seed(kWinLevel);
    k.run({"--level", "40"}, kPlay + "waitfor UnlockStage 15\nkill\n");
    const double grant = seenAt(k.log(), "UnlockStage");
    ASSERT_GT(grant, 11) << k.log();

    int kept = 0;
    int lost = 0;
    for (double moment : moments(grant)) {
        SCOPED_TRACE(moment);
        seed(kWinLevel);
        const KillRun::Result r = k.run({"--level", "40"}, kPlay + at(moment) + "kill\n");
        ASSERT_TRUE(r.killed) << r.code << "\n" << r.output;
        EXPECT_FALSE(HostRun::sanitizerReport(r.output)) << r.output;
        const size_t unlocked = unlocks(kWinLevel + 1);
        ASSERT_LE(unlocked, 1u);
        if (unlocked == 1) {
            ++kept;
            EXPECT_EQ(k.storedInt("lv-star-40"), 3);
            EXPECT_EQ(k.storedInt("maxlevel"), kWinLevel + 1);
            EXPECT_EQ(k.storedInt("coin"), kCoins + 3);
            EXPECT_EQ(reports("stage"), 1u);
        } else {
            ++lost;
            EXPECT_EQ(k.stored("lv-star-40"), "");
            EXPECT_EQ(k.storedInt("maxlevel"), kWinLevel);
            EXPECT_EQ(k.storedInt("coin"), kCoins);
            EXPECT_EQ(reports("stage"), 0u);
        }
        EXPECT_EQ(k.storedInt("failTimes"), 0);
    }
    // The moments fall on both sides of the grant.
    EXPECT_GT(kept, 0);
    EXPECT_GT(lost, 0);
}

TEST_F(KillMoments, ARevivePurchaseIsKeptWholeOrNotAtAll)
{
    seed(kLoseLevel);
    k.run({"--level", "41"}, kPlay + kLost + "kill\n");
    const double lose = seenAt(k.log(), "you are Lose");
    ASSERT_GT(lose, 11) << k.log();
    const double tap = lose + 2;

    int kept = 0;
    int lost = 0;
    for (double moment : moments(tap)) {
        SCOPED_TRACE(moment);
        seed(kLoseLevel);
        // Before the tap the kill comes while the offer waits; after it, while the moves are added or play goes on.
        const std::string script = kPlay + kLost + (moment < tap ? "" : kBuy) + at(moment) + "kill\n";
        const KillRun::Result r = k.run({"--level", "41"}, script);
        ASSERT_TRUE(r.killed) << r.code << "\n" << r.output;
        EXPECT_FALSE(HostRun::sanitizerReport(r.output)) << r.output;
        const size_t paid = reports("other");
        ASSERT_LE(paid, 1u);
        if (paid == 1) {
            ++kept;
            EXPECT_EQ(k.storedInt("coin"), kCoins - 35);
            EXPECT_EQ(k.storedInt("rescueTimes"), 1);
        } else {
            ++lost;
            EXPECT_EQ(k.storedInt("coin"), kCoins);
            EXPECT_EQ(k.storedInt("rescueTimes"), 0);
        }
        EXPECT_EQ(k.storedInt("failTimes"), 0);
    }
    EXPECT_GT(kept, 0);
    EXPECT_GT(lost, 0);
}

} // namespace
