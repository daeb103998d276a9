// The carnival hub on the demo pack, after winning mission 8 with ads on (the
// busiest hub there is: the marker over the won mission, the path's last
// gift ahead, the retry and play offers asked for).
//
// BM_BuildHub: the hub scene built and shown for one frame (layout, coin
// panel, path art, marker, buttons). Goal: 5 ms of CPU.
// BM_BusiestFrame: one frame of the marker's jump in which the countdown
// ticks, the coins roll and the ring and the particles of the jump run.
// Goal: 1 ms.
#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "app/TimeRecorder.h"
#include "carnival/Carnival.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/store/PlayerStore.h"
#include "platform/Clock.h"
#include "platform/FrameQueue.h"
#include "platform/JavaSide.h"
#include "platform/Log.h"

#include "../tests/support/GameAssets.h"

#include <benchmark/benchmark.h>

namespace {

engine::Director* director() { return engine::Director::getInstance(); }

void setUp()
{
    static bool done = false;
    if (done) {
        return;
    }
    platform::setLogQuiet(true);
    platform::FrameQueue::shared().setFrameThread();
    platform::JavaSide::reset();
    platform::JavaSide::install();
    platform::JavaSideConfig c = platform::JavaSide::config();
    c.delivery = platform::DeliveryMode::Immediate;
    platform::JavaSide::setConfig(c);
    SDKUtil::registerNatives(nullptr);
    director()->reset();
    director()->setAnimationInterval(1.0 / 60);
    loadGameAssets();
    platform::Clock::setNow(platform::Clock::parse("2026-03-02 10:00:00"));
    TimeRecorder::recordCurrentDate(Carnival::kDateKey);
    director()->runWithScene(engine::Scene::create());
    director()->stepFrame();
    done = true;
}

void wonMission8()
{
    Carnival::m_isPlay = true;
    Carnival::m_playNext = true;
    Carnival::g_curLevel = 8;
    engine::PlayerStore::getInstance().setIntegerForKey(Carnival::kLevelKey, 9);
}

void BM_BuildHub(benchmark::State& state)
{
    setUp();
    for (auto _ : state) {
        wonMission8();
        director()->replaceScene(Carnival::createScene());
        director()->stepFrame();
    }
}
BENCHMARK(BM_BuildHub)->Unit(benchmark::kMicrosecond);

void BM_BusiestFrame(benchmark::State& state)
{
    setUp();
    int coins = PropSystem::getInstance()->coin;
    for (auto _ : state) {
        state.PauseTiming();
        wonMission8();
        director()->replaceScene(Carnival::createScene());
        director()->stepSeconds(1.45); // the jump's ring grows, its particles fly, the cover is gone
        Carnival* hub = nullptr;
        for (engine::Node* n : director()->getRunningScene()->getChildren()) {
            hub = hub ? hub : dynamic_cast<Carnival*>(n);
        }
        PropSystem::getInstance()->coin = (coins += 3000);
        state.ResumeTiming();
        if (hub) {
            hub->update(1);
            hub->updataCoin(0.05f);
        }
        director()->stepFrame();
    }
}
BENCHMARK(BM_BusiestFrame)->Unit(benchmark::kMicrosecond)->Iterations(300);

} // namespace
