// The busiest frame of the feature levels: whole moves on the real levels
// with their display, as the level scene plays them (after-cascade actions,
// belts, dye cells and, in a duel, the opponent's turn until input is back),
// frames stepped headless. Reports CPU per move (the benchmark's own time)
// and the busiest single frame seen ("busiest_frame_ms", thread CPU time);
// the aim is a busiest frame of at most 1 ms. A level the pack does not hold
// is logged and skipped.
//
// BM_ReshuffleFullBoard: a full 9 x 11 board reshuffled, from exchangeBox to
// input back on; the busiest frame again.
#include "PlainBoard.h"
#include "tests/support/BoardPlay.h"
#include "tests/support/GameAssets.h"

#include "app/TargetUtils.h"
#include "board/BaseBox.h"
#include "board/GameKernel.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "map/LevelScene.h"
#include "platform/Log.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

constexpr double kFrame = 1.0 / 60;
// A duel's move includes the opponent's: banners, the wait, its swap and cascade.
constexpr int kMaxFramesPerMove = 60 * 60;

engine::Director* director() { return engine::Director::getInstance(); }

using bench::cpuMs;

// Steps one frame and keeps the busiest.
void timedFrame(double& busiest)
{
    const double t0 = cpuMs();
    director()->stepFrame();
    busiest = std::max(busiest, cpuMs() - t0);
}

// The first swap that matches, else the first that combines specials.
bool findSwap(GameKernel* k, boardplay::Swap& picked)
{
    bool any = false;
    for (const boardplay::Swap& s : boardplay::swaps(k)) {
        if (s.matches) {
            picked = s;
            return true;
        }
        if (!any && boardplay::combines(s.a, s.b)) {
            picked = s;
            any = true;
        }
    }
    return any;
}

struct Played {
    boardplay::StartedLevel level;
    GameKernel* kernel = nullptr;
};

// The level from its scene, past its opening, ready for a move; false when
// it does not start or input never comes on.
bool startLevel(int n, Played& out)
{
    director()->reset();
    director()->setAnimationInterval(kFrame);
    out.level = boardplay::startLevel(n);
    out.kernel = out.level.kernel.get();
    if (!out.kernel) {
        return false;
    }
    for (int f = 0; f < 10 * 60 && !out.kernel->canTouch; ++f) {
        director()->stepFrame();
    }
    return out.kernel->canTouch;
}

void BM_MoveOnLevel(benchmark::State& state)
{
    const int level = static_cast<int>(state.range(0));
    platform::setLogQuiet(true);
    loadGameAssets();
    srand48(7);
    TargetUtils** records = TargetUtils::getLevels();
    if (level < 1 || level > TargetUtils::kLevelCount || !records || !records[level - 1] || !records[level - 1]->listed) {
        platform::setLogQuiet(false);
        platform::log("board_frame_bench: the pack holds no level %d, skipped", level);
        dropGameAssets();
        state.SkipWithError(("no level " + std::to_string(level) + " in the pack").c_str());
        return;
    }
    Played played;
    if (!startLevel(level, played)) {
        dropGameAssets();
        platform::setLogQuiet(false);
        state.SkipWithError("the level does not start");
        return;
    }
    double busiest = 0;
    long frames = 0;
    long moves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GameKernel* k = played.kernel;
        boardplay::Swap s{};
        bool found = director()->getRunningScene() == played.level.scene.get() && k->canTouch && findSwap(k, s);
        if (!found) {
            found = startLevel(level, played) && findSwap(played.kernel, s);
            k = played.kernel;
        }
        if (!found) {
            state.ResumeTiming();
            state.SkipWithError("no swap to play");
            break;
        }
        // The level goes on for as long as the benchmark runs.
        k->movesLeft = std::max(k->movesLeft, 1000);
        for (int i = 0; i < k->targetCount; ++i) {
            k->targetLeft[i] = std::max(k->targetLeft[i], 1000000);
        }
        k->duelGoal = std::max(k->duelGoal, 100000);
        engine::Vec2 from = k->boardRoot->convertToWorldSpace(k->getPoint(s.x, s.y));
        engine::Vec2 to = from + (s.dir == 'd' ? engine::Vec2(30, 0) : engine::Vec2(0, 30));
        director()->queueTouchBegan(0, from);
        director()->queueTouchMoved(0, to);
        director()->queueTouchEnded(0, to);
        state.ResumeTiming();

        bool back = false;
        for (int f = 0; f < kMaxFramesPerMove && !back; ++f) {
            timedFrame(busiest);
            ++frames;
            back = (f > 0 && k->canTouch) || director()->getRunningScene() != played.level.scene.get();
        }
        if (!back) {
            state.SkipWithError("input did not come back within a minute");
            break;
        }
        ++moves;
    }
    state.counters["busiest_frame_ms"] = busiest;
    state.counters["frames_per_move"] = moves ? static_cast<double>(frames) / moves : 0;
    played = {};
    director()->reset();
    dropGameAssets();
    platform::setLogQuiet(false);
}

// The real board with a plain 9 x 11 level of six colours and no display.
class FullBoard : public bench::PlainBoard<6> {
public:
    static FullBoard* create() { return engine::createWithInit<FullBoard>(); }
};

void BM_ReshuffleFullBoard(benchmark::State& state)
{
    platform::setLogQuiet(true);
    loadGameAssets();
    srand48(7);
    director()->reset();
    director()->setAnimationInterval(kFrame);
    engine::Scene* scene = engine::Scene::create();
    director()->runWithScene(scene);
    director()->stepFrame();
    FullBoard* k = FullBoard::create();
    if (!k) {
        state.SkipWithError("the board does not start");
        return;
    }
    scene->addChild(k, 2, "GameKernel");
    double busiest = 0;
    long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        k->canTouch = true;
        k->reshufflesInRow = 0;
        state.ResumeTiming();
        k->exchangeBox();
        for (int f = 0; f < kMaxFramesPerMove && !k->canTouch; ++f) {
            timedFrame(busiest);
            ++frames;
        }
        if (!k->canTouch) {
            state.SkipWithError("input did not come back after the reshuffle");
            break;
        }
    }
    state.counters["busiest_frame_ms"] = busiest;
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    director()->reset();
    dropGameAssets();
    platform::setLogQuiet(false);
}

} // namespace

BENCHMARK(BM_MoveOnLevel)->Arg(13)->Arg(16)->Arg(17)->Arg(18)->Arg(21)->Arg(22)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReshuffleFullBoard)->Unit(benchmark::kMillisecond);
