// Building a carnival mission's board: the variant drawn, its map read and
// its values checked, the objects placed, the first fill and the carnival
// display; the board is freed outside the timing.
#include "carnival/Carnival.h"
#include "carnival/CarnivalGame.h"
#include "engine/scene/Director.h"
#include "level/GameScene.h"
#include "platform/Log.h"

#include "../tests/support/GameAssets.h"

#include <benchmark/benchmark.h>

namespace {

void setUpAssets()
{
    static bool done = false;
    if (!done) {
        platform::setLogQuiet(true);
        engine::Director::getInstance()->reset();
        loadGameAssets();
        done = true;
    }
    GameScene::g_sceneType = 1;
}

// One mission, again and again (the variants drawn as they come).
void BM_CarnivalMissionBuild(benchmark::State& state)
{
    setUpAssets();
    Carnival::g_curLevel = static_cast<int>(state.range(0));
    srand48(1);
    for (auto _ : state) {
        CarnivalGame* k = CarnivalGame::create();
        if (!k) {
            state.SkipWithError("the mission did not start");
            break;
        }
        benchmark::DoNotOptimize(k->boxes[0][0]);
        state.PauseTiming();
        engine::AutoreleasePool::getInstance().clear();
        state.ResumeTiming();
    }
}
// 1: the smallest boards; 8: the largest, with the most blockers.
BENCHMARK(BM_CarnivalMissionBuild)->Arg(1)->Arg(5)->Arg(8)->Unit(benchmark::kMicrosecond);

} // namespace
