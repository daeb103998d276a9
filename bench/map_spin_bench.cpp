// The prize wheel on the map, on the demo pack, headless: its opening frame
// (from create(), the layout and timeline loaded, the readiness read and the
// buttons armed, to the wheel in the running scene after one frame) and a
// frame while it turns (the ease-out turn, the spinning loop of the
// timeline, the pop-in's tail and the one-second tick; a stop with its prize
// and save falls on one frame in 144). Goals: 2 ms and 1 ms of CPU.
#include "engine/scene/Director.h"
#include "map/LevelScene.h"
#include "map/SpinLayer.h"
#include "platform/JavaSide.h"

#include "support/MapBench.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

engine::Director* director() { return engine::Director::getInstance(); }

// The map running on the demo pack, with the Java side answering nothing until asked.
LevelScene* map()
{
    [[maybe_unused]] static LevelScene* const started = mapbench::startOnMap("2026-03-02 10:00:00");
    return LevelScene::myLevelScene;
}

void clearMap(LevelScene* m)
{
    mapbench::removePopups(m);
    director()->stepFrame();
    platform::JavaSide::clearJournal();
    platform::JavaSide::deliverPending();
}

void BM_OpenSpinLayer(benchmark::State& state)
{
    LevelScene* m = map();
    for (auto _ : state) {
        SpinLayer* wheel = SpinLayer::create();
        m->addChild(wheel, 500, LevelScene::kTagSpin);
        director()->stepFrame();
        benchmark::DoNotOptimize(wheel);
        state.PauseTiming();
        clearMap(m);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenSpinLayer)->Unit(benchmark::kMicrosecond);

void BM_SpinTurningFrame(benchmark::State& state)
{
    LevelScene* m = map();
    SpinLayer* wheel = SpinLayer::create();
    m->addChild(wheel, 500, LevelScene::kTagSpin);
    director()->stepFrame();
    int64_t spins = 0;
    for (auto _ : state) {
        if (!wheel->spinning()) {
            ++spins;
            state.PauseTiming();
            // The last stop's prize goes; the next spin is the free one again.
            std::vector<engine::Node*> prize;
            for (engine::Node* child : wheel->getChildren()) {
                if (child->getLocalZOrder() >= 20) {
                    prize.push_back(child);
                }
            }
            for (engine::Node* child : prize) {
                child->removeFromParent();
            }
            wheel->freeSpinReady = true;
            wheel->spin();
            state.ResumeTiming();
        }
        director()->stepFrame();
    }
    // About one spin in 144 frames shows the wheel really turned and stopped.
    state.counters["frames_per_spin"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / static_cast<double>(spins > 0 ? spins : 1));
    clearMap(m);
}
BENCHMARK(BM_SpinTurningFrame)->Unit(benchmark::kMicrosecond);

} // namespace
