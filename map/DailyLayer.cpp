// The daily sign-in reward: the streak read from the store, the calendar with
// today's shining cell, the claim and its prize display, the two doubles by
// video and the coin videos.
//
// Every pay-out is one step: the keys that mark it taken, the wallet, one
// report per changed counter, one flush; so a kill keeps prize and marks
// together or neither. The claim's step runs as the prize settles on screen
// (0.3 s after the tap), the coin video's as its coins are shown, the doubles'
// as their display starts. Videos count only when this pop-up asked for them
// and switch answers only for a question it asked.
#include "map/DailyLayer.h"

#include "app/AudioUtils.h"
#include "app/LayoutNode.h"
#include "app/MyUtils.h"
#include "app/PropSystem.h"
#include "app/TimeRecorder.h"
#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "engine/animation/Armature.h"
#include "engine/layout/CSLoader.h"
#include "engine/scene/Director.h"
#include "engine/scene/NotificationCenter.h"
#include "engine/scene/Sprite.h"
#include "engine/store/PlayerStore.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "map/LevelScene.h"
#include "map/PopupFrame.h"

#include <cstdio>

using engine::ui::TextureResType;
using engine::ui::Widget;

namespace {

constexpr const char* kWho = "DailyLayer";
constexpr const char* kCoinSound = "music/get_coin.mp3";
constexpr const char* kBurst = "jiangpingzhanshi02";

// Frames of "plist/daily.plist".
constexpr const char* kClaimedCell = "daily/bg13.png";
constexpr const char* kClaimedLastCell = "daily/7wei.png";
constexpr const char* kClaimedTop = "daily/xuanzhongday1.png";
constexpr const char* kTodayShine = "daily/boom013.png";
// The claim and OK faces are atlas frames and must be loaded as TextureResType::PLIST, while
// kFaceDouble is a picture file loaded as LOCAL. Moving a name from one group to the other means
// changing its load calls too.
constexpr const char* kFaceClaim = "daily/btn_get.png";
constexpr const char* kFaceOk = "daily/btn_ok.png";
constexpr const char* kVideoPanelOff = "daily/bg12.png";
constexpr const char* kFreeOff = "daily/free_hui.png";
// Picture files.
constexpr const char* kFaceDouble = "daily/dou.png";
constexpr const char* kFreeMark = "daily/Free.png";
constexpr const char* kDoubleShine = "jiannianhua/shouye/boom013.png";
constexpr const char* kDisplayClaim = "daily/claim.png";

// The double offer's label and shine on the claim button, and on the display's double button.
const engine::Vec2 kOkFreeAt{240, 50};
const engine::Vec2 kDoubleFreeAt{260, 50};
// The three turn constants are seconds per full 360 degree turn, so a larger number spins more
// slowly.
constexpr float kDoubleShineTurn = 4.0f;
constexpr float kTodayShineTurn = 6.0f;
constexpr float kVideoShineTurn = 6.0f;

// The hand guide on the claim button.
const engine::Vec2 kHandAt{150, 30};
constexpr int kHandZ = 100;
constexpr float kHandFrame = 0.1f;

// The prize display, over the calendar.
constexpr int kDimZ = 20;
constexpr int kPrizeZ = 21;
constexpr int kDisplayButtonZ = 26;
constexpr int kClaimDim = 130;
constexpr int kCoinVideoDim = 100;
constexpr float kPrizeLift = 50;
constexpr float kClaimButtonDrop = 200;
// The spread is measured from the claim button's old place to each side, so the two display
// buttons end up 300 apart.
constexpr float kButtonSpread = 150;
constexpr float kCloseDelay = 0.1f;

// A button whose picture is missing keeps this size, so the display still has a way out.
const engine::Size kClaimButtonSize{260, 90};
const engine::Size kDoubleButtonSize{300, 100};

// Prizes by streak day: tools 1 (hammer), 2 (cross), 3 (colour ball), coins.
struct DayPrize {
    // A zero field is skipped by payOut: nothing is added and nothing is reported for that
    // counter.
    int tool1, tool2, tool3, coins;
};
// The row for a streak day is kPrizes[day - 1]. Day 7 is {2, 0, 1, 20}, so it pays two of tool 1,
// one of tool 3 and 20 coins, and sends three reports.
constexpr DayPrize kPrizes[DailyLayer::kDays] = {
    {0, 0, 0, 5}, {0, 0, 0, 10}, {0, 0, 1, 0}, {0, 1, 0, 0}, {2, 0, 0, 0}, {0, 0, 2, 0}, {2, 0, 1, 20},
};

engine::PlayerStore& store()
{
    return engine::PlayerStore::getInstance();
}

engine::Size windowSize()
{
    return engine::Director::getInstance()->getVisibleSize();
}

// The pattern must hold exactly one %d. The pattern "daily/day%d-liwu.png" with day 3 gives
// "daily/day3-liwu.png"; a result longer than 63 characters would be cut off by snprintf.
std::string dayPicture(const char* pattern, int day)
{
    char name[64];
    std::snprintf(name, sizeof name, pattern, day);
    return name;
}

// A sprite of the frame, or an empty one (logged) when the atlas lacks it.
engine::Sprite* frameSprite(const std::string& frame)
{
    if (engine::Sprite* s = engine::Sprite::createWithSpriteFrameName(frame)) {
        return s;
    }
    platform::log("DailyLayer: no frame %s", frame.c_str());
    return engine::Sprite::create();
}

// The file counterpart of frameSprite: a picture that cannot be loaded yields an empty sprite, so
// callers can place it and run actions on it without a null test.
engine::Sprite* fileSprite(const char* path)
{
    if (engine::Sprite* s = engine::Sprite::create(path)) {
        return s;
    }
    platform::log("DailyLayer: no picture %s", path);
    return engine::Sprite::create();
}

// The fallback size is applied only when the picture is missing; a button whose picture loaded
// keeps the size it has from that picture.
engine::ui::Button* fileButton(const char* path, const engine::Size& fallback)
{
    auto* b = engine::ui::Button::create(path);
    if (!b->hasNormalPicture()) {
        platform::log("DailyLayer: no picture %s for a button", path);
        b->setContentSize(fallback);
    }
    return b;
}

// The double offer's "Free" label and its turning shine, on button at `at`.
void addFreeMark(engine::Node* button, const engine::Vec2& at)
{
    // Label and shine are children of the button, the label above the shine. They carry no name,
    // so they go only with removeAllChildren on the button, as hasVideo1 and getReward2 do for the
    // claim button.
    engine::Sprite* free = fileSprite(kFreeMark);
    free->setPosition(at);
    button->addChild(free, 2);
    engine::Sprite* shine = fileSprite(kDoubleShine);
    shine->setPosition(at);
    button->addChild(shine, 1);
    shine->runAction(engine::RepeatForever::create(engine::RotateBy::create(kDoubleShineTurn, 360)));
}

// The prize burst; an empty node when the armature is not loaded.
engine::Node* makeBurst()
{
    if (engine::Armature* a = engine::Armature::create(kBurst)) {
        a->getAnimation()->playWithIndex(0, -1, 1);
        return a;
    }
    platform::log("DailyLayer: no armature %s", kBurst);
    return engine::Node::create();
}

// Returns a new action at each call, because a running action belongs to a single node; each node
// that should vanish needs its own call.
engine::FiniteTimeAction* fadeAway(float seconds)
{
    return engine::Sequence::create(engine::FadeOut::create(seconds), engine::RemoveSelf::create());
}

} // namespace

DailyLayer::~DailyLayer()
{
    // The observer was registered with a plain this pointer, so it has to be withdrawn before the
    // object is gone; otherwise the next video result would call into a destroyed pop-up.
    engine::NotificationCenter::getInstance()->removeObserver(this, "VideoCallBack");
}

// The order matters. bindLayout comes first because the later steps use the nodes without null
// tests, and a failure there leaves the store untouched. initData comes before initUi, which draws
// from serial, claimedToday, videoLeft and videoDouble. Video results are listened for only once
// all of that stands.
bool DailyLayer::init()
{
    if (!BaseLayer::init()) {
        return false;
    }
    if (!bindLayout()) {
        return false;
    }
    initData();
    initUi();
    engine::NotificationCenter::getInstance()->addObserver(this, &DailyLayer::videoResult, "VideoCallBack");
    return true;
}

// Looks up the nodes one after another without stopping at the first miss, even below a parent
// that was not found, and judges the result once at the end. Only a complete set lets init go on,
// so a node newly used without a null test must also be added to the complete condition.
bool DailyLayer::bindLayout()
{
    root = engine::CSLoader::createNode(kLayout);
    if (!root) {
        platform::log("DailyLayer: cannot load %s", kLayout);
        return false;
    }
    bgNode = layoutNode<engine::Node>(root, "bg", kWho, kLayout);
    closeButton = layoutNode<engine::ui::Button>(bgNode, "close", kWho, kLayout, "bg/close");
    okButton = layoutNode<engine::ui::Button>(bgNode, "ok", kWho, kLayout, "bg/ok");
    bool complete = bgNode && closeButton && okButton;
    for (int i = 0; i < kDays; ++i) {
        // The layout counts days from 1 and the arrays from 0: "day1" lands in dayCells[0], "day7"
        // in dayCells[6].
        const std::string name = "day" + std::to_string(i + 1);
        const std::string path = "bg/" + name;
        dayCells[i] = layoutNode<engine::Sprite>(bgNode, name, kWho, kLayout, path);
        dayGifts[i] = layoutNode<engine::Sprite>(dayCells[i], "gift", kWho, kLayout, path + "/gift");
        dayTops[i] = layoutNode<engine::Sprite>(dayCells[i], "top", kWho, kLayout, path + "/top");
        dayTicks[i] = layoutNode<engine::Node>(dayCells[i], "tick", kWho, kLayout, path + "/tick");
        complete = complete && dayCells[i] && dayGifts[i] && dayTops[i] && dayTicks[i];
    }
    videoPanel = layoutNode<engine::Sprite>(bgNode, "video", kWho, kLayout, "bg/video");
    videoButton = layoutNode<engine::ui::Button>(videoPanel, "liwu", kWho, kLayout, "bg/video/liwu");
    videoNumBG = layoutNode<engine::Node>(videoPanel, "videoNumBG", kWho, kLayout, "bg/video/videoNumBG");
    videoNumText = layoutNode<engine::ui::Text>(videoNumBG, "Text_1", kWho, kLayout, "bg/video/videoNumBG/Text_1");
    videoShine = layoutNode<engine::Node>(videoPanel, "guang", kWho, kLayout, "bg/video/guang");
    freeLabel = layoutNode<engine::Sprite>(videoPanel, "shipingfree_45", kWho, kLayout, "bg/video/shipingfree_45");
    complete = complete && videoPanel && videoButton && videoNumBG && videoNumText && videoShine && freeLabel;
    if (!complete) {
        platform::log("DailyLayer: %s lacks nodes the pop-up needs; not opened", kLayout);
    }
    return complete;
}

// Afterwards serial is the number of streak days already claimed, from 0 to kDays. With 3 stored
// and the last claim yesterday it stays 3 and day 4 is on offer; with a day missed it becomes 0
// and day 1 is on offer.
void DailyLayer::initData()
{
    claimedToday = false;
    serial = store().getIntegerForKey(kSerialKey, 0);
    if (serial < 0 || serial > kDays) {
        platform::log("DailyLayer: stored %s %d is no streak; it starts again", kSerialKey, serial);
        serial = 0;
        store().setIntegerForKey(kSerialKey, 0);
    }
    if (!TimeRecorder::isSameDate(kOpenDateKey)) {
        TimeRecorder::recordCurrentDate(kOpenDateKey);
    }
    // This test has to come before the one for a full week. On the day the seventh prize is
    // claimed serial equals kDays, and it must stay so until the date changes, so that a reopened
    // calendar still shows seven ticks.
    if (TimeRecorder::isSameDate(kRewardDateKey)) {
        claimedToday = true;
    } else if (!TimeRecorder::isContinuousRecord(kRewardDateKey) || serial == kDays) {
        // A missed day, or a full week claimed: the streak starts again.
        store().setIntegerForKey(kSerialKey, 0);
        serial = 0;
    }
    // kVideoDateKey tells which day the stored video count and the double flag belong to. On
    // another date both are renewed and the date is rewritten with them, so the stored values are
    // trusted only for the same day.
    if (TimeRecorder::isSameDate(kVideoDateKey)) {
        videoLeft = store().getIntegerForKey(kVideoNumKey, kDailyVideos);
        if (videoLeft < 0 || videoLeft > kDailyVideos) {
            // A negative count is read as 0 and one above the limit as kDailyVideos. Only the
            // value in memory is corrected here; the store gets a new count with the next paid
            // coin video.
            const int clamped = videoLeft < 0 ? 0 : kDailyVideos;
            platform::log("DailyLayer: stored %s %d read as %d", kVideoNumKey, videoLeft, clamped);
            videoLeft = clamped;
        }
        // True means that today's double has not been used yet. It turns false in the store
        // together with the payment of either double.
        videoDouble = store().getBoolForKey(kDoubleKey, true);
    } else {
        TimeRecorder::recordCurrentDate(kVideoDateKey);
        store().setIntegerForKey(kVideoNumKey, kDailyVideos);
        store().setBoolForKey(kDoubleKey, true);
        videoLeft = kDailyVideos;
        videoDouble = true;
    }
}

// Draws the calendar from what initData found, wires the buttons and then settles the video
// offers, at once when ads are not included and otherwise when the switch answers.
void DailyLayer::initUi()
{
    const engine::Size win = windowSize();
    addChild(root);
    root->setPosition(win.width / 2, win.height / 2);
    MyUtils::popLayer(root);

    closeButton->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onClose(s, t); });
    okButton->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onOk(s, t); });

    for (int i = 1; i <= kDays; ++i) {
        engine::Sprite* cell = dayCells[i - 1];
        engine::Sprite* gift = dayGifts[i - 1];
        engine::Sprite* top = dayTops[i - 1];
        engine::Node* tick = dayTicks[i - 1];
        tick->setVisible(false);
        // Three kinds of cell come out of this. With serial 3 and today unclaimed, days 1 to 3 are
        // ticked, day 4 gets the shine and pulse, and days 5 to 7 keep the layout's look. After
        // today's claim there is no shining cell, which is why getReward tests the today pointers
        // before use.
        if (i <= serial) {
            cell->setSpriteFrame(i == kDays ? kClaimedLastCell : kClaimedCell);
            gift->setSpriteFrame(dayPicture("daily/day%d-liwu.png", i));
            top->setSpriteFrame(kClaimedTop);
            tick->setVisible(true);
        } else if (i == serial + 1 && !claimedToday) {
            todayCell = cell;
            todayGift = gift;
            todayTop = top;
            todayTick = tick;
            engine::Sprite* shine = frameSprite(kTodayShine);
            const engine::Size g = gift->getContentSize();
            shine->setPosition(g.width / 2, g.height / 2);
            // The negative order draws the shine behind the gift it is attached to. As a child it
            // also follows the gift's pulse, and getReward removes it with removeAllChildren on
            // the gift.
            gift->addChild(shine, -1);
            shine->runAction(engine::RepeatForever::create(engine::RotateBy::create(kTodayShineTurn, 360)));
            // One round lasts 2.3 s: a rest of 1.5 s and then two beats of 0.4 s each, ending at
            // scale 1.
            gift->runAction(engine::RepeatForever::create(engine::Sequence::create(
                engine::DelayTime::create(1.5f), engine::ScaleTo::create(0.2f, 1.3f), engine::ScaleTo::create(0.2f, 1.0f),
                engine::ScaleTo::create(0.2f, 1.3f), engine::ScaleTo::create(0.2f, 1.0f))));
            // The hand is shown only to players whose highest level is still at or below
            // kHandGuideLevel, a missing value counting as level 1. It hangs on the claim button,
            // so the clearing of that button's children in getReward2 takes it away.
            if (store().getIntegerForKey("maxlevel", 1) <= kHandGuideLevel) {
                auto* hand = engine::Sprite::create();
                hand->setPosition(kHandAt);
                hand->setName("grade_hand");
                okButton->addChild(hand, kHandZ);
                auto* frames = engine::Animation::create();
                // Loads hand001 to hand003. At 0.1 s a frame plus the pause of 0.2 s, the loop
                // repeats about every half second.
                for (int k = 1; k <= 3; ++k) {
                    frames->addSpriteFrameWithFile(dayPicture("ani/hand/hand00%d.png", k));
                }
                frames->setDelayPerUnit(kHandFrame);
                hand->runAction(engine::RepeatForever::create(
                    engine::Sequence::create(engine::DelayTime::create(0.2f), engine::Animate::create(frames))));
            }
        }
    }

    // Until the switch answers, the claim button claims or closes, so an
    // answer that never comes leaves no dead button.
    setOkAction(claimedToday ? OkAction::Close : OkAction::Claim);
    if (claimedToday) {
        okButton->loadTextures(kFaceOk, kFaceOk, "", TextureResType::PLIST);
    }

    if (SDKUtil::isIncludeAd()) {
        askIncentiveAd(1);
    } else {
        hasVideo1(0);
        hasVideo3(0);
    }
}

// Both questions use the same switch name and the answer does not say which one it belongs to, so
// they are queued and matched in the order asked. Question 1 is about the offers on the calendar,
// question 2 about the double in the prize display. The number is queued before isOpen is called,
// so an answer given inside that call already finds it.
void DailyLayer::askIncentiveAd(int question)
{
    m_questions.push_back(question);
    pendingQuestion = question;
    SDKUtil::isOpen(this, &DailyLayer::switchWork, "incentive_ad");
}

// Returns true only when the answer was matched to a queued question while the pop-up was still
// open, whether or not an offer followed from it.
bool DailyLayer::switchWork(const std::string& name, int value)
{
    if (name != "incentive_ad") {
        return false;
    }
    if (m_questions.empty()) {
        platform::log("DailyLayer: answer %s=%d to no question of ours, ignored", name.c_str(), value);
        return false;
    }
    // The question is taken off the queue even when the pop-up is closing, so later answers stay
    // in step. With 1 and 2 both waiting, the first answer goes to 1 and leaves pendingQuestion at
    // 2; the second goes to 2 and leaves it at -1.
    const int question = m_questions.front();
    m_questions.pop_front();
    pendingQuestion = m_questions.empty() ? -1 : m_questions.back();
    if (m_closing) {
        platform::log("DailyLayer: answer %s=%d after the close, ignored", name.c_str(), value);
        return false;
    }
    if (question == 1) {
        const bool on = value == 1;
        // The two offers are decided separately, as each depends on its own video being ready: the
        // double can be withdrawn while the coin video stays open, and the other way round.
        hasVideo1(on && SDKUtil::hasVideo(SDKUtil::videoDailyDouble2) ? 1 : 0);
        hasVideo3(on && SDKUtil::hasVideo(SDKUtil::videoDailySuccess) ? 1 : 0);
    } else if (value == 1 && displayClaimButton && displayClaimButton->isTouchEnabled() &&
               SDKUtil::hasVideo(SDKUtil::videoDailyDouble1)) {
        // Reached only while the display's claim button still takes touches. Once it has been
        // tapped the display is fading out, and a double button added then would come too late to
        // be part of that fade.
        hasVideo2(1);
    }
    return true;
}

// onOk goes by this value and not by the picture on the button, so code that changes the face has
// to set the matching action as well.
void DailyLayer::setOkAction(OkAction action)
{
    m_okAction = action;
}

// Picks face and action of the claim button together. An unclaimed day gives Claim in both cases.
// After the claim, show 1 gives Double while videoDouble is true and Close once it is used; any
// other show gives Close.
void DailyLayer::hasVideo1(int show)
{
    if (show == 1) {
        if (!claimedToday) {
            okButton->loadTextures(kFaceClaim, kFaceClaim, "", TextureResType::PLIST);
            setOkAction(OkAction::Claim);
        } else if (videoDouble) {
            okButton->loadTextures(kFaceDouble, kFaceDouble, "", TextureResType::LOCAL);
            addFreeMark(okButton, kOkFreeAt);
            setOkAction(OkAction::Double);
        } else {
            okButton->loadTextures(kFaceOk, kFaceOk, "", TextureResType::PLIST);
            setOkAction(OkAction::Close);
        }
        return;
    }
    // Takes off the "Free" label and its shine, which would otherwise stay on the OK face when a
    // double offer is withdrawn.
    okButton->removeAllChildren();
    const char* face = claimedToday ? kFaceOk : kFaceClaim;
    okButton->loadTextures(face, face, "", TextureResType::PLIST);
    setOkAction(claimedToday ? OkAction::Close : OkAction::Claim);
}

// Opens or shuts the coin video panel. The touch listener is attached only when the video is on
// offer and at least one is left for today; in the other case the panel is greyed and its button
// disabled.
void DailyLayer::hasVideo3(int show)
{
    if (show == 1 && videoLeft >= 1) {
        videoNumText->setString(std::to_string(videoLeft));
        videoShine->runAction(engine::RepeatForever::create(engine::RotateBy::create(kVideoShineTurn, 360)));
        videoButton->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onCoinVideo(s, t); });
        return;
    }
    videoShine->setVisible(false);
    videoPanel->setSpriteFrame(kVideoPanelOff);
    videoNumBG->setVisible(false);
    videoButton->setEnabled(false);
}

// The press handling in TouchCallBack runs for each touch phase, while the action itself waits for
// the finger to lift and is refused once the pop-up is closing.
void DailyLayer::onOk(engine::Ref* sender, Widget::TouchEventType type)
{
    TouchCallBack(sender, type);
    if (type != Widget::TouchEventType::ENDED || m_closing) {
        return;
    }
    switch (m_okAction) {
    case OkAction::Claim:
        // Stops a second tap during the claim. getReward2 gives touches back, and by then the
        // action is Close.
        okButton->setTouchEnabled(false);
        if (!LevelScene::rewarding) {
            getReward();
        }
        break;
    case OkAction::Double:
        // Nothing is paid here: the prize comes through videoResult. Kind 1 tells getReward2 that
        // its display already is the double, so it offers no further one.
        play(SDKUtil::videoDailyDouble2, 1);
        break;
    case OkAction::Close:
        // Behind a prize display this button takes touches again; it closes only once that has ended.
        if (!LevelScene::rewarding) {
            okButton->setTouchEnabled(false);
            close();
        }
        break;
    }
}

// The cross does nothing while a reward is on display, so the pop-up cannot be closed before that
// display has paid and ended.
void DailyLayer::onClose(engine::Ref* sender, Widget::TouchEventType type)
{
    TouchCallBack(sender, type);
    if (type != Widget::TouchEventType::ENDED || LevelScene::rewarding) {
        return;
    }
    closeButton->setTouchEnabled(false);
    close();
}

void DailyLayer::onCoinVideo(engine::Ref* sender, Widget::TouchEventType type)
{
    MyUtils::TouchCallBack2(sender, type);
    // The enabled test covers a touch that began before the button was greyed and ends after it.
    if (type != Widget::TouchEventType::ENDED || m_closing || !videoButton->isEnabled()) {
        return;
    }
    // Greyed for the rest of this opening, whether or not the video completes.
    videoPanel->setSpriteFrame(kVideoPanelOff);
    videoShine->setVisible(false);
    videoNumText->setVisible(false);
    videoNumBG->setVisible(false);
    videoButton->setEnabled(false);
    freeLabel->setSpriteFrame(kFreeOff);
    play(SDKUtil::videoDailySuccess, 0);
}

// Notes the request before the video starts, so a result that comes back at once is already
// recognised. videoResult compares its type with m_videoAsked, which holds only the latest
// request; getReward2 reads videoKind.
void DailyLayer::play(SDKUtil::VideoType type, int kind)
{
    videoKind = kind;
    m_videoAsked = type;
    SDKUtil::playVideo(type);
}

// ---------------------------------------------------------------- claim and display

void DailyLayer::getReward()
{
    // claimedToday is set a few lines further down, long before the prize is paid, so a repeated
    // call ends here and cannot start a second claim.
    if (claimedToday) {
        return;
    }
    holdRewarding(true);
    claimedToday = true;
    AudioUtils::playSound(kCoinSound);
    // The streak and the date are stored with the prize, in the display's pay-out.
    displayDay = serial + 1;
    // Only marks the prize as owed; payDisplayed settles it. serial keeps its old value for the
    // rest of this opening, so with serial 2 the display shows day 3, the cell used is the third,
    // and the store later receives 3.
    m_pending = Pending::Claim;

    if (LevelScene* map = LevelScene::myLevelScene; map && map->dailyButton) {
        if (engine::Node* badge = map->dailyButton->getChildByName("dailytishi")) {
            badge->setVisible(false);
        }
    }
    if (todayGift) {
        todayGift->stopAllActions();
        todayGift->removeAllChildren();
        // The pulse's resting size, wherever the pulse was stopped.
        todayGift->setScale(1.0f);
        todayGift->setSpriteFrame(dayPicture("daily/day%d-liwu.png", serial + 1));
    }
    if (todayTick) {
        todayTick->setVisible(true);
    }
    if (todayTop) {
        todayTop->setSpriteFrame(kClaimedTop);
    }
    if (todayCell) {
        // With six days claimed before today this is the seventh cell, which has a claimed picture
        // of its own.
        todayCell->setSpriteFrame(serial == kDays - 1 ? kClaimedLastCell : kClaimedCell);
    }
    setOkAction(OkAction::Close);
    getReward2();
}

// The prize display shared by the claim and by the double of a reopened calendar. The caller must
// have set displayDay and m_pending first: the one chooses the picture and the prize, the other
// decides which marks are stored when it is paid.
void DailyLayer::getReward2()
{
    okButton->setTouchEnabled(true);
    okButton->removeAllChildren();
    holdRewarding(true);

    const engine::Size win = windowSize();
    const engine::Vec2 prizeAt(win.width / 2, win.height / 2 + kPrizeLift);
    dimPanel = popup::blackPanel(kClaimDim);
    addChild(dimPanel.get(), kDimZ);

    burst = makeBurst();
    burst->setPosition(prizeAt);
    addChild(burst.get(), kPrizeZ);
    burst->setScale(0.2f);
    // This sequence does not remove the burst. It stays until onDisplayClaim or
    // showDoubleInDisplay fades it away.
    burst->runAction(engine::Sequence::create(engine::ScaleTo::create(0.3f, 1.0f), engine::DelayTime::create(2.0f)));

    prizePicture = frameSprite(dayPicture("daily/day%d-liwu.png", displayDay));
    prizePicture->setPosition(prizeAt);
    addChild(prizePicture.get(), kPrizeZ);
    prizePicture->setScale(0.4f);
    prizePicture->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.45f),
                                                     engine::ScaleTo::create(0.1f, 1.25f),
                                                     engine::CallFunc::create([this] { payDisplayed(); })));

    displayClaimButton = fileButton(kDisplayClaim, kClaimButtonSize);
    displayClaimButton->setPosition(win.width / 2, win.height / 2 - kClaimButtonDrop);
    addChild(displayClaimButton.get(), kDisplayButtonZ);
    displayClaimButton->addTouchEventListener(
        [this](engine::Ref* s, Widget::TouchEventType t) { onDisplayClaim(s, t); });

    // A display that itself came from the claim button's double video has kind 1 and must not
    // offer the same day once more. In the other cases question 2 is asked, and the button appears
    // only if the answer allows it.
    if (videoKind != 1 && SDKUtil::isIncludeAd()) {
        askIncentiveAd(2);
    }
}

void DailyLayer::onDisplayClaim(engine::Ref* sender, Widget::TouchEventType type)
{
    TouchCallBack(sender, type);
    if (type != Widget::TouchEventType::ENDED || m_closing) {
        return;
    }
    displayClaimButton->setTouchEnabled(false);
    // A tap before the prize has settled pays it now: the fade takes the picture away.
    payDisplayed();
    // The double button exists only when it was offered, so the list may hold a null entry, which
    // is skipped.
    for (engine::Node* n : {static_cast<engine::Node*>(dimPanel.get()), static_cast<engine::Node*>(prizePicture.get()),
                            burst.get(), static_cast<engine::Node*>(doubleButton.get())}) {
        if (n) {
            n->runAction(fadeAway(0.2f));
        }
    }
    // The callback runs 0.4 s after the tap, when the other parts have finished their fade of 0.2
    // s. It releases the rewarding flag before close, so the map's queue started by close finds no
    // reward in progress.
    displayClaimButton->runAction(engine::Sequence::create(engine::FadeOut::create(0.2f), engine::DelayTime::create(0.2f),
                                                           engine::CallFunc::create([this] {
                                                               holdRewarding(false);
                                                               SDKUtil::addInterstitialEvent(SDKUtil::interstitialDaily);
                                                               close();
                                                           }),
                                                           engine::RemoveSelf::create()));
}

// Adds at most one double button to a display; further calls return at once. The claim button
// moves aside to make room: from x 360 it goes to 210, and the double button to 510.
void DailyLayer::hasVideo2(int show)
{
    if (show != 1 || doubleButton || !displayClaimButton || m_closing) {
        return;
    }
    doubleButton = fileButton(kFaceDouble, kDoubleButtonSize);
    addFreeMark(doubleButton.get(), kDoubleFreeAt);
    addChild(doubleButton.get(), kDisplayButtonZ);
    const engine::Vec2 at = displayClaimButton->getPosition();
    doubleButton->setPosition(at);
    displayClaimButton->setPositionX(at.x - kButtonSpread);
    doubleButton->setPositionX(at.x + kButtonSpread);
    doubleButton->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) {
        TouchCallBack(s, t);
        if (t == Widget::TouchEventType::ENDED && !m_closing) {
            play(SDKUtil::videoDailyDouble1, 2);
        }
    });
}

// Called when the picture settles, on an early tap and before the display's double is paid. The
// pending value is taken out and cleared before paying, so whichever call comes first pays and the
// others find None.
void DailyLayer::payDisplayed()
{
    const Pending pending = m_pending;
    m_pending = Pending::None;
    if (pending == Pending::Claim) {
        // The raised streak and today's date are handed over as marks so that they are written in
        // the same step as the prize, not at the tap.
        payOut(displayDay, "sign", [this] {
            store().setIntegerForKey(kSerialKey, serial + 1);
            TimeRecorder::recordCurrentDate(kRewardDateKey);
        });
    } else if (pending == Pending::ReopenDouble) {
        payOut(displayDay, "sign", [] { store().setBoolForKey(kDoubleKey, false); });
    }
}

// The marks are written first and SaveData comes last, after the whole prize has been added, so
// one save covers both. New pay-outs should keep their own keys inside marks instead of writing
// them earlier.
void DailyLayer::payOut(int day, const char* reason, const std::function<void()>& marks)
{
    marks();
    PropSystem* wallet = PropSystem::getInstance();
    // A day outside 1 to kDays would read past the table. It grants nothing, but the marks are
    // still saved.
    if (day < 1 || day > kDays) {
        platform::log("DailyLayer: no prize on streak day %d; nothing granted", day);
    } else {
        const DayPrize& p = kPrizes[day - 1];
        // For day 5 the row is {2, 0, 0, 0}, so only this branch runs. The report is sent after
        // the addition and carries the wallet's counter, not the amount won.
        if (p.tool1) {
            wallet->addTool1(p.tool1);
            SDKUtil::UMSaveProps("tool1", wallet->tool1, reason, "");
        }
        if (p.tool2) {
            wallet->addTool2(p.tool2);
            SDKUtil::UMSaveProps("tool2", wallet->tool2, reason, "");
        }
        if (p.tool3) {
            wallet->addTool3(p.tool3);
            SDKUtil::UMSaveProps("tool3", wallet->tool3, reason, "");
        }
        if (p.coins) {
            wallet->coin += p.coins;
            SDKUtil::UMSaveProps("coin", wallet->coin, reason, "");
        }
    }
    wallet->SaveData();
}

// ---------------------------------------------------------------- videos

void DailyLayer::videoResult(engine::Ref*)
{
    // The notification's own argument is ignored; which video has ended is read from SDKUtil.
    const SDKUtil::VideoType type = SDKUtil::getInstance()->videoType;
    const bool ours =
        type == SDKUtil::videoDailySuccess || type == SDKUtil::videoDailyDouble1 || type == SDKUtil::videoDailyDouble2;
    if (ours && type != m_videoAsked) {
        platform::log("DailyLayer: a %s video this pop-up did not ask for; nothing granted", SDKUtil::videoPlace(type));
    } else if (ours && m_closing) {
        platform::log("DailyLayer: a %s video after the close; nothing granted", SDKUtil::videoPlace(type));
        return;
    } else if (ours) {
        // Cleared before paying, so a second result for the same request no longer matches and
        // grants nothing.
        m_videoAsked = SDKUtil::no_video;
        if (type == SDKUtil::videoDailySuccess) {
            showCoinVideoPrize();
        } else if (type == SDKUtil::videoDailyDouble1) {
            showDoubleInDisplay();
        } else if (LevelScene::rewarding) {
            platform::log("DailyLayer: double video result during a reward display, dropped");
            return;
        } else {
            platform::log("daily_video_double2");
            videoDouble = false;
            // In a reopened calendar the stored streak already counts today, so the day to repeat
            // is serial itself and not serial + 1 as in getReward. The prize is paid once the new
            // display settles.
            displayDay = serial;
            m_pending = Pending::ReopenDouble;
            getReward2();
        }
    }
    // Reached after foreign and unasked results too. It withdraws the double from the claim button
    // and leaves it on Claim or Close according to claimedToday.
    hasVideo1(0);
}

// The coins are paid by the callback on the picture, 2.3 s after the start (0.2 + 0.1 + 2.0). The
// dimming ends at the same moment and the burst 0.3 s later. Until the callback the rewarding flag
// keeps the pop-up from being closed.
void DailyLayer::showCoinVideoPrize()
{
    holdRewarding(true);
    AudioUtils::playSound(kCoinSound);
    // Lowered only in memory for now; the callback stores the count together with the coins.
    videoLeft = videoLeft > 0 ? videoLeft - 1 : 0;

    const engine::Size win = windowSize();
    const engine::Vec2 centre(win.width / 2, win.height / 2);
    engine::ui::Layout* dim = popup::blackPanel(kCoinVideoDim);
    addChild(dim, kDimZ);
    dim->runAction(engine::Sequence::create(engine::DelayTime::create(2.1f), fadeAway(0.2f)));

    engine::Node* shine = makeBurst();
    shine->setPosition(centre);
    addChild(shine, kPrizeZ);
    shine->setScale(0.2f);
    shine->runAction(engine::Sequence::create(engine::ScaleTo::create(0.3f, 1.0f), engine::DelayTime::create(2.0f),
                                              fadeAway(0.3f)));

    // Borrows the gift picture of day 1, which is a coin prize in the table. The amount paid is
    // kVideoCoins, not that day's entry.
    engine::Sprite* coins = frameSprite("daily/day1-liwu.png");
    coins->setPosition(centre);
    addChild(coins, kPrizeZ);
    coins->setScale(0.4f);
    coins->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.2f, 1.45f), engine::ScaleTo::create(0.1f, 1.25f), engine::DelayTime::create(2.0f),
        engine::CallFunc::create([this] {
            store().setIntegerForKey(kVideoNumKey, videoLeft);
            PropSystem* wallet = PropSystem::getInstance();
            wallet->coin += kVideoCoins;
            platform::log("daily_video_success");
            SDKUtil::UMSaveProps("coin", wallet->coin, "reward", "");
            wallet->SaveData();
            holdRewarding(false);
        }),
        fadeAway(0.2f)));
}

// Pays the second prize at once and lets the animation follow, so the payment does not depend on
// the animation finishing. With both buttons hidden, the way out is the callback at the end of the
// prize picture's sequence.
void DailyLayer::showDoubleInDisplay()
{
    if (doubleButton) {
        doubleButton->setVisible(false);
    }
    if (displayClaimButton) {
        displayClaimButton->setVisible(false);
    }
    // The claim is paid first when its step has not run yet.
    payDisplayed();
    const int day = displayDay;
    // This comes on top of the claim: for day 3 the claim pays one of tool 3 as "sign" and this
    // pays another as "reward". Storing the flag in the same step keeps a reopened calendar from
    // offering the double again.
    payOut(day, "reward", [] { store().setBoolForKey(kDoubleKey, false); });
    platform::log("daily_video_double1");

    const engine::Size win = windowSize();
    const engine::Vec2 prizeAt = prizePicture ? prizePicture->getPosition()
                                              : engine::Vec2(win.width / 2, win.height / 2 + kPrizeLift);
    secondPrize = frameSprite(dayPicture("daily/day%d-liwu.png", day));
    // Starts 200 beyond the upper right corner, out of view, and flies to the first prize. On
    // arrival after 1 s the first picture changes to the doubled one and this sprite removes
    // itself.
    secondPrize->setPosition(win.width + 200, win.height + 200);
    addChild(secondPrize.get(), kPrizeZ);
    secondPrize->setScale(1.25f);
    secondPrize->runAction(engine::Sequence::create(
        engine::EaseBackOut::create(engine::MoveTo::create(1.0f, prizeAt)), engine::CallFunc::create([this, day] {
            if (prizePicture) {
                prizePicture->setTexture(dayPicture("daily/day%d-liwuDouble.png", day));
            }
        }),
        engine::RemoveSelf::create()));
    if (burst) {
        burst->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), fadeAway(0.2f)));
    }
    if (dimPanel) {
        dimPanel->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::FadeOut::create(0.2f),
                                                     engine::DelayTime::create(0.2f)));
    }
    if (prizePicture) {
        // The first second matches the flight of the second prize. Fade and pause add 0.4 s, so
        // the pop-up starts to close 1.4 s after the double was paid.
        prizePicture->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::FadeOut::create(0.2f),
                                                         engine::DelayTime::create(0.2f), engine::CallFunc::create([this] {
                                                             holdRewarding(false);
                                                             videoDouble = false;
                                                             close();
                                                         })));
    }
}

// ---------------------------------------------------------------- leaving

void DailyLayer::holdRewarding(bool on)
{
    // LevelScene::rewarding is shared with the map, so the pop-up also remembers that it was the
    // one to raise it. onExit lowers the flag only in that case and leaves a reward started
    // elsewhere alone.
    LevelScene::rewarding = on;
    m_holdsRewarding = on;
}

// Several paths lead here: both buttons and the ends of the prize displays. The first call sets
// m_closing, which also makes later taps, switch answers and video results of this pop-up come to
// nothing.
void DailyLayer::close()
{
    if (m_closing) {
        return;
    }
    m_closing = true;
    closeButton->setTouchEnabled(false);
    okButton->setTouchEnabled(false);
    root->runAction(engine::Sequence::create(MyUtils::hideLayer(kCloseDelay), engine::CallFunc::create([this] {
                                                 // removeFromParent may release the last reference
                                                 // while this callback is still running, so the
                                                 // pop-up holds itself until the end of it.
                                                 engine::RefPtr<DailyLayer> keep(this);
                                                 // Lowered before initPopLayer is called, so the
                                                 // map's queue starts with this pop-up no longer
                                                 // counted as open.
                                                 LevelScene::popLayer = false;
                                                 platform::log("DailyLayer: closed; the map's queue runs");
                                                 if (LevelScene* map = LevelScene::myLevelScene) {
                                                     map->initPopLayer();
                                                 }
                                                 removeFromParent();
                                             })));
}

void DailyLayer::onExit()
{
    // A display cut short by leaving must not keep the map's buttons idle.
    if (m_holdsRewarding) {
        m_holdsRewarding = false;
        LevelScene::rewarding = false;
    }
    BaseLayer::onExit();
}
