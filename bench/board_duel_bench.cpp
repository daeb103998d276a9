// The duel opponent's choice on a full 9 x 11 board.
//
// BM_OpponentChoiceStrong: a strong opponent (strength 3) on a board whose
// only move is a plain run of three in the top row, so its searches at grades
// 3 and 2 try every swap in vain and the one at grade 1 runs up to the top
// row before it finds the move. The aim is at most 50 us.
#include "PlainBoard.h"
#include "tests/support/GameAssets.h"

#include "board/BaseBox.h"
#include "board/GameKernel.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "platform/Log.h"

#include <benchmark/benchmark.h>

namespace {

engine::Director* director() { return engine::Director::getInstance(); }

class DuelBoard : public bench::PlainBoard<5> {
public:
    static DuelBoard* create() { return engine::createWithInit<DuelBoard>(); }

    // Colour 1 + (x + 2y) % 5 (no run, no block, no move) below a top row
    // "4 4 2 4 5 1 2 3 1", whose only move swaps its third and fourth pieces.
    void layOneTopMove()
    {
        const int top[kBoardCols] = {4, 4, 2, 4, 5, 1, 2, 3, 1};
        for (int x = 0; x < cols; ++x) {
            for (int y = 0; y < rows; ++y) {
                if (BaseBox* old = boxes[x][y]) {
                    old->removeFromParent();
                }
                BaseBox* b = BaseBox::create(y == rows - 1 ? top[x] : 1 + (x + 2 * y) % 5, x, y);
                b->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
                b->setPosition(getPoint(x, y));
                boardClip->addChild(b, kPieceZ);
                boxes[x][y] = b;
            }
        }
        engine::AutoreleasePool::getInstance().clear();
    }
    int choose(int level) { return opponentSearch(level, false); }
};

void BM_OpponentChoiceStrong(benchmark::State& state)
{
    platform::setLogQuiet(true);
    loadGameAssets();
    director()->reset();
    director()->setAnimationInterval(1.0 / 60);
    engine::Scene* scene = engine::Scene::create();
    director()->runWithScene(scene);
    director()->stepFrame();
    DuelBoard* k = DuelBoard::create();
    BaseBox* a = nullptr;
    BaseBox* b = nullptr;
    if (k) {
        scene->addChild(k, 2, "GameKernel");
        k->layOneTopMove();
    }
    if (!k || k->checkCanMatch(false, 2) || !k->findMove(1, a, b) || a->y != k->rows - 1 || k->choose(3) != 1) {
        state.SkipWithError("the board does not have its one plain move in the top row");
    } else {
        for (auto _ : state) {
            benchmark::DoNotOptimize(k->choose(3));
        }
    }
    director()->reset();
    dropGameAssets();
    platform::setLogQuiet(false);
}

} // namespace

BENCHMARK(BM_OpponentChoiceStrong)->Unit(benchmark::kMicrosecond);
