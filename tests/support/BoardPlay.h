#pragma once
// A level started from its scene and its board played from outside, the way
// a finger plays it: the swaps the board allows, found by trying each on the
// board and back; a swap dragged; frames stepped until the board takes input
// again. Uses no test framework, so benchmarks share it.
#include "board/BaseBox.h"
#include "board/GameKernel.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "level/GameScene.h"
#include "map/LevelScene.h"

#include <vector>

namespace boardplay {

// A board that takes no input for this long (simulated seconds) is stuck.
// The longest wait is a won level's bonus phase: with 40 moves left it runs
// for about half a minute.
inline constexpr double kMaxWaitForInput = 120;

// The piece at (x, y) swapped with its neighbour to the right ('d') or above
// ('w'). The pieces are the board's until it next moves.
struct Swap {
    int x, y;
    char dir;
    BaseBox* a;
    BaseBox* b;
    bool matches; // the swap makes a run
};

// Two specials, or the colour bomb and a candy: the swap fires without a run.
inline bool combines(const BaseBox* a, const BaseBox* b)
{
    return (a->special > 0 && b->special > 0) || (a->special == SPECIAL_COLOR && b->type <= 9) ||
           (b->special == SPECIAL_COLOR && a->type <= 9);
}

// Every swap of a piece free to move (no cage, no bubble), column by column.
inline std::vector<Swap> swaps(GameKernel* k)
{
    std::vector<Swap> out;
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
                k->changeBoxWithBox(a, b);
                const bool matches = k->matchItem(a->x, a->y, false) || k->matchItem(b->x, b->y, false);
                k->changeBoxWithBox(a, b);
                out.push_back({x, y, dir, a, b, matches});
            }
        }
    }
    return out;
}

inline engine::Director* director() { return engine::Director::getInstance(); }

// The swap as a finger drags it: down on the piece, 30 points towards the
// neighbour, up.
inline void drag(GameKernel* k, const Swap& s)
{
    engine::Vec2 from = k->boardRoot->convertToWorldSpace(k->getPoint(s.x, s.y));
    engine::Vec2 to = from + (s.dir == 'd' ? engine::Vec2(30, 0) : engine::Vec2(0, 30));
    director()->queueTouchBegan(0, from);
    director()->stepFrame();
    director()->queueTouchMoved(0, to);
    director()->stepFrame();
    director()->queueTouchEnded(0, to);
}

// A level scene in place of whatever ran, one frame in, and its board (none
// when the level did not start). Both are held, so the board can be read
// after the level has gone.
struct StartedLevel {
    engine::RefPtr<engine::Scene> scene;
    engine::RefPtr<GameKernel> kernel;
};

inline StartedLevel startLevel(int level)
{
    LevelScene::curLevel = level;
    StartedLevel out;
    out.scene = engine::RefPtr<engine::Scene>(GameScene::createScene());
    if (!out.scene) {
        return out;
    }
    if (director()->getRunningScene()) {
        director()->replaceScene(out.scene.get());
    } else {
        director()->runWithScene(out.scene.get());
    }
    director()->stepFrame();
    if (GameScene::myGameScene && director()->getRunningScene() == out.scene.get()) {
        out.kernel = dynamic_cast<GameKernel*>(GameScene::myGameScene->getChildByName("GameKernel"));
    }
    return out;
}

// The level has been decided: its win or lose pop-up is up on the board, or
// `scene` no longer runs.
inline bool decided(const GameKernel* k, const engine::Scene* scene)
{
    return director()->getRunningScene() != scene || k->endingShown();
}

// Steps frames until the board takes input or the level is decided: true;
// false after kMaxWaitForInput of neither. `eachFrame()` runs after every
// frame the level is still on.
template <class EachFrame>
bool waitForInput(GameKernel* k, const engine::Scene* scene, EachFrame eachFrame)
{
    const int frames = static_cast<int>(kMaxWaitForInput / director()->getAnimationInterval());
    for (int i = 0; i < frames; ++i) {
        director()->stepFrame();
        if (decided(k, scene)) {
            return true;
        }
        eachFrame();
        if (k->canTouch) {
            return true;
        }
    }
    return false;
}

inline bool waitForInput(GameKernel* k, const engine::Scene* scene)
{
    return waitForInput(k, scene, [] {});
}

} // namespace boardplay
