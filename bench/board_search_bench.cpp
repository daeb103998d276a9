// The move search and the reshuffle on a full 9 x 11 board.
//
// BM_MoveSearchNoValidSwap: a board on which no swap makes a match, so every
// swap is tried (the settle step's search when the board is dead); the aim is
// at most 10 us. BM_MoveSearchEverySwapGraded: the same answer found by
// grading every trial swap on the board (checkSwap, three run scans per
// cell), for comparison. BM_ReshuffleFullBoard: one whole reshuffle of the
// dead board, from exchangeBox to its resume, frames stepped headless; CPU
// per reshuffle and the busiest frame ("busiest_frame_ms", thread CPU time).
#include "PlainBoard.h"
#include "tests/support/GameAssets.h"

#include "board/BaseBox.h"
#include "board/GameKernel.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TMXTiledMap.h"
#include "platform/Log.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <sstream>

namespace {

engine::Director* director() { return engine::Director::getInstance(); }

using bench::cpuMs;

// The real board with a plain 9 x 11 level, five colours and no display.
class DeadBoard : public bench::PlainBoard<5> {
public:
    static DeadBoard* create() { return engine::createWithInit<DeadBoard>(); }

    // Colour 1 + (x + 2y) % 5 everywhere: no run, no block, and no swap makes one.
    void layDead()
    {
        for (int x = 0; x < cols; ++x) {
            for (int y = 0; y < rows; ++y) {
                if (BaseBox* old = boxes[x][y]) {
                    old->removeFromParent();
                }
                BaseBox* b = BaseBox::create(1 + (x + 2 * y) % 5, x, y);
                b->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
                b->setPosition(getPoint(x, y));
                boardClip->addChild(b, kPieceZ);
                boxes[x][y] = b;
            }
        }
        engine::AutoreleasePool::getInstance().clear();
    }
};

DeadBoard* start()
{
    director()->reset();
    director()->setAnimationInterval(1.0 / 60);
    engine::Scene* scene = engine::Scene::create();
    director()->runWithScene(scene);
    director()->stepFrame();
    DeadBoard* k = DeadBoard::create();
    if (k) {
        scene->addChild(k, 2, "GameKernel");
        k->layDead();
    }
    return k;
}

template <class Search>
void runSearch(benchmark::State& state, Search search)
{
    platform::setLogQuiet(true);
    loadGameAssets();
    DeadBoard* k = start();
    if (!k || search(k)) {
        state.SkipWithError("the board does not start dead");
    } else {
        for (auto _ : state) {
            benchmark::DoNotOptimize(search(k));
        }
    }
    director()->reset();
    dropGameAssets();
    platform::setLogQuiet(false);
}

void BM_MoveSearchNoValidSwap(benchmark::State& state)
{
    runSearch(state, [](GameKernel* k) { return k->validateBox(); });
}

void BM_MoveSearchEverySwapGraded(benchmark::State& state)
{
    runSearch(state, [](GameKernel* k) {
        for (int y = 0; y < k->rows; ++y) {
            for (int x = 0; x < k->cols; ++x) {
                BaseBox* a = k->boxes[x][y];
                if ((x + 1 < k->cols && k->checkSwap(a, k->boxes[x + 1][y], 1)) ||
                    (y + 1 < k->rows && k->checkSwap(a, k->boxes[x][y + 1], 1))) {
                    return true;
                }
            }
        }
        return false;
    });
}

void BM_ReshuffleFullBoard(benchmark::State& state)
{
    platform::setLogQuiet(true);
    loadGameAssets();
    srand48(7);
    DeadBoard* k = start();
    if (!k) {
        state.SkipWithError("the board does not start");
    }
    double busiest = 0;
    for (auto _ : state) {
        if (!k) {
            break;
        }
        state.PauseTiming();
        k->stopAllActions();
        k->layDead();
        k->canTouch = true;
        state.ResumeTiming();
        double t0 = cpuMs();
        k->exchangeBox();
        busiest = std::max(busiest, cpuMs() - t0);
        for (int f = 0; f < 60 * 60 && k->reshuffling; ++f) {
            t0 = cpuMs();
            director()->stepFrame();
            busiest = std::max(busiest, cpuMs() - t0);
        }
        if (k->reshuffling) {
            state.SkipWithError("the reshuffle did not resume within a minute");
            break;
        }
    }
    state.counters["busiest_frame_ms"] = busiest;
    director()->reset();
    dropGameAssets();
    platform::setLogQuiet(false);
}

} // namespace

BENCHMARK(BM_MoveSearchNoValidSwap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveSearchEverySwapGraded)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReshuffleFullBoard)->Unit(benchmark::kMillisecond);
