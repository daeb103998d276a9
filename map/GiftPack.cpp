// The gift packs' shared frame: the panel, the grant and the prize show.
//
// The grant, with the flag that marks the pack bought, is written and
// flushed before the show starts; the show only presents it, so a kill or a
// scene change during the show loses nothing and pays nothing twice. Both
// buttons stop taking touches at the buy: the show's curtain lifts at 6.4 s,
// before the longer show closes the pack at 7.3 s.
#include "map/GiftPack.h"

#include "app/AudioUtils.h"
#include "app/LifeSystem.h"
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

constexpr const char* kBurst = "jiangpingzhanshi02";
constexpr const char* kPrizeSound = "music/get_prop.mp3";
constexpr const char* kReason = "recharge";

// The show, above the panel: a curtain that lifts after 6 s, then per prize a
// burst and its picture, 1.5 s apart.
constexpr int kCurtainZ = 20;
constexpr int kBurstZ = 20;
constexpr int kPrizeZ = 21;
constexpr int kCurtainOpacity = 150;
constexpr float kCurtainLife = 6.0f;
constexpr float kPrizeGap = 1.5f;
constexpr float kCloseDelay = 0.1f;

engine::Vec2 screenCentre()
{
    const engine::Size s = engine::Director::getInstance()->getVisibleSize();
    return {s.width / 2, s.height / 2};
}

} // namespace

bool GiftPack::init()
{
    if (!BaseLayer::init()) {
        return false;
    }
    return initUi();
}

bool GiftPack::initUi()
{
    const char* layout = contents().layout;
    root = engine::CSLoader::createNode(layout);
    if (!root) {
        platform::log("%s: cannot load %s", who(), layout);
        return false;
    }
    noAdBadge = popup::findNode(root, "noad_1", layout, who());
    closeButton = popup::find<engine::ui::Button>(root, "Button_close", layout, who());
    buyButton = popup::find<engine::ui::Button>(root, "Button_1", layout, who());
    if (!noAdBadge || !closeButton || !buyButton) {
        return false;
    }
    addChild(root);
    root->setPosition(screenCentre());
    MyUtils::popLayer(root);

    closeButton->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onClose(s, t); });
    buyButton->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onBuy(s, t); });
    SDKUtil::isOpen(this, &GiftPack::switchWork, "removead");
    return true;
}

bool GiftPack::switchWork(const std::string& name, int value)
{
    if (name == "removead" && noAdBadge) {
        noAdBadge->setVisible(value == 1);
    }
    return true;
}

void GiftPack::onClose(engine::Ref* sender, Widget::TouchEventType type)
{
    TouchCallBack(sender, type);
    if (type == Widget::TouchEventType::ENDED) {
        close();
    }
}

void GiftPack::onBuy(engine::Ref* sender, Widget::TouchEventType type)
{
    TouchCallBack(sender, type);
    if (type == Widget::TouchEventType::ENDED && !bought && !m_closing) {
        getReward();
    }
}

void GiftPack::getReward()
{
    if (bought) {
        return;
    }
    bought = true;
    closeButton->setTouchEnabled(false);
    buyButton->setTouchEnabled(false);
    m_showing = true;
    LevelScene::rewarding = true;

    engine::ui::Layout* curtain = popup::blackPanel(kCurtainOpacity);
    addChild(curtain, kCurtainZ);
    curtain->runAction(engine::Sequence::create(engine::DelayTime::create(kCurtainLife), engine::FadeOut::create(0.2f),
                                                engine::DelayTime::create(0.2f), engine::RemoveSelf::create()));
    const GiftPackContents& pack = contents();
    for (int i = 0; i < static_cast<int>(pack.prizeIcons.size()); ++i) {
        runAction(engine::Sequence::create(engine::DelayTime::create(kPrizeGap * static_cast<float>(i)),
                                           engine::CallFunc::create([this, i] { showPrize(i); })));
    }

    // Lives period, tools, coins and the bought flag in one flush.
    LifeSystem::getInstance()->setTwoHour(pack.unlimitedSeconds);
    // A tool the pack leaves out keeps its counter as it was (-1 stays "never had one").
    PropSystem* wallet = PropSystem::getInstance();
    const struct {
        const char* id;
        int grant;
        void (PropSystem::*add)(int);
        int PropSystem::*total;
    } tools[] = {{"tool1", pack.hammers, &PropSystem::addTool1, &PropSystem::tool1},
                 {"tool2", pack.crosses, &PropSystem::addTool2, &PropSystem::tool2},
                 {"tool3", pack.colourBalls, &PropSystem::addTool3, &PropSystem::tool3}};
    for (const auto& t : tools) {
        if (t.grant != 0) {
            (wallet->*t.add)(t.grant);
            SDKUtil::UMSaveProps(t.id, wallet->*t.total, kReason, "");
        }
    }
    wallet->coin += pack.coins;
    SDKUtil::UMSaveProps("coin", wallet->coin, kReason, "");
    engine::PlayerStore::getInstance().setBoolForKey(pack.boughtKey, true);
    wallet->SaveData();

    if (LevelScene* map = LevelScene::myLevelScene) {
        if (engine::Node* button = map->getChildByName(pack.mapButton)) {
            button->removeFromParent();
        }
    }
}

void GiftPack::showPrize(int i)
{
    AudioUtils::playSound(kPrizeSound);
    const engine::Vec2 centre = screenCentre();

    if (engine::Armature* burst = engine::Armature::create(kBurst)) {
        burst->getAnimation()->playWithIndex(0);
        burst->setPosition(centre);
        addChild(burst, kBurstZ);
        burst->setScale(0.2f);
        burst->setOpacity(255);
        burst->runAction(engine::Sequence::create(engine::ScaleTo::create(0.3f, 1.0f), engine::DelayTime::create(0.8f),
                                                  engine::FadeOut::create(0.3f), engine::RemoveSelf::create()));
    } else {
        platform::log("%s: no armature %s for the show", who(), kBurst);
    }

    // The picture carries the show's end, so it runs even without its art.
    const char* file = contents().prizeIcons[static_cast<size_t>(i)];
    engine::Sprite* prize = engine::Sprite::create(file);
    if (!prize) {
        platform::log("%s: no picture %s for the show", who(), file);
        prize = engine::Sprite::create();
    }
    prize->setPosition(centre);
    addChild(prize, kPrizeZ);
    prize->setScale(0.4f);
    prize->setCascadeOpacityEnabled(true);
    const bool last = i + 1 == static_cast<int>(contents().prizeIcons.size());
    prize->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.2f, 1.2f), engine::ScaleTo::create(0.2f, 1.0f), engine::DelayTime::create(0.9f),
        engine::CallFunc::create([this, last] {
            if (last) {
                m_showing = false;
                LevelScene::rewarding = false;
                close();
            }
        }),
        engine::FadeOut::create(0.2f), engine::RemoveSelf::create()));
}

void GiftPack::close()
{
    if (m_closing) {
        return;
    }
    m_closing = true;
    LevelScene::popLayer = false;
    root->runAction(engine::Sequence::create(MyUtils::hideLayer(kCloseDelay),
                                             engine::CallFunc::create([this] { removeFromParent(); })));
}

void GiftPack::onExit()
{
    BaseLayer::onExit();
    if (m_showing) {
        // The show was cut short; the grant was saved when it started.
        m_showing = false;
        LevelScene::rewarding = false;
    }
}
