#pragma once
// The pre-level pop-up as the map's Play opens it, for its tests: a live map
// layer on a running scene, the demo pack and the Java side (answers come
// when a test delivers them), the map's statics as at a fresh start, and the
// helpers the tests read the pop-up with.
#include "LevelPlayFixture.h"
#include "TempDir.h"

#include "app/LifeSystem.h"
#include "app/PropSystem.h"
#include "app/TargetUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/store/PlayerStore.h"
#include "engine/ui/UI.h"
#include "level/GameScene.h"
#include "level/PlayLayer.h"
#include "map/LevelScene.h"
#include "platform/JavaSide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The pop-up as the map's Play opens it: on a live map layer at z 500 with
// tag 10000, LevelScene::popLayer set; the Java side answers when told to.
class PlayLayerTest : public JavaLevelPlayTest<> {
protected:
    using Vec2 = engine::Vec2;
    using JavaSideConfig = platform::JavaSideConfig;

    static engine::PlayerStore& store() { return engine::PlayerStore::getInstance(); }

    void SetUp() override
    {
        JavaLevelPlayTest<>::SetUp();
        LifeSystem::resetForTests();
        LevelScene::popLayer = false;
        LevelScene::rewarding = false;
        LevelScene::playNext = true;
        LevelScene::videoToos = false;
        LevelScene::gameLose = true;
        for (bool& b : LevelScene::g_bringBoots) {
            b = false;
        }
        scene = engine::Scene::create();
        map = LevelScene::create();
        scene->addChild(map);
        director()->runWithScene(scene);
        // The map idle: its queue's own pre-level pop-up is called off (the
        // tests open theirs) and its questions are answered before they start.
        map->stopAllActions();
        director()->stepFrame();
        answer();
        // The journal holds only what the pop-up under test asks and reports.
        platform::JavaSide::clearJournal();
        store().setIntegerForKey("life", 5);
    }
    void TearDown() override
    {
        LifeSystem::resetForTests();
        JavaLevelPlayTest<>::TearDown();
        LevelScene::popLayer = false;
        LevelScene::rewarding = false;
        LevelScene::curLevel = 1;
        if (!m_storeDir.empty()) {
            std::filesystem::remove_all(m_storeDir);
        }
    }

    // The store on a file of its own, so what reached the disk can be read as after a kill.
    std::string useStoreFile()
    {
        m_storeDir = makeTempDir("play-store");
        const std::string file = (m_storeDir / "store.db").string();
        store().open(file);
        PropSystem::resetInstance();
        store().setIntegerForKey("life", 5);
        return file;
    }

    PlayLayer* open(int level, int maxLevel = -1)
    {
        LevelScene::curLevel = level;
        store().setIntegerForKey("maxlevel", maxLevel < 0 ? level : maxLevel);
        LevelScene::popLayer = true;
        PlayLayer* layer = PlayLayer::create();
        if (layer) {
            map->addChild(layer, PlayLayer::kZ, PlayLayer::kTag);
        }
        director()->stepFrame();
        return layer;
    }
    static void answer()
    {
        platform::JavaSide::deliverPending();
        director()->stepFrame();
    }
    static void configure(const std::function<void(JavaSideConfig&)>& edit)
    {
        JavaSideConfig c = platform::JavaSide::config();
        edit(c);
        platform::JavaSide::setConfig(c);
    }
    static void wait(double seconds) { director()->stepSeconds(seconds); }
    static void tapAt(Vec2 p)
    {
        director()->queueTouchBegan(1, p);
        director()->stepFrame();
        director()->queueTouchEnded(1, p);
        director()->stepFrame();
    }
    static Vec2 centreOf(const engine::Node* n)
    {
        const engine::Size s = n->getContentSize();
        return n->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
    }
    static void tap(const engine::Node* n) { tapAt(centreOf(n)); }
    // The pop-in is over and every show has ended.
    static void settle() { wait(2.5); }

    static std::vector<platform::JournalEntry> calls(const std::string& method)
    {
        std::vector<platform::JournalEntry> out;
        for (const auto& e : platform::JavaSide::journal()) {
            if (e.name == method) {
                out.push_back(e);
            }
        }
        return out;
    }
    // Remote switches asked under `name`.
    static size_t asked(const std::string& name)
    {
        size_t n = 0;
        for (const auto& e : calls("isOpen")) {
            n += e.text(0) == name ? 1 : 0;
        }
        return n;
    }
    // Frames until the level scene runs (at most `seconds`).
    static bool untilInLevel(double seconds)
    {
        for (double t = 0; t < seconds && !inLevel(); t += kFrame) {
            director()->stepFrame();
        }
        return inLevel();
    }
    static size_t sounds(const std::string& file)
    {
        const auto& j = engine::AudioEngine::getInstance()->journal();
        return static_cast<size_t>(std::count(j.begin(), j.end(), "effect " + file));
    }
    static bool inLevel()
    {
        engine::Scene* running = director()->getRunningScene();
        if (!running) {
            return false;
        }
        for (engine::Node* child : running->getChildren()) {
            if (dynamic_cast<GameScene*>(child)) {
                return true;
            }
        }
        return false;
    }
    static std::string picture(const engine::Node* n)
    {
        if (auto* b = dynamic_cast<const engine::ui::Button*>(n)) {
            return b->getNormalRenderer()->getPictureName();
        }
        auto* s = dynamic_cast<const engine::Sprite*>(n);
        return s ? s->getPictureName() : "";
    }
    static std::string text(const engine::ui::Text* t) { return t ? t->getString() : "<none>"; }
    static void setGrades(bool a, bool b, bool c)
    {
        store().setBoolForKey("out_tool_grade_1", a);
        store().setBoolForKey("out_tool_grade_2", b);
        store().setBoolForKey("out_tool_grade_3", c);
    }
    static void setBoosters(int a, int b, int c)
    {
        PropSystem* w = PropSystem::getInstance();
        w->outTool1 = a;
        w->outTool2 = b;
        w->outTool3 = c;
    }
    // A level of the catalogue with the given hard flag.
    static int levelWithHard(bool hard)
    {
        TargetUtils** levels = TargetUtils::getLevels();
        for (int i = 0; i < TargetUtils::kLevelCount; ++i) {
            if (levels[i] && levels[i]->hard == hard) {
                return i + 1;
            }
        }
        return -1;
    }

    engine::Scene* scene = nullptr;
    LevelScene* map = nullptr;

private:
    std::filesystem::path m_storeDir;
};
