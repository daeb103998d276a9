// Opening the pre-level pop-up on the map of the demo pack: from create()
// (layout load and build, slot set-up, the switch questions) to the pop-up in
// the running scene after one headless frame. Three openings: a level with
// every slot open, a hard level, and the opening that unlocks a slot (its
// grant and flush, the show on the map).
#include "app/PropSystem.h"
#include "app/TargetUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Ref.h"
#include "engine/store/PlayerStore.h"
#include "level/PlayLayer.h"
#include "map/LevelScene.h"
#include "platform/JavaSide.h"

#include "support/MapBench.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

engine::Director* director() { return engine::Director::getInstance(); }
engine::PlayerStore& store() { return engine::PlayerStore::getInstance(); }

LevelScene* g_map = nullptr;

void setUp()
{
    static bool done = false;
    if (done) {
        return;
    }
    mapbench::startHeadless("2026-03-02 10:00:00", 1.0 / 48, mapbench::FrameThread::Leave);
    g_map = mapbench::runBareMap();
    done = true;
}

int hardLevel()
{
    TargetUtils** levels = TargetUtils::getLevels();
    for (int i = 0; i < TargetUtils::kLevelCount; ++i) {
        if (levels[i] && levels[i]->hard) {
            return i + 1;
        }
    }
    return 1;
}

// Everything the opening left on the map goes, and the answers it asked for are dropped.
void clearMap()
{
    mapbench::removePopups(g_map);
    platform::JavaSide::deliverPending();
    platform::JavaSide::clearJournal();
    director()->stepFrame();
    engine::AutoreleasePool::getInstance().clear();
}

enum Opening { kOpen = 0, kHard = 1, kUnlock = 2 };

void BM_OpenPlayLayer(benchmark::State& state)
{
    setUp();
    const auto opening = static_cast<Opening>(state.range(0));
    const int level = opening == kHard ? hardLevel() : opening == kUnlock ? 18 : 30;
    for (auto _ : state) {
        state.PauseTiming();
        const bool open = opening != kUnlock;
        for (int i = 1; i <= 3; ++i) {
            store().setBoolForKey("out_tool_grade_" + std::to_string(i), open);
        }
        store().setIntegerForKey("maxlevel", level);
        LevelScene::curLevel = level;
        LevelScene::popLayer = true;
        state.ResumeTiming();

        PlayLayer* layer = PlayLayer::create();
        g_map->addChild(layer, PlayLayer::kZ, PlayLayer::kTag);
        director()->stepFrame();
        benchmark::DoNotOptimize(layer);

        state.PauseTiming();
        clearMap();
        LevelScene::rewarding = false;
        state.ResumeTiming();
    }
    state.SetLabel(opening == kOpen ? "every slot open" : opening == kHard ? "hard level" : "unlock of slot 1");
}

BENCHMARK(BM_OpenPlayLayer)->Arg(kOpen)->Arg(kHard)->Arg(kUnlock)->Unit(benchmark::kMicrosecond);

} // namespace
