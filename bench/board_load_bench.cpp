// Starting a level's board: the catalogue record, reading and parsing the
// level's TMX map, placing its objects and the first fill (no head-up display).
#include "board/BaseBox.h"
#include "board/GameKernel.h"
#include "engine/scene/Director.h"
#include "map/LevelScene.h"
#include "platform/Log.h"

#include "../tests/support/GameAssets.h"

#include <benchmark/benchmark.h>

namespace {

class BenchKernel : public GameKernel {
public:
    void initUi() override {}
};

void setUpAssets()
{
    static bool done = false;
    if (!done) {
        platform::setLogQuiet(true);
        engine::Director::getInstance()->reset();
        loadGameAssets();
        done = true;
    }
}

// One level, again and again; the board is freed outside the timing.
void BM_LevelLoad(benchmark::State& state)
{
    setUpAssets();
    const int level = static_cast<int>(state.range(0));
    srand48(1);
    for (auto _ : state) {
        LevelScene::curLevel = level;
        BenchKernel* k = engine::createWithInit<BenchKernel>();
        if (!k) {
            state.SkipWithError("the level did not start");
            break;
        }
        benchmark::DoNotOptimize(k->boxes[0][0]);
        state.PauseTiming();
        engine::AutoreleasePool::getInstance().clear();
        state.ResumeTiming();
    }
}
// 1: a hand-made 7 x 8 board; 324: a full 9 x 11 board with 39 objects; 600: the last level.
BENCHMARK(BM_LevelLoad)->Arg(1)->Arg(324)->Arg(600)->Unit(benchmark::kMicrosecond);

// Every level of the pack once per iteration (the mean over the pack is the figure / 600).
void BM_LevelLoadWholePack(benchmark::State& state)
{
    setUpAssets();
    srand48(1);
    for (auto _ : state) {
        for (int level = 1; level <= TargetUtils::kLevelCount; ++level) {
            LevelScene::curLevel = level;
            benchmark::DoNotOptimize(engine::createWithInit<BenchKernel>());
        }
        state.PauseTiming();
        engine::AutoreleasePool::getInstance().clear();
        state.ResumeTiming();
    }
    state.counters["s_per_level"] = benchmark::Counter(
        static_cast<double>(TargetUtils::kLevelCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LevelLoadWholePack)->Unit(benchmark::kMillisecond);

} // namespace
