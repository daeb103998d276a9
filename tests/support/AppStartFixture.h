#pragma once
// A fresh start of the game inside the test process: the real asset pack, an
// empty memory store (or a file), the Java side in manual mode with the game's
// entry points bound, a 720 x 1280 view at 48 frames a second, a set wall
// clock, and every process-wide cache of the game emptied.
#include "app/AudioUtils.h"
#include "app/GameApplication.h"
#include "app/GlobalSchedule.h"
#include "app/LifeSystem.h"
#include "app/LoadingScene.h"
#include "app/ParticalPool.h"
#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "app/SpinAnimation.h"
#include "app/StartScene.h"
#include "app/TargetUtils.h"
#include "engine/animation/Armature.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/assets/FileUtils.h"
#include "engine/scene/GLView.h"
#include "engine/store/PlayerStore.h"
#include "engine/scene/Scene.h"
#include "engine/readers/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "level/GameScene.h"
#include "map/LevelScene.h"
#include "platform/Clock.h"
#include "platform/HostControl.h"
#include "platform/JavaSide.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

class AppStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setLogQuiet(true);
        appExitHook();
        dropGameState();
        useView(720, 1280);
        director()->setAnimationInterval(1.0 / 48);
        engine::FileUtils::getInstance().setAssetRoot(PRALINOR_SOURCE_DIR "/assets");
        engine::PlayerStore::getInstance().open(":memory:");
        platform::JavaSide::reset();
        platform::JavaSide::install();
        SDKUtil::registerNatives(nullptr);
        platform::Clock::setNow(platform::Clock::parse("2026-03-10 12:00:00"));
        platform::resetQuit();
    }

    void TearDown() override
    {
        appExitHook();
        dropGameState();
        engine::PlayerStore::getInstance().close();
        platform::setLogQuiet(false);
    }

    static void dropGameState()
    {
        if (GlobalSchedule::m_pSchedule) {
            GlobalSchedule::stop();
        }
        director()->reset();
        director()->startAnimation();
        engine::AutoreleasePool::getInstance().clear();
        LifeSystem::resetForTests();
        SDKUtil::resetForTests();
        ParticalPool::getInstance()->destroy();
        SpinAnimation::destroy();
        TargetUtils::destroy();
        engine::ArmatureDataManager::destroyInstance();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::AudioEngine::getInstance()->reset();
        AudioUtils::music = true;
        AudioUtils::sound = true;
        LevelScene::curLevel = 1;
        LevelScene::myLevelScene = nullptr;
    }

    // A phone screen of w x h pixels, design 720 x 1280 with the fixed height.
    static void useView(float w, float h)
    {
        engine::GLView* view = engine::GLView::createWithFrameSize("test", engine::Size(w, h));
        view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FIXED_HEIGHT);
        director()->setOpenGLView(view);
    }

    static engine::Director* director() { return engine::Director::getInstance(); }
    static void step(int frames = 1) { director()->stepFrames(frames); }
    static void stepSeconds(double s) { director()->stepSeconds(s); }

    // The game's layer of the running scene (its first child of type T), or null.
    template <class T>
    static T* screen()
    {
        engine::Scene* s = director()->getRunningScene();
        if (!s) {
            return nullptr;
        }
        for (engine::Node* n : s->getChildren()) {
            if (auto* t = dynamic_cast<T*>(n)) {
                return t;
            }
        }
        return nullptr;
    }

    // Runs frames until `done` holds (at most `maxFrames`); false when it never did.
    template <class F>
    static bool stepUntil(F done, int maxFrames = 48 * 20)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) {
                return true;
            }
            step();
        }
        return done();
    }

    // The loading scene from its first frame until the title or level 1 is running.
    static void runLoadingToTheEnd()
    {
        director()->runWithScene(LoadingScene::createScene());
        step();
        ASSERT_TRUE(stepUntil([] { return screen<LoadingScene>() == nullptr; }))
            << "the loading scene never left";
    }

    static std::vector<std::string> javaCalls()
    {
        std::vector<std::string> out;
        for (const platform::JournalEntry& e : platform::JavaSide::journal()) {
            if (!e.delivery) {
                out.push_back(e.line());
            }
        }
        return out;
    }

    static int countJava(const std::string& method)
    {
        int n = 0;
        for (const platform::JournalEntry& e : platform::JavaSide::journal()) {
            n += !e.delivery && e.name == method;
        }
        return n;
    }

    static const std::vector<std::string>& audio() { return engine::AudioEngine::getInstance()->journal(); }

    static bool audioHas(const std::string& entry)
    {
        const auto& j = audio();
        return std::find(j.begin(), j.end(), entry) != j.end();
    }

    // A child of the running scene at the cover's z-order.
    static engine::Node* coverOnRunningScene()
    {
        engine::Scene* s = director()->getRunningScene();
        if (!s) {
            return nullptr;
        }
        for (engine::Node* n : s->getChildren()) {
            if (n->getLocalZOrder() == 1000) {
                return n;
            }
        }
        return nullptr;
    }

    // A released tap at a design point (two frames).
    static void tap(engine::Vec2 p)
    {
        director()->queueTouchBegan(0, p);
        step();
        director()->queueTouchEnded(0, p);
        step();
    }
};
