// The video gift and the weekend challenge on the map, as a player meets
// them, on the demo pack: each pop-up's opening (create(), the layout built,
// the day's count or the challenge read, the first tick, to the end of one
// headless frame; goal 2 ms of CPU) and the busiest frame of each show (the
// fifth video's three prizes with their bursts, and goal 2's second prize
// popping in over the panel; goal 1 ms).
#include "app/SDKUtil.h"
#include "app/TimeRecorder.h"
#include "engine/scene/Director.h"
#include "engine/store/PlayerStore.h"
#include "engine/ui/Layout.h"
#include "map/LevelScene.h"
#include "map/WatchVideo.h"
#include "map/WeekReward.h"
#include "platform/JavaSide.h"

#include "support/MapBench.h"

#include <benchmark/benchmark.h>

namespace {

engine::Director* director() { return engine::Director::getInstance(); }

// The map running on the demo pack, the Java side answering when released.
LevelScene* map()
{
    [[maybe_unused]] static LevelScene* const started = mapbench::startOnMap("2026-03-07 10:00:00");
    return LevelScene::myLevelScene;
}

// Takes every pop-up (and a video curtain) away again, outside the timing.
void clearMap(benchmark::State& state, LevelScene* m)
{
    state.PauseTiming();
    mapbench::removePopups(m);
    if (engine::ui::Layout* curtain = SDKUtil::getInstance()->curtain) {
        curtain->removeFromParent();
    }
    LevelScene::rewarding = false;
    LevelScene::popLayer = false;
    director()->stepFrame();
    platform::JavaSide::deliverPending();
    platform::JavaSide::clearJournal();
    state.ResumeTiming();
}

void tapCentre(engine::Node* n)
{
    const engine::Size s = n->getContentSize();
    const engine::Vec2 p = n->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
    director()->queueTouchBegan(1, p);
    director()->stepFrame();
    director()->queueTouchEnded(1, p);
    director()->stepFrame();
}

// The show's pictures on a pop-up (its children at z).
size_t shown(engine::Node* popup, int z)
{
    size_t n = 0;
    for (engine::Node* c : popup->getChildren()) {
        n += c->getLocalZOrder() == z ? 1 : 0;
    }
    return n;
}

void seedWeek(LevelScene* m)
{
    auto& s = engine::PlayerStore::getInstance();
    s.setIntegerForKey("week-level", 30);
    s.setIntegerForKey("maxlevel", 47);
    s.setBoolForKey("week-reward1", false);
    s.setBoolForKey("week-reward2", false);
    m->weekSecondsLeft = 100000;
}

void BM_OpenWatchVideo(benchmark::State& state)
{
    LevelScene* m = map();
    for (auto _ : state) {
        WatchVideo* w = WatchVideo::create();
        m->addChild(w, 500, 10001);
        director()->stepFrame();
        benchmark::DoNotOptimize(w);
        clearMap(state, m);
    }
}
BENCHMARK(BM_OpenWatchVideo)->Unit(benchmark::kMicrosecond);

void BM_OpenWeekReward(benchmark::State& state)
{
    LevelScene* m = map();
    seedWeek(m);
    for (auto _ : state) {
        WeekReward* w = WeekReward::create();
        m->addChild(w, 500, 10005);
        director()->stepFrame();
        benchmark::DoNotOptimize(w);
        clearMap(state, m);
    }
}
BENCHMARK(BM_OpenWeekReward)->Unit(benchmark::kMicrosecond);

// One frame 0.6 s after the fifth video's result: the panel, three bursts
// and three prizes all moving.
void BM_WatchVideoFifthPrizeFrame(benchmark::State& state)
{
    LevelScene* m = map();
    for (auto _ : state) {
        state.PauseTiming();
        TimeRecorder::recordCurrentDate("Map_Video_Last_Date");
        engine::PlayerStore::getInstance().setIntegerForKey("Map_Video_Num", 1);
        WatchVideo* w = WatchVideo::create();
        m->addChild(w, 500, 10001);
        platform::JavaSide::deliverPending();
        director()->stepSeconds(0.3);
        tapCentre(w->btnVideo);
        platform::JavaSide::deliverPending();
        director()->stepSeconds(0.6);
        if (shown(w, 521) != 6) {
            state.SkipWithError("the fifth video's show is not running");
            break;
        }
        state.ResumeTiming();
        director()->stepFrame();
        clearMap(state, m);
    }
}
BENCHMARK(BM_WatchVideoFifthPrizeFrame)->Unit(benchmark::kMicrosecond);

// One frame 1.52 s after goal 2's claim: the panel, the second prize and its
// burst popping in.
void BM_WeekRewardGoal2Frame(benchmark::State& state)
{
    LevelScene* m = map();
    for (auto _ : state) {
        state.PauseTiming();
        seedWeek(m);
        engine::PlayerStore::getInstance().setBoolForKey("week-reward1", true);
        WeekReward* w = WeekReward::create();
        m->addChild(w, 500, 10005);
        director()->stepSeconds(0.7);
        tapCentre(w->btnGet);
        director()->stepSeconds(1.52);
        if (shown(w, 21) != 1 || shown(w, 20) != 2) {
            state.SkipWithError("goal 2's show is not running");
            break;
        }
        state.ResumeTiming();
        director()->stepFrame();
        clearMap(state, m);
    }
}
BENCHMARK(BM_WeekRewardGoal2Frame)->Unit(benchmark::kMicrosecond);

} // namespace
