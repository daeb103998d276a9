#pragma once
// The shops as the player meets them: the real pack, the Java side with its
// switch answers and journal, a store file read back as after a kill, and
// either the map or a running level underneath. Taps land on a node's centre
// through the director's touch queue.
#include "LevelPlayFixture.h"
#include "StoreFile.h"
#include "TempDir.h"

#include "app/LifeSystem.h"
#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "engine/assets/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/NotificationCenter.h"
#include "engine/scene/Scene.h"
#include "engine/store/PlayerStore.h"
#include "level/GameScene.h"
#include "map/LevelScene.h"
#include "platform/JavaSide.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class ShopTest : public JavaLevelPlayTest<> {
protected:
    void SetUp() override
    {
        JavaLevelPlayTest<>::SetUp();
        m_dir = makeTempDir("shop_test");
        storeFile = (m_dir / "store.db").string();
        engine::PlayerStore::getInstance().open(storeFile);
        PropSystem::resetInstance();
        LifeSystem::resetForTests();
        resetFlags();
        platform::JavaSide::clearJournal();
    }
    void TearDown() override
    {
        resetFlags();
        usePack();
        director()->reset();
        // A video result for no place lets go of any free coins still awaited.
        SDKUtil::getInstance()->videoType = SDKUtil::no_video;
        engine::NotificationCenter::getInstance()->postNotification("VideoCallBack", nullptr);
        LifeSystem::resetForTests();
        JavaLevelPlayTest<>::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    static void resetFlags()
    {
        LevelScene::popLayer = false;
        LevelScene::rewarding = false;
        LevelScene::myLevelScene = nullptr;
        GameScene::propBuyVideo = false;
        SDKUtil::getInstance()->giftPending = false;
    }

    // The map as the running scene, idle: the pre-level pop-up its queue
    // would open 0.1 s in is called off, so the shops meet the map as a
    // player has it after closing that pop-up. The journal starts empty.
    LevelScene* openMap()
    {
        engine::Scene* s = engine::Scene::create();
        LevelScene* map = LevelScene::create();
        s->addChild(map);
        director()->runWithScene(s);
        map->stopAllActions();
        director()->stepFrames(2);
        platform::JavaSide::clearJournal();
        return map;
    }
    // Level `level` running, past its opening cover.
    GameScene* openLevel(int level = 2)
    {
        LevelScene::curLevel = level;
        director()->runWithScene(GameScene::createScene());
        director()->stepSeconds(1.5);
        return GameScene::myGameScene;
    }

    static void setSwitch(const std::string& name, int value)
    {
        platform::JavaSideConfig c = platform::JavaSide::config();
        c.switches[name] = value;
        platform::JavaSide::setConfig(c);
    }
    static void setVideoReady(bool ready)
    {
        platform::JavaSideConfig c = platform::JavaSide::config();
        c.video.ready = ready;
        platform::JavaSide::setConfig(c);
    }
    static void setIncludeAd(bool on)
    {
        platform::JavaSideConfig c = platform::JavaSide::config();
        c.includeAd = on;
        platform::JavaSide::setConfig(c);
    }
    // Everything the Java side has queued arrives, and the frame handles it.
    static void answer()
    {
        platform::JavaSide::deliverPending();
        director()->stepFrame();
    }
    static void wait(double seconds) { director()->stepSeconds(seconds); }

    static engine::Vec2 centreOf(engine::Node* n)
    {
        const engine::Size s = n->getContentSize();
        return n->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
    }
    static void tap(engine::Node* n)
    {
        ASSERT_NE(n, nullptr);
        const engine::Vec2 p = centreOf(n);
        director()->queueTouchBegan(1, p);
        director()->stepFrame();
        director()->queueTouchEnded(1, p);
        director()->stepFrame();
    }

    static void setCoins(int coins)
    {
        PropSystem* w = PropSystem::getInstance();
        w->coin = coins;
        w->SaveData();
        platform::JavaSide::clearJournal();
    }
    // The wallet reports, in order, as "id=left reason".
    static std::vector<std::string> reports()
    {
        std::vector<std::string> out;
        for (const platform::JournalEntry& e : platform::JavaSide::journal()) {
            if (e.name != "UMSaveProps") {
                continue;
            }
            const nlohmann::json props = nlohmann::json::parse(e.text(0), nullptr, false);
            if (props.is_array() && !props.empty()) {
                out.push_back(props[0].value("propsId", "") + "=" + std::to_string(props[0].value("propsLeft", 0)) +
                              " " + e.text(1));
            }
        }
        return out;
    }
    // Java calls of `method` with their first argument.
    static std::vector<std::string> calls(const std::string& method)
    {
        std::vector<std::string> out;
        for (const platform::JournalEntry& e : platform::JavaSide::journal()) {
            if (e.name == method && !e.delivery) {
                out.push_back(e.text(0));
            }
        }
        return out;
    }
    int stored(const std::string& key) const { return storedInt(storeFile, key); }

    // From here on the layouts come from a folder holding only `layout`, the
    // pack's copy with the node `node` (found anywhere in the tree) left out.
    void useLayoutWithout(const std::string& layout, const std::string& node)
    {
        std::ifstream in(kPack + "/" + layout);
        nlohmann::json tree = nlohmann::json::parse(in);
        ASSERT_TRUE(dropNode(tree["root"], node)) << node;
        const std::filesystem::path dir = m_dir / "pack";
        std::filesystem::create_directories((dir / layout).parent_path());
        std::ofstream(dir / layout) << tree.dump();
        engine::FileUtils::getInstance().setAssetRoot(dir.string());
    }
    static void usePack() { engine::FileUtils::getInstance().setAssetRoot(kPack); }

    static inline const std::string kPack = PRALINOR_SOURCE_DIR "/assets";

    std::string storeFile;

private:
    static bool dropNode(nlohmann::json& node, const std::string& name)
    {
        if (!node.contains("children")) {
            return false;
        }
        auto& kids = node["children"];
        for (auto it = kids.begin(); it != kids.end(); ++it) {
            if ((*it).value("name", "") == name) {
                kids.erase(it);
                return true;
            }
            if (dropNode(*it, name)) {
                return true;
            }
        }
        return false;
    }

    std::filesystem::path m_dir;
};
