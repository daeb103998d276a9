// The puzzle screen on the demo pack with all 16 pieces won and none placed:
// building it (create() to the screen on the map after one headless frame),
// and one frame of a drag across the board with the heap and the bar's rider.
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/store/PlayerStore.h"
#include "map/LevelScene.h"
#include "platform/JavaSide.h"
#include "platform/Log.h"
#include "puzzle/PuzzleLayer.h"

#include "../tests/support/GameAssets.h"

#include <benchmark/benchmark.h>

namespace {

engine::Director* director() { return engine::Director::getInstance(); }

LevelScene* g_map = nullptr;

void setUp()
{
    static bool done = false;
    if (!done) {
        platform::setLogQuiet(true);
        platform::JavaSide::reset();
        engine::PlayerStore::getInstance().open(":memory:");
        director()->reset();
        director()->setAnimationInterval(1.0 / 60);
        loadGameAssets();
        engine::Scene* scene = engine::Scene::create();
        g_map = LevelScene::create();
        scene->addChild(g_map);
        director()->runWithScene(scene);
        director()->stepFrame();
        done = true;
    }
    engine::PlayerStore& store = engine::PlayerStore::getInstance();
    store.setStringForKey("PiecesInf", "1111111111111111");
    store.setBoolForKey(PuzzleLayer::kFirstShowKey, true);
}

void BM_OpenPuzzleScreen(benchmark::State& state)
{
    setUp();
    for (auto _ : state) {
        PuzzleLayer* screen = PuzzleLayer::create();
        if (!screen) {
            state.SkipWithError("the puzzle screen could not be made");
            break;
        }
        g_map->addChild(screen, PuzzleLayer::kZ, PuzzleLayer::kTag);
        director()->stepFrame();
        state.PauseTiming();
        screen->removeFromParent();
        director()->stepFrame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenPuzzleScreen)->Unit(benchmark::kMicrosecond);

// A piece held over the board, moving a little each frame between two slots
// that are not its own, so every unplaced slot is repainted each frame.
void BM_PuzzleDragFrame(benchmark::State& state)
{
    setUp();
    PuzzleLayer* screen = PuzzleLayer::create();
    if (!screen) {
        state.SkipWithError("the puzzle screen could not be made");
        return;
    }
    g_map->addChild(screen, PuzzleLayer::kZ, PuzzleLayer::kTag);
    for (int i = 0; i < 120; ++i) {
        director()->stepFrame(); // past the pop-in and the first gift check
    }
    const engine::Size s = screen->board->getContentSize();
    const engine::Vec2 heap = screen->board->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
    director()->queueTouchBegan(0, heap);
    director()->stepFrame();
    const engine::Vec2 a = screen->board->convertToWorldSpace(screen->slots[0]->getPosition());
    const engine::Vec2 b = screen->board->convertToWorldSpace(screen->slots[5]->getPosition());
    int frame = 0;
    for (auto _ : state) {
        const float t = static_cast<float>(frame++ % 20) / 20;
        director()->queueTouchMoved(0, a + (b - a) * t);
        director()->stepFrame();
    }
    director()->queueTouchCancelled(0, a);
    director()->stepFrame();
    screen->removeFromParent();
    director()->stepFrame();
}
BENCHMARK(BM_PuzzleDragFrame)->Unit(benchmark::kMicrosecond);

} // namespace
