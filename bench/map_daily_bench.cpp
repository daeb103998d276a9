// The daily reward on the map, on the demo pack: its opening frame (create()
// with the layout, the streak, the calendar and the video question, then the
// pop-up's first headless frame; goal 2 ms of CPU) and the busiest frame of
// the claim's prize display, from the tap to the display's end (goal 1 ms).
#include "app/TimeRecorder.h"
#include "engine/scene/Director.h"
#include "engine/store/PlayerStore.h"
#include "map/DailyLayer.h"
#include "map/LevelScene.h"
#include "platform/JavaSide.h"

#include "support/MapBench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

namespace {

engine::Director* director() { return engine::Director::getInstance(); }

// The map running on the demo pack at level 12, the Java side answering only when told.
LevelScene* map()
{
    [[maybe_unused]] static LevelScene* const started = mapbench::startOnMap("2026-03-02 10:00:00");
    return LevelScene::myLevelScene;
}

// A day of the streak still to claim: yesterday was day 3.
void unclaimedDay()
{
    auto& store = engine::PlayerStore::getInstance();
    store.setIntegerForKey("maxlevel", 12);
    store.setIntegerForKey(DailyLayer::kSerialKey, 3);
    store.setIntegerForKey(DailyLayer::kRewardDateKey, TimeRecorder::getCurrentStamp() - 1);
}

// CPU seconds of this thread.
double cpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

engine::Vec2 centreOf(engine::Node* n)
{
    const engine::Size s = n->getContentSize();
    return n->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
}

void BM_OpenDailyLayer(benchmark::State& state)
{
    LevelScene* m = map();
    for (auto _ : state) {
        state.PauseTiming();
        unclaimedDay();
        state.ResumeTiming();
        DailyLayer* layer = DailyLayer::create();
        m->addChild(layer, 500, 10003);
        director()->stepFrame();
        benchmark::DoNotOptimize(layer);
        state.PauseTiming();
        mapbench::clearPopups(m);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenDailyLayer)->Unit(benchmark::kMicrosecond);

// Each iteration reports the CPU time of its slowest frame, from the claim
// tap's release to the pop-up gone (the display's pay-out and its fade included).
void BM_DailyClaimDisplayBusiestFrame(benchmark::State& state)
{
    LevelScene* m = map();
    constexpr int kFrames = 60; // 1.25 s at 48 frames a second
    int claims = 0;
    for (auto _ : state) {
        unclaimedDay();
        DailyLayer* layer = DailyLayer::create();
        m->addChild(layer, 500, 10003);
        director()->stepFrames(20);
        platform::JavaSide::deliverPending();
        director()->stepFrame();
        const engine::Vec2 ok = centreOf(layer->okButton);
        director()->queueTouchBegan(1, ok);
        director()->stepFrame();
        director()->queueTouchEnded(1, ok);

        double busiest = 0;
        for (int f = 0; f < kFrames; ++f) {
            if (f == 20 && layer->displayClaimButton) {
                const engine::Vec2 at = centreOf(layer->displayClaimButton.get());
                director()->queueTouchBegan(2, at);
                director()->queueTouchEnded(2, at);
            }
            const double start = cpuNow();
            director()->stepFrame();
            busiest = std::max(busiest, cpuNow() - start);
        }
        state.SetIterationTime(busiest);
        claims += engine::PlayerStore::getInstance().getIntegerForKey(DailyLayer::kSerialKey, 0) == 4;
        mapbench::clearPopups(m);
    }
    // Each iteration's claim went through (day 4 of the streak stored).
    state.counters["claimed"] = benchmark::Counter(claims, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DailyClaimDisplayBusiestFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
