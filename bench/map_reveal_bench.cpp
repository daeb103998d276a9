// The map's piece reveal and level unlock on the demo pack, headless: the
// reveal's opening frame (curtain, light skeleton, effect armature, piece,
// halo and claim built and stepped once), its busiest frame (0.65 s in: the
// light looping, the effect playing, the piece fading in and the halo
// growing, all at once) and the unlock's burst frame (the particles added and
// the number changed on Play). Goals: 2 ms of CPU for the opening, 1 ms for
// the others.
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "map/LevelScene.h"

#include "support/MapBench.h"

#include <benchmark/benchmark.h>

namespace {

engine::Director* director() { return engine::Director::getInstance(); }

constexpr double kFrame = 1.0 / 60;

// The map running on the demo pack with its bottom buttons, idle.
LevelScene* map()
{
    static bool done = false;
    if (!done) {
        mapbench::startHeadless("2026-03-02 10:00:00", kFrame);
        director()->runWithScene(LevelScene::createScene());
        director()->stepSeconds(0.2);
        LevelScene::myLevelScene->removeChildByTag(LevelScene::kTagPlay);
        LevelScene::popLayer = false;
        done = true;
    }
    LevelScene* m = LevelScene::myLevelScene;
    if (!m->bottomBar) {
        m->bottomBar = engine::Sprite::create();
        m->addChild(m->bottomBar, 19);
    }
    if (!m->playButton) {
        m->playButton = engine::ui::Button::create("level/playButton2.png");
        m->playButton->setPosition(engine::Vec2(360, 120));
        m->bottomBar->addChild(m->playButton);
        m->levelLabel = engine::Label::createWithTTF("1", "fonts/jianti.TTF", 48);
        m->playButton->addChild(m->levelLabel);
    }
    if (!m->puzzleButton) {
        m->puzzleButton = engine::ui::Button::create("level/dinglan.png");
        m->puzzleButton->setPosition(engine::Vec2(160, 120));
        m->bottomBar->addChild(m->puzzleButton);
    }
    return m;
}

void startReveal(LevelScene* m)
{
    engine::PlayerStore::getInstance().setStringForKey("PiecesInf", "0000100000000000");
    LevelScene::curLevel = 10;
    LevelScene::newPiecesIndex = 5;
    m->getNewPiece();
    LevelScene::popLayer = true;
}

// Takes the reveal off the map again, outside the timing.
void endReveal(benchmark::State& state, LevelScene* m)
{
    state.PauseTiming();
    for (engine::Node* n : {static_cast<engine::Node*>(m->revealCurtain), m->revealLight, m->revealEffect,
                            static_cast<engine::Node*>(m->revealPiece), static_cast<engine::Node*>(m->revealHalo),
                            static_cast<engine::Node*>(m->claimButton)}) {
        if (n) {
            n->removeFromParent();
        }
    }
    m->revealCurtain = nullptr;
    m->revealLight = nullptr;
    m->revealEffect = nullptr;
    m->revealPiece = nullptr;
    m->revealHalo = nullptr;
    m->claimButton = nullptr;
    LevelScene::popLayer = false;
    director()->stepFrame();
    state.ResumeTiming();
}

void BM_RevealOpening(benchmark::State& state)
{
    LevelScene* m = map();
    for (auto _ : state) {
        startReveal(m);
        director()->stepFrame();
        endReveal(state, m);
    }
}
BENCHMARK(BM_RevealOpening)->Unit(benchmark::kMicrosecond);

void BM_RevealBusiestFrame(benchmark::State& state)
{
    LevelScene* m = map();
    for (auto _ : state) {
        state.PauseTiming();
        startReveal(m);
        director()->stepSeconds(0.65);
        state.ResumeTiming();
        director()->stepFrame();
        endReveal(state, m);
    }
}
BENCHMARK(BM_RevealBusiestFrame)->Unit(benchmark::kMicrosecond);

void BM_UnlockBurstFrame(benchmark::State& state)
{
    LevelScene* m = map();
    for (auto _ : state) {
        state.PauseTiming();
        LevelScene::curLevel = 31;
        LevelScene::popLayer = true;
        m->changeBtnPlay();
        // Up to the frame before the stretch ends and the burst comes.
        director()->stepSeconds(0.8 - kFrame);
        state.ResumeTiming();
        director()->stepFrame();
        state.PauseTiming();
        // The end, the burst's sparks and what the queue opens after it.
        director()->stepSeconds(1.2);
        m->removeChildByTag(LevelScene::kTagPlay);
        LevelScene::popLayer = false;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UnlockBurstFrame)->Unit(benchmark::kMicrosecond);

} // namespace
