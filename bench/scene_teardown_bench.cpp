// Tearing a level scene down: a full level (board, display, top bar, pause
// column) that has run until the board takes input is replaced by an empty
// scene; the timed frame is the one in which the old scene leaves and is
// freed. And many boards freed at once with no frame in between (what a
// loading test or a pack check does): each node's destructor unschedules its
// timers while the dead timers of every board before it are still listed.
#include "board/GameKernel.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "level/GameScene.h"
#include "map/LevelScene.h"
#include "platform/Clock.h"
#include "platform/Log.h"

#include "../tests/support/GameAssets.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

engine::Director* director() { return engine::Director::getInstance(); }

void setUp()
{
    static bool done = false;
    if (!done) {
        platform::setLogQuiet(true);
        director()->reset();
        director()->setAnimationInterval(1.0 / 48);
        loadGameAssets();
        platform::Clock::setNow(platform::Clock::parse("2026-03-02 10:00:00"));
        done = true;
    }
}

size_t countNodes(const engine::Node* n)
{
    size_t count = 1;
    for (const engine::Node* c : n->getChildren()) {
        count += countNodes(c);
    }
    return count;
}

// Runs `level` until its board takes input; false if it never does.
bool runLevel(int level)
{
    LevelScene::curLevel = level;
    LevelScene::gameLose = false;
    GameScene::g_sceneType = 0;
    director()->replaceScene(GameScene::createScene());
    director()->stepFrame();
    auto* k = GameScene::myGameScene
                  ? dynamic_cast<GameKernel*>(GameScene::myGameScene->getChildByName("GameKernel"))
                  : nullptr;
    for (int i = 0; k && !k->canTouch && i < 48 * 30; ++i) {
        director()->stepFrame();
    }
    return k && k->canTouch;
}

// 1: a hand-made 7 x 8 board; 324: a full 9 x 11 board with 39 objects.
void BM_LevelSceneTeardown(benchmark::State& state)
{
    setUp();
    const int level = static_cast<int>(state.range(0));
    size_t nodes = 0;
    size_t timers = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!runLevel(level)) {
            state.SkipWithError("the level did not take input");
            break;
        }
        nodes = countNodes(director()->getRunningScene());
        timers = director()->getScheduler()->timerCount();
        engine::Scene* empty = engine::Scene::create();
        state.ResumeTiming();
        director()->replaceScene(empty);
        director()->stepFrame();
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["timers"] = static_cast<double>(timers);
}
BENCHMARK(BM_LevelSceneTeardown)->Arg(1)->Arg(324)->Unit(benchmark::kMicrosecond);

class BareKernel : public GameKernel {
public:
    void initUi() override {}
};

// The boards of levels 1..N, made without a frame, then freed together (timed).
void BM_BoardsFreedTogether(benchmark::State& state)
{
    setUp();
    const int count = static_cast<int>(state.range(0));
    srand48(1);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<engine::RefPtr<BareKernel>> boards;
        for (int level = 1; level <= count; ++level) {
            LevelScene::curLevel = level;
            boards.emplace_back(engine::createWithInit<BareKernel>());
        }
        engine::AutoreleasePool::getInstance().clear();
        state.ResumeTiming();
        boards.clear();
    }
    state.counters["s_per_board"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BoardsFreedTogether)->Arg(50)->Arg(100)->Arg(600)->Unit(benchmark::kMillisecond);

} // namespace
