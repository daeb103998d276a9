// Opening the lives pop-ups on the map, as a player meets them: from
// create() (the layout loaded and built, the daily count read, the video
// question asked) to the pop-up in the running scene after one headless
// frame, on the demo pack. Goal: 2 ms of CPU each.
#include "engine/scene/Director.h"
#include "map/LevelScene.h"
#include "map/LibaoLayer.h"
#include "map/LifeLayer.h"
#include "platform/JavaSide.h"

#include "support/MapBench.h"

#include <benchmark/benchmark.h>

namespace {

engine::Director* director() { return engine::Director::getInstance(); }

// The map running on the demo pack, with the Java side answering nothing until asked.
LevelScene* map()
{
    [[maybe_unused]] static LevelScene* const started = mapbench::startOnMap("2026-03-02 10:00:00");
    return LevelScene::myLevelScene;
}

// Takes every pop-up off the map again, outside the timing.
void clearMap(benchmark::State& state, LevelScene* m)
{
    state.PauseTiming();
    mapbench::removePopups(m); // an untaken pack leaves a lives pop-up: that goes too
    mapbench::removePopups(m);
    director()->stepFrame();
    platform::JavaSide::clearJournal();
    platform::JavaSide::deliverPending();
    state.ResumeTiming();
}

void BM_OpenLifeLayer(benchmark::State& state)
{
    LevelScene* m = map();
    for (auto _ : state) {
        LifeLayer* layer = LifeLayer::create();
        m->addChild(layer, 500, 10002);
        director()->stepFrame();
        benchmark::DoNotOptimize(layer);
        clearMap(state, m);
    }
}
BENCHMARK(BM_OpenLifeLayer)->Unit(benchmark::kMicrosecond);

void BM_OpenLibaoLayer(benchmark::State& state)
{
    LevelScene* m = map();
    for (auto _ : state) {
        LibaoLayer* pack = LibaoLayer::create();
        m->addChild(pack, 500, 10005);
        director()->stepFrame();
        benchmark::DoNotOptimize(pack);
        clearMap(state, m);
    }
}
BENCHMARK(BM_OpenLibaoLayer)->Unit(benchmark::kMicrosecond);

} // namespace
