#pragma once
// The map scene itself, built over a store set up by the test: the pop-up
// fixture's pack, store file, Java side and clock, every map flag back to
// its start, and a fresh map made on demand (the way a return from a level
// builds one) after the test has written its keys.
#include "MapPopupFixture.h"

#include "app/JumpScene.h"
#include "app/LifeSystem.h"
#include "app/TimeRecorder.h"
#include "carnival/Carnival.h"
#include "engine/ui/Button.h"

#include <string>
#include <vector>

class MapSceneTest : public MapPopupTest {
protected:
    void SetUp() override
    {
        resetMapFlags();
        // Made again over this test's store as the map first asks for it.
        LifeSystem::resetForTests();
        MapPopupTest::SetUp();
        // The fixture's own map has gone through its set-up; tests build theirs.
        platform::JavaSide::clearJournal();
    }
    void TearDown() override
    {
        MapPopupTest::TearDown();
        LifeSystem::resetForTests();
        resetMapFlags();
    }

    static void resetMapFlags()
    {
        LevelScene::curLevel = 1;
        LevelScene::popLayer = false;
        LevelScene::rewarding = false;
        LevelScene::popDaily = false;
        LevelScene::popSpin = false;
        LevelScene::popRate = false;
        LevelScene::popWeek = false;
        LevelScene::popPuzzle = false;
        LevelScene::tryPopDaily = false;
        LevelScene::tryPopSpin = false;
        LevelScene::unlockNew = false;
        LevelScene::playNext = false;
        LevelScene::gameLose = false;
        LevelScene::newPiecesIndex = -1;
    }

    // The map leaves for an empty scene; what it saves on leaving is written.
    void leave()
    {
        director()->replaceScene(engine::Scene::create());
        step();
        map = nullptr;
    }
    // A new map over the store as it is now, after the frame that builds it.
    // The old map leaves first, so what it saves on leaving comes before.
    LevelScene* reopen()
    {
        leave();
        director()->replaceScene(LevelScene::createScene());
        step();
        map = LevelScene::myLevelScene;
        return map;
    }
    // "maxlevel" stored, and a map built over it. The daily reward counts as
    // seen today unless `dailyDue`, so it stays out of the way.
    LevelScene* openAt(int maxLevel, bool dailyDue = false)
    {
        auto& store = engine::PlayerStore::getInstance();
        store.setIntegerForKey("maxlevel", maxLevel);
        if (dailyDue) {
            store.deleteValueForKey("Daily_Open_Last_Date");
            store.deleteValueForKey("Daily_Reward_Last_Date");
        } else {
            TimeRecorder::recordCurrentDate("Daily_Open_Last_Date");
        }
        return reopen();
    }
    static void setClock(const char* when) { platform::Clock::setNow(platform::Clock::parse(when)); }

    static engine::PlayerStore& store() { return engine::PlayerStore::getInstance(); }
    static void setSwitch(const std::string& name, std::optional<int> value)
    {
        configure([&](platform::JavaSideConfig& c) { c.switches[name] = value; });
    }
    static void deliverAtOnce()
    {
        configure([](platform::JavaSideConfig& c) { c.delivery = platform::DeliveryMode::Immediate; });
    }
    // The switch questions asked so far, by name, in order.
    static std::vector<std::string> questions()
    {
        std::vector<std::string> out;
        for (const auto& e : platform::JavaSide::journal()) {
            if (e.name == "isOpen" && !e.delivery) {
                out.push_back(e.text(0));
            }
        }
        return out;
    }
    static size_t asked(const std::string& name)
    {
        const std::vector<std::string> q = questions();
        return static_cast<size_t>(std::count(q.begin(), q.end(), name));
    }

    // The map's child under tag, or null.
    engine::Node* popup(int tag) const { return map ? map->getChildByTag(tag) : nullptr; }
    // How many children of the map carry tag.
    size_t popups(int tag) const
    {
        size_t n = 0;
        for (engine::Node* c : map->getChildren()) {
            n += c->getTag() == tag ? 1 : 0;
        }
        return n;
    }
    engine::Node* named(const char* name) const { return map ? map->getChildByName(name) : nullptr; }

    // A finger pressed on node's centre (one frame), then lifted (one frame).
    static void press(engine::Node* node)
    {
        ASSERT_NE(node, nullptr);
        director()->queueTouchBegan(1, centreOf(node));
        step();
    }
    static void release(engine::Node* node)
    {
        ASSERT_NE(node, nullptr);
        director()->queueTouchEnded(1, centreOf(node));
        step();
    }
    static void backKey()
    {
        director()->queueKey(engine::KeyCode::KEY_BACK, true);
        director()->queueKey(engine::KeyCode::KEY_BACK, false);
        step();
    }
    static engine::Vec2 centreOf(engine::Node* node)
    {
        const engine::Size s = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
    }

    // A queue pop-up closing as they all close: flag cleared, the next run, gone.
    void closeQueued(int tag)
    {
        engine::Node* p = popup(tag);
        ASSERT_NE(p, nullptr) << tag;
        LevelScene::popLayer = false;
        map->initPopLayer();
        p->removeFromParent();
        step();
    }
};
