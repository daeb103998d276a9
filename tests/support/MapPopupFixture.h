#pragma once
// The level map running idle with the demo pack, for the map's pop-ups: a store
// file of its own (read back with SQLite, as after a kill), the Java side in
// manual delivery with its journal, the reward show's armature, the clock
// fixed at 10:00 on 2 March 2026 in UTC, and the director stepped in 0.01 s
// frames so the pop-ups' timings fall on whole frames.
#include "StoreFile.h"
#include "TempDir.h"

#include "app/AudioUtils.h"
#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "engine/animation/Armature.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/TextureCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/store/PlayerStore.h"
#include "engine/ui/Widget.h"
#include "level/GameScene.h"
#include "level/PlayLayer.h"
#include "map/LevelScene.h"
#include "platform/Clock.h"
#include "platform/FrameQueue.h"
#include "platform/JavaSide.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The children of parent that are of kind T, in drawing order.
template <class T>
std::vector<T*> childrenOf(engine::Node* parent)
{
    std::vector<T*> out;
    for (engine::Node* c : parent->getChildren()) {
        if (auto* t = dynamic_cast<T*>(c)) {
            out.push_back(t);
        }
    }
    return out;
}

class MapPopupTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 0.01;

    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        m_hadTz = tz != nullptr;
        if (tz) {
            m_tz = tz;
        }
        setenv("TZ", "UTC", 1);
        tzset();
        platform::Clock::setNow(platform::Clock::parse("2026-03-02 10:00:00"));

        platform::FrameQueue::shared().clear();
        platform::FrameQueue::shared().setFrameThread();
        platform::JavaSide::reset();
        platform::JavaSide::install();
        SDKUtil::registerNatives(nullptr);
        SDKUtil::resetForTests();

        director()->reset();
        director()->setOpenGLView(nullptr);
        director()->setAnimationInterval(kFrame);
        engine::AudioEngine::getInstance()->reset();
        AudioUtils::sound = true;
        engine::FileUtils::getInstance().setAssetRoot(PRALINOR_SOURCE_DIR "/assets");
        const std::string burst = "ani/jiangpingzhanshi02/jiangpingzhanshi02";
        engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(burst + "0.png", burst + "0.plist",
                                                                        burst + ".ExportJson");

        m_dir = makeTempDir("map-popup");
        storePath = (m_dir / "store.db").string();
        engine::PlayerStore::getInstance().open(storePath);
        PropSystem::resetInstance();

        LevelScene::curLevel = 1;
        LevelScene::popLayer = false;
        LevelScene::rewarding = false;
        LevelScene::refuseLife = false;
        GameScene::g_sceneType = 0;
        GameScene::myGameScene = nullptr;

        scene = LevelScene::createScene();
        director()->runWithScene(scene);
        step();
        map = LevelScene::myLevelScene;
        ASSERT_NE(map, nullptr);
        // The map idle: the pre-level pop-up its entry queue has due is called
        // off, so the pop-up under test is the only one up.
        map->stopAllActions();
        // The map's own questions and its cover's sound are behind us: the
        // journals hold only what the pop-up under test does.
        platform::JavaSide::clearJournal();
        engine::AudioEngine::getInstance()->clearJournal();
    }

    void TearDown() override
    {
        director()->reset();
        engine::AutoreleasePool::getInstance().clear();
        platform::JavaSide::reset();
        platform::FrameQueue::shared().clear();
        SDKUtil::resetForTests();
        PropSystem::resetInstance();
        engine::PlayerStore::getInstance().close();
        engine::ArmatureDataManager::destroyInstance();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::AudioEngine::getInstance()->reset();
        engine::FileUtils::getInstance().setAssetRoot(PRALINOR_SOURCE_DIR "/assets");
        director()->setAnimationInterval(1.0 / 60);
        LevelScene::curLevel = 1;
        LevelScene::popLayer = false;
        LevelScene::rewarding = false;
        LevelScene::refuseLife = false;
        platform::Clock::useRealTime();
        if (m_hadTz) {
            setenv("TZ", m_tz.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
        std::filesystem::remove_all(m_dir);
    }

    static engine::Director* director() { return engine::Director::getInstance(); }
    static void step(int frames = 1) { director()->stepFrames(frames); }
    static void wait(double seconds) { director()->stepSeconds(seconds); }

    // A finger down and up on the middle of node, one frame each.
    static void tap(engine::Node* node)
    {
        ASSERT_NE(node, nullptr);
        const engine::Size s = node->getContentSize();
        const engine::Vec2 p = node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
        director()->queueTouchBegan(1, p);
        step();
        director()->queueTouchEnded(1, p);
        step();
    }
    // Two fingers' worth of taps inside one frame each: down, up, down, up.
    static void doubleTap(engine::Node* node)
    {
        ASSERT_NE(node, nullptr);
        const engine::Size s = node->getContentSize();
        const engine::Vec2 p = node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
        director()->queueTouchBegan(1, p);
        director()->queueTouchEnded(1, p);
        director()->queueTouchBegan(2, p);
        director()->queueTouchEnded(2, p);
        step();
    }

    // The pre-level pop-ups on the map under their tag: where the queue ends.
    size_t preLevelPopups() const
    {
        size_t n = 0;
        for (engine::Node* c : map->getChildren()) {
            n += dynamic_cast<PlayLayer*>(c) && c->getTag() == LevelScene::kTagPlay ? 1 : 0;
        }
        return n;
    }

    // Java's answers so far (switches, video results), then one frame.
    static void answer()
    {
        platform::JavaSide::deliverPending();
        step();
    }
    static void configure(const std::function<void(platform::JavaSideConfig&)>& edit)
    {
        platform::JavaSideConfig c = platform::JavaSide::config();
        edit(c);
        platform::JavaSide::setConfig(c);
    }
    // The arguments of every call of a Java method, as JSON texts, in order.
    static std::vector<std::string> calls(const std::string& method)
    {
        std::vector<std::string> out;
        for (const auto& e : platform::JavaSide::journal()) {
            if (e.name == method) {
                out.push_back(e.args.dump());
            }
        }
        return out;
    }
    static size_t sounds(const std::string& file)
    {
        const auto& j = engine::AudioEngine::getInstance()->journal();
        return static_cast<size_t>(std::count(j.begin(), j.end(), "effect " + file));
    }

    // The wallet's coins as if loaded from a saved game.
    static void setCoins(int coins)
    {
        engine::PlayerStore::getInstance().setIntegerForKey("coin", coins);
        PropSystem::resetInstance();
    }
    static int coins() { return PropSystem::getInstance()->coin; }
    static void setLives(int lives) { engine::PlayerStore::getInstance().setIntegerForKey("life", lives); }
    static int lives() { return engine::PlayerStore::getInstance().getIntegerForKey("life", 5); }
    // What the store file holds (only what was flushed).
    int saved(const std::string& key) const { return storedInt(storePath, key); }
    // Everything written so far on disk, as a saved game starts.
    static void flush() { engine::PlayerStore::getInstance().flush(); }

    engine::Scene* scene = nullptr;
    LevelScene* map = nullptr;
    std::string storePath;

private:
    bool m_hadTz = false;
    std::string m_tz;
    std::filesystem::path m_dir;
};
