#pragma once
// A map built afresh with the reveal's light and effect and the settings
// menu's atlas, left idle: no pop-up up and nothing scheduled to open one.
// A store prepared before rebuild() is what the new map reads.
#include "MapPopupFixture.h"

#include "app/SpinAnimation.h"
#include "engine/readers/SpriteFrameCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"

class MapIdleTest : public MapPopupTest {
protected:
    void SetUp() override
    {
        MapPopupTest::SetUp();
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("plist/game.plist");
        SpinAnimation::getInstance()->addSkeletonData("dedaojuguang", "ani/dedaojuguang/dedaojuguang.atlas",
                                                      "ani/dedaojuguang/dedaojuguang.json");
        const std::string effect = "ani/suipian1/suipian1";
        engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(effect + "0.png", effect + "0.plist",
                                                                        effect + ".ExportJson");
        LevelScene::popPuzzle = false;
        LevelScene::unlockNew = false;
        LevelScene::playNext = false;
        LevelScene::newPiecesIndex = -1;
        rebuild();
    }

    void TearDown() override
    {
        LevelScene::popPuzzle = false;
        LevelScene::unlockNew = false;
        LevelScene::playNext = false;
        LevelScene::newPiecesIndex = -1;
        SpinAnimation::destroy();
        MapPopupTest::TearDown();
    }

    // A new map scene in place of the running one, then idle.
    void rebuild()
    {
        director()->replaceScene(LevelScene::createScene());
        step();
        map = LevelScene::myLevelScene;
        ASSERT_NE(map, nullptr);
        ASSERT_NE(map->bottomBar, nullptr);
        ASSERT_NE(map->playButton, nullptr);
        ASSERT_NE(map->puzzleButton, nullptr);
        ASSERT_NE(map->musicButton, nullptr);
        // Let the entry's own queue run open what it opens, then close it.
        wait(0.3);
        for (int tag : {LevelScene::kTagPlay, LevelScene::kTagDaily, LevelScene::kTagSpin, LevelScene::kTagOffer,
                        LevelScene::kTagRate, LevelScene::kTagPuzzle}) {
            map->removeChildByTag(tag);
        }
        map->removeChildByName("arrow");
        LevelScene::popLayer = false;
        LevelScene::rewarding = false;
        step();
    }

    // World position of a node's centre.
    static engine::Vec2 centreOf(const engine::Node* node)
    {
        const engine::Size s = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
    }
    // The map's children of kind T at z-order z.
    template <class T>
    std::vector<T*> onMapAt(int z) const
    {
        std::vector<T*> out;
        for (T* t : childrenOf<T>(map)) {
            if (t->getLocalZOrder() == z) {
                out.push_back(t);
            }
        }
        return out;
    }
    static void setPieces(const std::string& pieces)
    {
        engine::PlayerStore::getInstance().setStringForKey("PiecesInf", pieces);
    }
};
