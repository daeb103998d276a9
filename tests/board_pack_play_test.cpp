// The demo pack while levels are played: a few levels of each kind (plain,
// blockers, duel, and a board seeded with every special) played from the level
// scene with its display, swap after swap; not one line may say that a file
// of the pack cannot be opened or is unusable.
#include "support/GameAssets.h"

#include "board/BaseBox.h"
#include "board/GameKernel.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "level/GameScene.h"
#include "map/LevelScene.h"
#include "platform/Clock.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kFrame = 1.0 / 48;
constexpr int kMaxFramesPerSwap = 30 * 48;
constexpr int kSwapsPerLevel = 25;

engine::Director* director() { return engine::Director::getInstance(); }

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

class PackPlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setLogQuiet(true);
        director()->reset();
        director()->setAnimationInterval(kFrame);
        loadGameAssets();
        platform::Clock::setNow(platform::Clock::parse("2026-03-02 10:00:00"));
        LevelScene::myLevelScene = nullptr;
        LevelScene::gameLose = false;
        GameScene::g_sceneType = 0;
    }
    void TearDown() override
    {
        director()->reset();
        dropGameAssets();
        platform::Clock::useRealTime();
        platform::setLogQuiet(false);
    }

    // Steps until input is back or the level has ended; false when neither comes.
    bool waitForInput(engine::Scene* scene, GameKernel* k, Seen& seen)
    {
        for (int f = 0; f < kMaxFramesPerSwap; ++f) {
            director()->stepFrame();
            if (director()->getRunningScene() != scene) {
                return true;
            }
            if (k->boardRoot->getChildByName("fly_sp") && !cometInFlight) {
                ++seen.comets;
            }
            cometInFlight = k->boardRoot->getChildByName("fly_sp") != nullptr;
            if (k->canTouch) {
                return true;
            }
        }
        return false;
    }

    // A swap that matches or fires a special, specials first; false when none.
    static bool pickSwap(GameKernel* k, std::mt19937& rng, int& sx, int& sy, char& sdir)
    {
        std::vector<std::tuple<int, int, char>> firing, matching;
        for (int x = 0; x < k->cols; ++x) {
            for (int y = 0; y < k->rows; ++y) {
                BaseBox* a = k->boxes[x][y];
                if (!a || k->cages[x][y] || k->bubbles[x][y]) {
                    continue;
                }
                for (char dir : {'d', 'w'}) {
                    BaseBox* b = k->getBox2ByDirection(a, dir);
                    if (!b) {
                        continue;
                    }
                    bool fires = a->special > 0 || b->special > 0;
                    k->changeBoxWithBox(a, b);
                    bool matches = k->matchItem(a->x, a->y, false) || k->matchItem(b->x, b->y, false);
                    k->changeBoxWithBox(a, b);
                    if (fires && (matches || (a->special > 0 && b->special > 0) || a->special == SPECIAL_COLOR ||
                                  b->special == SPECIAL_COLOR)) {
                        firing.emplace_back(x, y, dir);
                    } else if (matches) {
                        matching.emplace_back(x, y, dir);
                    }
                }
            }
        }
        const auto& from = firing.empty() ? matching : firing;
        if (from.empty()) {
            return false;
        }
        std::tie(sx, sy, sdir) = from[rng() % from.size()];
        return true;
    }

    static void dragSwap(GameKernel* k, int x, int y, char dir)
    {
        engine::Vec2 from = k->boardRoot->convertToWorldSpace(k->getPoint(x, y));
        engine::Vec2 to = from + (dir == 'd' ? engine::Vec2(30, 0) : engine::Vec2(0, 30));
        director()->queueTouchBegan(0, from);
        director()->stepFrame();
        director()->queueTouchMoved(0, to);
        director()->stepFrame();
        director()->queueTouchEnded(0, to);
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
        LevelScene::curLevel = c.level;
        engine::RefPtr<engine::Scene> scene(GameScene::createScene());
        ASSERT_TRUE(scene);
        director()->runWithScene(scene.get());
        director()->stepFrame();
        ASSERT_NE(GameScene::myGameScene, nullptr);
        auto* k = dynamic_cast<GameKernel*>(GameScene::myGameScene->getChildByName("GameKernel"));
        ASSERT_NE(k, nullptr);
        engine::RefPtr<GameKernel> keep(k);
        std::mt19937 rng(static_cast<unsigned>(c.level) * 7919u);
        if (c.kind == Kind::DUEL) {
            // The duel's opening and one swap; the turns after it are the
            // duel's own flow, which this test does not follow.
            bool ready = waitForInput(scene.get(), k, seen);
            EXPECT_TRUE(k->isDuel) << "not a duel";
            int x = 0, y = 0;
            char dir = 'd';
            if (ready && pickSwap(k, rng, x, y, dir)) {
                dragSwap(k, x, y, dir);
                waitForInput(scene.get(), k, seen);
            }
        } else {
            ASSERT_TRUE(waitForInput(scene.get(), k, seen)) << "input never came on";
        }
        if (c.kind == Kind::BLOCKERS) {
            EXPECT_TRUE(hasBlockers(k)) << "no blocker on the board";
        }
        if (c.kind == Kind::EVERY_SPECIAL) {
            seedEverySpecial(k);
        }

        cometInFlight = false;
        const int swaps = c.kind == Kind::DUEL ? 0 : kSwapsPerLevel;
        for (int swap = 0; swap < swaps && director()->getRunningScene() == scene.get(); ++swap) {
            int x = 0, y = 0;
            char dir = 'd';
            if (!pickSwap(k, rng, x, y, dir)) {
                break;
            }
            if (k->boxes[x][y]->special > 0 || k->getBox2ByDirection(k->boxes[x][y], dir)->special > 0) {
                ++seen.specialsFired;
            }
            dragSwap(k, x, y, dir);
            ASSERT_TRUE(waitForInput(scene.get(), k, seen)) << "input stayed off after swap " << swap;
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
        {25, Kind::DUEL},          {50, Kind::DUEL},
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
