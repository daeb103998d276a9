#pragma once
// A level started from its scene and its board played from outside, the way
// a finger plays it: the swaps the board allows, found by trying each on the
// board and back; a swap dragged; frames stepped until the board takes input
// again. A lesson of the guided levels that asks for its action is played
// the way the player is shown (a tap, the tool button, the forced swap).
// Uses no test framework, so benchmarks share it.
#include "board/BaseBox.h"
#include "board/GameKernel.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "level/GameScene.h"
#include "level/TutorialSteps.h"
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

// A lesson's overlay is on the board.
inline bool lessonUp(const GameKernel* k)
{
    return k->boardRoot && k->boardRoot->getChildByName("grade_clip");
}

// The step of the level's guide drawn last (null: none).
inline const TutorialStep* lessonShown(const GameKernel* k)
{
    for (const TutorialStep& s : tutorialSteps()) {
        if (s.level == k->levelNumber && s.index == k->guideStep) {
            return &s;
        }
    }
    return nullptr;
}

// A finger down and up at a screen point, a frame each.
inline void tap(const engine::Vec2& at)
{
    director()->queueTouchBegan(0, at);
    director()->stepFrame();
    director()->queueTouchEnded(0, at);
    director()->stepFrame();
}

// Does what the lesson on the board asks for: a tap anywhere ends an
// information step, a tap on the spotlit tool button a tool step; a forced
// move is the swap between its hand cells (the last hand cell towards the
// gesture), or the aimed tool on its hand cell. False when no lesson of the
// table is up.
inline bool playLesson(GameKernel* k)
{
    const TutorialStep* step = lessonUp(k) ? lessonShown(k) : nullptr;
    if (!step) {
        return false;
    }
    switch (step->kind) {
    case TutorialStep::Info:
        tap(engine::Vec2(360, 640));
        return true;
    case TutorialStep::Tool: {
        engine::Node* button = k->toolButtons[step->tool];
        tap(button->getParent()->convertToWorldSpace(button->getPosition()));
        return true;
    }
    case TutorialStep::Forced: break;
    }
    const std::vector<engine::Vec2> hands = k->guideCells(step->index, 2);
    if (hands.empty()) {
        return false;
    }
    const engine::Vec2 last = hands.back();
    if (step->gesture == GameKernel::GuideGesture::Tap) {
        tap(k->boardRoot->convertToWorldSpace(k->getPoint(static_cast<int>(last.x), static_cast<int>(last.y))));
        return true;
    }
    // The neighbour the hand swipes to, dragged onto the last hand cell.
    const bool left = step->gesture == GameKernel::GuideGesture::Left;
    const int x = static_cast<int>(last.x) - (left ? 1 : 0);
    const int y = static_cast<int>(last.y) - (left ? 0 : 1);
    BaseBox* a = k->boxes[x][y];
    BaseBox* b = k->boxes[static_cast<int>(last.x)][static_cast<int>(last.y)];
    if (!a || !b) {
        return false;
    }
    drag(k, Swap{x, y, left ? 'd' : 'w', a, b, true});
    director()->stepFrame();
    return true;
}

// Steps frames until the board takes input or the level is decided: true;
// false after kMaxWaitForInput of neither. A lesson that is up when input
// comes on is played first. `eachFrame()` runs after every frame the level is
// still on.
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
            if (lessonUp(k) && playLesson(k)) {
                continue;
            }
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
