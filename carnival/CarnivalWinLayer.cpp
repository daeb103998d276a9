// The mission-won pop-up: the pay and the path at build, the opening that
// gates the buttons, the double video and the way back to the hub.
#include "carnival/CarnivalWinLayer.h"

#include "app/AudioUtils.h"
#include "app/JumpScene.h"
#include "app/LayoutNode.h"
#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "carnival/Carnival.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/Actions.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/Timeline.h"
#include "engine/scene/Director.h"
#include "engine/scene/NotificationCenter.h"
#include "engine/scene/Sprite.h"
#include "engine/store/PlayerStore.h"
#include "map/LevelScene.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>

using engine::ui::Widget;

namespace {

constexpr float kDesignWidth = 720;
// The path holds eight missions; "carnival-level" 9 means all are passed.
constexpr int kFirstMission = 1;
constexpr int kLastMission = 8;
// The double's diamonds start up and to the right of the centre and land on
// the reward one after another.
constexpr float kDiamondStartOffset = 200;
constexpr float kDiamondFirstWait = 0.1f;
constexpr float kDiamondGap = 0.3f;
constexpr float kDiamondFlight = 1.0f;
constexpr const char* kCoinSound = "music/get_coin.mp3";

std::string times(int n)
{
    char text[24];
    std::snprintf(text, sizeof text, "x%d", n);
    return text;
}

template <class T>
T* findNode(engine::Node* parent, const char* name)
{
    return layoutNode<T>(parent, name, "CarnivalWinLayer", CarnivalWinLayer::kLayout);
}

} // namespace

// The observer is registered with a bare pointer to this layer, so it has to go before the layer
// does, or a late video result would call into a destroyed object.
CarnivalWinLayer::~CarnivalWinLayer()
{
    engine::NotificationCenter::getInstance()->removeObserver(this, "VideoCallBack");
}

bool CarnivalWinLayer::init()
{
    if (!BaseLayer::init()) {
        return false;
    }
    initUi();
    SDKUtil::finishLevel("carnival", Carnival::g_curLevel, 0);
    // The win is recorded; without a way out the board takes the player back.
    if (!root || !btnNext) {
        platform::log("CarnivalWinLayer: %s cannot be shown, the win is recorded without it", kLayout);
        return false;
    }
    // Registered last, so a layer that init refuses does not listen for video results.
    engine::NotificationCenter::getInstance()->addObserver(this, &CarnivalWinLayer::videoResult, "VideoCallBack");
    return true;
}

// Finds the nodes, starts the opening, pays, and asks whether the double may be offered. A missing
// layout does not stop it before the pay: the steps that need root are guarded one by one, and
// payMission stands outside those guards.
void CarnivalWinLayer::initUi()
{
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const engine::Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
    root = engine::CSLoader::createNode(kLayout);
    if (root) {
        addChild(root);
        root->setPosition(origin.x + visible.width / 2, origin.y + visible.height / 2);
        if (visible.width < kDesignWidth) {
            root->setScale(visible.width / kDesignWidth);
        }
    } else {
        platform::log("CarnivalWinLayer: cannot load %s", kLayout);
    }
    btnDouble = findNode<engine::ui::Button>(root, "btnDouble");
    btnNext = findNode<engine::ui::Button>(root, "btnNext");
    rewardBG = findNode<engine::Node>(root, "rewardBG");
    rewardNum = findNode<engine::ui::Text>(rewardBG, "rewardNum");
    // Neither button takes a touch before the opening's end.
    if (btnNext) {
        btnNext->setTouchEnabled(false);
        btnNext->addTouchEventListener([this](engine::Ref*, Widget::TouchEventType t) {
            // The flag holds back a second tap, and it also keeps wakeButtons, hasVideo and
            // onDouble from offering the double once the player is on the way out.
            if (t != Widget::TouchEventType::ENDED || leaving) {
                return;
            }
            leaving = true;
            AudioUtils::playClickSound();
            btnNext->setTouchEnabled(false);
            if (btnDouble) {
                btnDouble->setTouchEnabled(false);
            }
            close();
        });
    }
    // Its listener is added later, in hasVideo, once a video is known to be there.
    if (btnDouble) {
        btnDouble->setTouchEnabled(false);
    }

    if (root) {
        opening = engine::CSLoader::createTimeline(kLayout);
        root->runAction(opening);
        // A shorter opening wakes the buttons where it ends; none wakes them now.
        const int end = std::min(kOpenEndFrame, opening->getDuration());
        if (end < kOpenEndFrame) {
            platform::log("CarnivalWinLayer: %s: the opening ends at frame %d, not %d; the buttons wake there", kLayout,
                          end, kOpenEndFrame);
        }
        // With no frames to play there is no frame end to hang the callback on, so the buttons are
        // woken directly.
        if (end > 0) {
            opening->addFrameEndCallFunc(end, "finish", [this] { wakeButtons(); });
            opening->gotoFrameAndPlay(0, end, false);
        } else {
            wakeButtons();
        }
    }

    payMission();
    if (rewardNum) {
        rewardNum->setString(times(kMissionPay));
    }

    if (!root || !btnNext) {
        return;
    }
    // The flag goes up before the question, because switchWork drops an answer that finds it down,
    // and that would include one given during the call itself.
    if (SDKUtil::isIncludeAd()) {
        switchPending = true;
        SDKUtil::isOpen(this, &CarnivalWinLayer::switchWork, "incentive_ad");
    } else {
        hideDouble();
    }
}

// Adds the pay and stores the next mission, then saves both together. It runs once per pop-up,
// from initUi.
void CarnivalWinLayer::payMission()
{
    PropSystem* wallet = PropSystem::getInstance();
    wallet->coin += kMissionPay;
    SDKUtil::UMSaveProps("coin", wallet->coin, "stage", "");
    Carnival::m_playNext = true;
    // Winning mission 3 stores 4, and winning mission 8 stores 9. A number off the path is pulled
    // into 2..9: mission 0 gives 1 and is stored as 2, mission 12 gives 13 and is stored as 9.
    int next = Carnival::g_curLevel + 1;
    if (Carnival::g_curLevel < kFirstMission || Carnival::g_curLevel > kLastMission) {
        next = std::clamp(next, kFirstMission + 1, kLastMission + 1);
        platform::log("CarnivalWinLayer: mission %d is off the path, \"carnival-level\" stored as %d",
                      Carnival::g_curLevel, next);
    }
    engine::PlayerStore::getInstance().setIntegerForKey("carnival-level", next);
    // One flush carries the coins and the path.
    wallet->SaveData();
}

// Ends the wait for the opening. opened is recorded even when the player is leaving, and hasVideo
// reads it: an answer that comes early leaves the double asleep until this call, a later one makes
// it live at once.
void CarnivalWinLayer::wakeButtons()
{
    opened = true;
    if (leaving) {
        return;
    }
    if (btnNext) {
        btnNext->setTouchEnabled(true);
    }
    if (btnDouble) {
        btnDouble->setTouchEnabled(true);
    }
}

void CarnivalWinLayer::hideDouble()
{
    if (btnDouble) {
        btnDouble->setTouchEnabled(false);
        btnDouble->setVisible(false);
    }
}

void CarnivalWinLayer::showCount(int n)
{
    if (rewardNum) {
        rewardNum->setString(times(n));
    }
}

// Takes one answer per question and returns true only when it used it. Other switch names and
// unasked answers give false and change nothing.
bool CarnivalWinLayer::switchWork(const std::string& name, int value)
{
    if (name != "incentive_ad") {
        return false;
    }
    if (!switchPending) {
        platform::log("CarnivalWinLayer: \"incentive_ad\" answer not asked for, ignored");
        return false;
    }
    switchPending = false;
    // && binds tighter than ?:, so 1 needs both an open switch and a video at hand. The video is
    // not looked for when the switch is closed.
    hasVideo(value == 1 && SDKUtil::hasVideo(SDKUtil::videoCarnivalWin) ? 1 : 0);
    return true;
}

// Offers the double at most once. Anything but 1 hides it, and so does a second call after it was
// armed, which also keeps a second listener off the button.
void CarnivalWinLayer::hasVideo(int show)
{
    if (show != 1 || !btnDouble || doubleArmed || leaving) {
        hideDouble();
        return;
    }
    doubleArmed = true;
    btnDouble->setVisible(true);
    btnDouble->setTouchEnabled(opened);
    btnDouble->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onDouble(s, t); });
}

void CarnivalWinLayer::onDouble(engine::Ref* sender, Widget::TouchEventType type)
{
    TouchCallBack(sender, type);
    if (type != Widget::TouchEventType::ENDED || doubleAsked || leaving) {
        return;
    }
    // Set before the video starts, since videoResult pays nothing while it is down. It also limits
    // the double to one video per win.
    doubleAsked = true;
    SDKUtil::playVideo(SDKUtil::videoCarnivalWin);
    hideDouble();
}

// The notification carries no sender that is looked at here, so videoType decides whether the
// result belongs to this pop-up. Payment then needs a request made by onDouble and not yet paid,
// so a repeated result adds nothing.
void CarnivalWinLayer::videoResult(engine::Ref*)
{
    if (SDKUtil::getInstance()->videoType != SDKUtil::videoCarnivalWin) {
        return;
    }
    if (!doubleAsked || doublePaid) {
        platform::log("CarnivalWinLayer: double video result not asked for, nothing paid");
        return;
    }
    // The coins are booked and saved in full before the first diamond flies. The flight only moves
    // the number on show, so leaving halfway costs the player nothing.
    doublePaid = true;
    PropSystem* wallet = PropSystem::getInstance();
    wallet->coin += kDoublePay;
    SDKUtil::UMSaveProps("coin", wallet->coin, "reward", "");
    wallet->SaveData();
    AudioUtils::playSound(kCoinSound);

    // The count starts at the mission's pay and goes up by one per landing, so it ends at
    // kMissionPay + kDoublePay, matching what was paid.
    shownCount = kMissionPay;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const engine::Vec2 target = rewardBG ? rewardBG->getPosition() : engine::Vec2(0, 0);
    for (int i = 0; i < kDoublePay; ++i) {
        engine::Sprite* diamond = engine::Sprite::create(kDiamond);
        if (!diamond) {
            platform::log("CarnivalWinLayer: no picture %s, the count goes up unseen", kDiamond);
            diamond = engine::Sprite::create();
        }
        diamond->setPosition(visible.width / 2 + kDiamondStartOffset, visible.height / 2 + kDiamondStartOffset);
        root->addChild(diamond);
        // The callback uses this layer. The diamonds hang under root, so their actions stop when
        // the layer's nodes are taken down.
        diamond->runAction(engine::Sequence::create(
            engine::DelayTime::create(kDiamondFirstWait + kDiamondGap * static_cast<float>(i)),
            engine::EaseBackOut::create(engine::MoveTo::create(kDiamondFlight, target)),
            engine::CallFunc::create([this] { showCount(++shownCount); }), engine::RemoveSelf::create()));
    }
}

// The hub is created inside the callback, after the interstitial event is added. If it can not be
// made, the map takes its place, so the player is not left on the finished board.
void CarnivalWinLayer::close()
{
    AudioUtils::playClickSound();
    JumpScene::leaveUi(engine::CallFunc::create([] {
        SDKUtil::addInterstitialEvent(SDKUtil::interstitialSuccess);
        engine::Scene* hub = Carnival::createScene();
        engine::Director::getInstance()->replaceScene(hub ? hub : LevelScene::createScene());
    }));
}
