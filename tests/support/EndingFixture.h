#pragma once
// The win and lose pop-ups on a running scene that stands in for the level:
// the real pack, a player store on disk (so a test reads what a flush left
// there, as after a kill), the Java side answering by hand (switches and
// videos arrive when the test advances its clock), a fresh wallet, fresh
// lives and the map's statics as at a fresh start.
#include "LevelPlayFixture.h"
#include "StoreFile.h"
#include "TempDir.h"

#include "app/LifeSystem.h"
#include "app/PropSystem.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Scene.h"
#include "engine/store/PlayerStore.h"
#include "engine/ui/Widget.h"
#include "level/GameScene.h"
#include "map/LevelScene.h"
#include "platform/JavaSide.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

class EndingTest : public JavaLevelPlayTest<::testing::Test> {
protected:
    void SetUp() override
    {
        JavaLevelPlayTest::SetUp();
        m_dir = makeTempDir("level-ending");
        m_db = (m_dir / "store.db").string();
        store().open(m_db);
        PropSystem::resetInstance();
        LifeSystem::resetForTests();
        LevelScene::curLevel = 1;
        LevelScene::unlockNew = false;
        LevelScene::newPiecesIndex = -1;
        LevelScene::popPuzzle = false;
        LevelScene::playNext = false;
        LevelScene::tryPopDaily = false;
        LevelScene::tryPopSpin = false;
        LevelScene::freeBoots = 0;
        GameScene::g_sceneType = 0;
        scene = engine::Scene::create();
        board = engine::Layer::create();
        scene->addChild(board, 2);
        director()->runWithScene(scene);
        director()->stepFrame();
        engine::AudioEngine::getInstance()->clearJournal();
        platform::JavaSide::clearJournal();
    }
    void TearDown() override
    {
        LifeSystem::resetForTests();
        PropSystem::resetInstance();
        GameScene::g_sceneType = 0;
        JavaLevelPlayTest::TearDown();
        std::filesystem::remove_all(m_dir);
    }

    static engine::PlayerStore& store() { return engine::PlayerStore::getInstance(); }
    // Written and flushed, as a store left by earlier sessions.
    static void stored(const std::string& key, int value)
    {
        store().setIntegerForKey(key, value);
        store().flush();
    }
    static void stored(const std::string& key, const std::string& value)
    {
        store().setStringForKey(key, value);
        store().flush();
    }
    std::string onDisk(const std::string& key) const { return storedValue(m_db, key); }
    int onDiskInt(const std::string& key) const { return storedInt(m_db, key); }

    static void wait(double seconds) { director()->stepSeconds(seconds); }
    // The Java side's answers due within `seconds` arrive, then one frame.
    static void answer(double seconds = 0)
    {
        platform::JavaSide::advance(seconds);
        director()->stepFrame();
    }
    // A tap at the centre of `node`, pressed and released a frame apart.
    static void tap(engine::Node* node)
    {
        ASSERT_NE(node, nullptr);
        const engine::Size s = node->getContentSize();
        const engine::Vec2 p = node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
        director()->queueTouchBegan(0, p);
        director()->stepFrame();
        director()->queueTouchEnded(0, p);
        director()->stepFrame();
    }
    // The Java calls of `method`, in order.
    static std::vector<platform::JournalEntry> calls(const std::string& method)
    {
        std::vector<platform::JournalEntry> out;
        for (const platform::JournalEntry& e : platform::JavaSide::journal()) {
            if (e.name == method) {
                out.push_back(e);
            }
        }
        return out;
    }
    // How often the sound effect played.
    static long sounds(const std::string& file)
    {
        const auto& j = engine::AudioEngine::getInstance()->journal();
        return std::count(j.begin(), j.end(), "effect " + file);
    }
    // The scene that runs now is a new level scene or the map.
    bool levelStarted() const { return director()->getRunningScene() != scene && GameScene::myGameScene != nullptr; }
    bool mapShown() const { return director()->getRunningScene() != scene && LevelScene::myLevelScene != nullptr; }
    // Usable as a bool in tests: visible and taking touches.
    static bool live(const engine::ui::Widget* w) { return w && w->isVisible() && w->isTouchEnabled(); }

    engine::Scene* scene = nullptr;
    engine::Layer* board = nullptr;
    std::filesystem::path m_dir;
    std::string m_db;
};
