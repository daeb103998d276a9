/*
 * Builds the puzzle screen over a running map and drives it by queued touches and counted frames.
 * A test calls open first, which writes the store keys, runs the map scene and adds the screen to
 * it; the touch and slot helpers then work through the screen pointer it sets. Results are read
 * back from the audio and Java journals and from the slots' textures. SetUp resets both journals,
 * so counts start afresh in each test.
 */
#pragma once
// The puzzle screen of the demo pack on a live map, over a store on disk,
// stepped in 0.01 s frames, with touches in the board's coordinates.
#include "PuzzleStore.h"

#include "app/AudioUtils.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/TextureCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/particles/Particles.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "map/LevelScene.h"
#include "platform/JavaSide.h"
#include "platform/Log.h"
#include "puzzle/PuzzleLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

inline const std::string kPuzzlePack = PRALINOR_SOURCE_DIR "/assets";

class PuzzleScreenTest : public PuzzleStoreTest {
protected:
    void SetUp() override
    {
        PuzzleStoreTest::SetUp();
        engine::FileUtils::getInstance().setAssetRoot(kPuzzlePack);
        director()->setOpenGLView(nullptr);
        director()->setAnimationInterval(0.01);
        engine::AudioEngine::getInstance()->reset();
        AudioUtils::sound = true;
        platform::JavaSide::reset();
        // open leaves this static true and TearDown does not touch it, so it is cleared before
        // each test.
        LevelScene::popLayer = false;
    }
    void TearDown() override
    {
        director()->reset();
        // The pool is drained before the texture cache is emptied, so objects awaiting release
        // there let go of their textures first.
        engine::AutoreleasePool::getInstance().clear();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::AudioEngine::getInstance()->reset();
        platform::JavaSide::reset();
        PuzzleStoreTest::TearDown();
    }

    // Stores the pieces and opens the map, then the screen on it.
    PuzzleLayer* open(const std::string& pieces, bool firstShown = true)
    {
        // Both keys are written before the map and the screen are created, so both are built over
        // them.
        store().setStringForKey("PiecesInf", pieces);
        store().setBoolForKey(PuzzleLayer::kFirstShowKey, firstShown);
        engine::Scene* scene = LevelScene::createScene();
        director()->runWithScene(scene);
        director()->stepFrame();
        map = LevelScene::myLevelScene;
        // Opened by its button on an idle map: the queue's own opening is called off.
        map->stopAllActions();
        LevelScene::popLayer = true;
        screen = PuzzleLayer::create();
        // When create fails, screen stays null and is returned as such; a test must check it
        // before using the helpers below, which dereference it unchecked.
        if (screen) {
            map->addChild(screen, PuzzleLayer::kZ, PuzzleLayer::kTag);
        }
        step(1);
        return screen;
    }
    void step(float seconds)
    {
        // Counts frames at the 0.01 s interval from SetUp, rounding to the nearest: 1 gives 100
        // frames, 0.25 gives 25, and 0.004 gives none.
        for (int i = 0; i < static_cast<int>(seconds * 100 + 0.5f); ++i) {
            director()->stepFrame();
        }
    }
    engine::Vec2 world(engine::Vec2 boardPoint) const { return screen->board->convertToWorldSpace(boardPoint); }
    // Slots are numbered from 1 here, so slotAt(1) reads slots[0] and n must be at least 1.
    engine::Vec2 slotAt(int n) const { return screen->slots[n - 1]->getPosition(); }
    engine::Vec2 centre() const
    {
        const engine::Size s = screen->board->getContentSize();
        return engine::Vec2(s.width / 2, s.height / 2);
    }
    // One frame per phase, board coordinates.
    void press(engine::Vec2 at)
    {
        director()->queueTouchBegan(0, world(at));
        director()->stepFrame();
    }
    void move(engine::Vec2 to)
    {
        director()->queueTouchMoved(0, world(to));
        director()->stepFrame();
    }
    void release(engine::Vec2 at)
    {
        director()->queueTouchEnded(0, world(at));
        director()->stepFrame();
    }
    void drag(engine::Vec2 from, engine::Vec2 to)
    {
        // Takes three frames, with a single move event that jumps straight to the end point; no
        // points between are sent.
        press(from);
        move(to);
        release(to);
    }
    size_t sounds(const std::string& file) const
    {
        const auto& j = engine::AudioEngine::getInstance()->journal();
        // Matches by substring, so an entry counts whatever surrounds the name, and a short name
        // also counts longer ones containing it.
        return static_cast<size_t>(std::count_if(j.begin(), j.end(), [&](const std::string& e) {
            return e.find(file) != std::string::npos;
        }));
    }
    static size_t interstitials()
    {
        size_t n = 0;
        for (const auto& e : platform::JavaSide::journal()) {
            // Entries marked as deliveries are skipped, leaving only the calls themselves.
            n += e.name == "showInterstitial" && !e.delivery;
        }
        return n;
    }
    std::string slotPicture(int n) const { return screen->slots[n - 1]->getTexture()->getPath(); }

    LevelScene* map = nullptr;
    PuzzleLayer* screen = nullptr;
};
