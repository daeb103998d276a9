// Opening the shops on the demo pack: from create() (layout load and build,
// with setTools for the item shop) to the pop-up in a running scene after one
// headless frame, then removed again untimed. The switch and video questions
// go to the Java side stand-in, which answers nothing until asked to.
#include "engine/scene/Director.h"
#include "map/LevelScene.h"
#include "map/PoorLayer.h"
#include "map/PropLayer.h"
#include "map/ShopLayer.h"
#include "platform/JavaSide.h"

#include "support/MapBench.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

engine::Director* director() { return engine::Director::getInstance(); }

LevelScene* g_map = nullptr;

void setUp()
{
    static bool done = false;
    if (!done) {
        mapbench::startHeadless("2026-03-02 10:00:00", 1.0 / 48, mapbench::FrameThread::Leave);
        g_map = mapbench::runBareMap();
        done = true;
    }
}

void openEach(benchmark::State& state, const std::function<engine::Node*()>& open)
{
    setUp();
    for (auto _ : state) {
        engine::Node* popup = open();
        if (!popup) {
            state.SkipWithError("the pop-up could not be made");
            break;
        }
        g_map->addChild(popup, 500, 10002);
        director()->stepFrame();
        state.PauseTiming();
        popup->removeFromParent();
        platform::JavaSide::clearJournal();
        director()->stepFrame();
        state.ResumeTiming();
    }
}

void BM_OpenShopLayer(benchmark::State& state)
{
    openEach(state, [] { return ShopLayer::create(); });
}
BENCHMARK(BM_OpenShopLayer)->Unit(benchmark::kMicrosecond);

void BM_OpenPoorLayer(benchmark::State& state)
{
    openEach(state, [] { return PoorLayer::create(); });
}
BENCHMARK(BM_OpenPoorLayer)->Unit(benchmark::kMicrosecond);

// The in-level tool offer (its coin bar, both panels, two questions).
void BM_OpenPropLayerTool(benchmark::State& state)
{
    openEach(state, [] {
        PropLayer* p = PropLayer::create();
        if (p) {
            p->setTools(2);
        }
        return p;
    });
}
BENCHMARK(BM_OpenPropLayerTool)->Unit(benchmark::kMicrosecond);

// The pre-level booster offer.
void BM_OpenPropLayerBooster(benchmark::State& state)
{
    openEach(state, [] {
        PropLayer* p = PropLayer::create();
        if (p) {
            p->setTools(1, [](int) {});
        }
        return p;
    });
}
BENCHMARK(BM_OpenPropLayerBooster)->Unit(benchmark::kMicrosecond);

} // namespace
