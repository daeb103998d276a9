// The busiest frame of a whole bonus phase: a full 9 x 11 board of six
// colours with its display, won with 20 moves left, stepped headless from
// the decision through the banner, the shower, twenty comets, the passes of
// specials and any further cycle to the win pop-up's call. Reports the
// busiest single frame ("busiest_frame_ms", thread CPU time; the aim is at
// most 2 ms) and the frames a phase takes.
#include "PlainBoard.h"
#include "tests/support/GameAssets.h"

#include "board/GameKernel.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "platform/Log.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr double kFrame = 1.0 / 60;
// A phase of 20 moves takes well under a minute of game time.
constexpr int kMaxFrames = 120 * 60;
constexpr int kMovesLeft = 20;

engine::Director* director() { return engine::Director::getInstance(); }

// The plain board with the real display; its win pop-up only says it was asked for.
class BonusBoard : public bench::PlainBoard<6> {
public:
    static BonusBoard* create() { return engine::createWithInit<BonusBoard>(); }
    void initUi() override { GameKernel::initUi(); }
    void showWin() override { won = true; }
    bool won = false;
};

void BM_BonusPhaseFullBoard(benchmark::State& state)
{
    platform::setLogQuiet(true);
    loadGameAssets();
    srand48(7);
    double busiest = 0;
    long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        director()->reset();
        director()->setAnimationInterval(kFrame);
        engine::Scene* scene = engine::Scene::create();
        director()->runWithScene(scene);
        BonusBoard* k = BonusBoard::create();
        if (!k) {
            state.SkipWithError("the board does not start");
            break;
        }
        scene->addChild(k, 2, "GameKernel");
        for (int f = 0; f < 10 * 60 && !k->canTouch; ++f) {
            director()->stepFrame();
        }
        if (!k->canTouch) {
            state.SkipWithError("the board never took input");
            break;
        }
        // Won with 20 moves to spare, as the last settle step finds it.
        k->targetLeft[0] = 0;
        k->movesLeft = kMovesLeft;
        state.ResumeTiming();

        k->checkGame();
        for (int f = 0; f < kMaxFrames && !k->won; ++f) {
            const double t0 = bench::cpuMs();
            director()->stepFrame();
            busiest = std::max(busiest, bench::cpuMs() - t0);
            ++frames;
        }
        if (!k->won) {
            state.SkipWithError("the phase did not reach the win pop-up");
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

BENCHMARK(BM_BonusPhaseFullBoard)->Unit(benchmark::kMillisecond)->Iterations(3);
