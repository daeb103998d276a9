// The map's top bar: lives with their countdowns, coins rolling toward the
// wallet, and the wheel's countdown.
//
// The lives "+" with no life left asks "pay_estimate" and waits without
// holding the map's pop-up flag, so a switch that never answers leaves only
// that button waiting. Answers to "pay_estimate" come one per question in
// asking order; each is matched to the question it answers (the offer
// column's, the bar's, the lives "+"'s), so a lives "+" tapped before the
// bar's answer arrived still gets its own.
#include "map/LevelScene.h"

#include "app/CoinCounter.h"
#include "app/LifeSystem.h"
#include "app/MyUtils.h"
#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "app/TimeManager.h"
#include "engine/scene/Sprite.h"
#include "engine/store/PlayerStore.h"
#include "engine/ui/Button.h"
#include "map/LibaoLayer.h"
#include "map/LifeLayer.h"
#include "map/ShopLayer.h"
#include "map/SpecialOffer.h"
#include "map/SuperLayer.h"
#include "map/WatchVideo.h"
#include "platform/Clock.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

using engine::ui::Widget;

namespace {

constexpr const char* kFont = "fonts/jianti.TTF";
constexpr float kFontSize = 30;
const engine::Color4B kOutline(134, 37, 47, 255);
constexpr int kOutlineWidth = 2;

constexpr const char* kPanelPicture = "level/dinglan.png";
constexpr const char* kHeart = "level/aixin.png";
constexpr const char* kHeartUnlimited = "level/aixin4.png";
constexpr const char* kFullMark = "level/full.png";
constexpr const char* kPlus = "level/add.png";
constexpr const char* kPlusGrey = "level/add_hui.png";
constexpr const char* kDiamond = "level/zuanshi.png";
constexpr const char* kPlusName = "add";

// Each panel keeps this far from the top and its side edge.
constexpr float kEdgeGap = 10;
// The bar is laid out for a 720-point-wide screen and only ever shrinks.
constexpr float kDesignWidth = 720;
// A life countdown of an hour or more is shown smaller.
constexpr int kHour = 3600;
constexpr float kLongCountdownScale = 0.95f;
constexpr int kFullLives = 5;

// The gift after the coin shop: the video gift for a player nearly out of coins.
constexpr int kPoorCoins = 99;
constexpr int kPackOfferLevel = 6;

constexpr const char* kSpinBadge = "spintishi";

constexpr int kMapPopupTags[] = {LevelScene::kTagPlay,  LevelScene::kTagShop,   LevelScene::kTagLives,
                                 LevelScene::kTagDaily, LevelScene::kTagSpin,   LevelScene::kTagOffer,
                                 LevelScene::kTagPuzzle, LevelScene::kTagRate, LevelScene::kTagSpare};

// The stored lives; absent reads as fallback.
int storedLife(int fallback)
{
    return engine::PlayerStore::getInstance().getIntegerForKey("life", fallback);
}

// The stored "Map_Video_Num" (default 5) within 0..5.
int mapVideoNum()
{
    const int v = engine::PlayerStore::getInstance().getIntegerForKey("Map_Video_Num", LevelScene::kMapVideosPerDay);
    const int clamped = std::clamp(v, 0, LevelScene::kMapVideosPerDay);
    if (clamped != v) {
        platform::log("LevelScene: stored Map_Video_Num %d read as %d", v, clamped);
    }
    return clamped;
}

engine::Sprite* picture(const char* path)
{
    engine::Sprite* s = engine::Sprite::create(path);
    if (!s) {
        platform::log("LevelScene: missing picture %s, an empty node stands in", path);
        s = engine::Sprite::create();
    }
    return s;
}

engine::Label* barText(const std::string& text)
{
    engine::Label* label = engine::Label::createWithTTF(text, kFont, kFontSize);
    label->setTextColor(engine::Color4B(255, 255, 255, 255));
    label->enableOutline(kOutline, kOutlineWidth);
    return label;
}

// "%02d:%02d" of minutes and seconds.
std::string minutesSeconds(int seconds)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
    return text;
}

std::string hoursMinutesSeconds(int seconds)
{
    char text[24];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / kHour, (seconds % kHour) / 60, seconds % 60);
    return text;
}

void setShown(engine::Node* node, bool shown)
{
    if (node && node->isVisible() != shown) {
        node->setVisible(shown);
    }
}

void setPicture(engine::Sprite* sprite, const char* path)
{
    if (sprite && sprite->getPictureName() != path) {
        sprite->setTexture(path);
    }
}

void setText(engine::Label* label, const std::string& text)
{
    if (label && label->getString() != text) {
        label->setString(text);
    }
}

} // namespace

void LevelScene::initTop()
{
    const float w = winSize.width;
    const float h = winSize.height;

    lifePanel = engine::ui::Button::create(kPanelPicture, kPanelPicture);
    addChild(lifePanel, kBarZ);
    const engine::Size lifeSize = lifePanel->getContentSize();
    heartSprite = picture(kHeart);
    heartSprite->setPosition(0, lifeSize.height / 2);
    lifePanel->addChild(heartSprite, 0);
    lifeLabel = barText("5");
    lifeLabel->enableShadow(engine::Color4B(0, 0, 0, 0), engine::Size(2, -2), 0);
    const engine::Size heartSize = heartSprite->getContentSize();
    lifeLabel->setPosition(heartSize.width / 2, heartSize.height / 2);
    heartSprite->addChild(lifeLabel, kBarZ);
    lifeTimeLabel = barText("");
    lifeTimeLabel->setPosition(lifeSize.width / 2, lifeSize.height / 2);
    lifePanel->addChild(lifeTimeLabel, kBarZ);
    lifeFullSprite = picture(kFullMark);
    lifeFullSprite->setPosition(lifeSize.width / 2, lifeSize.height / 2 + 5);
    lifePanel->addChild(lifeFullSprite, kBarZ);
    lifePlusButton = engine::ui::Button::create(kPlus);
    lifePlusButton->setName(kPlusName);
    lifePlusButton->setPosition(lifeSize.width, lifeSize.height / 2);
    lifePanel->addChild(lifePlusButton, 2);
    lifePlusButton->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) {
        MyUtils::TouchCallBack2(s, t);
        if (t == Widget::TouchEventType::ENDED) {
            onLifePlus();
        }
    });

    auto* coins = engine::ui::Button::create(kPanelPicture, kPanelPicture);
    coinPanel = coins;
    addChild(coins, kBarZ);
    const engine::Size coinSize = coins->getContentSize();
    engine::Sprite* diamond = picture(kDiamond);
    diamond->setPosition(0, coinSize.height / 2);
    coins->addChild(diamond, 0);
    coinPlusButton = engine::ui::Button::create(kPlus);
    coinPlusButton->setName(kPlusName);
    coinPlusButton->setPosition(coinSize.width, coinSize.height / 2 - 2);
    coins->addChild(coinPlusButton, 2);
    coinPlusButton->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) {
        MyUtils::TouchCallBack2(s, t);
        if (t == Widget::TouchEventType::ENDED) {
            onCoinPlus();
        }
    });
    shownCoins = PropSystem::getInstance()->coin;
    coinLabel = barText(std::to_string(shownCoins));
    coinLabel->setPosition(coinSize.width / 2, coinSize.height / 2);
    coins->addChild(coinLabel, kBarZ);

    if (w < kDesignWidth) {
        lifePanel->setScale(w / kDesignWidth);
        coins->setScale(w / kDesignWidth);
    }
    // Each panel keeps its gap from the part that sticks out of it: the "+"
    // on the right of the coins, the heart on the left of the lives.
    const engine::Rect coinBox = coins->getBoundingBox();
    const float plusWidth = coinPlusButton->getBoundingBox().size.width;
    coins->setPosition(w - coinBox.size.width / 2 - plusWidth * coins->getScaleX() / 2 - kEdgeGap,
                       h - coinBox.size.height / 2 - kEdgeGap - static_cast<float>(topOffset));
    const engine::Rect lifeBox = lifePanel->getBoundingBox();
    const float heartWidth = heartSprite->getBoundingBox().size.width;
    lifePanel->setPosition(lifeBox.size.width / 2 + heartWidth * lifePanel->getScaleX() / 2 + kEdgeGap,
                           h - lifeBox.size.height / 2 - kEdgeGap - static_cast<float>(topOffset));

    updata(0);
    askPayEstimate(kPayBar);
}

void LevelScene::askPayEstimate(int action)
{
    if (payAskCount >= kMaxPayAsks) {
        platform::log("LevelScene: %d pay_estimate questions already wait; not asked again", payAskCount);
        return;
    }
    payAsks[payAskCount++] = action;
    pendingSwitchAction = action;
    // The answer may come inside this call.
    SDKUtil::isOpen(this, &LevelScene::barSwitch, "pay_estimate");
}

bool LevelScene::barSwitch(const std::string& name, int value)
{
    if (name == "pay_estimate") {
        payEstimateAnswer(value);
        return true;
    }
    if (name == "incentive_ad") {
        if (value == 1 && SDKUtil::hasVideo(SDKUtil::videoMap)) {
            hasVideo(true);
        }
        return true;
    }
    return switchWork(name, value);
}

void LevelScene::payEstimateAnswer(int value)
{
    int action = kPayNone;
    if (payAskCount > 0) {
        action = payAsks[0];
        std::copy(payAsks + 1, payAsks + payAskCount, payAsks);
        --payAskCount;
    }
    pendingSwitchAction = payAskCount > 0 ? payAsks[payAskCount - 1] : kPayNone;

    if (value != 1) {
        hideGiftButtons();
        if (action == kPayBar && coinPlusButton) {
            coinPlusButton->setVisible(false);
        }
    }
    if (action != kPayLives) {
        return;
    }
    // The video gift opens without the flag, so the tags count too.
    const bool popupUp = std::any_of(std::begin(kMapPopupTags), std::end(kMapPopupTags),
                                     [this](int tag) { return getChildByTag(tag) != nullptr; });
    if (popLayer || popupUp) {
        platform::log("LevelScene: pay_estimate answered the lives \"+\" after another pop-up opened; none added");
        return;
    }
    popLayer = true;
    if (value == 1) {
        addMapPopup(LibaoLayer::create(), kTagLives, "life pack");
    } else {
        addMapPopup(LifeLayer::create(), kTagLives, "lives pop-up");
    }
}

void LevelScene::onLifePlus()
{
    if (popLayer) {
        return;
    }
    if (std::find(payAsks, payAsks + payAskCount, kPayLives) != payAsks + payAskCount) {
        platform::log("LevelScene: the lives \"+\" still waits for pay_estimate");
        return;
    }
    if (storedLife(kFullLives) > 0) {
        popLayer = true;
        addMapPopup(LifeLayer::create(), kTagLives, "lives pop-up");
        return;
    }
    askPayEstimate(kPayLives);
}

void LevelScene::onCoinPlus()
{
    if (popLayer) {
        return;
    }
    popLayer = true;
    addMapPopup(ShopLayer::create(), kTagShop, "coin shop");
}

void LevelScene::hideGiftButtons()
{
    for (const char* name : {"super_btn", "special_btn"}) {
        if (engine::Node* b = getChildByName(name)) {
            b->setVisible(false);
        }
    }
}

void LevelScene::addMapPopup(engine::Node* popup, int tag, const char* what)
{
    if (!popup) {
        platform::log("LevelScene: the %s could not be made; nothing opened", what);
        popLayer = false;
        return;
    }
    addChild(popup, kPopupZ);
    if (tag != 0) {
        popup->setTag(tag);
    }
}

void LevelScene::updata(float)
{
    LifeSystem* lives = LifeSystem::getInstance();
    bool grey = false;
    if (!lives->isTimeOne) {
        setText(lifeLabel, "");
        setPicture(heartSprite, kHeartUnlimited);
        setShown(lifeFullSprite, false);
        setShown(lifeTimeLabel, true);
        const int left = std::max(0, lives->timeOver - lives->timeNow);
        if (lives->timeNow == 0) {
            setText(lifeTimeLabel, minutesSeconds(0));
        } else if (left < kHour) {
            lifeTimeLabel->setScale(1.0f);
            setText(lifeTimeLabel, minutesSeconds(left));
        } else {
            lifeTimeLabel->setScale(kLongCountdownScale);
            setText(lifeTimeLabel, hoursMinutesSeconds(left));
        }
        grey = true;
    } else {
        setText(lifeLabel, std::to_string(storedLife(0)));
        const int count = lives->getLife();
        if (count >= kFullLives) {
            setPicture(heartSprite, kHeart);
            setText(lifeLabel, std::to_string(kFullLives));
            setShown(lifeTimeLabel, false);
            setShown(lifeFullSprite, true);
            grey = true;
        } else if (lives->timeNow != 0) {
            setPicture(heartSprite, kHeart);
            setShown(lifeFullSprite, false);
            setText(lifeTimeLabel, minutesSeconds(std::max(0, lives->lifeInterval - lives->timeNow)));
        }
    }
    // Greyed for the rest of the visit: nothing gives the "+" back its touches.
    if (grey && lifePanel && lifePanel->isTouchEnabled() && lifePlusButton && lifePlusButton->isTouchEnabled()) {
        lifePlusButton->setTouchEnabled(false);
        if (auto* plus = dynamic_cast<engine::ui::Button*>(lifePanel->getChildByName(kPlusName))) {
            plus->loadTextures(kPlusGrey, kPlusGrey);
        }
    }

    // The weekend countdown follows the wall clock: after a pause (the app in
    // the background, the clock moved on) it drops by the time that passed.
    const long long now = static_cast<long long>(platform::Clock::now());
    const long long moved = lastBarTick == 0 ? 0 : now - lastBarTick;
    lastBarTick = now;
    if (weekSecondsLeft >= 1) {
        const long long drop = moved > 1 ? moved : 1;
        weekSecondsLeft = static_cast<int>(std::max<long long>(0, weekSecondsLeft - drop));
        setText(weekTimeLabel, hoursMinutesSeconds(weekSecondsLeft));
    }
}

void LevelScene::updataCoin(float)
{
    const int next = coinCounterStep(shownCoins, PropSystem::getInstance()->coin);
    if (next != shownCoins) {
        shownCoins = next;
        setText(coinLabel, std::to_string(shownCoins));
    }
    if (SDKUtil::getInstance()->giftPending) {
        popGiftLayer();
    }
}

void LevelScene::popGiftLayer()
{
    auto& store = engine::PlayerStore::getInstance();
    const int level = store.getIntegerForKey("maxlevel", 1);
    const int videos = mapVideoNum();
    const int coins = PropSystem::getInstance()->coin;
    SDKUtil::getInstance()->giftPending = false;

    if (level >= kVideoGiftLevel && videos >= 1 && coins <= kPoorCoins) {
        if (getChildByTag(kTagShop)) {
            platform::log("LevelScene: a layer already holds tag %d; no video gift after the shop", kTagShop);
            return;
        }
        if (WatchVideo* gift = WatchVideo::create()) {
            addChild(gift, kPopupZ, kTagShop);
        } else {
            platform::log("LevelScene: the video gift could not be made; nothing opened");
        }
        return;
    }
    if (level < kPackOfferLevel || popLayer) {
        return;
    }
    if (!store.getBoolForKey("super_offer", false)) {
        popLayer = true;
        addMapPopup(SuperLayer::create(), kTagOffer, "super pack");
    } else if (!store.getBoolForKey("easter_offer", false)) {
        popLayer = true;
        addMapPopup(SpecialOffer::create(), kTagOffer, "special pack");
    }
}

void LevelScene::updateSpinTime(float)
{
    const int now = TimeManager::instance->getCurrentTime();
    engine::Node* badge = spinButton ? spinButton->getChildByName(kSpinBadge) : nullptr;
    engine::Node* strip = spinCountdownLabel ? spinCountdownLabel->getParent() : nullptr;
    if (freeSpinReady || videoSpinReady) {
        setShown(badge, true);
        return;
    }
    if (!TimeManager::instance->IsSameDayWithSpin()) {
        freeSpinReady = true;
        videoSpinReady = true;
        return;
    }
    // A "SpinTime" later than now (a clock set back) counts as a spin just taken.
    const int elapsed = std::max(0, now - spinTime);
    if (elapsed > kWheelVideoWait) {
        videoSpinReady = true;
        setShown(strip, false);
        return;
    }
    setText(spinCountdownLabel, minutesSeconds(kWheelVideoWait - elapsed));
    setShown(strip, true);
    setShown(badge, false);
}
