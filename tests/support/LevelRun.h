#pragma once
// Levels played one after another in one process, the way a player goes from
// level to level: each level scene replaces whatever runs, a matching swap is
// dragged whenever the board takes input, until the level is won or lost and
// the map is back. A level that does not end (a swap limit, no matching swap,
// a board that stays busy) is left for the map. Nothing is reset between
// levels, so what a level leaves behind adds up (memory checks, long runs).
//
// Needs loadGameAssets() and a director with a frame interval set; uses no
// test framework, so benchmarks share it.
#include "board/BaseBox.h"
#include "board/GameKernel.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "level/GameScene.h"
#include "map/LevelScene.h"

#include <random>
#include <vector>

class LevelRun {
public:
    // A board that takes no input for this long (simulated) is stuck.
    static constexpr double kMaxWaitForInput = 30;

    enum class Outcome { Ended, SwapLimit, NoSwap, Stuck, NotStarted };

    // Starts `level`, plays it with matching swaps (at most maxSwaps) and
    // returns with the map running.
    Outcome play(int level, int maxSwaps)
    {
        LevelScene::curLevel = level;
        LevelScene::gameLose = false;
        GameScene::g_sceneType = 0;
        m_scene = engine::RefPtr<engine::Scene>(GameScene::createScene());
        if (!m_scene) {
            return Outcome::NotStarted;
        }
        if (director()->getRunningScene()) {
            director()->replaceScene(m_scene.get());
        } else {
            director()->runWithScene(m_scene.get());
        }
        director()->stepFrame();
        GameKernel* k = GameScene::myGameScene && director()->getRunningScene() == m_scene.get()
                            ? dynamic_cast<GameKernel*>(GameScene::myGameScene->getChildByName("GameKernel"))
                            : nullptr;
        if (!k) {
            m_scene = nullptr;
            return Outcome::NotStarted;
        }
        engine::RefPtr<GameKernel> keep(k);
        std::mt19937 pick(static_cast<unsigned>(level) * 7919u);
        Outcome outcome = Outcome::SwapLimit;
        for (int swaps = 0; swaps < maxSwaps;) {
            if (!waitForInput(k)) {
                outcome = Outcome::Stuck;
                break;
            }
            if (over()) {
                outcome = Outcome::Ended;
                break;
            }
            std::vector<Swap> good = matchingSwaps(k);
            if (good.empty()) {
                outcome = Outcome::NoSwap;
                break;
            }
            drag(k, good[pick() % good.size()]);
            ++swaps;
        }
        if (outcome == Outcome::SwapLimit && waitForInput(k) && over()) {
            outcome = Outcome::Ended;
        }
        // A level that did not end is left for the map, as quitting it would.
        if (outcome != Outcome::Ended) {
            director()->replaceScene(LevelScene::createScene());
        }
        // Let the map settle in (its entry and the cover's fade).
        director()->stepSeconds(1.0);
        m_scene = nullptr;
        engine::AutoreleasePool::getInstance().clear();
        return outcome;
    }

private:
    struct Swap {
        int x, y;
        char dir;
    };

    static engine::Director* director() { return engine::Director::getInstance(); }

    bool over() const { return director()->getRunningScene() != m_scene.get(); }

    bool waitForInput(GameKernel* k)
    {
        const int frames = static_cast<int>(kMaxWaitForInput / director()->getAnimationInterval());
        for (int i = 0; i < frames; ++i) {
            director()->stepFrame();
            if (over() || k->canTouch) {
                return true;
            }
        }
        return false;
    }

    // Every swap that matches or combines, found by trying it on the board and back.
    static std::vector<Swap> matchingSwaps(GameKernel* k)
    {
        std::vector<Swap> good;
        for (int x = 0; x < k->cols; ++x) {
            for (int y = 0; y < k->rows; ++y) {
                if (!k->boxes[x][y] || k->cages[x][y] || k->bubbles[x][y]) {
                    continue;
                }
                for (char dir : {'d', 'w'}) {
                    BaseBox* a = k->boxes[x][y];
                    BaseBox* b = k->getBox2ByDirection(a, dir);
                    if (!b) {
                        continue;
                    }
                    bool combines = (a->special > 0 && b->special > 0) || (a->special == SPECIAL_COLOR && b->type <= 9) ||
                                    (b->special == SPECIAL_COLOR && a->type <= 9);
                    k->changeBoxWithBox(a, b);
                    bool matches = k->matchItem(a->x, a->y, false) || k->matchItem(b->x, b->y, false);
                    k->changeBoxWithBox(a, b);
                    if (combines || matches) {
                        good.push_back({x, y, dir});
                    }
                }
            }
        }
        return good;
    }

    static void drag(GameKernel* k, const Swap& s)
    {
        engine::Vec2 from = k->boardRoot->convertToWorldSpace(k->getPoint(s.x, s.y));
        engine::Vec2 d = s.dir == 'd' ? engine::Vec2(30, 0) : engine::Vec2(0, 30);
        director()->queueTouchBegan(0, from);
        director()->stepFrame();
        director()->queueTouchMoved(0, from + d);
        director()->stepFrame();
        director()->queueTouchEnded(0, from + d);
    }

    engine::RefPtr<engine::Scene> m_scene;
};
