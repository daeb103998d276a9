#pragma once
// The carnival hub on the demo pack: the shared atlases and armatures loaded,
// a store file of its own (read back with SQLite, as after a kill), the Java
// side in manual delivery with its journal, the clock fixed at 10:00 on
// 2 March 2026 in UTC, and the director stepped in 0.01 s frames. Each test
// sets the run's statics and the stored path, then enters the hub.
#include "GameAssets.h"
#include "StoreFile.h"
#include "TempDir.h"

#include "app/JumpScene.h"
#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "app/TimeRecorder.h"
#include "carnival/Carnival.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/store/PlayerStore.h"
#include "engine/ui/Button.h"
#include "level/GameScene.h"
#include "map/LevelScene.h"
#include "platform/Clock.h"
#include "platform/FrameQueue.h"
#include "platform/JavaSide.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class CarnivalHubTest : public ::testing::Test {
protected:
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
        director()->setAnimationInterval(0.01);
        loadGameAssets();
        m_dir = makeTempDir("carnival-hub");
        storePath = (m_dir / "store.db").string();
        engine::PlayerStore::getInstance().open(storePath);
        PropSystem::resetInstance();

        Carnival::g_curLevel = 1;
        Carnival::m_isPlay = false;
        Carnival::m_playNext = false;
        GameScene::g_sceneType = 0;
        GameScene::myGameScene = nullptr;
        LevelScene::popLayer = false;
        LevelScene::rewarding = false;
        LevelScene::videoToos = false;
        for (bool& b : LevelScene::g_bringBoots) {
            b = false;
        }
        // Today's tickets are already refreshed unless a test says otherwise.
        TimeRecorder::recordCurrentDate(Carnival::kDateKey);
    }

    void TearDown() override
    {
        director()->reset();
        engine::AutoreleasePool::getInstance().clear();
        platform::JavaSide::reset();
        platform::FrameQueue::shared().clear();
        dropGameAssets();
        director()->setAnimationInterval(1.0 / 60);
        Carnival::g_curLevel = 1;
        Carnival::m_isPlay = false;
        Carnival::m_playNext = false;
        GameScene::g_sceneType = 0;
        LevelScene::videoToos = false;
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

    // The run's statics and the stored path, as the board left them.
    static void setRun(bool isPlay, bool playNext, int curLevel, int storedLevel)
    {
        Carnival::m_isPlay = isPlay;
        Carnival::m_playNext = playNext;
        Carnival::g_curLevel = curLevel;
        engine::PlayerStore::getInstance().setIntegerForKey(Carnival::kLevelKey, storedLevel);
    }
    static void setTickets(int n) { engine::PlayerStore::getInstance().setIntegerForKey(Carnival::kTicketKey, n); }
    static void setCoins(int coins)
    {
        engine::PlayerStore::getInstance().setIntegerForKey("coin", coins);
        PropSystem::resetInstance();
    }
    static int coins() { return PropSystem::getInstance()->coin; }
    static void configure(const std::function<void(platform::JavaSideConfig&)>& edit)
    {
        platform::JavaSideConfig c = platform::JavaSide::config();
        edit(c);
        platform::JavaSide::setConfig(c);
    }
    // Java's answers so far (switches, video results), then one frame.
    static void answer()
    {
        platform::JavaSide::deliverPending();
        step();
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

    // Runs the hub scene; the hub layer is `hub`. The cover is still opening.
    void enter()
    {
        engine::Scene* scene = Carnival::createScene();
        director()->runWithScene(scene);
        step();
        hub = nullptr;
        for (engine::Node* c : scene->getChildren()) {
            if (auto* h = dynamic_cast<Carnival*>(c)) {
                hub = h;
            }
        }
        ASSERT_NE(hub, nullptr);
    }
    // Enters, and waits until the cover has opened and gone.
    void enterAndSettle()
    {
        enter();
        wait(1.0);
    }

    // A finger down and up on the middle of node, one frame each.
    static void tap(engine::Node* node)
    {
        ASSERT_NE(node, nullptr);
        const engine::Size s = node->getContentSize();
        tapAt(node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2)));
    }
    static void tapAt(const engine::Vec2& p)
    {
        director()->queueTouchBegan(1, p);
        step();
        director()->queueTouchEnded(1, p);
        step();
    }

    engine::Scene* running() const { return director()->getRunningScene(); }
    // The running scene's first child of kind T, or null.
    template <class T>
    T* runningLayer() const
    {
        for (engine::Node* c : running()->getChildren()) {
            if (auto* t = dynamic_cast<T*>(c)) {
                return t;
            }
        }
        return nullptr;
    }
    // What the store file holds (only what was flushed).
    int saved(const std::string& key) const { return storedInt(storePath, key); }

    Carnival* hub = nullptr;
    std::string storePath;

private:
    bool m_hadTz = false;
    std::string m_tz;
    std::filesystem::path m_dir;
};
