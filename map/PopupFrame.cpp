/*
 * Small helpers for map pop-ups: node lookup, a black backdrop, and finding the scene that can
 * hold another layer. A map or level counts as live only while its scene pointer is set and it is
 * running.
 */
#include "map/PopupFrame.h"

#include "app/LayoutNode.h"
#include "engine/scene/Director.h"
#include "engine/ui/Layout.h"
#include "level/GameScene.h"
#include "map/LevelScene.h"
#include "map/ShopPlacement.h"

namespace popup {

engine::Node* findNode(engine::Node* parent, const char* name, const char* file, const char* who)
{
    // layoutNode takes who before file, the reverse of this function's order; both are strings, so
    // the compiler would not catch a swap.
    return layoutNode<engine::Node>(parent, name, who, file);
}

engine::ui::Layout* blackPanel(int opacity)
{
    auto* panel = engine::ui::Layout::create();
    panel->setContentSize(engine::Director::getInstance()->getVisibleSize());
    panel->setBackGroundColorType(engine::ui::Layout::BackGroundColorType::SOLID);
    panel->setBackGroundColor(engine::Color3B::BLACK);
    panel->setBackGroundColorOpacity(static_cast<uint8_t>(opacity));
    panel->setTouchEnabled(true);
    return panel;
}

engine::Node* liveMap()
{
    LevelScene* map = LevelScene::myLevelScene;
    return map && map->isRunning() ? map : nullptr;
}

engine::Node* liveLevel()
{
    GameScene* level = GameScene::myGameScene;
    return level && level->isRunning() ? level : nullptr;
}

bool preLevelOpen()
{
    engine::Node* map = liveMap();
    return map && map->getChildByTag(kTagPlay);
}

bool addShopOrNotice(engine::Node* layer, const char* what, const char* who)
{
    // A layer that could not be created ends here without a log line. For others the line is
    // written before the placing, so the return value alone tells whether the layer was added.
    if (!layer) {
        return false;
    }
    platform::log("%s: opening the %s", who, what);
    return ShopPlacement::add(layer, kZ, who);
}

} // namespace popup
