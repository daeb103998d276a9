// The lives refill pop-up: the daily video count, the refill, the video life,
// the coin shop or notice when coins are short, and the carnival suggestion
// on the way out.
//
// Grants are saved in one step each ("life" and the wallet, then the flush),
// so a kill right after one keeps all of it. Switch answers count only for a
// question this pop-up asked and has not had answered, and the life video
// only when this pop-up asked for it: late or repeated answers grant nothing.
#include "map/LifeLayer.h"

#include "app/AudioUtils.h"
#include "app/JumpScene.h"
#include "app/MyUtils.h"
#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "app/TimeRecorder.h"
#include "carnival/Carnival.h"
#include "engine/actions/Actions.h"
#include "engine/layout/CSLoader.h"
#include "engine/scene/Director.h"
#include "engine/scene/NotificationCenter.h"
#include "engine/scene/Sprite.h"
#include "engine/store/PlayerStore.h"
#include "engine/ui/Layout.h"
#include "level/PlayLayer.h"
#include "map/LevelScene.h"
#include "map/PoorLayer.h"
#include "map/PopupFrame.h"
#include "map/ShopLayer.h"

#include <climits>

using engine::ui::Widget;

namespace {

constexpr const char* kWho = "LifeLayer";
constexpr const char* kLifeKey = "life";
constexpr const char* kLifeIcon = "common/life.png";
constexpr const char* kRefillSound = "music/get_life.mp3";

// The video button's shine turns once every kShineTurn seconds.
constexpr float kShineTurn = 2.0f;
// The pop-out's wait before the pop-up goes.
constexpr float kCloseDelay = 0.01f;
// A pop-up whose layout gave it no close button closes itself after this long.
constexpr float kNoWayOutDelay = 2.0f;

// The carnival suggestion: a dimmed screen and a card 100 points above the
// centre with Go at its bottom edge and a close button at its top right.
constexpr int kSuggestionShade = 150;
constexpr float kCardLift = 100;
constexpr const char* kCard = "jiannianhua/bg123.png";
constexpr const char* kGo = "jiannianhua/btnGo.png";
constexpr const char* kCardClose = "jiannianhua/closeButton.png";

// The stored lives (default 5); a negative count is read as 0.
int storedLives()
{
    const int lives = engine::PlayerStore::getInstance().getIntegerForKey(kLifeKey, LifeLayer::kFullLives);
    if (lives < 0) {
        platform::log("LifeLayer: stored life %d read as 0", lives);
        return 0;
    }
    return lives;
}

engine::Size windowSize()
{
    return engine::Director::getInstance()->getVisibleSize();
}

} // namespace

LifeLayer::~LifeLayer()
{
    engine::NotificationCenter::getInstance()->removeObserver(this, "VideoCallBack");
}

bool LifeLayer::init()
{
    if (!BaseLayer::init()) {
        return false;
    }
    initData();
    initUi();
    engine::NotificationCenter::getInstance()->addObserver(this, &LifeLayer::videoResult, "VideoCallBack");
    return true;
}

void LifeLayer::initData()
{
    auto& store = engine::PlayerStore::getInstance();
    if (!TimeRecorder::isSameDate(kVideoDateKey)) {
        TimeRecorder::recordCurrentDate(kVideoDateKey);
        store.setIntegerForKey(kVideoNumKey, kDailyVideos);
        videoLeft = kDailyVideos;
        return;
    }
    videoLeft = store.getIntegerForKey(kVideoNumKey, kDailyVideos);
    if (videoLeft < 0 || videoLeft > kDailyVideos) {
        const int fallback = videoLeft < 0 ? 0 : kDailyVideos;
        platform::log("LifeLayer: stored %s %d read as %d", kVideoNumKey, videoLeft, fallback);
        videoLeft = fallback;
    }
}

void LifeLayer::initUi()
{
    const engine::Size win = windowSize();
    root = engine::CSLoader::createNode(kLayout);
    if (root) {
        addChild(root);
        root->setPosition(win.width / 2, win.height / 2);
        MyUtils::popLayer(root);
    } else {
        platform::log("LifeLayer: cannot load %s", kLayout);
    }

    btnClose = popup::find<engine::ui::Button>(root, "Button_3", kLayout, kWho);
    btnVideo = popup::find<engine::ui::Button>(root, "Button_2", kLayout, kWho);
    shine = popup::findNode(btnVideo, "boom013_5", kLayout, kWho);
    refillPanel = popup::findNode(root, "bg12_3", kLayout, kWho);
    btnRefill = popup::find<engine::ui::Button>(refillPanel, "Button_1", kLayout, kWho);

    if (btnClose) {
        btnClose->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onClose(s, t); });
    } else {
        platform::log("LifeLayer: no close button; the pop-up closes itself in %.0f s", kNoWayOutDelay);
        runAction(engine::Sequence::create(engine::DelayTime::create(kNoWayOutDelay), engine::CallFunc::create([this] {
                                               m_closing = true;
                                               shutButtons();
                                               close();
                                           })));
    }
    if (btnRefill) {
        btnRefill->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onRefill(s, t); });
    }
    // Hidden until the answer offers the video, so it is never a dead button.
    if (btnVideo) {
        btnVideo->setVisible(false);
    }

    if (videoLeft >= 1 && SDKUtil::isIncludeAd()) {
        m_askedAd = true;
        SDKUtil::isOpen(this, &LifeLayer::switchWork, "incentive_ad");
    } else {
        hasVideo(0);
    }
}

bool LifeLayer::switchWork(const std::string& name, int value)
{
    const bool ad = name == "incentive_ad";
    if (!ad && name != "pay_estimate") {
        return false;
    }
    bool& asked = ad ? m_askedAd : m_askedPay;
    if (!asked) {
        platform::log("LifeLayer: answer %s=%d to no question of ours, ignored", name.c_str(), value);
        return false;
    }
    asked = false;
    if (m_closing) {
        platform::log("LifeLayer: answer %s=%d after the close, ignored", name.c_str(), value);
        return false;
    }
    if (ad) {
        hasVideo(value == 1 && SDKUtil::hasVideo(SDKUtil::videoLife) ? 1 : 0);
    } else if (value == 1) {
        showShop();
    } else {
        showNotice();
    }
    return true;
}

void LifeLayer::hasVideo(int show)
{
    if (show == 1 && btnVideo) {
        if (shine) {
            shine->runAction(engine::RepeatForever::create(engine::RotateBy::create(kShineTurn, 360)));
        }
        btnVideo->setVisible(true);
        btnVideo->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onVideo(s, t); });
        return;
    }
    if (refillPanel) {
        refillPanel->setPositionY(0);
    }
    if (btnVideo) {
        btnVideo->setVisible(false);
    }
}

void LifeLayer::onRefill(engine::Ref* sender, Widget::TouchEventType type)
{
    TouchCallBack(sender, type);
    if (type != Widget::TouchEventType::ENDED || m_closing) {
        return;
    }
    if (PropSystem::getInstance()->coin < kRefillPrice) {
        m_askedPay = true;
        SDKUtil::isOpen(this, &LifeLayer::switchWork, "pay_estimate");
        return;
    }
    refill();
}

void LifeLayer::refill()
{
    PropSystem* wallet = PropSystem::getInstance();
    AudioUtils::playSound(kRefillSound);
    wallet->coin -= kRefillPrice;
    SDKUtil::UMSaveProps("coin", wallet->coin, "other", "");
    // Before the flush, so the coins and the lives reach the disk together.
    engine::PlayerStore::getInstance().setIntegerForKey(kLifeKey, kFullLives);
    wallet->SaveData();
    MyUtils::showRewards({kLifeIcon}, {"x" + std::to_string(kFullLives)}, 1);
}

void LifeLayer::onVideo(engine::Ref* sender, Widget::TouchEventType type)
{
    MyUtils::TouchCallBack2(sender, type);
    if (type != Widget::TouchEventType::ENDED || m_closing || !btnVideo->isVisible()) {
        return;
    }
    m_videoAsked = true;
    SDKUtil::playVideo(SDKUtil::videoLife);
    // The offer is gone for the rest of this opening, whether or not the video completes.
    if (refillPanel) {
        refillPanel->setPositionY(0);
    }
    btnVideo->setVisible(false);
}

void LifeLayer::videoResult(engine::Ref*)
{
    if (SDKUtil::getInstance()->videoType != SDKUtil::videoLife) {
        return;
    }
    if (!m_videoAsked) {
        platform::log("LifeLayer: a life video this pop-up did not ask for; nothing granted");
        return;
    }
    m_videoAsked = false;
    auto& store = engine::PlayerStore::getInstance();
    videoLeft = videoLeft > 0 ? videoLeft - 1 : 0;
    store.setIntegerForKey(kVideoNumKey, videoLeft);
    // No cap: a player with 5 lives gets 6, and regeneration brings it back to 5.
    const int lives = storedLives();
    store.setIntegerForKey(kLifeKey, lives < INT_MAX ? lives + 1 : lives);
    PropSystem::getInstance()->SaveData();
    MyUtils::showRewards({kLifeIcon}, {"x1"}, 1);
}

void LifeLayer::showShop()
{
    ShopLayer* shop = ShopLayer::create();
    if (!shop) {
        platform::log("LifeLayer: the coin shop could not be made");
        return;
    }
    // The shop shows this pop-up again when it goes.
    shop->frontLayer(this);
    if (!popup::addShopOrNotice(shop, "coin shop", kWho)) {
        return;
    }
    setVisible(false);
}

void LifeLayer::showNotice()
{
    if (PoorLayer* notice = PoorLayer::create()) {
        popup::addShopOrNotice(notice, "notice", kWho);
    } else {
        platform::log("LifeLayer: the notice could not be made");
    }
}

void LifeLayer::onClose(engine::Ref* sender, Widget::TouchEventType type)
{
    TouchCallBack(sender, type);
    if (type != Widget::TouchEventType::ENDED || m_closing) {
        return;
    }
    m_closing = true;
    shutButtons();
    // The suggestion may take this pop-up away with the pre-level pop-up.
    engine::RefPtr<LifeLayer> keep(this);
    if (LevelScene::curLevel >= kCarnivalLevel && LevelScene::refuseLife && storedLives() == 0) {
        suggestCarnival();
        if (!isRunning()) {
            return; // it left together with the pre-level pop-up
        }
    }
    close();
}

void LifeLayer::suggestCarnival()
{
    LevelScene::refuseLife = false;
    if (engine::Node* map = popup::liveMap()) {
        if (map->getChildByTag(popup::kTagPlay)) {
            map->removeChildByTag(popup::kTagPlay, true);
            // No map pop-up is left under the suggestion.
            LevelScene::popLayer = false;
        }
    }
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) {
        platform::log("LifeLayer: no running scene for the carnival suggestion");
        return;
    }
    const engine::Size win = windowSize();
    engine::RefPtr<engine::ui::Layout> shade(popup::blackPanel(kSuggestionShade));
    scene->addChild(shade.get(), popup::kZ);

    engine::Sprite* card = engine::Sprite::create(kCard);
    if (!card) {
        platform::log("LifeLayer: no picture %s for the carnival suggestion", kCard);
        card = engine::Sprite::create();
    }
    card->setPosition(win.width / 2, win.height / 2 + kCardLift);
    scene->addChild(card, popup::kZ);
    MyUtils::popLayer(card);
    const engine::Size size = card->getContentSize();
    platform::log("width:%f,height:%f", size.width, size.height);

    auto* go = engine::ui::Button::create(kGo);
    auto* shut = engine::ui::Button::create(kCardClose);
    if (!go || !shut) {
        platform::log("LifeLayer: the carnival suggestion's buttons could not be made");
        shade->removeFromParent();
        card->removeFromParent();
        return;
    }
    go->setPosition(size.width * 0.5f, 0);
    platform::log("x:%f,y:%f", go->getPositionX(), go->getPositionY());
    card->addChild(go);
    shut->setPosition(size.width * 0.85f, size.height * 0.68f);
    platform::log("x:%f,y:%f", shut->getPositionX(), shut->getPositionY());
    card->addChild(shut);

    // The suggestion outlives this pop-up; its buttons keep it for their press feedback.
    engine::RefPtr<LifeLayer> self(this);
    go->addTouchEventListener([self, go, shut](engine::Ref* s, Widget::TouchEventType t) {
        self->TouchCallBack(s, t);
        if (t != Widget::TouchEventType::ENDED) {
            return;
        }
        go->setTouchEnabled(false);
        shut->setTouchEnabled(false);
        JumpScene::leaveUi(engine::CallFunc::create(
            [] { engine::Director::getInstance()->replaceScene(Carnival::createScene()); }));
    });
    shut->addTouchEventListener([self, shade, card](engine::Ref* s, Widget::TouchEventType t) {
        self->TouchCallBack(s, t);
        if (t != Widget::TouchEventType::ENDED) {
            return;
        }
        shade->removeFromParent();
        card->removeFromParent();
    });
}

void LifeLayer::shutButtons()
{
    for (engine::ui::Button* b : {btnClose, btnRefill, btnVideo}) {
        if (b) {
            b->setTouchEnabled(false);
        }
    }
}

void LifeLayer::close()
{
    if (!root) {
        removeFromParent();
        return;
    }
    root->runAction(engine::Sequence::create(MyUtils::hideLayer(kCloseDelay),
                                             engine::CallFunc::create([this] { removeFromParent(); })));
}

void LifeLayer::onExit()
{
    // Inside the pre-level pop-up, or over it after the life pack was
    // refused, the map stays behind that one.
    if (!dynamic_cast<PlayLayer*>(getParent()) && !popup::preLevelOpen()) {
        LevelScene::popLayer = false;
    }
    BaseLayer::onExit();
}
