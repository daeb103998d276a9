// Frame time of drawing a full board with the software renderer, in the
// default 540 x 960 window on SDL's offscreen driver: a background, 9 x 11
// cells and pieces of 78 points (manifest placeholders), 30 blockers and a HUD
// of labels whose score changes every frame.
//
// RENDER_BENCH_PNG=FILE also writes the board's picture.
#include "desktop/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/assets/FileUtils.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

using namespace engine;

// With these the board measures 702 x 858 points.
constexpr int kCols = 9, kRows = 11;
constexpr float kCell = 78;

// Owns the window and its renderer. Both start null so the destructor can tell how far open() got.
struct Offscreen {
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    bool open(int w, int h)
    {
        // SDL picks its video driver when the video subsystem starts, so this must come before
        // SDL_InitSubSystem. The 1 replaces a value already set in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // Frames stay in memory (no GL texture behind the window).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            return false;
        }
        window = SDL_CreateWindow("bench", 0, 0, w, h, SDL_WINDOW_HIDDEN);
        // A failed window leaves sdl null, so one test of sdl covers both steps.
        sdl = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE) : nullptr;
        return sdl != nullptr;
    }
    ~Offscreen()
    {
        // The renderer draws into the window, so it goes first.
        if (sdl) {
            SDL_DestroyRenderer(sdl);
        }
        if (window) {
            SDL_DestroyWindow(window);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

// Order 10 puts the text above the HUD bar, which boardScene() adds to the same parent at 9.
Label* hudLabel(Node* parent, const std::string& text, float x, float y, float size)
{
    Label* l = Label::createWithTTF(text, "fonts/missing.ttf", size);
    l->enableOutline(Color4B(60, 20, 60, 255), 2);
    l->setPosition(x, y);
    parent->addChild(l, 10);
    return l;
}

// Builds the whole picture once and hands back the score label through the reference, for the
// caller to change each frame. That pointer is good only as long as the scene lives.
Scene* boardScene(Label*& score)
{
    Scene* scene = Scene::create();
    scene->addChild(LayerGradient::create(Color4B(70, 50, 120, 255), Color4B(30, 20, 60, 255)));
    Node* board = Node::create();
    // Centres the board in the 720-point width: (720 - 702) / 2 leaves 9 points each side. Its top
    // edge is at 160 + 858 = 1018, below the bar at 1140.
    board->setPosition((720 - kCols * kCell) / 2, 160);
    scene->addChild(board);
    int blockers = 0;
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kCols; ++x) {
            Vec2 at(x * kCell + kCell / 2, y * kCell + kCell / 2);
            Sprite* cell = Sprite::create("box/bgdi.png");
            cell->setPosition(at);
            board->addChild(cell, 1);
            // Gives pictures 1 to 6. One step in x raises the number by one, modulo 6, so
            // neighbours in a row differ: x = 2, y = 1 gives 17 % 6 + 1 = 6.
            Sprite* piece = Sprite::create("box/box" + std::to_string((x * 7 + y * 3) % 6 + 1) + ".png");
            piece->setPosition(at);
            board->addChild(piece, 5);
            // Counts cells row by row and takes 3, 13, up to 93, so ten pieces carry a stripe. It
            // is the piece's child, so its position is relative to the piece and not to the board.
            if ((x + y * kCols) % 10 == 3) {
                Sprite* stripe = Sprite::create((x + y) % 2 ? "box/hengxiao.png" : "box/shuxiao.png");
                stripe->setPosition(kCell / 2, kCell / 2);
                piece->addChild(stripe);
            }
            // The test holds where x + y divides by 3, three cells in each row. The first ten rows
            // use up the 30, so the last row gets none.
            if (blockers < 30 && (x * 5 + y * 11) % 3 == 0) {
                const char* kinds[] = {"box/cage_11.png", "box/floor_11.png", "box/paopao_11.png"};
                Sprite* b = Sprite::create(kinds[blockers % 3]);
                b->setPosition(at);
                // The second kind lies between cell (1) and piece (5); the other two cover the
                // piece.
                board->addChild(b, blockers % 3 == 1 ? 2 : 8);
                ++blockers;
            }
        }
    }
    LayerColor* bar = LayerColor::create(Color4B(20, 10, 40, 200), 720, 140);
    bar->setPosition(0, 1140);
    scene->addChild(bar, 9);
    hudLabel(scene, "Level 12", 120, 1240, 36);
    hudLabel(scene, "Moves 25", 600, 1240, 36);
    hudLabel(scene, "Target: 30 red", 360, 1180, 28);
    score = hudLabel(scene, "0", 360, 1240, 44);
    return scene;
}

void BM_DrawBoard(benchmark::State& state)
{
    Offscreen out;
    if (!out.open(540, 960)) {
        state.SkipWithError("SDL cannot start its offscreen video");
        return;
    }
    Director::getInstance()->reset();
    FileUtils::getInstance().setAssetRoot(std::string(PRALINOR_SOURCE_DIR) + "/assets");
    GLView* view = GLView::createWithFrameSize("bench", Size(540, 960));
    // The height fixes the scale at 960 / 1280 = 0.75, and 540 / 0.75 gives a visible width of
    // 720, the width boardScene() lays out for.
    view->setDesignResolutionSize(720, 1280, ResolutionPolicy::FIXED_HEIGHT);
    Director::getInstance()->setOpenGLView(view);
    Label* score = nullptr;
    // Takes hold of the scene before the pool is cleared on the next line; otherwise nothing would
    // keep the newly created scene alive.
    RefPtr<Scene> scene(boardScene(score));
    AutoreleasePool::getInstance().clear();
    {
        // The inner block ends the renderer's life before the scene is released and before out
        // destroys the SDL renderer it draws with.
        host::Renderer renderer(out.sdl);
        renderer.render(scene.get()); // rasterises the placeholders once
        // Done ahead of the loop, so reading back and writing the picture cost no measured time;
        // it shows the score at 0.
        if (const char* png = std::getenv("RENDER_BENCH_PNG")) {
            int w, h;
            std::vector<uint8_t> rgba;
            if (renderer.readPixels(w, h, rgba)) {
                host::savePng(png, w, h, rgba);
            }
        }
        int n = 0;
        for (auto _ : state) {
            // A new string each frame (0, 30, 60) keeps the label from being drawn from unchanged
            // text.
            score->setString(std::to_string(n++ * 30));
            renderer.render(scene.get());
            SDL_RenderPresent(out.sdl);
        }
        // Taken from the last frame drawn, while the renderer still exists.
        state.counters["nodes"] = renderer.lastStats().nodes;
        state.counters["draws"] = renderer.lastStats().draws;
    }
    scene.reset();
    Director::getInstance()->reset();
}
BENCHMARK(BM_DrawBoard)->Unit(benchmark::kMillisecond);

} // namespace
