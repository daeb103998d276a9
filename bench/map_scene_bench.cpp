// The map scene on the demo pack, at level 300 with everything on: every
// bottom button with its badges, a weekend challenge running, the week keys
// and spin times set, every switch answering yes at once.
//   BM_MapBuild: LevelScene::createScene() to the end of its first frame
//     (the previous map's teardown is outside the timing). Goal: 5 ms of CPU.
//   BM_MapIdleFrame: one frame of the idle map (its tickers and actions, no
//     pop-up). Goal: 1 ms of CPU.
#include "app/TimeManager.h"
#include "app/TimeRecorder.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/store/PlayerStore.h"
#include "map/LevelScene.h"
#include "platform/JavaSide.h"

#include "support/MapBench.h"

#include <benchmark/benchmark.h>

namespace {

engine::Director* director() { return engine::Director::getInstance(); }

// A saved game at level 300 on a Saturday with a challenge from level 290.
void setUpOnce()
{
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    // The Java side answers at once, with every switch on.
    mapbench::startHeadless("2026-03-07 10:00:00", 1.0 / 48, mapbench::FrameThread::Take,
                            [](platform::JavaSideConfig& c) {
                                c.delivery = platform::DeliveryMode::Immediate;
                                for (auto& [name, value] : c.switches) {
                                    value = 1;
                                }
                            });
    auto& store = engine::PlayerStore::getInstance();
    store.setIntegerForKey("maxlevel", 300);
    store.setIntegerForKey("week-level", 290);
    store.setIntegerForKey("week-time", 100000);
    TimeRecorder::recordCurrentDate("WeekRecordDate");
    TimeRecorder::recordCurrentTime("WeekRecordTime");
    TimeManager::instance->saveSpinDay();
    store.setIntegerForKey("SpinTime", TimeManager::instance->getCurrentTime() - 600);
    director()->runWithScene(engine::Scene::create());
    director()->stepFrame();
}

// Every queue flag off, so each build opens what a later visit would.
void quietFlags()
{
    LevelScene::popDaily = false;
    LevelScene::popSpin = false;
    LevelScene::popRate = false;
    LevelScene::popWeek = false;
    LevelScene::popPuzzle = false;
    platform::JavaSide::clearJournal();
}

void BM_MapBuild(benchmark::State& state)
{
    setUpOnce();
    for (auto _ : state) {
        engine::Scene* scene = LevelScene::createScene();
        director()->replaceScene(scene);
        director()->stepFrame();
        benchmark::DoNotOptimize(scene);
        state.PauseTiming();
        director()->replaceScene(engine::Scene::create());
        director()->stepFrame();
        quietFlags();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MapBuild)->Unit(benchmark::kMicrosecond);

void BM_MapIdleFrame(benchmark::State& state)
{
    setUpOnce();
    director()->replaceScene(LevelScene::createScene());
    director()->stepFrame();
    // Past the cover and the first queue run; whatever pop-up it opened goes.
    director()->stepSeconds(2.0);
    LevelScene* map = LevelScene::myLevelScene;
    for (int tag = LevelScene::kTagPlay; tag <= LevelScene::kTagSpare; ++tag) {
        if (engine::Node* popup = map->getChildByTag(tag)) {
            popup->removeFromParent();
        }
    }
    LevelScene::popLayer = false;
    for (auto _ : state) {
        director()->stepFrame();
    }
    benchmark::DoNotOptimize(map);
    director()->replaceScene(engine::Scene::create());
    director()->stepFrame();
}
BENCHMARK(BM_MapIdleFrame)->Unit(benchmark::kMicrosecond);

} // namespace
