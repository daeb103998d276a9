// Opening the carnival's mission-won pop-up on the demo pack: from create()
// (the layout and its timeline loaded, the win paid and the path moved on in
// one flush, the double asked) to the pop-up in a running scene after one
// headless frame. The quit confirmation's opening frame beside it.
#include "app/SDKUtil.h"
#include "carnival/Carnival.h"
#include "carnival/CarnivalExitLayer.h"
#include "carnival/CarnivalWinLayer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/store/PlayerStore.h"
#include "level/GameScene.h"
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
    Carnival::g_curLevel = 3;
    Carnival::m_isPlay = true;
    GameScene::g_sceneType = 1;
    engine::Scene* scene = engine::Scene::create();
    director()->runWithScene(scene);
    director()->stepFrame();
    return scene;
}

void tearDown()
{
    director()->reset();
    Carnival::m_isPlay = false;
    Carnival::m_playNext = false;
    GameScene::g_sceneType = 0;
    SDKUtil::resetForTests();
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

void BM_OpenCarnivalWinLayer(benchmark::State& state)
{
    openPopUp(state, [] { return CarnivalWinLayer::create(); });
}
BENCHMARK(BM_OpenCarnivalWinLayer)->Unit(benchmark::kMicrosecond);

void BM_OpenCarnivalExitLayer(benchmark::State& state)
{
    openPopUp(state, [] { return CarnivalExitLayer::create(); });
}
BENCHMARK(BM_OpenCarnivalExitLayer)->Unit(benchmark::kMicrosecond);

} // namespace
