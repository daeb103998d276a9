/*
 * Puts one pop-up at a time on the running level or the map; host and tag test the same pointer,
 * so parent and tag match.
 */
#include "map/ShopPlacement.h"

#include "level/GameScene.h"
#include "map/LevelScene.h"
#include "platform/Log.h"

namespace ShopPlacement {

engine::Node* host()
{
    if (GameScene::myGameScene) {
        return GameScene::myGameScene;
    }
    return LevelScene::myLevelScene;
}

int tag()
{
    return GameScene::myGameScene ? kLevelTag : kMapTag;
}

bool add(engine::Node* popup, int z, const char* who)
{
    engine::Node* parent = host();
    if (!popup || !parent) {
        platform::log("%s: no level scene or map to open on, nothing opens", who);
        return false;
    }
    // The tag is the only lock: once the open pop-up leaves this parent, the next add succeeds.
    if (parent->getChildByTag(tag())) {
        platform::log("%s: a shop or notice is already open (tag %d), the second is ignored", who, tag());
        return false;
    }
    parent->addChild(popup, z, tag());
    return true;
}

} // namespace ShopPlacement
