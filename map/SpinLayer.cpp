// The prize wheel: its layout and two buttons, the readiness of the free and
// the video spin, the three ways to spin, the draw and the turn, the prize
// with its claim panel, and the close into the map's queue.
//
// A spin is paid for in one save: a coin spin takes its coins at the tap, but
// the store gets them only at the stop, in the same flush as the spin's day
// marks and the prize. A process killed while the wheel turns has spent and
// won nothing. Switch answers count only for a question this wheel asked and
// has not had answered, and the video spin only for a video it asked for.
#include "map/SpinLayer.h"

#include "app/AudioUtils.h"
#include "app/LifeSystem.h"
#include "app/MyUtils.h"
#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "app/TimeManager.h"
#include "engine/actions/Actions.h"
#include "engine/animation/Armature.h"
#include "engine/layout/CSLoader.h"
#include "engine/layout/Timeline.h"
#include "engine/scene/Director.h"
#include "engine/scene/NotificationCenter.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "map/LevelScene.h"
#include "map/PoorLayer.h"
#include "map/PopupFrame.h"
#include "map/ShopLayer.h"
#include "map/ShopPlacement.h"

#include <cstdio>
#include <cstdlib>

using engine::ui::TextureResType;
using engine::ui::Widget;

namespace {

constexpr const char* kWho = "SpinLayer";
constexpr const char* kOpenSound = "music/spin_1.mp3";
constexpr const char* kSpinSound = "music/spin.mp3";
constexpr const char* kFreeButton = "spin/btnStart.png"; // a frame of the spin atlas
constexpr const char* kCoinButton = "spin/start30.png";  // an image file
constexpr const char* kClaimButton = "spin/bt_clam.png";
constexpr const char* kBurst = "jiangpingzhanshi02";

constexpr float kTick = 1.0f;
// With the free spin "btnStart" stands alone in the middle; otherwise it
// makes room for "btnVideo".
constexpr float kFreeButtonX = 0;
constexpr float kCoinButtonX = -170;
constexpr float kGlowTurn = 4.0f;

// lrand48 gives 31 bits: a draw times 2^-31 lies in [0, 1).
constexpr float kDrawScale = 1.0f / 2147483648.0f;
// The weights are counted out in 80ths.
constexpr float kThresholdScale = 80.0f;
// Ten whole turns before the stop, then up to 10 degrees either side of the segment's middle.
constexpr float kTurns = 3600.0f;
constexpr float kJitter = 20.0f;
constexpr float kTurnTime = 3.0f;

// The prize: its panel, the burst, the icon and the claim button.
constexpr int kPanelOpacity = 130;
constexpr int kPanelZ = 20;
constexpr int kPrizeZ = 21;
constexpr int kClaimZ = 26;
constexpr float kPrizeLift = 50;
constexpr float kClaimDrop = 200;
constexpr float kIconScale = 1.2f;
constexpr float kBurstFrom = 0.2f;
constexpr float kBurstGrow = 0.3f;
constexpr float kBurstHold = 2.0f;
constexpr float kPrizeFade = 0.2f;
constexpr float kPopOutDelay = 0.1f;

constexpr int kUnlimitedLifeSeconds = 1800;
constexpr int kSmallCoinPrize = 30;
constexpr int kBigCoinPrize = 50;

engine::Vec2 screenCentre()
{
    const engine::Size s = engine::Director::getInstance()->getVisibleSize();
    return {s.width / 2, s.height / 2};
}

// Raises the counter of segment's prize and gives its new balance (0 for the lives, which have none).
int grant(int segment)
{
    PropSystem* w = PropSystem::getInstance();
    switch (segment) {
    case 0: LifeSystem::getInstance()->setTwoHour(kUnlimitedLifeSeconds); return 0;
    case 1: w->addOutTool2(1); return w->outTool2;
    case 2: w->addTool1(1); return w->tool1;
    case 3: w->coin += kSmallCoinPrize; return w->coin;
    case 4: w->addOutTool3(1); return w->outTool3;
    case 5: w->coin += kBigCoinPrize; return w->coin;
    case 6: w->addTool2(1); return w->tool2;
    default: w->addOutTool1(1); return w->outTool1;
    }
}

} // namespace

const std::array<SpinLayer::Prize, SpinLayer::kSegments> SpinLayer::kPrizes = {{
    {"spin/6.png", nullptr},
    {"spin/1.png", "outTool2"},
    {"spin/5.png", "tool1"},
    {"spin/3.png", "coin"},
    {"spin/7.png", "outTool3"},
    {"spin/2.png", "coin"},
    {"spin/4.png", "tool2"},
    {"spin/8.png", "outTool1"},
}};

SpinLayer::~SpinLayer()
{
    engine::NotificationCenter::getInstance()->removeObserver(this, "VideoCallBack");
    unschedule(&SpinLayer::updateTime);
}

bool SpinLayer::init()
{
    if (!BaseLayer::init()) {
        return false;
    }
    if (!initUi()) {
        return false;
    }
    AudioUtils::playSound(kOpenSound);
    initData();
    initButton();
    engine::NotificationCenter::getInstance()->addObserver(this, &SpinLayer::videoResult, "VideoCallBack");
    schedule(&SpinLayer::updateTime, kTick);
    updateTime(0);
    return true;
}

void SpinLayer::onExit()
{
    BaseLayer::onExit();
    // A wheel taken away mid-spin or under its prize must not keep the map's buttons idle.
    if (m_holdsRewarding) {
        m_holdsRewarding = false;
        LevelScene::rewarding = false;
    }
}

// ---------------------------------------------------------------- readiness

void SpinLayer::initData()
{
    TimeManager& clock = *TimeManager::instance;
    if (clock.IsSameDayWithSpin()) {
        spinTime = clock.getSpinTime();
        videoSpinReady = clock.secondsSince(spinTime) >= kVideoWait;
        return;
    }
    freeSpinReady = true;
    videoSpinReady = true;
    clock.resetSpinTime();
}

void SpinLayer::updateTime(float)
{
    if (freeSpinReady || videoSpinReady) {
        return;
    }
    TimeManager& clock = *TimeManager::instance;
    if (clock.IsSameDayWithSpin()) {
        const int elapsed = clock.secondsSince(spinTime);
        if (elapsed <= kVideoWait) {
            showCountdown(kVideoWait - elapsed);
            return;
        }
        videoSpinReady = true;
    } else {
        // A new day began while the wheel was open.
        freeSpinReady = true;
        videoSpinReady = true;
    }
    // A spin that is turning re-arms the buttons itself when it stops.
    if (!m_spinning) {
        initButton();
    }
}

void SpinLayer::showCountdown(int secondsLeft)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", secondsLeft / 60, secondsLeft % 60);
    countdown->setString(text);
}

// ---------------------------------------------------------------- screen

bool SpinLayer::initUi()
{
    root = engine::CSLoader::createNode(kLayout);
    if (!root) {
        platform::log("%s: cannot load %s, the wheel does not open", kWho, kLayout);
        return false;
    }
    engine::Node* bg = popup::findNode(root, "bg", kLayout, kWho);
    btnClose = popup::find<engine::ui::Button>(bg, "btnClose", kLayout, kWho);
    wheel = popup::findNode(bg, "wheel", kLayout, kWho);
    btnStart = popup::find<engine::ui::Button>(root, "btnStart", kLayout, kWho);
    btnVideo = popup::find<engine::ui::Button>(root, "btnVideo", kLayout, kWho);
    glow = popup::findNode(btnVideo, "guang", kLayout, kWho);
    videoMark = popup::findNode(btnVideo, "video", kLayout, kWho);
    countdown = popup::find<engine::ui::Text>(btnVideo, "countdown", kLayout, kWho);
    if (!bg || !btnClose || !wheel || !btnStart || !btnVideo || !glow || !videoMark || !countdown) {
        platform::log("%s: %s lacks a node the wheel needs, the wheel does not open", kWho, kLayout);
        return false;
    }

    root->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    root->setPosition(screenCentre());
    addChild(root, 1);
    m_timeline = engine::CSLoader::createTimeline(kLayout);
    root->runAction(m_timeline.get());
    playTimeline(kIdleStart, kIdleEnd);
    MyUtils::popLayer(root);

    btnClose->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onClose(s, t); });
    btnStart->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onStart(s, t); });
    btnVideo->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onVideo(s, t); });
    wheel->setRotation(kRestAngle);
    return true;
}

void SpinLayer::playTimeline(int start, int end)
{
    if (m_timeline) {
        m_timeline->gotoFrameAndPlay(start, end, true);
    }
}

void SpinLayer::initButton()
{
    btnStart->setTouchEnabled(true);
    btnVideo->setTouchEnabled(true);
    if (freeSpinReady) {
        btnStart->setPositionX(kFreeButtonX);
        btnStart->loadTextures(kFreeButton, kFreeButton, "", TextureResType::PLIST);
        btnVideo->setVisible(false);
        return;
    }
    btnStart->setPositionX(kCoinButtonX);
    btnStart->loadTextures(kCoinButton, kCoinButton, "", TextureResType::LOCAL);
    btnVideo->setVisible(true);
    if (!videoSpinReady) {
        // The countdown keeps ticking.
        hasVideo(0);
        return;
    }
    // Off and blank until the switch answers, so an answer that never comes
    // leaves no video button that plays without it.
    hasVideo(0);
    countdown->setString("");
    if (SDKUtil::isIncludeAd()) {
        m_askedAd = true;
        SDKUtil::isOpen(this, &SpinLayer::switchWork, "incentive_ad");
    }
}

void SpinLayer::hasVideo(int shown)
{
    // The glow's turn never stacks on an earlier one.
    glow->stopAllActions();
    if (shown == 1) {
        btnVideo->setEnabled(true);
        glow->setVisible(true);
        glow->runAction(engine::RepeatForever::create(engine::RotateBy::create(kGlowTurn, 360)));
        videoMark->setVisible(true);
        countdown->setString("");
        return;
    }
    btnVideo->setEnabled(false);
    glow->setVisible(false);
    videoMark->setVisible(false);
}

bool SpinLayer::switchWork(const std::string& name, int value)
{
    const bool ad = name == "incentive_ad";
    if (!ad && name != "pay_estimate") {
        return false;
    }
    bool& asked = ad ? m_askedAd : m_askedPay;
    if (!asked) {
        platform::log("%s: answer %s=%d to no question of ours, ignored", kWho, name.c_str(), value);
        return false;
    }
    asked = false;
    if (m_closing) {
        platform::log("%s: answer %s=%d after the close, ignored", kWho, name.c_str(), value);
        return false;
    }
    if (ad) {
        // A late answer to an earlier question offers nothing once a video spin has been taken.
        if (value == 1 && videoSpinReady && SDKUtil::hasVideo(SDKUtil::videoSpin)) {
            hasVideo(1);
        } else {
            hasVideo(0);
            countdown->setString("");
        }
        return value == 1;
    }
    // Above the wheel, which stays on screen beneath either.
    if (value == 1) {
        if (ShopLayer* shop = ShopLayer::create()) {
            shop->frontLayer(this);
            platform::log("%s: opening the coin shop", kWho);
            ShopPlacement::add(shop, ShopPlacement::kAboveAskerZ, kWho);
        }
    } else if (PoorLayer* notice = PoorLayer::create()) {
        platform::log("%s: opening the short-of-coins notice", kWho);
        ShopPlacement::add(notice, ShopPlacement::kAboveAskerZ, kWho);
    }
    return value == 1;
}

// ---------------------------------------------------------------- spinning

void SpinLayer::onStart(engine::Ref* sender, Widget::TouchEventType type)
{
    TouchCallBack(sender, type);
    if (type != Widget::TouchEventType::ENDED || m_spinning || m_closing) {
        return;
    }
    if (freeSpinReady) {
        spin();
    } else {
        coinSpin();
    }
}

void SpinLayer::coinSpin()
{
    PropSystem* wallet = PropSystem::getInstance();
    if (wallet->coin < kSpinPrice) {
        m_askedPay = true;
        SDKUtil::isOpen(this, &SpinLayer::switchWork, "pay_estimate");
        return;
    }
    btnStart->setTouchEnabled(false);
    // Taken and reported now; saved with the prize when the wheel stops.
    wallet->coin -= kSpinPrice;
    SDKUtil::UMSaveProps("coin", wallet->coin, "other", "");
    spin();
}

void SpinLayer::onVideo(engine::Ref* sender, Widget::TouchEventType type)
{
    TouchCallBack(sender, type);
    if (type != Widget::TouchEventType::ENDED || m_spinning || m_closing) {
        return;
    }
    m_videoAsked = true;
    SDKUtil::playVideo(SDKUtil::videoSpin);
}

void SpinLayer::videoResult(engine::Ref*)
{
    if (SDKUtil::getInstance()->videoType != SDKUtil::videoSpin || !m_videoAsked) {
        return;
    }
    m_videoAsked = false;
    if (m_spinning || m_closing) {
        platform::log("%s: video result while the wheel is busy, ignored", kWho);
        return;
    }
    btnStart->setTouchEnabled(false);
    btnVideo->setTouchEnabled(false);
    videoSpinPending = true;
    spin();
}

int SpinLayer::segmentOf(long draw, const float* weights)
{
    const float r = static_cast<float>(draw) * kDrawScale;
    const float scaled = kThresholdScale * r;
    float t = 0;
    int segment = 0;
    for (int i = 0; i < kSegments; ++i) {
        t = static_cast<float>(static_cast<int>(t + weights[i] * kThresholdScale));
        if (t <= scaled) {
            ++segment;
        }
    }
    // 80r of 79 and above, and a draw that rounds to 1.0, stop on the last segment.
    return segment < kSegments ? segment : kSegments - 1;
}

float SpinLayer::turnOf(int segment, long draw)
{
    const float u = static_cast<float>(draw) * kDrawScale;
    return kTurns + kSegmentAngle * static_cast<float>(segment) + (kJitter * u - kJitter / 2);
}

void SpinLayer::spin()
{
    if (m_spinning) {
        return;
    }
    m_spinning = true;
    m_freeSpin = freeSpinReady;
    wheel->stopAllActions();
    wheel->setRotation(kRestAngle);
    playTimeline(kSpinLoopStart, kSpinLoopEnd);
    AudioUtils::playSound(kSpinSound);
    btnStart->setTouchEnabled(false);
    btnVideo->setTouchEnabled(false);
    LevelScene::rewarding = true;
    m_holdsRewarding = true;

    const int segment = segmentOf(lrand48(), weights);
    const float turn = turnOf(segment, lrand48());
    wheel->runAction(engine::Sequence::create(engine::EaseSineOut::create(engine::RotateBy::create(kTurnTime, turn)),
                                              engine::CallFunc::create([this, segment] { stop(segment); })));
}

void SpinLayer::stop(int segment)
{
    playTimeline(kIdleStart, kIdleEnd);
    // The spin's marks go into the store first, so the prize's one save carries them.
    TimeManager& clock = *TimeManager::instance;
    clock.saveSpinDay();
    const bool wasFree = m_freeSpin;
    const bool wasVideo = !wasFree && videoSpinPending;
    if (wasVideo) {
        clock.saveSpinTime();
    }
    getReward(segment);
    m_spinning = false;

    LevelScene* map = LevelScene::myLevelScene;
    if (wasFree) {
        freeSpinReady = false;
        if (map) {
            map->freeSpinReady = false;
        }
    } else if (wasVideo) {
        videoSpinPending = false;
        spinTime = clock.getSpinTime();
        videoSpinReady = false;
        if (map) {
            map->videoSpinReady = false;
            map->spinTime = spinTime;
        }
    }
    initButton();
}

// ---------------------------------------------------------------- prize

void SpinLayer::getReward(int segment)
{
    if (segment < 0 || segment >= kSegments) {
        platform::log("%s: no segment %d, no prize", kWho, segment);
        return;
    }
    // Held until the claim, even where a video's curtain let go of it meanwhile.
    LevelScene::rewarding = true;
    m_holdsRewarding = true;
    const engine::Vec2 centre = screenCentre();
    engine::ui::Layout* panel = popup::blackPanel(kPanelOpacity);
    panel->setName("spin_prize_panel");
    addChild(panel, kPanelZ);

    engine::Node* burst = nullptr;
    if (engine::Armature* armature = engine::Armature::create(kBurst)) {
        armature->getAnimation()->playWithIndex(0, -1, 1);
        burst = armature;
    } else {
        platform::log("%s: no armature %s", kWho, kBurst);
        burst = engine::Node::create();
    }
    burst->setPosition(centre + engine::Vec2(0, kPrizeLift));
    addChild(burst, kPrizeZ);
    burst->setScale(kBurstFrom);
    burst->runAction(engine::Sequence::create(engine::ScaleTo::create(kBurstGrow, 1.0f),
                                              engine::DelayTime::create(kBurstHold)));

    const Prize& prize = kPrizes[static_cast<size_t>(segment)];
    const int balance = grant(segment);
    if (prize.counter) {
        SDKUtil::UMSaveProps(prize.counter, balance, "other", "");
    }
    // The one save of the spin: its coins, its day marks and the prize.
    PropSystem::getInstance()->SaveData();

    engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(prize.icon);
    if (!icon) {
        platform::log("%s: no prize frame %s", kWho, prize.icon);
        icon = engine::Sprite::create();
    }
    icon->setPosition(centre + engine::Vec2(0, kPrizeLift));
    icon->setScale(kIconScale);
    addChild(icon, kPrizeZ);

    auto* claimButton = engine::ui::Button::create(kClaimButton);
    claimButton->setName("spin_claim");
    claimButton->setPosition(centre - engine::Vec2(0, kClaimDrop));
    addChild(claimButton, kClaimZ);
    claimButton->addTouchEventListener([this, claimButton](engine::Ref* s, Widget::TouchEventType t) {
        TouchCallBack(s, t);
        if (t == Widget::TouchEventType::ENDED) {
            claim(claimButton);
        }
    });
    m_prizeNodes = {panel, burst, icon, claimButton};
}

void SpinLayer::claim(engine::ui::Button* button)
{
    if (!button->isTouchEnabled()) {
        return;
    }
    button->setTouchEnabled(false);
    for (engine::Node* node : m_prizeNodes) {
        if (node) {
            node->setCascadeOpacityEnabled(true);
            node->runAction(engine::Sequence::create(engine::FadeOut::create(kPrizeFade), engine::RemoveSelf::create()));
        }
    }
    m_prizeNodes = {};
    btnStart->setTouchEnabled(true);
    LevelScene::rewarding = false;
    m_holdsRewarding = false;
    SDKUtil::addInterstitialEvent(SDKUtil::interstitialDaily);
}

// ---------------------------------------------------------------- closing

void SpinLayer::onClose(engine::Ref* sender, Widget::TouchEventType type)
{
    TouchCallBack(sender, type);
    if (type != Widget::TouchEventType::ENDED || LevelScene::rewarding || m_spinning || m_closing) {
        return;
    }
    btnClose->setTouchEnabled(false);
    close();
}

void SpinLayer::close()
{
    if (m_closing) {
        return;
    }
    m_closing = true;
    btnStart->setTouchEnabled(false);
    btnVideo->setTouchEnabled(false);
    root->runAction(engine::Sequence::create(MyUtils::hideLayer(kPopOutDelay), engine::CallFunc::create([this] {
        LevelScene::popLayer = false;
        if (LevelScene::myLevelScene) {
            LevelScene::myLevelScene->initPopLayer();
        }
        removeFromParent();
    })));
}
