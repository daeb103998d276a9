// The life gift pack: the refusal, the grant with its two-item show, and the
// lives refill pop-up it leaves behind when it goes untaken.
//
// The grant is written and flushed before the show starts; the show only
// presents it, so a scene change or a kill during the show loses nothing.
#include "map/LibaoLayer.h"

#include "app/AudioUtils.h"
#include "app/MyUtils.h"
#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "engine/actions/Actions.h"
#include "engine/animation/Armature.h"
#include "engine/layout/CSLoader.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/store/PlayerStore.h"
#include "engine/ui/Layout.h"
#include "map/LevelScene.h"
#include "map/LifeLayer.h"
#include "map/PopupFrame.h"

#include <algorithm>

using engine::ui::Widget;

namespace {

constexpr const char* kWho = "LibaoLayer";
constexpr const char* kItems[2] = {"super/t_goods_1.png", "super/t_goods_2.png"};
constexpr const char* kBurst = "jiangpingzhanshi02";
constexpr const char* kItemSound = "music/get_prop.mp3";

// The show, above the layout: a shade that would go by itself after 6 s (the
// pack closes first), then per item a burst and its picture, 1.5 s apart.
constexpr int kShadeZ = 20;
constexpr int kBurstZ = 20;
constexpr int kItemZ = 21;
constexpr int kShadeOpacity = 150;
constexpr float kShadeLife = 6.0f;
constexpr float kItemGap = 1.5f;
constexpr float kCloseDelay = 0.1f;
// A pack whose layout gave it no close button closes itself after this long.
constexpr float kNoWayOutDelay = 2.0f;

engine::Vec2 screenCentre()
{
    const engine::Size s = engine::Director::getInstance()->getVisibleSize();
    return {s.width / 2, s.height / 2};
}

} // namespace

bool LibaoLayer::init()
{
    if (!BaseLayer::init()) {
        return false;
    }
    bought = false;
    initUi();
    return true;
}

void LibaoLayer::initUi()
{
    root = engine::CSLoader::createNode(kLayout);
    if (root) {
        addChild(root);
        root->setPosition(screenCentre());
        MyUtils::popLayer(root);
    } else {
        platform::log("LibaoLayer: cannot load %s", kLayout);
    }
    engine::Node* bg = popup::findNode(root, "BG", kLayout, kWho);
    btnClose = popup::find<engine::ui::Button>(bg, "btnClose", kLayout, kWho);
    btnTili = popup::find<engine::ui::Button>(bg, "btnTili", kLayout, kWho);

    if (btnClose) {
        btnClose->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onClose(s, t); });
    } else {
        platform::log("LibaoLayer: no close button; the pack closes itself in %.0f s", kNoWayOutDelay);
        runAction(engine::Sequence::create(engine::DelayTime::create(kNoWayOutDelay),
                                           engine::CallFunc::create([this] {
                                               if (!bought) {
                                                   close();
                                               }
                                           })));
    }
    if (btnTili) {
        btnTili->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onBuy(s, t); });
    }
}

void LibaoLayer::onClose(engine::Ref* sender, Widget::TouchEventType type)
{
    TouchCallBack(sender, type);
    if (type != Widget::TouchEventType::ENDED || m_closing || bought) {
        return;
    }
    LevelScene::refuseLife = true;
    close();
}

void LibaoLayer::onBuy(engine::Ref* sender, Widget::TouchEventType type)
{
    TouchCallBack(sender, type);
    if (type != Widget::TouchEventType::ENDED || m_closing || bought) {
        return;
    }
    getReward();
}

void LibaoLayer::getReward()
{
    bought = true;
    m_showing = true;
    LevelScene::rewarding = true;

    engine::ui::Layout* shade = popup::blackPanel(kShadeOpacity);
    addChild(shade, kShadeZ);
    shade->runAction(engine::Sequence::create(engine::DelayTime::create(kShadeLife), engine::FadeOut::create(0.2f),
                                              engine::DelayTime::create(0.2f), engine::RemoveSelf::create()));
    for (int i = 0; i < 2; ++i) {
        runAction(engine::Sequence::create(engine::DelayTime::create(kItemGap * static_cast<float>(i)),
                                           engine::CallFunc::create([this, i] { showItem(i); })));
    }

    // Lives and coins in one flush, before either item shows.
    engine::PlayerStore::getInstance().setIntegerForKey("life", kLives);
    PropSystem* wallet = PropSystem::getInstance();
    wallet->coin += kCoins;
    SDKUtil::UMSaveProps("coin", wallet->coin, "recharge", "");
    wallet->SaveData();
}

void LibaoLayer::showItem(int i)
{
    AudioUtils::playSound(kItemSound);
    const engine::Vec2 centre = screenCentre();

    if (engine::Armature* burst = engine::Armature::create(kBurst)) {
        burst->getAnimation()->playWithIndex(0, -1, 1);
        burst->setPosition(centre);
        addChild(burst, kBurstZ);
        burst->setScale(0.2f);
        burst->setOpacity(255);
        burst->runAction(engine::Sequence::create(engine::ScaleTo::create(0.3f, 1.0f), engine::DelayTime::create(0.8f),
                                                  engine::FadeOut::create(0.3f), engine::RemoveSelf::create()));
    } else {
        platform::log("LibaoLayer: no armature %s for the show", kBurst);
    }

    // The picture carries the show's end, so it runs even without its art.
    engine::Sprite* item = engine::Sprite::create(kItems[i]);
    if (!item) {
        platform::log("LibaoLayer: no picture %s for the show", kItems[i]);
        item = engine::Sprite::create();
    }
    item->setPosition(centre);
    addChild(item, kItemZ);
    item->setScale(0.4f);
    item->setCascadeOpacityEnabled(true);
    item->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.2f, 1.2f), engine::ScaleTo::create(0.2f, 1.0f), engine::DelayTime::create(0.9f),
        engine::CallFunc::create([this, i] {
            if (i == 1) {
                m_showing = false;
                LevelScene::rewarding = false;
                close();
            }
        }),
        engine::FadeOut::create(0.2f), engine::RemoveSelf::create()));
}

void LibaoLayer::close()
{
    if (m_closing) {
        return;
    }
    m_closing = true;
    // Opened from the pre-level pop-up's Play, the pack leaves that pop-up open beneath.
    if (!popup::preLevelOpen()) {
        LevelScene::popLayer = false;
    }
    for (engine::ui::Button* b : {btnClose, btnTili}) {
        if (b) {
            b->setTouchEnabled(false);
        }
    }
    if (!root) {
        removeFromParent();
        return;
    }
    root->runAction(engine::Sequence::create(MyUtils::hideLayer(kCloseDelay),
                                             engine::CallFunc::create([this] { removeFromParent(); })));
}

bool LibaoLayer::leftForGood(engine::Node* parent) const
{
    if (!parent || !parent->isRunning()) {
        return false;
    }
    // A pack still among its parent's children is exiting with that parent:
    // the scene (or the layer) is being torn down around it.
    const auto& siblings = parent->getChildren();
    if (std::find(siblings.begin(), siblings.end(), this) != siblings.end()) {
        return false;
    }
    engine::Director* director = engine::Director::getInstance();
    return !director->getNextScene() && parent->getScene() == director->getRunningScene();
}

void LibaoLayer::onExit()
{
    engine::Node* parent = getParent();
    BaseLayer::onExit();
    if (m_showing) {
        // The show was cut short; the grant was saved when it started.
        m_showing = false;
        LevelScene::rewarding = false;
    }
    if (bought || !leftForGood(parent)) {
        return;
    }
    LifeLayer* lives = LifeLayer::create();
    if (!lives) {
        platform::log("LibaoLayer: the lives pop-up could not be made");
        return;
    }
    if (engine::Node* map = popup::liveMap()) {
        map->addChild(lives, popup::kZ, popup::kTagLives);
    } else if (engine::Node* level = popup::liveLevel()) {
        level->addChild(lives, popup::kZ);
    } else {
        platform::log("LibaoLayer: no map or level scene for the lives pop-up");
    }
}
