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
#include "map/EasterOffer.h"
#include "map/SuperLayer.h"
#include "map/WatchVideo.h"
#include "platform/Clock.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

using engine::ui::Widget;

namespace {

constexpr const char* kBarFont = "fonts/jianti.TTF";
constexpr float kBarFontSize = 30;
const engine::Color4B kBarOutline(134, 37, 47, 255);
constexpr int kBarOutlineWidth = 2;

constexpr const char* kBarPanelPicture = "level/dinglan.png";
constexpr const char* kBarHeart = "level/aixin.png";
constexpr const char* kBarHeartUnlimited = "level/aixin4.png";
constexpr const char* kBarFullMark = "level/full.png";
constexpr const char* kBarPlus = "level/add.png";
constexpr const char* kBarPlusGrey = "level/add_hui.png";
constexpr const char* kBarDiamond = "level/zuanshi.png";
constexpr const char* kBarPlusName = "add";

// Each panel keeps this far from the top and its side edge.
constexpr float kBarEdgeGap = 10;
// The bar is laid out for a 720-point-wide screen and only ever shrinks.
constexpr float kBarDesignWidth = 720;
// A life countdown of an hour or more is shown smaller.
constexpr int kBarHour = 3600;
constexpr float kBarLongCountdownScale = 0.95f;
constexpr int kBarFullLives = 5;

// The gift after the coin shop: the video gift for a player nearly out of coins.
constexpr int kGiftPoorCoins = 99;
// Compared with the stored "maxlevel" in popGiftLayer: a player at 5 gets no pack, a player at 6
// can.
constexpr int kGiftPackLevel = 6;

constexpr const char* kBarSpinBadge = "spintishi";

// The tags payEstimateAnswer looks for before it opens a lives pop-up. A pop-up tag left out of
// this list is noticed there only if that pop-up also raised popLayer.
constexpr int kBarPopupTags[] = {LevelScene::kTagPlay,  LevelScene::kTagShop,   LevelScene::kTagLives,
                                 LevelScene::kTagDaily, LevelScene::kTagSpin,   LevelScene::kTagOffer,
                                 LevelScene::kTagPuzzle, LevelScene::kTagRate, LevelScene::kTagSpare};

// The stored lives; absent reads as fallback.
int barStoredLife(int fallback)
{
    // The caller decides what a missing key means: onLifePlus passes 5, so a fresh store counts as
    // having lives, while updata passes 0 for the number on the heart.
    return engine::PlayerStore::getInstance().getIntegerForKey("life", fallback);
}

// The stored "Map_Video_Num" (default 5) within 0..5.
int barMapVideoNum()
{
    const int v = engine::PlayerStore::getInstance().getIntegerForKey("Map_Video_Num", LevelScene::kMapVideosPerDay);
    // A stored 9 reads as 5 and a stored -2 as 0. The store itself is not corrected, so the log
    // line comes back at each read until something writes a valid value.
    const int clamped = std::clamp(v, 0, LevelScene::kMapVideosPerDay);
    if (clamped != v) {
        platform::log("LevelScene: stored Map_Video_Num %d read as %d", v, clamped);
    }
    return clamped;
}

engine::Sprite* barPicture(const char* path)
{
    // A missing picture gives an empty sprite instead of null, because the callers position the
    // result and add children to it without a check.
    engine::Sprite* s = engine::Sprite::create(path);
    if (!s) {
        platform::log("LevelScene: missing picture %s, an empty node stands in", path);
        s = engine::Sprite::create();
    }
    return s;
}

engine::Label* barText(const std::string& text)
{
    engine::Label* label = engine::Label::createWithTTF(text, kBarFont, kBarFontSize);
    label->setTextColor(engine::Color4B(255, 255, 255, 255));
    label->enableOutline(kBarOutline, kBarOutlineWidth);
    return label;
}

// "%02d:%02d" of minutes and seconds.
std::string minutesSeconds(int seconds)
{
    // Minutes are not wrapped into hours: 3599 gives "59:59" and 3600 would give "60:00". updata
    // therefore switches to hoursMinutesSeconds from an hour up.
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
    return text;
}

std::string hoursMinutesSeconds(int seconds)
{
    // 3725 seconds give "01:02:05". Hours do not roll over into days, so 90000 seconds give
    // "25:00:00".
    char text[24];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / kBarHour, (seconds % kBarHour) / 60, seconds % 60);
    return text;
}

void barShow(engine::Node* node, bool shown)
{
    // The three setters below act only on a change, as the timers call them again and again with
    // the same values. They also accept null, so a tick may run when a node was not built.
    if (node && node->isVisible() != shown) {
        node->setVisible(shown);
    }
}

void barSetPicture(engine::Sprite* sprite, const char* path)
{
    if (sprite && sprite->getPictureName() != path) {
        sprite->setTexture(path);
    }
}

void barSetText(engine::Label* label, const std::string& text)
{
    if (label && label->getString() != text) {
        label->setString(text);
    }
}

} // namespace

// Builds the lives panel and then the coin panel, shrinks both on narrow screens, and only then
// places them, since the positions depend on the scaled sizes. The first tick and the first
// pay_estimate question come last because both work on the finished nodes.
void LevelScene::initTop()
{
    const float w = winSize.width;
    const float h = winSize.height;

    lifePanel = engine::ui::Button::create(kBarPanelPicture, kBarPanelPicture);
    addChild(lifePanel, kBarZ);
    const engine::Size lifeSize = lifePanel->getContentSize();
    heartSprite = barPicture(kBarHeart);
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
    lifeFullSprite = barPicture(kBarFullMark);
    lifeFullSprite->setPosition(lifeSize.width / 2, lifeSize.height / 2 + 5);
    lifePanel->addChild(lifeFullSprite, kBarZ);
    lifePlusButton = engine::ui::Button::create(kBarPlus);
    lifePlusButton->setName(kBarPlusName);
    lifePlusButton->setPosition(lifeSize.width, lifeSize.height / 2);
    lifePanel->addChild(lifePlusButton, 2);
    lifePlusButton->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) {
        MyUtils::TouchCallBack2(s, t);
        if (t == Widget::TouchEventType::ENDED) {
            onLifePlus();
        }
    });

    auto* coins = engine::ui::Button::create(kBarPanelPicture, kBarPanelPicture);
    coinPanel = coins;
    addChild(coins, kBarZ);
    const engine::Size coinSize = coins->getContentSize();
    engine::Sprite* diamond = barPicture(kBarDiamond);
    diamond->setPosition(0, coinSize.height / 2);
    coins->addChild(diamond, 0);
    coinPlusButton = engine::ui::Button::create(kBarPlus);
    coinPlusButton->setName(kBarPlusName);
    coinPlusButton->setPosition(coinSize.width, coinSize.height / 2 - 2);
    coins->addChild(coinPlusButton, 2);
    coinPlusButton->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) {
        MyUtils::TouchCallBack2(s, t);
        if (t == Widget::TouchEventType::ENDED) {
            onCoinPlus();
        }
    });
    // The shown number starts at the wallet's value, so the counter rolls only for changes made
    // after the bar is built.
    shownCoins = PropSystem::getInstance()->coin;
    coinLabel = barText(std::to_string(shownCoins));
    coinLabel->setPosition(coinSize.width / 2, coinSize.height / 2);
    coins->addChild(coinLabel, kBarZ);

    // On a 640-wide screen both panels get scale 640 / 720, about 0.89. This must come before the
    // bounding boxes are read below, because those include the panel's scale.
    if (w < kBarDesignWidth) {
        lifePanel->setScale(w / kBarDesignWidth);
        coins->setScale(w / kBarDesignWidth);
    }
    // Each panel keeps its gap from the part that sticks out of it: the "+"
    // on the right of the coins, the heart on the left of the lives.
    const engine::Rect coinBox = coins->getBoundingBox();
    // This box is in the panel's own space and leaves out the panel's scale, so the width is
    // multiplied by getScaleX() in the position below.
    const float plusWidth = coinPlusButton->getBoundingBox().size.width;
    // Half of the "+" sticks out past the panel's right edge. With w 720, a 200-wide panel and a
    // 40-wide "+", x is 720 - 100 - 20 - 10 = 590: the panel ends at 690 and the "+" at 710, ten
    // points from the screen's edge.
    coins->setPosition(w - coinBox.size.width / 2 - plusWidth * coins->getScaleX() / 2 - kBarEdgeGap,
                       h - coinBox.size.height / 2 - kBarEdgeGap - static_cast<float>(topOffset));
    const engine::Rect lifeBox = lifePanel->getBoundingBox();
    const float heartWidth = heartSprite->getBoundingBox().size.width;
    lifePanel->setPosition(lifeBox.size.width / 2 + heartWidth * lifePanel->getScaleX() / 2 + kBarEdgeGap,
                           h - lifeBox.size.height / 2 - kBarEdgeGap - static_cast<float>(topOffset));

    // Runs one tick by hand so the heart, labels and "+" show the current state at once instead of
    // waiting for the timer.
    updata(0);
    askPayEstimate(kPayBar);
}

void LevelScene::askPayEstimate(int action)
{
    // With the queue full the question is not asked at all. Asking without a record would bring an
    // answer with no entry of its own, and later answers would be matched to the wrong askers.
    if (payAskCount >= kMaxPayAsks) {
        platform::log("LevelScene: %d pay_estimate questions already wait; not asked again", payAskCount);
        return;
    }
    // Recorded before isOpen, since payEstimateAnswer must find the entry even when the answer
    // comes inside that call.
    payAsks[payAskCount++] = action;
    pendingSwitchAction = action;
    // The answer may come inside this call.
    SDKUtil::isOpen(this, &LevelScene::switchWork, "pay_estimate");
}

// Takes the oldest question off the queue and acts for whoever asked it. With an empty queue the
// action is kPayNone: a value other than 1 still hides the gift buttons, and nothing else happens.
void LevelScene::payEstimateAnswer(int value)
{
    int action = kPayNone;
    if (payAskCount > 0) {
        action = payAsks[0];
        // Shifts the rest down one place: {kPayBar, kPayLives} with count 2 yields kPayBar and
        // leaves {kPayLives} with count 1. std::copy allows this overlap because the destination
        // starts before the source.
        std::copy(payAsks + 1, payAsks + payAskCount, payAsks);
        --payAskCount;
    }
    // Holds the newest question still waiting, the same meaning askPayEstimate gives it, or
    // kPayNone when none is left.
    pendingSwitchAction = payAskCount > 0 ? payAsks[payAskCount - 1] : kPayNone;

    // Any value but 1 hides the gift buttons, whoever asked. The coin \"+\" goes only on the bar's
    // own answer.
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
    const bool popupUp = std::any_of(std::begin(kBarPopupTags), std::end(kBarPopupTags),
                                     [this](int tag) { return getChildByTag(tag) != nullptr; });
    // The flag was left down while the question waited, so another pop-up may have opened
    // meanwhile. Returning here leaves popLayer as it is, because it may belong to that pop-up.
    if (popLayer || popupUp) {
        platform::log("LevelScene: pay_estimate answered the lives \"+\" after another pop-up opened; none added");
        return;
    }
    // Raised before the pop-up is made; addMapPopup lowers it again if creation failed. Both
    // layers use kTagLives, so the tag check above finds either one.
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
    // Keeps at most one kPayLives entry in the queue, so repeated taps during a slow answer do not
    // bring several pop-ups.
    if (std::find(payAsks, payAsks + payAskCount, kPayLives) != payAsks + payAskCount) {
        platform::log("LevelScene: the lives \"+\" still waits for pay_estimate");
        return;
    }
    // With a life left the pop-up opens at once and no question is asked. At 0 the answer chooses
    // between the life pack and the lives pop-up, and popLayer stays down until it arrives.
    if (barStoredLife(kBarFullLives) > 0) {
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

// Expects the caller to have set popLayer already. When popup is null the flag is lowered again,
// otherwise the map's buttons would stay blocked with nothing on screen to close. On success it
// stays up.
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
        barSetText(lifeLabel, "");
        barSetPicture(heartSprite, kBarHeartUnlimited);
        barShow(lifeFullSprite, false);
        barShow(lifeTimeLabel, true);
        // Clamped so that a timeNow past timeOver shows 00:00 and not a negative time.
        const int left = std::max(0, lives->timeOver - lives->timeNow);
        // A timeNow of 0 shows 00:00 instead of the whole of timeOver.
        if (lives->timeNow == 0) {
            barSetText(lifeTimeLabel, minutesSeconds(0));
        } else if (left < kBarHour) {
            // The scale is set on both sides of the hour because a running countdown crosses it:
            // 3600 shows "01:00:00" at 0.95, and a second later 3599 shows "59:59" at full size.
            lifeTimeLabel->setScale(1.0f);
            barSetText(lifeTimeLabel, minutesSeconds(left));
        } else {
            lifeTimeLabel->setScale(kBarLongCountdownScale);
            barSetText(lifeTimeLabel, hoursMinutesSeconds(left));
        }
        grey = true;
    } else {
        barSetText(lifeLabel, std::to_string(barStoredLife(0)));
        const int count = lives->getLife();
        // Replaces the stored number written above, so a count over 5 still shows as 5 beside the
        // full mark.
        if (count >= kBarFullLives) {
            barSetPicture(heartSprite, kBarHeart);
            barSetText(lifeLabel, std::to_string(kBarFullLives));
            barShow(lifeTimeLabel, false);
            barShow(lifeFullSprite, true);
            grey = true;
        } else if (lives->timeNow != 0) {
            // Below five lives with a running timer, the label shows what is left of the interval:
            // a lifeInterval of 1800 and a timeNow of 600 give "20:00". With timeNow at 0 the
            // heart and countdown keep what the last tick set.
            barSetPicture(heartSprite, kBarHeart);
            barShow(lifeFullSprite, false);
            barSetText(lifeTimeLabel, minutesSeconds(std::max(0, lives->lifeInterval - lives->timeNow)));
        }
    }
    // Greyed for the rest of the visit: nothing gives the "+" back its touches.
    if (grey && lifePanel && lifePanel->isTouchEnabled() && lifePlusButton && lifePlusButton->isTouchEnabled()) {
        // Turning the touches off also makes the condition above false, so the grey picture is
        // loaded once and not on each tick.
        lifePlusButton->setTouchEnabled(false);
        if (auto* plus = dynamic_cast<engine::ui::Button*>(lifePanel->getChildByName(kBarPlusName))) {
            plus->loadTextures(kBarPlusGrey, kBarPlusGrey);
        }
    }

    // The weekend countdown follows the wall clock: after a pause (the app in
    // the background, the clock moved on) it drops by the time that passed.
    const long long now = static_cast<long long>(platform::Clock::now());
    // lastBarTick 0 marks the first tick, when there is no earlier time to compare with.
    const long long moved = lastBarTick == 0 ? 0 : now - lastBarTick;
    lastBarTick = now;
    if (weekSecondsLeft >= 1) {
        // At least one second goes per tick, even if the clock stood still or moved back. After 90
        // seconds away a countdown of 200 drops to 110, and one of 60 stops at 0.
        const long long drop = moved > 1 ? moved : 1;
        weekSecondsLeft = static_cast<int>(std::max<long long>(0, weekSecondsLeft - drop));
        barSetText(weekTimeLabel, hoursMinutesSeconds(weekSecondsLeft));
    }
}

// coinCounterStep gives the next number to show on the way from shownCoins to the wallet's value.
// This timer also polls giftPending, so a waiting gift opens on the next coin tick.
void LevelScene::updataCoin(float)
{
    const int next = coinCounterStep(shownCoins, PropSystem::getInstance()->coin);
    if (next != shownCoins) {
        shownCoins = next;
        barSetText(coinLabel, std::to_string(shownCoins));
    }
    if (SDKUtil::getInstance()->giftPending) {
        popGiftLayer();
    }
}

void LevelScene::popGiftLayer()
{
    auto& store = engine::PlayerStore::getInstance();
    const int level = store.getIntegerForKey("maxlevel", 1);
    const int videos = barMapVideoNum();
    const int coins = PropSystem::getInstance()->coin;
    // Lowered before any of the returns below, so one request gets one attempt. Left up,
    // updataCoin would call this method again on its next tick.
    SDKUtil::getInstance()->giftPending = false;

    // The video gift comes first, and this branch returns even when the gift cannot open, so a
    // player who qualifies for it is not shown a pack instead.
    if (level >= kVideoGiftLevel && videos >= 1 && coins <= kGiftPoorCoins) {
        if (getChildByTag(kTagShop)) {
            platform::log("LevelScene: a layer already holds tag %d; no video gift after the shop", kTagShop);
            return;
        }
        if (WatchVideo* gift = WatchVideo::create()) {
            // Added directly and not through addMapPopup, so popLayer is neither raised nor
            // checked. The shop tag is what keeps a second layer out.
            addChild(gift, kPopupZ, kTagShop);
        } else {
            platform::log("LevelScene: the video gift could not be made; nothing opened");
        }
        return;
    }
    if (level < kGiftPackLevel || popLayer) {
        return;
    }
    // The super pack is offered until "super_offer" is stored as true, then the special pack until
    // "easter_offer" is. With both set nothing opens.
    if (!store.getBoolForKey("super_offer", false)) {
        popLayer = true;
        addMapPopup(SuperLayer::create(), kTagOffer, "super pack");
    } else if (!store.getBoolForKey("easter_offer", false)) {
        popLayer = true;
        addMapPopup(SpecialOffer::create(), kTagOffer, "special pack");
    }
}

// Moves the wheel from waiting to ready. Once either ready flag is up the tick just keeps the
// badge visible; until then it checks for a new day, then for the end of the video wait, and
// otherwise redraws the countdown.
void LevelScene::updateSpinTime(float)
{
    const int now = TimeManager::instance->getCurrentTime();
    engine::Node* badge = spinButton ? spinButton->getChildByName(kBarSpinBadge) : nullptr;
    engine::Node* strip = spinCountdownLabel ? spinCountdownLabel->getParent() : nullptr;
    if (freeSpinReady || videoSpinReady) {
        barShow(badge, true);
        return;
    }
    // A new day readies both the free and the video spin. The badge appears on the following tick,
    // through the branch above.
    if (!TimeManager::instance->IsSameDayWithSpin()) {
        freeSpinReady = true;
        videoSpinReady = true;
        return;
    }
    // A "SpinTime" later than now (a clock set back) counts as a spin just taken.
    const int elapsed = std::max(0, now - spinTime);
    // Strictly greater, so at exactly kWheelVideoWait seconds the strip still shows "00:00" and
    // the video spin is ready on a later tick. The free spin is left alone here.
    if (elapsed > kWheelVideoWait) {
        videoSpinReady = true;
        barShow(strip, false);
        return;
    }
    barSetText(spinCountdownLabel, minutesSeconds(kWheelVideoWait - elapsed));
    barShow(strip, true);
    barShow(badge, false);
}
