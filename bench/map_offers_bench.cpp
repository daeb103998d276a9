// The map's gift packs and rate prompt on the demo pack: each pop-up's
// opening frame (from create(), the layout loaded and built and the switch
// asked, to the pop-up in the running map after one headless frame), and the
// frame of each pay-out (the grant with its flush into a memory store and the
// show's first pieces). Goals: 2 ms of CPU for an opening, 1 ms for a frame.
#include "app/LifeSystem.h"
#include "app/PropSystem.h"
#include "engine/scene/Director.h"
#include "map/LevelScene.h"
#include "map/RateLayer.h"
#include "map/EasterOffer.h"
#include "map/SuperLayer.h"
#include "platform/JavaSide.h"

#include "support/MapBench.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

engine::Director* director() { return engine::Director::getInstance(); }

// The map running on the demo pack, with the Java side answering nothing until asked.
LevelScene* map()
{
    [[maybe_unused]] static LevelScene* const started = mapbench::startOnMap("2026-03-02 10:00:00");
    [[maybe_unused]] static LifeSystem* const lives = LifeSystem::getInstance();
    return LevelScene::myLevelScene;
}

// Takes the pop-up off the map again and forgets what it asked, outside the timing.
void clearMap(benchmark::State& state, LevelScene* m)
{
    state.PauseTiming();
    mapbench::clearPopups(m);
    state.ResumeTiming();
}

void openEach(benchmark::State& state, int tag, const std::function<engine::Node*()>& create)
{
    LevelScene* m = map();
    for (auto _ : state) {
        engine::Node* popup = create();
        if (!popup) {
            state.SkipWithError("the pop-up could not be made");
            break;
        }
        m->addChild(popup, 500, tag);
        director()->stepFrame();
        benchmark::DoNotOptimize(popup);
        clearMap(state, m);
    }
}

void BM_OpenSpecialOffer(benchmark::State& state)
{
    openEach(state, 10005, [] { return SpecialOffer::create(); });
}
BENCHMARK(BM_OpenSpecialOffer)->Unit(benchmark::kMicrosecond);

void BM_OpenSuperLayer(benchmark::State& state)
{
    openEach(state, 10005, [] { return SuperLayer::create(); });
}
BENCHMARK(BM_OpenSuperLayer)->Unit(benchmark::kMicrosecond);

void BM_OpenRateLayer(benchmark::State& state)
{
    openEach(state, 10008, [] { return RateLayer::create(); });
}
BENCHMARK(BM_OpenRateLayer)->Unit(benchmark::kMicrosecond);

// The buy: the grant saved, the curtain and the first prize step, one frame.
void BM_BuySpecialOffer(benchmark::State& state)
{
    LevelScene* m = map();
    for (auto _ : state) {
        state.PauseTiming();
        SpecialOffer* pack = SpecialOffer::create();
        m->addChild(pack, 500, 10005);
        director()->stepFrame();
        state.ResumeTiming();
        pack->getReward();
        director()->stepFrame();
        clearMap(state, m);
    }
}
BENCHMARK(BM_BuySpecialOffer)->Unit(benchmark::kMicrosecond);

// The store page reported: the curtain, the burst and the coin picture, one frame.
void BM_RateShowStart(benchmark::State& state)
{
    LevelScene* m = map();
    for (auto _ : state) {
        state.PauseTiming();
        RateLayer* rate = RateLayer::create();
        m->addChild(rate, 500, 10008);
        director()->stepFrame();
        state.ResumeTiming();
        rate->getReward();
        director()->stepFrame();
        clearMap(state, m);
    }
}
BENCHMARK(BM_RateShowStart)->Unit(benchmark::kMicrosecond);

} // namespace
