// The busiest frame of a visit to the map, on the demo pack: a Saturday at
// level 22 after a lost level with a piece won, so the whole queue runs
// (daily claim and its display, the free spin with its prize, the piece
// reveal, the rate prompt, the weekend challenge's opening, the pre-level
// pop-up), then the video gift's show, all over the idle map with its pulses,
// particles and ticks. Each frame's CPU time is taken on this thread.
//   BM_MapVisit: one whole visit per iteration; busiest_frame_us is the
//     longest frame seen (goal: 1 ms of CPU), shown the queue's openings
//     that came up (7 for the whole queue).
#include "app/SDKUtil.h"
#include "app/TimeRecorder.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/store/PlayerStore.h"
#include "engine/ui/Button.h"
#include "map/DailyLayer.h"
#include "map/LevelScene.h"
#include "map/RateLayer.h"
#include "map/SpinLayer.h"
#include "map/WatchVideo.h"
#include "map/WeekReward.h"
#include "platform/Clock.h"
#include "platform/FrameQueue.h"
#include "platform/JavaSide.h"
#include "platform/Log.h"
#include "puzzle/PuzzleLayer.h"

#include "../tests/support/GameAssets.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <functional>

namespace {

constexpr double kFrame = 1.0 / 60;

engine::Director* director() { return engine::Director::getInstance(); }

double threadCpuMicros()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

struct Visit {
    double busiest = 0;
    int frames = 0;
    int shown = 0; // the pop-ups and the reveal that came up

    void frame()
    {
        const double start = threadCpuMicros();
        platform::JavaSide::deliverPending();
        director()->stepFrame();
        busiest = std::max(busiest, threadCpuMicros() - start);
        ++frames;
    }
    void run(double seconds)
    {
        for (double t = 0; t < seconds; t += kFrame) {
            frame();
        }
    }
    // Frames until `ready` holds (at most `seconds`).
    bool until(const std::function<bool()>& ready, double seconds = 3.0)
    {
        for (double t = 0; t < seconds && !ready(); t += kFrame) {
            frame();
        }
        const bool up = ready();
        shown += up ? 1 : 0;
        return up;
    }
    void tap(engine::Node* node)
    {
        if (!node) {
            return;
        }
        const engine::Size s = node->getContentSize();
        const engine::Vec2 p = node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
        director()->queueTouchBegan(1, p);
        frame();
        director()->queueTouchEnded(1, p);
        frame();
    }
};

void setUpOnce()
{
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    platform::setLogQuiet(true);
    platform::FrameQueue::shared().setFrameThread();
    platform::JavaSide::reset();
    platform::JavaSide::install();
    platform::JavaSideConfig c = platform::JavaSide::config();
    c.delivery = platform::DeliveryMode::Immediate;
    for (auto& [name, value] : c.switches) {
        value = 1;
    }
    c.switches["littlegame"] = 1;
    c.switches["showMarket"] = 1;
    platform::JavaSide::setConfig(c);
    SDKUtil::registerNatives(nullptr);
    director()->reset();
    director()->setAnimationInterval(kFrame);
    loadGameAssets();
    director()->runWithScene(engine::Scene::create());
    director()->stepFrame();
}

// A fresh saved game at level 22 on a Saturday, the level before lost and a piece won.
void freshDay()
{
    platform::Clock::setNow(platform::Clock::parse("2026-03-07 10:00:00"));
    auto& store = engine::PlayerStore::getInstance();
    for (const char* key : {"Daily_Open_Last_Date", "Daily_Reward_Last_Date", "Daily_Reward_Serial_Day", "SpinDay",
                            "SpinDate", "SpinTime", "NeedPopRate2", "has_aready_rate", "week-level", "week-time",
                            "week-reward1", "week-reward2", "Map_Video_Last_Date", "Map_Video_Num", "PiecesInf"}) {
        store.deleteValueForKey(key);
    }
    store.setIntegerForKey("maxlevel", 22);
    store.setIntegerForKey("coin", 0);
    PropSystem::resetInstance();
    LevelScene::popLayer = false;
    LevelScene::rewarding = false;
    LevelScene::tryPopSpin = true;
    LevelScene::popPuzzle = true;
    LevelScene::newPiecesIndex = 3;
    platform::JavaSide::clearJournal();
}

void visit(Visit& v)
{
    director()->replaceScene(LevelScene::createScene());
    v.frame();
    LevelScene* map = LevelScene::myLevelScene;
    auto up = [map](int tag) { return map->getChildByTag(tag); };

    // The daily reward: the claim and its display, then the close.
    if (v.until([&] { return up(LevelScene::kTagDaily) != nullptr; })) {
        auto* daily = static_cast<DailyLayer*>(up(LevelScene::kTagDaily));
        v.run(0.5);
        v.tap(daily->okButton);
        v.run(1.0);
        v.tap(daily->displayClaimButton.get());
    }
    // The wheel: the free spin, its prize, the claim, the close.
    if (v.until([&] { return up(LevelScene::kTagSpin) != nullptr; })) {
        auto* wheel = static_cast<SpinLayer*>(up(LevelScene::kTagSpin));
        v.run(0.5);
        v.tap(wheel->btnStart);
        v.run(3.5);
        v.tap(wheel->getChildByName("spin_claim"));
        v.run(0.5);
        v.tap(wheel->btnClose);
    }
    // The piece reveal, then the puzzle screen.
    if (v.until([&] { return map->claimButton != nullptr; })) {
        v.run(0.5);
        v.tap(map->claimButton);
    }
    if (v.until([&] { return up(LevelScene::kTagPuzzle) != nullptr; })) {
        v.run(0.5);
        static_cast<PuzzleLayer*>(up(LevelScene::kTagPuzzle))->close();
    }
    // The rate prompt, closed.
    if (v.until([&] { return up(LevelScene::kTagRate) != nullptr; })) {
        auto* rate = static_cast<RateLayer*>(up(LevelScene::kTagRate));
        v.run(0.5);
        v.tap(rate->closeButton);
    }
    // The weekend challenge's opening, then its go-on.
    if (v.until([&] { return up(LevelScene::kTagOffer) != nullptr; })) {
        auto* week = static_cast<WeekReward*>(up(LevelScene::kTagOffer));
        v.run(0.8);
        v.tap(week->btnGet);
    }
    // The pre-level pop-up at the queue's end.
    v.until([&] { return up(LevelScene::kTagPlay) != nullptr; });
    v.run(1.0);
    map->removeChildByTag(LevelScene::kTagPlay);
    LevelScene::popLayer = false;

    // The video gift: a video and its show, over the idle map.
    if (WatchVideo* gift = WatchVideo::create()) {
        map->addChild(gift, LevelScene::kPopupZ, LevelScene::kTagShop);
        v.run(0.3);
        v.tap(gift->btnVideo);
        platform::JavaSide::advance(1.0);
        v.run(3.5);
        if (map->getChildByTag(LevelScene::kTagShop)) {
            map->removeChildByTag(LevelScene::kTagShop);
        }
    }
    // The idle map with its pulses, particles and ticks.
    v.run(2.0);
}

void BM_MapVisit(benchmark::State& state)
{
    setUpOnce();
    double busiest = 0;
    int frames = 0;
    int shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        freshDay();
        state.ResumeTiming();
        Visit v;
        visit(v);
        busiest = std::max(busiest, v.busiest);
        frames = v.frames;
        shown = v.shown;
        state.PauseTiming();
        director()->replaceScene(engine::Scene::create());
        director()->stepFrame();
        state.ResumeTiming();
    }
    state.counters["busiest_frame_us"] = busiest;
    state.counters["frames"] = frames;
    // 7 when the whole queue ran: daily, wheel, reveal, puzzle, rate, weekend, pre-level.
    state.counters["shown"] = shown;
}
BENCHMARK(BM_MapVisit)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
