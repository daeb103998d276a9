// The weekend challenge pop-up: the countdown, the two goals with their
// prizes and ticks, the claim and the go-on.
//
// A goal is paid in one step at the claim tap: its taken mark ("week-reward1"
// or "week-reward2"), the wallet, the reports and one save, before its show;
// the ticks appear when the show ends. Nothing closes the pop-up while a
// show runs. The countdown follows the wall clock: a tick takes off the
// seconds the clock moved since the last tick when that is more than one
// (the app was away, or the clock was moved on), else one; never up, never
// below 0.
#include "map/WeekReward.h"

#include "app/AudioUtils.h"
#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "app/TimeRecorder.h"
#include "engine/actions/Actions.h"
#include "engine/layout/CSLoader.h"
#include "engine/layout/Timeline.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/store/PlayerStore.h"
#include "engine/ui/Layout.h"
#include "map/GiftShow.h"
#include "map/LevelScene.h"
#include "map/PopupFrame.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

using engine::ui::Widget;

namespace {

constexpr const char* kWho = "WeekReward";
// The names under which progress is stored: under a changed name the taken marks would read false,
// and a goal already paid would pay again.
constexpr const char* kLevelKey = "week-level";
constexpr const char* kTimeKey = "week-time";
constexpr const char* kDateKey = "WeekRecordDate";
constexpr const char* kClockKey = "WeekRecordTime";
constexpr const char* kTaken1Key = "week-reward1";
constexpr const char* kTaken2Key = "week-reward2";
constexpr const char* kWeekButton = "libao";

constexpr const char* kClaimPicture = "bonus/btnget.png";
constexpr const char* kGoPicture = "bonus/btngo.png";
constexpr const char* kHammer = "bonus/jiandao1.png";
constexpr const char* kFiftyCoins = "bonus/zuanshi50.png";
constexpr const char* kCross = "bonus/yanhua.png";
constexpr const char* kCoins = "bonus/zuanshi2.png";
constexpr const char* kPrizeSound = "music/get_prop.mp3";

constexpr int kGoal1Coins = 5;
constexpr int kGoal2Coins = 20;

// The layout's 720-wide frame stands centred, 50 above the bottom.
constexpr float kDesignWidth = 720;
constexpr float kRootLift = 50;

// The show: a dim panel, then each prize 1.5 s after the one before.
constexpr int kPanelZ = 20;
constexpr int kBurstZ = 20;
constexpr int kPrizeZ = 21;
constexpr int kPanelOpacity = 150;
constexpr float kGoal1PanelHold = 3.0f;
constexpr float kGoal2PanelHold = 1.4f;
constexpr float kPanelFade = 0.2f;
constexpr float kPanelLinger = 0.2f;
constexpr float kPrizeGap = 1.5f;
constexpr float kBurstHold = 0.8f;
constexpr float kBurstFade = 0.3f;
constexpr giftshow::Pop kPrizePop{0.4f, 1.2f, 0.2f, 1.0f, 0.2f, 0.9f};
constexpr float kTickWait = 0.5f;
constexpr float kTickFade = 0.2f;

// hh sep mm sep ss of a count of seconds.
std::string clockText(int seconds, char sep)
{
    // The operators run left to right: 3725 s gives 1 hour, 3725 / 60 = 62 and 62 % 60 = 2
    // minutes, and 5 seconds. A full challenge gives 48 hours, as the hours are not wrapped at 24.
    char text[32];
    std::snprintf(text, sizeof text, "%02d%c%02d%c%02d", seconds / 3600, sep, seconds / 60 % 60, sep, seconds % 60);
    return text;
}

} // namespace

WeekReward::~WeekReward() = default;

bool WeekReward::init()
{
    if (!BaseLayer::init()) {
        return false;
    }
    initData();
    if (!initUi()) {
        return false;
    }
    schedule(&WeekReward::update, 1.0f);
    return true;
}

void WeekReward::initData()
{
    auto& store = engine::PlayerStore::getInstance();
    queueNext = false;
    goal1Ready = false;
    goal2Ready = false;
    reward1Taken = store.getBoolForKey(kTaken1Key, false);
    reward2Taken = store.getBoolForKey(kTaken2Key, false);
    weekLevel = store.getIntegerForKey(kLevelKey, 0);
    if (LevelScene* map = LevelScene::myLevelScene) {
        secondsLeft = std::clamp(map->weekSecondsLeft, 0, kDuration);
    } else {
        platform::log("WeekReward: no map; no time left shown");
        secondsLeft = 0;
    }
    // From a start level of 20, goal 1 needs 26 reached and goal 2 needs 37: the test is strictly
    // greater, as level 25 or 36 must be beaten and not just opened. Here the two flags mean
    // reached; initUi lowers them again for goals already paid.
    const int reached = store.getIntegerForKey("maxlevel", 1);
    // Compared in 64 bits: a stored start level near INT_MAX reaches no goal.
    goal1Ready = static_cast<long long>(reached) > static_cast<long long>(weekLevel) + kGoal1Levels;
    goal2Ready = static_cast<long long>(reached) > static_cast<long long>(weekLevel) + kGoal2Levels;
    // The first tick measures from here. Left at 0, the whole clock reading would count as time
    // gone and empty the countdown at once.
    m_lastTick = platform::Clock::nowPrecise();
}

bool WeekReward::initUi()
{
    const engine::Size win = engine::Director::getInstance()->getVisibleSize();
    root = engine::CSLoader::createNode(kLayout);
    if (!root) {
        platform::log("WeekReward: cannot load %s", kLayout);
        return false;
    }
    addChild(root);
    // The offset may be negative: a view 800 wide gives 40, one 640 wide gives -40, so the frame
    // overhangs evenly at both sides.
    root->setPosition((win.width - kDesignWidth) / 2, kRootLift);

    engine::Node* bg = popup::findNode(root, "bg_1", kLayout, kWho);
    btnClose = popup::find<engine::ui::Button>(bg, "Button_close", kLayout, kWho);
    btnGet = popup::find<engine::ui::Button>(bg, "Button_2", kLayout, kWho);
    countdown = popup::find<engine::ui::Text>(bg, "Text_1", kLayout, kWho);
    auto* goal1Level = popup::find<engine::ui::Text>(bg, "Text_1_0", kLayout, kWho);
    auto* goal2Level = popup::find<engine::ui::Text>(bg, "Text_1_1", kLayout, kWho);
    engine::Sprite* items[5] = {};
    const char* itemNames[5] = {"item11", "item12", "item21", "item22", "item23"};
    bool complete = bg && btnClose && btnGet && countdown && goal1Level && goal2Level;
    for (int i = 0; i < 5; ++i) {
        items[i] = popup::find<engine::Sprite>(bg, itemNames[i], kLayout, kWho);
        complete = complete && items[i];
    }
    // The ticks gou1 to gou5 lie at 0 to 4: the first two belong to goal 1, the other three to
    // goal 2, in the order of the items above. The calls of showTicks count on it.
    for (int i = 0; i < kTickCount; ++i) {
        ticks[i] = popup::findNode(bg, ("gou" + std::to_string(i + 1)).c_str(), kLayout, kWho);
        complete = complete && ticks[i];
    }
    if (!complete) {
        return false;
    }

    timeline = engine::CSLoader::createTimeline(kLayout);
    if (timeline->getDuration() < kCloseTo) {
        platform::log("WeekReward: %s has no frames to %d; it opens and closes without them", kLayout, kCloseTo);
    }
    root->runAction(timeline);
    timeline->gotoFrameAndPlay(kOpenFrom, kOpenTo, false);

    btnClose->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onClose(s, t); });
    btnGet->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onGet(s, t); });
    goal1Level->setString(std::to_string(static_cast<long long>(weekLevel) + kGoal1Levels));
    goal2Level->setString(std::to_string(static_cast<long long>(weekLevel) + kGoal2Levels));
    for (engine::Node* tick : ticks) {
        tick->setVisible(false);
    }
    countdown->setString(clockText(secondsLeft, '*'));

    // From here on a ready flag means reached and not yet paid. onGet chooses between claim and
    // go-on by these flags, so a goal already paid must lower its own.
    if (goal1Ready) {
        items[0]->setTexture(kHammer);
        items[1]->setTexture(kFiftyCoins);
        if (reward1Taken) {
            ticks[0]->setVisible(true);
            ticks[1]->setVisible(true);
            goal1Ready = false;
        } else {
            btnGet->loadTextures(kClaimPicture, kClaimPicture);
        }
    }
    if (goal2Ready) {
        items[2]->setTexture(kHammer);
        items[3]->setTexture(kCross);
        items[4]->setTexture(kCoins);
        if (reward2Taken) {
            for (int i = 2; i < kTickCount; ++i) {
                ticks[i]->setVisible(true);
            }
            goal2Ready = false;
        } else {
            btnGet->loadTextures(kClaimPicture, kClaimPicture);
        }
    }
    update(0);
    return true;
}

void WeekReward::update(float)
{
    const double now = platform::Clock::nowPrecise();
    const double moved = now - m_lastTick;
    m_lastTick = now;
    // A move of 90.7 s takes off 90; a clock set back by an hour gives a negative move and takes
    // off 1. The cap at kDuration comes before the cast, as converting a double too large for int
    // has no defined result.
    const int step = moved > 1 ? static_cast<int>(std::min(std::floor(moved), static_cast<double>(kDuration))) : 1;
    const int before = secondsLeft;
    secondsLeft = std::max(0, secondsLeft - step);
    if (before <= 1) {
        unschedule(&WeekReward::update);
        return;
    }
    countdown->setString(clockText(secondsLeft, ':'));
}

bool WeekReward::busy() const
{
    // LevelScene::rewarding is shared and may be up for another pop-up's show; the other two are
    // this one's own.
    return LevelScene::rewarding || m_paying || m_closing;
}

// queueNext is still false here, so closing this way does not go on with the map's queue. A goal
// left unclaimed keeps its stored mark unset, so it can still be claimed at a later opening.
void WeekReward::onClose(engine::Ref* sender, Widget::TouchEventType type)
{
    TouchCallBack(sender, type);
    if (type != Widget::TouchEventType::ENDED || busy()) {
        return;
    }
    btnClose->setTouchEnabled(false);
    close();
}

void WeekReward::onGet(engine::Ref* sender, Widget::TouchEventType type)
{
    TouchCallBack(sender, type);
    if (type != Widget::TouchEventType::ENDED || busy()) {
        return;
    }
    if (goal1Ready || goal2Ready) {
        getReward();
        return;
    }
    // leave reads this after the closing frames and only then lets the map go on with its queue.
    queueNext = true;
    close();
}

void WeekReward::getReward()
{
    // With both goals ready one tap pays one goal: goal 1 first, then setState leaves the claim
    // picture up, and a second tap comes through here for goal 2.
    if (!goal1Ready) {
        getReward2();
        return;
    }
    goal1Ready = false;
    LevelScene::rewarding = true;
    m_paying = true;
    btnGet->setTouchEnabled(false);
    // The callback runs at the end of the last prize, after the payment below. Both flags go down
    // before setState, which opens the button again, so the next tap is not refused by busy.
    showPrizes({kHammer, kFiftyCoins}, kGoal1PanelHold, [this] {
        m_paying = false;
        LevelScene::rewarding = false;
        setState();
    });

    PropSystem* wallet = PropSystem::getInstance();
    wallet->coin += kGoal1Coins;
    wallet->addTool1(1);
    engine::PlayerStore::getInstance().setBoolForKey(kTaken1Key, true);
    SDKUtil::UMSaveProps("coin", wallet->coin, "activity", "");
    SDKUtil::UMSaveProps("tool1", wallet->tool1, "activity", "");
    wallet->SaveData();
}

void WeekReward::getReward2()
{
    if (!goal2Ready) {
        return;
    }
    goal2Ready = false;
    LevelScene::rewarding = true;
    m_paying = true;
    btnGet->setTouchEnabled(false);
    showPrizes({kHammer, kCross, kCoins}, kGoal2PanelHold, [this] {
        m_paying = false;
        LevelScene::rewarding = false;
        setState2();
    });

    PropSystem* wallet = PropSystem::getInstance();
    wallet->coin += kGoal2Coins;
    wallet->addTool1(1);
    wallet->addTool2(1);
    engine::PlayerStore::getInstance().setBoolForKey(kTaken2Key, true);
    SDKUtil::UMSaveProps("coin", wallet->coin, "activity", "");
    SDKUtil::UMSaveProps("tool1", wallet->tool1, "activity", "");
    SDKUtil::UMSaveProps("tool2", wallet->tool2, "activity", "");
    wallet->SaveData();
    // The challenge is done: the map's week button goes.
    if (LevelScene* map = LevelScene::myLevelScene) {
        if (engine::Node* button = map->getChildByName(kWeekButton)) {
            button->setVisible(false);
        }
    }
}

// icons must not be empty: done hangs on the last picture, so with none it would never run and
// LevelScene::rewarding would stay up.
void WeekReward::showPrizes(const std::vector<const char*>& icons, float panelHold, std::function<void()> done)
{
    engine::ui::Layout* panel = popup::blackPanel(kPanelOpacity);
    addChild(panel, kPanelZ);
    panel->runAction(engine::Sequence::create(engine::DelayTime::create(panelHold), engine::FadeOut::create(kPanelFade),
                                              engine::DelayTime::create(kPanelLinger), engine::RemoveSelf::create()));
    const engine::Size win = engine::Director::getInstance()->getVisibleSize();
    const engine::Vec2 centre(win.width / 2, win.height / 2);
    for (size_t k = 0; k < icons.size(); ++k) {
        const char* icon = icons[k];
        std::function<void()> atEnd = k + 1 == icons.size() ? done : nullptr;
        // Everything is captured by value, as the later prizes run after this method has returned
        // and the caller's list is gone. The icon pointers stay good because they point to string
        // constants that live as long as the program.
        auto show = [this, icon, centre, atEnd] {
            AudioUtils::playSound(kPrizeSound);
            giftshow::burst(this, centre, kBurstZ, kBurstHold, kBurstFade, kWho);
            giftshow::picture(this, icon, centre, kPrizeZ, kPrizePop, atEnd, nullptr, kWho);
        };
        if (k == 0) {
            show();
        } else {
            // Three prizes start at 0, 1.5 and 3 s. These waits run on the pop-up itself, so they
            // go with it when it is taken away.
            runAction(engine::Sequence::create(engine::DelayTime::create(kPrizeGap * static_cast<float>(k)),
                                               engine::CallFunc::create(show)));
        }
    }
}

void WeekReward::showTicks(int first, int last)
{
    for (int i = first; i <= last; ++i) {
        ticks[i]->setVisible(true);
        // initUi hid the ticks; they are made visible but fully clear first, else they would show
        // at full strength through the half second before the fade.
        ticks[i]->setOpacity(0);
        ticks[i]->runAction(
            engine::Sequence::create(engine::DelayTime::create(kTickWait), engine::FadeIn::create(kTickFade)));
    }
}

void WeekReward::setState()
{
    // While goal 2 is still to be claimed the claim picture stays, telling that the next tap pays.
    if (!goal2Ready) {
        btnGet->loadTextures(kGoPicture, kGoPicture);
    }
    showTicks(0, 1);
    if (!m_closing) {
        btnGet->setTouchEnabled(true);
    }
}

void WeekReward::setState2()
{
    btnGet->loadTextures(kGoPicture, kGoPicture);
    showTicks(2, kTickCount - 1);
    queueNext = false;
    close();
}

void WeekReward::close()
{
    if (m_closing) {
        return;
    }
    m_closing = true;
    btnClose->setTouchEnabled(false);
    btnGet->setTouchEnabled(false);
    auto leave = [this] {
        // removeFromParent may drop the last hold on this object while the step is still running;
        // keep holds it until the end.
        engine::RefPtr<WeekReward> keep(this);
        LevelScene* map = LevelScene::myLevelScene;
        const bool queue = queueNext && map && map->isRunning();
        // Cleared before the queue runs, so a pop-up the queue opens keeps the flag.
        LevelScene::popLayer = false;
        removeFromParent();
        if (queue) {
            platform::log("WeekReward: the map's pop-up queue goes on");
            map->initPopLayer();
        }
    };
    // In a layout without the closing frames, frame 85 would never come and the pop-up never go,
    // so it leaves at once.
    if (timeline->getDuration() < kCloseTo) {
        leave();
        return;
    }
    // The opening frames stop at 40, so only the closing run from 55 reaches 85 and sets leave
    // off.
    timeline->addFrameEndCallFunc(kCloseTo, "close", leave);
    timeline->gotoFrameAndPlay(kCloseFrom, kCloseTo, false);
}

void WeekReward::onExit()
{
    BaseLayer::onExit();
    // The time left as of now; the map, leaving after its pop-ups, writes its own count last.
    engine::PlayerStore::getInstance().setIntegerForKey(kTimeKey, secondsLeft);
    // The stored count is true only for one moment, so the date and time of that moment are
    // written beside it.
    TimeRecorder::recordCurrentDate(kDateKey);
    TimeRecorder::recordCurrentTime(kClockKey);
    // Only this pop-up's own hold is ended; with m_paying down the flag may belong to another
    // show.
    if (m_paying) {
        // Taken away mid-show: the goal was paid at the claim.
        m_paying = false;
        LevelScene::rewarding = false;
    }
}
