// Opening the level's ending pop-ups on the demo pack: from create() (the
// layout loaded and built, the win recorded with setData, or the lose
// pop-up's lives bar laid out) to the pop-up in a running scene after one
// headless frame. Goal: 2 ms of CPU each.
#include "app/LifeSystem.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/store/PlayerStore.h"
#include "level/LoseLayer.h"
#include "level/WinLayer.h"
#include "map/LevelScene.h"
#include "platform/Clock.h"
#include "platform/Log.h"

#include "../tests/support/GameAssets.h"

#include <benchmark/benchmark.h>

namespace {

engine::Director* director() { return engine::Director::getInstance(); }

engine::Scene* setUp()
{
    platform::setLogQuiet(true);
    director()->reset();
    director()->setAnimationInterval(1.0 / 48);
    loadGameAssets();
    platform::Clock::setNow(platform::Clock::parse("2026-03-02 10:00:00"));
    // A replay below the highest level: every win records the same way.
    engine::PlayerStore::getInstance().setIntegerForKey("maxlevel", 30);
    engine::Scene* scene = engine::Scene::create();
    director()->runWithScene(scene);
    director()->stepFrame();
    return scene;
}

void tearDown()
{
    director()->reset();
    LifeSystem::resetForTests();
    dropGameAssets();
    platform::setLogQuiet(false);
}

template <class Open>
void openPopUp(benchmark::State& state, Open open)
{
    engine::Scene* scene = setUp();
    for (auto _ : state) {
        engine::Node* popUp = open();
        if (!popUp) {
            state.SkipWithError("the pop-up was not made");
            break;
        }
        scene->addChild(popUp, 500);
        director()->stepFrame();
        state.PauseTiming();
        popUp->removeFromParent();
        director()->stepFrame();
        state.ResumeTiming();
    }
    tearDown();
}

void BM_OpenWinLayer(benchmark::State& state)
{
    openPopUp(state, [] {
        LevelScene::curLevel = 20;
        WinLayer* win = WinLayer::create();
        if (win) {
            win->setData(3, 5000);
        }
        return win;
    });
}
BENCHMARK(BM_OpenWinLayer)->Unit(benchmark::kMicrosecond);

void BM_OpenLoseLayer(benchmark::State& state)
{
    openPopUp(state, [] {
        LevelScene::curLevel = 20;
        return LoseLayer::create();
    });
}
BENCHMARK(BM_OpenLoseLayer)->Unit(benchmark::kMicrosecond);

} // namespace
