// The map's top bar and side buttons on the demo pack, at level 60 with
// everything on: both packs pulsing with their stars, the weekend button
// counting down, the carnival button wobbling with its armature, the video
// gift, lives refilling and coins rolling.
//
// BM_BuildBar: the column, carnival, bar and video gift built and shown for
// one frame. BM_BusiestTick: one frame in which all three of the bar's ticks
// fall (lives and weekend countdowns, the coin roll, the wheel countdown),
// each changing what it shows. Goal: 1 ms of CPU for the busiest frame.
#include "app/LifeSystem.h"
#include "app/PropSystem.h"
#include "app/TimeManager.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/store/PlayerStore.h"
#include "engine/ui/Button.h"
#include "map/LevelScene.h"
#include "platform/JavaSide.h"

#include "support/MapBench.h"

#include <benchmark/benchmark.h>

namespace {

engine::Director* director() { return engine::Director::getInstance(); }

void setUp()
{
    static bool done = false;
    if (done) {
        return;
    }
    // The Java side answers at once.
    mapbench::startHeadless("2026-03-02 10:00:00", 1.0 / 60, mapbench::FrameThread::Take,
                            [](platform::JavaSideConfig& c) { c.delivery = platform::DeliveryMode::Immediate; });
    auto& store = engine::PlayerStore::getInstance();
    store.setIntegerForKey("maxlevel", 60);
    store.setIntegerForKey("life", 3);
    store.setIntegerForKey("carnival-ticket", 3);
    TimeManager::instance->saveSpinDay();
    director()->runWithScene(engine::Scene::create());
    director()->stepFrame();
    done = true;
}

// A map with only the bar and side buttons, built as the map builds them.
LevelScene* buildBar()
{
    auto* m = new LevelScene();
    m->engine::Layer::init();
    m->autorelease();
    LevelScene::myLevelScene = m;
    m->winSize = director()->getVisibleSize();
    m->maxLevel = 60;
    m->spinButton = engine::ui::Button::create("level/btn_spin.png");
    m->addChild(m->spinButton, 19);
    auto* strip = engine::Sprite::create();
    m->spinButton->addChild(strip, 3);
    m->spinCountdownLabel = engine::Label::createWithTTF("", "fonts/jianti.TTF", 20);
    strip->addChild(m->spinCountdownLabel);
    m->initGift();
    m->initJnh();
    m->initTop();
    m->initVideo();
    m->schedule(&LevelScene::updata, 1.0f);
    m->schedule(&LevelScene::updataCoin, 0.05f);
    m->schedule(&LevelScene::updateSpinTime, 1.0f);
    m->updateSpinTime(0);
    return m;
}

void BM_BuildBar(benchmark::State& state)
{
    setUp();
    for (auto _ : state) {
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(buildBar());
        director()->replaceScene(scene);
        director()->stepFrame();
    }
}
BENCHMARK(BM_BuildBar)->Unit(benchmark::kMicrosecond);

void BM_BusiestTick(benchmark::State& state)
{
    setUp();
    engine::Scene* scene = engine::Scene::create();
    LevelScene* m = buildBar();
    scene->addChild(m);
    director()->replaceScene(scene);
    director()->stepSeconds(3.0); // the pop-ins over, the loops running
    LifeSystem* lives = LifeSystem::getInstance();
    const int now = TimeManager::instance->getCurrentTime();
    m->freeSpinReady = false;
    m->videoSpinReady = false;
    int coins = PropSystem::getInstance()->coin;
    for (auto _ : state) {
        state.PauseTiming();
        lives->isTimeOne = true;
        lives->timeNow = 1 + (lives->timeNow % 1000);
        m->weekSecondsLeft = m->weekSecondsLeft > 1 ? m->weekSecondsLeft : 48 * 3600;
        PropSystem::getInstance()->coin = (coins += 3000);
        m->spinTime = now - 100 - (coins / 3000) % 2000;
        state.ResumeTiming();
        m->updata(1);
        m->updataCoin(0.05f);
        m->updateSpinTime(1);
        director()->stepFrame();
    }
}
BENCHMARK(BM_BusiestTick)->Unit(benchmark::kMicrosecond);

} // namespace
