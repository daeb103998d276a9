// The rate prompt: the store page, its prize show and the queue-following close.
//
// The mark and the 5 coins are one step, saved together when the coins
// arrive 2.2 s into the show: the store page sends the game to the
// background, which flushes, so a mark written at the callback could reach
// the disk without its coins. A second report of the page, or a rate tap
// after the first, adds nothing.
#include "map/RateLayer.h"

#include "app/MyUtils.h"
#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "engine/actions/Actions.h"
#include "engine/animation/Armature.h"
#include "engine/layout/CSLoader.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/store/PlayerStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "map/LevelScene.h"
#include "map/PopupFrame.h"

using engine::ui::Widget;

namespace {

constexpr const char* kWho = "RateLayer";
constexpr const char* kBurst = "jiangpingzhanshi02";
constexpr const char* kPrize = "PuzzleLayer/zuan5.png";

// The show, above the panel: a curtain for 2.3 s, the burst and the coin picture.
constexpr int kCurtainZ = 520;
constexpr int kShowZ = 521;
constexpr int kCurtainOpacity = 100;
constexpr float kCurtainLife = 2.3f;
constexpr float kCloseDelay = 0.1f;

engine::Vec2 screenCentre()
{
    const engine::Size s = engine::Director::getInstance()->getVisibleSize();
    return {s.width / 2, s.height / 2};
}

} // namespace

bool RateLayer::init()
{
    if (!BaseLayer::init()) {
        return false;
    }
    return initUi();
}

bool RateLayer::initUi()
{
    root = engine::CSLoader::createNode(kLayout);
    if (!root) {
        platform::log("RateLayer: cannot load %s", kLayout);
        return false;
    }
    engine::Node* bg = popup::findNode(root, "bg", kLayout, kWho);
    rateButton = popup::find<engine::ui::Button>(bg, "btnRate", kLayout, kWho);
    closeButton = popup::find<engine::ui::Button>(bg, "btnClose", kLayout, kWho);
    if (!rateButton || !closeButton) {
        return false;
    }
    addChild(root);
    root->setPosition(screenCentre());
    MyUtils::popLayer(root);

    rateButton->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) {
        TouchCallBack(s, t);
        if (t != Widget::TouchEventType::ENDED || rated || m_closing) {
            return;
        }
        platform::log("rate");
        SDKUtil::gotoRate(this, &RateLayer::getReward);
    });
    // No wait for a running show: its curtain covers the button.
    closeButton->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) {
        TouchCallBack(s, t);
        if (t == Widget::TouchEventType::ENDED) {
            close();
        }
    });
    return true;
}

void RateLayer::getReward()
{
    if (rated) {
        platform::log("RateLayer: the store page was reported again; nothing more to give");
        return;
    }
    if (m_closing) {
        platform::log("RateLayer: the store page was reported after the prompt closed; nothing given");
        return;
    }
    rated = true;
    rateButton->setTouchEnabled(false);
    m_showing = true;
    LevelScene::rewarding = true;

    engine::ui::Layout* curtain = popup::blackPanel(kCurtainOpacity);
    addChild(curtain, kCurtainZ);
    curtain->runAction(engine::Sequence::create(engine::DelayTime::create(kCurtainLife), engine::FadeOut::create(0.2f),
                                                engine::RemoveSelf::create()));

    const engine::Vec2 centre = screenCentre();
    if (engine::Armature* burst = engine::Armature::create(kBurst)) {
        burst->getAnimation()->playWithIndex(0);
        burst->setPosition(centre);
        addChild(burst, kShowZ);
        burst->setScale(0.2f);
        burst->runAction(engine::Sequence::create(engine::ScaleTo::create(0.3f, 1.0f), engine::DelayTime::create(2.0f),
                                                  engine::FadeOut::create(0.2f), engine::RemoveSelf::create()));
    } else {
        platform::log("RateLayer: no armature %s for the show", kBurst);
    }

    // The picture carries the grant and the close, so it runs even without its art.
    engine::Sprite* prize = engine::Sprite::create(kPrize);
    if (!prize) {
        platform::log("RateLayer: no picture %s for the show", kPrize);
        prize = engine::Sprite::create();
    }
    prize->setPosition(centre);
    addChild(prize, kShowZ);
    prize->setCascadeOpacityEnabled(true);
    prize->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.2f, 1.45f), engine::ScaleTo::create(0.1f, 1.25f), engine::DelayTime::create(1.9f),
        engine::CallFunc::create([this] { grant(); }), engine::FadeOut::create(0.2f), engine::RemoveSelf::create(),
        engine::CallFunc::create([this] {
            m_showing = false;
            LevelScene::rewarding = false;
            close();
        })));
}

void RateLayer::grant()
{
    engine::PlayerStore::getInstance().setBoolForKey(kRatedKey, true);
    PropSystem* wallet = PropSystem::getInstance();
    wallet->coin += kCoins;
    SDKUtil::UMSaveProps("coin", wallet->coin, "reward", "");
    wallet->SaveData();
}

void RateLayer::close()
{
    if (m_closing) {
        return;
    }
    m_closing = true;
    closeButton->setTouchEnabled(false);
    rateButton->setTouchEnabled(false);
    root->runAction(engine::Sequence::create(MyUtils::hideLayer(kCloseDelay), engine::CallFunc::create([this] {
                                                 LevelScene::popLayer = false;
                                                 if (LevelScene* map = LevelScene::myLevelScene) {
                                                     map->initPopLayer();
                                                 }
                                                 removeFromParent();
                                             })));
}

void RateLayer::onExit()
{
    BaseLayer::onExit();
    if (m_showing) {
        // Taken away mid-show: nothing was saved unless the coins had arrived.
        m_showing = false;
        LevelScene::rewarding = false;
    }
}
