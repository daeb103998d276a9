// One whole move on a full 9 x 11 board: from the swap to input back on
// (scan, clear passes, cascades, refill, settle), frames stepped headless as
// fast as they go. Reports CPU per move (the benchmark's own time) and the
// busiest single frame seen ("busiest_frame_ms", thread CPU time); the aim is
// a busiest frame of at most 1 ms.
//
// BM_MoveOnFullBoard: a 9 x 11 board of plain cells, candies of six colours,
// no head-up display. BM_MoveOnLevel13: the real level 13 (9 x 11) with its
// display, as the level scene plays it.
#include "PlainBoard.h"
#include "tests/support/BoardPlay.h"
#include "tests/support/GameAssets.h"

#include "board/BaseBox.h"
#include "board/GameKernel.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TMXTiledMap.h"
#include "map/LevelScene.h"
#include "platform/Log.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <sstream>

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kMaxFramesPerMove = 60 * 60;

engine::Director* director() { return engine::Director::getInstance(); }

using bench::cpuMs;

// The real board with a plain 9 x 11 level of six colours and no display.
class FullBoard : public bench::PlainBoard<6> {
public:
    static FullBoard* create() { return engine::createWithInit<FullBoard>(); }
};

// A colour that makes no run of three with the cells already filled.
int calmType(GameKernel* k, int x, int y)
{
    for (;;) {
        int t = 1 + static_cast<int>(lrand48() % 6);
        bool row = x >= 2 && k->boxes[x - 1][y] && k->boxes[x - 2][y] && k->boxes[x - 1][y]->type == t &&
                   k->boxes[x - 2][y]->type == t;
        bool col = y >= 2 && k->boxes[x][y - 1] && k->boxes[x][y - 2] && k->boxes[x][y - 1]->type == t &&
                   k->boxes[x][y - 2]->type == t;
        if (!row && !col) {
            return t;
        }
    }
}

// Fills the cells the first fill left empty.
void fillEmpty(GameKernel* k)
{
    for (int y = 0; y < k->rows; ++y) {
        for (int x = 0; x < k->cols; ++x) {
            if (!k->boxes[x][y] && k->cellTypes[x][y] == CELL_PLAYABLE && !k->obstacles[x][y]) {
                BaseBox* b = BaseBox::create(calmType(k, x, y), x, y);
                b->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
                b->setPosition(k->getPoint(x, y));
                k->boardClip->addChild(b, kPieceZ);
                k->boxes[x][y] = b;
            }
        }
    }
}

// The first swap that matches, column by column: cell and direction, or false.
bool findSwap(GameKernel* k, int& sx, int& sy, char& dir)
{
    for (const boardplay::Swap& s : boardplay::swaps(k)) {
        if (s.matches) {
            sx = s.x;
            sy = s.y;
            dir = s.dir;
            return true;
        }
    }
    return false;
}

struct Rig {
    engine::Scene* scene = nullptr;
    GameKernel* kernel = nullptr;
};

using MakeBoard = GameKernel* (*)();

bool start(Rig& rig, MakeBoard make)
{
    director()->reset();
    director()->setAnimationInterval(kFrame);
    rig.scene = engine::Scene::create();
    director()->runWithScene(rig.scene);
    director()->stepFrame();
    rig.kernel = make();
    if (!rig.kernel) {
        return false;
    }
    rig.scene->addChild(rig.kernel, 2, "GameKernel");
    fillEmpty(rig.kernel);
    // A level with its display turns input on by itself (the opening step);
    // the bare board is ready at once.
    for (int f = 0; f < 5 * 60 && !rig.kernel->canTouch; ++f) {
        director()->stepFrame();
    }
    rig.kernel->canTouch = true;
    return true;
}

void runMoves(benchmark::State& state, MakeBoard make)
{
    platform::setLogQuiet(true);
    loadGameAssets();
    srand48(7);
    Rig rig;
    if (!start(rig, make)) {
        state.SkipWithError("the board does not start");
        return;
    }
    double busiest = 0;
    long frames = 0;
    long moves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GameKernel* k = rig.kernel;
        int x = 0, y = 0;
        char dir = 'd';
        bool found = k->canTouch && findSwap(k, x, y, dir);
        if (!found) {
            start(rig, make);
            k = rig.kernel;
            found = k && findSwap(k, x, y, dir);
        }
        if (!found) {
            state.ResumeTiming();
            state.SkipWithError("no swap matches (is the match scan in?)");
            break;
        }
        k->movesLeft = 1000;
        k->targetLeft[0] = 1000000;
        engine::Vec2 from = k->boardRoot->convertToWorldSpace(k->getPoint(x, y));
        engine::Vec2 to = from + (dir == 'd' ? engine::Vec2(30, 0) : engine::Vec2(0, 30));
        director()->queueTouchBegan(0, from);
        director()->queueTouchMoved(0, to);
        director()->queueTouchEnded(0, to);
        state.ResumeTiming();

        bool back = false;
        for (int f = 0; f < kMaxFramesPerMove; ++f) {
            double t0 = cpuMs();
            director()->stepFrame();
            double ms = cpuMs() - t0;
            busiest = std::max(busiest, ms);
            ++frames;
            if (f > 0 && k->canTouch) {
                back = true;
                break;
            }
        }
        if (!back) {
            state.SkipWithError("input did not come back within a minute");
            break;
        }
        ++moves;
    }
    state.counters["busiest_frame_ms"] = busiest;
    state.counters["frames_per_move"] = moves ? static_cast<double>(frames) / moves : 0;
    director()->reset();
    dropGameAssets();
    platform::setLogQuiet(false);
}

GameKernel* makeFullBoard() { return FullBoard::create(); }

GameKernel* makeLevel13()
{
    LevelScene::curLevel = 13;
    return GameKernel::create();
}

void BM_MoveOnFullBoard(benchmark::State& state) { runMoves(state, makeFullBoard); }

// The refill alone: two whole rows and a column cleared in the middle of the
// full board, then every move recorded and the paths started (what the frame
// at the end of a clear pass pays for the refill).
void BM_RefillAfterClear(benchmark::State& state)
{
    platform::setLogQuiet(true);
    loadGameAssets();
    srand48(7);
    Rig rig;
    if (!start(rig, makeFullBoard)) {
        state.SkipWithError("the board does not start");
        return;
    }
    GameKernel* k = rig.kernel;
    for (auto _ : state) {
        state.PauseTiming();
        k->stopAllActions();
        for (int x = 0; x < k->cols; ++x) {
            for (int y = 0; y < k->rows; ++y) {
                bool cleared = y == 4 || y == 5 || x == 4;
                if (BaseBox* b = k->boxes[x][y]) {
                    b->stopAllActions();
                    b->path.clear();
                    b->setPosition(k->getPoint(x, y));
                    if (cleared) {
                        b->removeFromParent();
                        k->boxes[x][y] = nullptr;
                    }
                }
            }
        }
        engine::AutoreleasePool::getInstance().clear();
        state.ResumeTiming();
        for (int& n : k->spawnCounts) {
            n = 0;
        }
        int x = 0, y = 0;
        while (k->findNeedFill(x, y)) {
            k->fill(x, y, true);
        }
        benchmark::DoNotOptimize(k->runAllBoxAction());
    }
    director()->reset();
    dropGameAssets();
    platform::setLogQuiet(false);
}
void BM_MoveOnLevel13(benchmark::State& state) { runMoves(state, makeLevel13); }

} // namespace

BENCHMARK(BM_MoveOnFullBoard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefillAfterClear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveOnLevel13)->Unit(benchmark::kMillisecond);
