// The demo pack while levels are played: a few levels of each kind (plain,
// blockers, duel, and a board seeded with every special) played from the level
// scene with its display, swap after swap; not one line may say that a file
// of the pack cannot be opened or is unusable.
#include "support/BoardPlay.h"
#include "support/LevelPlayFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSwapsPerLevel = 25;

using boardplay::Swap;

enum class Kind { PLAIN, BLOCKERS, DUEL, EVERY_SPECIAL };

struct Case {
    int level;
    Kind kind;
};

// What the played levels showed, summed over the whole table.
struct Seen {
    int comets = 0;     // square specials built (each flies a comet)
    int litStars = 0;
    int specialsFired = 0;
};

class PackPlayTest : public LevelPlayTest<> {
protected:
    // Steps until input is back or the level has ended, counting the comets
    // that set off; false when neither comes.
    bool waitForInput(engine::Scene* scene, GameKernel* k, Seen& seen)
    {
        return boardplay::waitForInput(k, scene, [&] {
            if (k->boardRoot->getChildByName("fly_sp") && !cometInFlight) {
                ++seen.comets;
            }
            cometInFlight = k->boardRoot->getChildByName("fly_sp") != nullptr;
        });
    }

    // A swap that matches or fires a special, specials first; false when none.
    static bool pickSwap(GameKernel* k, std::mt19937& rng, Swap& picked)
    {
        std::vector<Swap> firing, matching;
        for (const Swap& s : boardplay::swaps(k)) {
            const BaseBox* a = s.a;
            const BaseBox* b = s.b;
            bool fires = a->special > 0 || b->special > 0;
            if (fires && (s.matches || (a->special > 0 && b->special > 0) || a->special == SPECIAL_COLOR ||
                          b->special == SPECIAL_COLOR)) {
                firing.push_back(s);
            } else if (s.matches) {
                matching.push_back(s);
            }
        }
        const auto& from = firing.empty() ? matching : firing;
        if (from.empty()) {
            return false;
        }
        picked = from[rng() % from.size()];
        return true;
    }

    // Every special on plain candies of the fresh board, so each one fires.
    static void seedEverySpecial(GameKernel* k)
    {
        const int kinds[] = {SPECIAL_ROW, SPECIAL_COLUMN, SPECIAL_AREA, SPECIAL_COLOR};
        int next = 0;
        for (int y = 1; y < k->rows && next < 8; y += 2) {
            for (int x = 1; x < k->cols && next < 8; x += 3) {
                BaseBox* b = k->boxes[x][y];
                if (b && b->special == SPECIAL_NONE && b->type >= 1 && b->type <= 6 && !k->cages[x][y] &&
                    !k->bubbles[x][y]) {
                    b->setSpecial(kinds[next++ % 4]);
                }
            }
        }
    }

    static bool hasBlockers(const GameKernel* k)
    {
        for (int x = 0; x < k->cols; ++x) {
            for (int y = 0; y < k->rows; ++y) {
                if (k->obstacles[x][y] || k->cages[x][y] || k->bubbles[x][y] || k->floors[x][y]) {
                    return true;
                }
            }
        }
        return false;
    }

    // Plays the level; every log line about the pack goes to `packLines`.
    void play(const Case& c, Seen& seen, std::map<std::string, int>& packLines)
    {
        SCOPED_TRACE("level " + std::to_string(c.level));
        platform::LogCapture cap;
        boardplay::StartedLevel played = boardplay::startLevel(c.level);
        engine::Scene* scene = played.scene.get();
        ASSERT_TRUE(scene);
        ASSERT_NE(GameScene::myGameScene, nullptr);
        GameKernel* k = played.kernel.get();
        ASSERT_NE(k, nullptr);
        std::mt19937 rng(static_cast<unsigned>(c.level) * 7919u);
        if (c.kind == Kind::DUEL) {
            // The duel's opening and one swap; the turns after it are the
            // duel's own flow, which this test does not follow.
            bool ready = waitForInput(scene, k, seen);
            EXPECT_TRUE(k->isDuel) << "not a duel";
            Swap s{};
            if (ready && pickSwap(k, rng, s)) {
                boardplay::drag(k, s);
                waitForInput(scene, k, seen);
            }
        } else {
            ASSERT_TRUE(waitForInput(scene, k, seen)) << "input never came on";
        }
        if (c.kind == Kind::BLOCKERS) {
            EXPECT_TRUE(hasBlockers(k)) << "no blocker on the board";
        }
        if (c.kind == Kind::EVERY_SPECIAL) {
            seedEverySpecial(k);
        }

        cometInFlight = false;
        const int swaps = c.kind == Kind::DUEL ? 0 : kSwapsPerLevel;
        for (int swap = 0; swap < swaps && !boardplay::decided(k, scene); ++swap) {
            Swap s{};
            if (!pickSwap(k, rng, s)) {
                break;
            }
            if (s.a->special > 0 || s.b->special > 0) {
                ++seen.specialsFired;
            }
            boardplay::drag(k, s);
            ASSERT_TRUE(waitForInput(scene, k, seen)) << "input stayed off after swap " << swap;
        }
        seen.litStars += k->starCount;
        for (const std::string& line : cap.lines()) {
            if (line.find("cannot open") != std::string::npos || line.find("unusable") != std::string::npos ||
                line.find("not found under") != std::string::npos) {
                ++packLines["level " + std::to_string(c.level) + ": " + line];
            }
        }
        director()->reset();
        director()->setAnimationInterval(kFrame);
        engine::AutoreleasePool::getInstance().clear();
    }

    bool cometInFlight = false;
};

TEST_F(PackPlayTest, EveryKindOfLevelFindsEveryFileItLoads)
{
    const Case cases[] = {
        {1, Kind::PLAIN},          {2, Kind::PLAIN},         {13, Kind::PLAIN},
        {6, Kind::BLOCKERS},       {19, Kind::BLOCKERS},     {20, Kind::BLOCKERS},
        {24, Kind::DUEL},          {49, Kind::DUEL},
        {3, Kind::EVERY_SPECIAL},  {14, Kind::EVERY_SPECIAL},
    };
    Seen seen;
    std::map<std::string, int> packLines;
    for (const Case& c : cases) {
        play(c, seen, packLines);
    }
    for (const auto& [line, n] : packLines) {
        ADD_FAILURE() << n << "x " << line;
    }
    // The run reached the effects the pack must carry.
    EXPECT_GT(seen.comets, 0) << "no square special was built";
    EXPECT_GT(seen.litStars, 0) << "no star was lit";
    EXPECT_GT(seen.specialsFired, 4) << "the specials were not fired";
}

} // namespace
