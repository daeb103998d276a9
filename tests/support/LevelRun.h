#pragma once
// Levels played one after another in one process, the way a player goes from
// level to level: each level scene replaces whatever runs, a matching swap is
// dragged whenever the board takes input, until the level is won or lost;
// then the map replaces the level and its ending pop-up, as the pop-up's way
// back does. A level that does not end (a swap limit, no matching swap, a
// board that stays busy) is left for the map too. Nothing is reset between
// levels, so what a level leaves behind adds up (memory checks, long runs).
//
// Needs loadGameAssets() and a director with a frame interval set; uses no
// test framework, so benchmarks share it.
#include "BoardPlay.h"

#include <random>
#include <vector>

class LevelRun {
public:
    enum class Outcome { Ended, SwapLimit, NoSwap, Stuck, NotStarted };

    // Starts `level`, plays it with matching swaps (at most maxSwaps) and
    // returns with the map running.
    Outcome play(int level, int maxSwaps)
    {
        LevelScene::gameLose = false;
        GameScene::g_sceneType = 0;
        m_level = boardplay::startLevel(level);
        if (!m_level.kernel) {
            m_level = {};
            return Outcome::NotStarted;
        }
        GameKernel* k = m_level.kernel.get();
        std::mt19937 pick(static_cast<unsigned>(level) * 7919u);
        Outcome outcome = Outcome::SwapLimit;
        for (int swaps = 0; swaps < maxSwaps;) {
            if (!boardplay::waitForInput(k, m_level.scene.get())) {
                outcome = Outcome::Stuck;
                break;
            }
            if (over()) {
                outcome = Outcome::Ended;
                break;
            }
            std::vector<boardplay::Swap> good;
            for (const boardplay::Swap& s : boardplay::swaps(k)) {
                if (s.matches || boardplay::combines(s.a, s.b)) {
                    good.push_back(s);
                }
            }
            if (good.empty()) {
                outcome = Outcome::NoSwap;
                break;
            }
            boardplay::drag(k, good[pick() % good.size()]);
            ++swaps;
        }
        if (outcome == Outcome::SwapLimit && boardplay::waitForInput(k, m_level.scene.get()) && over()) {
            outcome = Outcome::Ended;
        }
        // A decided level is left from its pop-up, one that did not end as
        // quitting it would: either way for the map.
        if (director()->getRunningScene() == m_level.scene.get()) {
            director()->replaceScene(LevelScene::createScene());
        }
        // Let the map settle in (its entry and the cover's fade).
        director()->stepSeconds(1.0);
        m_level = {};
        engine::AutoreleasePool::getInstance().clear();
        return outcome;
    }

private:
    static engine::Director* director() { return engine::Director::getInstance(); }

    bool over() const { return boardplay::decided(m_level.kernel.get(), m_level.scene.get()); }

    boardplay::StartedLevel m_level;
};
