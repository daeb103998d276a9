// The feature levels of the pack can be won within their own moves by a
// player who always plays the move the idle hint would show (its strong
// grade first, then any valid move). Each level is played ten times with a
// different draw; at least half of the runs must win.
#include "support/BoardPlay.h"
#include "support/LevelPlayFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int kRuns = 10;
constexpr int kMaxSwaps = 80;

enum class Outcome { WON, LOST, STUCK };

class HintWinTest : public LevelPlayTest<::testing::TestWithParam<int>> {
protected:
    // Plays the level by the hint's choice until it ends.
    Outcome playByHint(int level, long seed, int& moves)
    {
        platform::LogCapture cap;
        srand48(seed);
        platform::Clock::setNow(platform::Clock::parse("2026-03-02 10:00:00") + seed * 3917);
        boardplay::StartedLevel played = boardplay::startLevel(level);
        engine::Scene* scene = played.scene.get();
        GameKernel* k = played.kernel.get();
        if (!scene || !k) {
            return Outcome::STUCK;
        }
        moves = 0;
        Outcome outcome = Outcome::STUCK;
        for (int swap = 0; swap <= kMaxSwaps; ++swap) {
            if (!boardplay::waitForInput(k, scene)) {
                break;
            }
            if (boardplay::decided(k, scene)) {
                outcome = Outcome::LOST;
                for (const std::string& line : cap.lines()) {
                    if (line.find(" won: ") != std::string::npos) {
                        outcome = Outcome::WON;
                    }
                }
                break;
            }
            BaseBox* a = nullptr;
            BaseBox* b = nullptr;
            if (!k->findMove(2, a, b) && !k->findMove(1, a, b)) {
                break;
            }
            boardplay::Swap s{a->x, a->y, b->x > a->x ? 'd' : 'w', a, b, true};
            boardplay::drag(k, s);
            ++moves;
        }
        director()->reset();
        director()->setAnimationInterval(kFrame);
        engine::AutoreleasePool::getInstance().clear();
        return outcome;
    }
};

TEST_P(HintWinTest, HalfTheRunsWinWithinTheLevelsMoves)
{
    const int level = GetParam();
    int wins = 0;
    std::string runs;
    for (int run = 1; run <= kRuns; ++run) {
        int moves = 0;
        const Outcome o = playByHint(level, run, moves);
        wins += o == Outcome::WON;
        runs += std::string(o == Outcome::WON ? " won" : o == Outcome::LOST ? " lost" : " stuck") + "@" +
                std::to_string(moves);
    }
    EXPECT_GE(wins, kRuns / 2) << "level " << level << ":" << runs;
}

INSTANTIATE_TEST_SUITE_P(FeatureLevels, HintWinTest, ::testing::Values(14, 15, 16, 17, 21, 22));

} // namespace
