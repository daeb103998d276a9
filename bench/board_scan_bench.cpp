// The match scans on a full 9 x 11 board: the board scan in report mode and
// with marks, and the swap scan at one cell.
#include "board/BaseBox.h"
#include "board/GameKernel.h"
#include "engine/assets/FileUtils.h"
#include "engine/scene/Ref.h"
#include "platform/Log.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

namespace {

// The board object without a level: only its grids.
class ScanKernel : public GameKernel {
public:
    bool init() override { return engine::Node::init(); }
};

struct Board {
    engine::RefPtr<ScanKernel> kernel;
    int idle[kBoardCols][kBoardRows];
};

// A full board. `settled`: re-rolled like the first fill so nothing matches
// (the scan reads every cell). Otherwise a board after a refill: a few runs,
// a four, an L and a block.
Board makeBoard(bool settled)
{
    static bool once = [] {
        platform::setLogQuiet(true);
        engine::FileUtils::getInstance().setAssetRoot(PRALINOR_SOURCE_DIR "/assets");
        return true;
    }();
    (void)once;
    Board b;
    b.kernel = engine::createWithInit<ScanKernel>();
    GameKernel* k = b.kernel.get();
    k->cols = kBoardCols;
    k->rows = kBoardRows;
    srand48(7);
    for (int x = 0; x < kBoardCols; ++x) {
        for (int y = 0; y < kBoardRows; ++y) {
            BaseBox* box = BaseBox::create(1 + static_cast<int>(lrand48() % 6), x, y);
            k->addChild(box);
            k->boxes[x][y] = box;
            for (int tries = 0; settled && tries < 50 && k->matchItem(x, y, false); ++tries) {
                box->type = 1 + static_cast<int>(lrand48() % 6);
            }
        }
    }
    if (!settled) {
        auto set = [k](int x, int y, int t) { k->boxes[x][y]->type = t; };
        for (int x = 0; x < 4; ++x) {
            set(x, 0, 7); // a horizontal four
        }
        set(6, 4, 8); // an L
        set(6, 5, 8);
        set(6, 6, 8);
        set(7, 4, 8);
        set(8, 4, 8);
        set(2, 8, 7); // a block
        set(3, 8, 7);
        set(2, 9, 7);
        set(3, 9, 7);
    }
    std::memcpy(b.idle, k->clearMarks, sizeof b.idle);
    return b;
}

void BM_MatchAllReport(benchmark::State& state)
{
    Board b = makeBoard(true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.kernel->matchAll(false));
    }
}
BENCHMARK(BM_MatchAllReport);

void BM_MatchAllApply(benchmark::State& state)
{
    Board b = makeBoard(true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.kernel->matchAll(true));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MatchAllApply);

// Report then apply on a board with matches, the marks reset each time (as
// the settle step runs it after a refill).
void BM_MatchAllCascade(benchmark::State& state)
{
    Board b = makeBoard(false);
    GameKernel* k = b.kernel.get();
    for (auto _ : state) {
        std::memcpy(k->clearMarks, b.idle, sizeof b.idle);
        if (k->matchAll(false)) {
            k->matchAll(true);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MatchAllCascade);

void BM_MatchItemReport(benchmark::State& state)
{
    Board b = makeBoard(true);
    int i = 0;
    for (auto _ : state) {
        int x = i % kBoardCols, y = (i / kBoardCols) % kBoardRows;
        benchmark::DoNotOptimize(b.kernel->matchItem(x, y, false));
        ++i;
    }
}
BENCHMARK(BM_MatchItemReport);

void BM_MatchItemApply(benchmark::State& state)
{
    Board b = makeBoard(false);
    GameKernel* k = b.kernel.get();
    for (auto _ : state) {
        std::memcpy(k->clearMarks, b.idle, sizeof b.idle);
        benchmark::DoNotOptimize(k->matchItem(6, 4, true)); // the L's corner
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MatchItemApply);

} // namespace
