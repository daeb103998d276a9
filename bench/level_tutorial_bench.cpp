// Opening each of the lessons' three overlays on its real level: the step
// function (its checks, its text from "Grade.xml", the overlay's holes,
// panel, hand and touch gate) and one headless frame of the running level
// scene. The aim: at most 2 ms CPU each.
//
//   BM_OpenLesson/3    the forced move (level 3, a board of 8 x 9)
//   BM_OpenLesson/14   the information step (level 14: every cell a hole)
//   BM_OpenLesson/9    the tool spotlight (level 9, the tool already given)
#include "tests/support/BoardPlay.h"
#include "tests/support/GameAssets.h"

#include "board/GameKernel.h"
#include "engine/scene/Director.h"
#include "engine/store/PlayerStore.h"
#include "platform/Log.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

engine::Director* director() { return engine::Director::getInstance(); }

// The overlay's nodes, whichever template made them.
void clearLesson(GameKernel* k)
{
    for (const char* name : {"grade_clip", "grade_hand", "grade_cicle", "grade_panel"}) {
        while (k->boardRoot->getChildByName(name)) {
            k->boardRoot->removeChildByName(name);
        }
    }
    while (k->getChildByName("grade_tap")) {
        k->removeChildByName("grade_tap");
    }
}

void BM_OpenLesson(benchmark::State& state)
{
    const int level = static_cast<int>(state.range(0));
    platform::setLogQuiet(true);
    director()->reset();
    director()->setAnimationInterval(1.0 / 60);
    loadGameAssets();
    srand48(7);
    engine::PlayerStore::getInstance().setBoolForKey("grade_tool_0", true);
    boardplay::StartedLevel played = boardplay::startLevel(level);
    GameKernel* k = played.kernel.get();
    for (int f = 0; k && f < 10 * 60 && !k->canTouch; ++f) {
        director()->stepFrame();
    }
    const TutorialStep* step = tutorialStepAt(level, 0);
    if (!k || !k->canTouch || !step) {
        state.SkipWithError("the level does not start");
        dropGameAssets();
        platform::setLogQuiet(false);
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        clearLesson(k);
        director()->stepFrame();
        k->guideStep = step->counter;
        k->guideActive = false;
        state.ResumeTiming();
        k->runGuideStep(step->key);
        director()->stepFrame();
    }
    if (!boardplay::lessonUp(k)) {
        state.SkipWithError("the lesson did not open");
    }
    played = {};
    director()->reset();
    dropGameAssets();
    platform::setLogQuiet(false);
}

} // namespace

BENCHMARK(BM_OpenLesson)->Arg(3)->Arg(14)->Arg(9)->Unit(benchmark::kMillisecond);
