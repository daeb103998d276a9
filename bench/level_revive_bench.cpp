// Opening the out-of-moves offers: from the call that builds an offer (its
// layout loaded and built, the shade, the price, the target list) to the
// offer on the running level scene after one headless frame, on the demo
// pack. Goal: 2 ms CPU each.
#include "board/GameKernel.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "level/GameScene.h"
#include "map/LevelScene.h"
#include "platform/Clock.h"
#include "platform/Log.h"

#include "../tests/support/GameAssets.h"

#include <benchmark/benchmark.h>

namespace {

engine::Director* director() { return engine::Director::getInstance(); }

// Level 20 running until its board takes input, its moves spent; null if it never did.
GameKernel* lostLevel()
{
    static GameKernel* board = nullptr;
    if (board) {
        return board;
    }
    platform::setLogQuiet(true);
    director()->reset();
    director()->setAnimationInterval(1.0 / 48);
    loadGameAssets();
    platform::Clock::setNow(platform::Clock::parse("2026-03-02 10:00:00"));
    LevelScene::curLevel = 20;
    GameScene::g_sceneType = 0;
    director()->runWithScene(GameScene::createScene());
    director()->stepFrame();
    auto* k = GameScene::myGameScene
                  ? dynamic_cast<GameKernel*>(GameScene::myGameScene->getChildByName("GameKernel"))
                  : nullptr;
    for (int i = 0; k && !k->canTouch && i < 48 * 30; ++i) {
        director()->stepFrame();
    }
    if (!k || !k->canTouch) {
        return nullptr;
    }
    k->canTouch = false;
    k->movesLeft = 0;
    // Three targets still missing, so the second offer lists three pictures.
    k->targetCount = 3;
    for (int i = 0; i < 3; ++i) {
        k->targets[i].type = 11 + i;
        k->targetLeft[i] = 1 + i;
    }
    board = k;
    return board;
}

// The offer goes again, as if it had never opened.
void closeOffers(GameKernel* k)
{
    for (const char* name : {"fuhuo", "fuhuo2", "out_of_layer"}) {
        while (engine::Node* n = k->getChildByName(name)) {
            n->removeFromParent();
        }
    }
    k->revive = GameKernel::Revive::none;
    k->offerButtons[0] = k->offerButtons[1] = k->offerButtons[2] = nullptr;
    GameKernel::liftCoinBar(false);
    director()->stepFrame();
}

void BM_OpenFirstOffer(benchmark::State& state)
{
    GameKernel* k = lostLevel();
    if (!k) {
        state.SkipWithError("the level did not take input");
        return;
    }
    for (auto _ : state) {
        k->showOutOfMove();
        director()->stepFrame();
        state.PauseTiming();
        if (!k->getChildByName("fuhuo")) {
            state.SkipWithError("the first offer did not open");
            break;
        }
        closeOffers(k);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenFirstOffer)->Unit(benchmark::kMicrosecond);

void BM_OpenSecondOffer(benchmark::State& state)
{
    GameKernel* k = lostLevel();
    if (!k) {
        state.SkipWithError("the level did not take input");
        return;
    }
    for (auto _ : state) {
        k->showFuhuo2();
        director()->stepFrame();
        state.PauseTiming();
        if (!k->getChildByName("fuhuo2")) {
            state.SkipWithError("the second offer did not open");
            break;
        }
        closeOffers(k);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenSecondOffer)->Unit(benchmark::kMicrosecond);

} // namespace
