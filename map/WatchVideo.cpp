// The video gift: the day's count, the bar and its gift marks, the video
// offer, and the prize of each watched video.
//
// A counted video is paid in one step at the end of its show: the day's
// count "Map_Video_Num", the wallet and the lives period, then one save, so
// a kill before it has spent and won nothing and a kill after it keeps all.
// A pop-up taken away mid-show pays its counted video as it goes. Only a
// video this pop-up asked for counts, once.
#include "map/WatchVideo.h"

#include "app/AudioUtils.h"
#include "app/LifeSystem.h"
#include "app/MyUtils.h"
#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "app/TimeRecorder.h"
#include "engine/actions/Actions.h"
#include "engine/layout/CSLoader.h"
#include "engine/scene/Director.h"
#include "engine/scene/NotificationCenter.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/store/PlayerStore.h"
#include "engine/ui/Layout.h"
#include "map/GiftShow.h"
#include "map/LevelScene.h"
#include "map/PopupFrame.h"

#include <algorithm>
#include <vector>

using engine::ui::Widget;

namespace {

constexpr const char* kWho = "WatchVideo";
constexpr const char* kBarBack = "watch a video/progressBG.png";
constexpr const char* kBar = "watch a video/progress.png";
constexpr const char* kGift1 = "watch a video/gift1.png";
constexpr const char* kGift1Taken = "watch a video/gift1over.png";
constexpr const char* kGift2 = "watch a video/gift2.png";
constexpr const char* kGift2Taken = "watch a video/gift2over.png";
constexpr const char* kPreview1 = "watch a video/reward1.png";
constexpr const char* kPreview2 = "watch a video/reward2.png";
constexpr const char* kCountSound = "music/get_coin.mp3";

constexpr const char* kCoinIcon = "PuzzleLayer/zuan5.png";
constexpr const char* kMovesIcon = "PuzzleLayer/3move1.png";
constexpr const char* kBombIcon = "PuzzleLayer/zhashu1.png";
constexpr const char* kTenCoinsIcon = "PuzzleLayer/zuan10.png";
constexpr const char* kLivesIcon = "PuzzleLayer/life30.png";

// Over a full day the five videos pay 25 coins: 5 each for the first, third and fourth, none for
// the second, and 10 for the fifth beside its other prizes.
constexpr int kPlainCoins = 5;
constexpr int kSecondGiftCoins = 10;
constexpr int kSecondGiftLivesSeconds = 1800;

// The bar: over the panel's middle, 100 up; the marks 40 % along (20 up)
// and at its end (30 up).
constexpr float kBarLift = 100;
constexpr int kBarBackZ = 1;
constexpr int kBarZ = 2;
constexpr int kGiftZ = 1;
constexpr float kGift1At = 0.4f;
constexpr float kGift1Lift = 20;
constexpr float kGift2Lift = 30;
constexpr float kPreviewFrom = 0.01f;
constexpr float kPreviewGrow = 0.2f;

constexpr float kShineTurn = 7.0f;
constexpr float kBarMove = 0.5f;
constexpr float kCloseDelay = 0.01f;

// The show: a dim panel above everything, then the prizes side by side.
constexpr int kPanelZ = 520;
constexpr int kPrizeZ = 521;
constexpr int kPanelOpacity = 100;
constexpr float kPanelHold = 2.3f;
constexpr float kPanelFade = 0.2f;
constexpr float kBurstHold = 2.0f;
constexpr float kBurstFade = 0.2f;
constexpr float kPrizeSpacing = 200;
constexpr giftshow::Pop kPrizePop{-1, 1.45f, 0.2f, 1.25f, 0.1f, 1.9f};

// The bar is full when no video is left: 5 left give 100 - 20 * 5 = 0, 3 left give 40, 0 left give
// 100. The result stays within 0 to 100 only because videosLeft is kept within 0 to kDailyVideos.
float barPercent(int videosLeft)
{
    return static_cast<float>(100 - WatchVideo::kPercentPerVideo * videosLeft);
}

} // namespace

// Takes back the registration made at the end of init, so a result posted later does not call into
// a freed pop-up.
WatchVideo::~WatchVideo()
{
    engine::NotificationCenter::getInstance()->removeObserver(this, "VideoCallBack");
}

bool WatchVideo::init()
{
    if (!BaseLayer::init()) {
        return false;
    }
    // The count comes first, since initUi sets the bar, the gift pictures and the offer from
    // videosLeft.
    initData();
    if (!initUi()) {
        return false;
    }
    engine::NotificationCenter::getInstance()->addObserver(this, &WatchVideo::videoResult, "VideoCallBack");
    return true;
}

void WatchVideo::initData()
{
    auto& store = engine::PlayerStore::getInstance();
    if (!TimeRecorder::isSameDate(kVideoDateKey)) {
        TimeRecorder::recordCurrentDate(kVideoDateKey);
        store.setIntegerForKey(kVideoNumKey, kDailyVideos);
        videosLeft = kDailyVideos;
        return;
    }
    // A count out of range is pulled in, so 7 reads as 5 and -2 as 0; the store keeps the odd
    // value until a payment or a new day writes over it. A missing key reads as a full day.
    const int stored = store.getIntegerForKey(kVideoNumKey, kDailyVideos);
    videosLeft = std::clamp(stored, 0, kDailyVideos);
    if (videosLeft != stored) {
        platform::log("WatchVideo: stored %s %d read as %d", kVideoNumKey, stored, videosLeft);
    }
}

bool WatchVideo::initUi()
{
    const engine::Size win = engine::Director::getInstance()->getVisibleSize();
    root = engine::CSLoader::createNode(kLayout);
    if (!root) {
        platform::log("WatchVideo: cannot load %s", kLayout);
        return false;
    }
    addChild(root);
    root->setPosition(win.width / 2, win.height / 2);

    btnClose = popup::find<engine::ui::Button>(root, "btnClose", kLayout, kWho);
    btnVideo = popup::find<engine::ui::Button>(root, "btnVideo", kLayout, kWho);
    m_shine = popup::findNode(btnVideo, "guang", kLayout, kWho);
    m_videoMark = popup::findNode(btnVideo, "video", kLayout, kWho);
    engine::Node* panel = popup::findNode(root, "bg_1", kLayout, kWho);
    if (!btnClose || !btnVideo || !m_shine || !m_videoMark || !panel) {
        return false;
    }
    MyUtils::popLayer(root);
    btnClose->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onClose(s, t); });
    btnVideo->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onVideo(s, t); });

    const engine::Vec2 barAt(panel->getContentSize().width / 2, kBarLift);
    engine::Sprite* back = giftshow::spriteOrEmpty(kBarBack, kWho);
    back->setPosition(barAt);
    panel->addChild(back, kBarBackZ);
    progress = engine::ProgressTimer::create(giftshow::spriteOrEmpty(kBar, kWho));
    progress->setType(engine::ProgressTimer::Type::BAR);
    progress->setMidpoint(engine::Vec2(0, 0));
    progress->setBarChangeRate(engine::Vec2(1, 0));
    progress->setPercentage(barPercent(videosLeft));
    progress->setPosition(barAt);
    panel->addChild(progress, kBarZ);
    // Opacity passes down from the panel to the bar and on to the gift marks that hang on it, so
    // they fade along with the panel instead of standing at full strength.
    for (engine::Node* n : {panel, static_cast<engine::Node*>(back), static_cast<engine::Node*>(progress)}) {
        n->setCascadeOpacityEnabled(true);
    }

    const engine::Size bar = progress->getContentSize();
    // A mark is still ahead while more videos are left than its count: with 4 left the next video
    // pays the first gift, with 3 left it has been paid. A paid mark gets the taken picture and no
    // touch, so it shows no preview.
    const bool gift1Ahead = videosLeft > kFirstGiftAt;
    const bool gift2Ahead = videosLeft > kSecondGiftAt;
    gift1 = engine::ui::Button::create(gift1Ahead ? kGift1 : kGift1Taken);
    gift2 = engine::ui::Button::create(gift2Ahead ? kGift2 : kGift2Taken);
    gift1->setPosition(bar.width * kGift1At, kGift1Lift);
    gift2->setPosition(bar.width, kGift2Lift);
    progress->addChild(gift1, kGiftZ);
    progress->addChild(gift2, kGiftZ);
    gift1->setTouchEnabled(gift1Ahead);
    gift2->setTouchEnabled(gift2Ahead);
    gift1->addTouchEventListener([this](engine::Ref*, Widget::TouchEventType t) { onGift(gift1, kPreview1, t); });
    gift2->addTouchEventListener([this](engine::Ref*, Widget::TouchEventType t) { onGift(gift2, kPreview2, t); });

    // No taps on the offer until the answer says it stands.
    btnVideo->setTouchEnabled(false);
    m_shine->setVisible(false);
    m_videoMark->setVisible(false);
    if (videosLeft >= 1 && SDKUtil::isIncludeAd()) {
        // Raised before the question goes out, so an answer given within the call itself is
        // already accepted.
        m_askedAd = true;
        SDKUtil::isOpen(this, &WatchVideo::switchWork, "incentive_ad");
    } else {
        hasVideo(0);
    }
    return true;
}

bool WatchVideo::switchWork(const std::string& name, int value)
{
    if (name != "incentive_ad") {
        return false;
    }
    if (!m_askedAd) {
        platform::log("WatchVideo: answer %s=%d to no question of ours, ignored", name.c_str(), value);
        return false;
    }
    // Taken down before the closing test, so the question is used up by its first answer; a second
    // one ends at the test above.
    m_askedAd = false;
    // close has turned the buttons off; offering the video now would turn the touch of btnVideo on
    // again while the pop-up leaves.
    if (m_closing) {
        return false;
    }
    // The switch alone is not enough: SDKUtil must also report a video for the map, else the offer
    // is taken away.
    hasVideo(value == 1 && SDKUtil::hasVideo(SDKUtil::videoMap) ? 1 : 0);
    return true;
}

void WatchVideo::hasVideo(int shown)
{
    if (shown == 1) {
        m_shine->setVisible(true);
        m_videoMark->setVisible(true);
        m_shine->stopAllActions();
        m_shine->runAction(engine::RepeatForever::create(engine::RotateBy::create(kShineTurn, 360)));
        btnVideo->setTouchEnabled(true);
        return;
    }
    btnVideo->setEnabled(false);
    m_shine->stopAllActions();
    m_shine->setVisible(false);
    m_videoMark->setVisible(false);
}

void WatchVideo::onGift(engine::ui::Button* gift, const char* preview, Widget::TouchEventType type)
{
    if (type == Widget::TouchEventType::BEGAN) {
        gift->removeAllChildren();
        engine::Sprite* shown = giftshow::spriteOrEmpty(preview, kWho);
        // Anchored at its lower right corner and placed on the gift's upper right one, the preview
        // stands above the gift and reaches left, so at the end of the bar it does not stick out
        // further right.
        shown->setAnchorPoint(engine::Vec2(1, 0));
        const engine::Size s = gift->getContentSize();
        shown->setPosition(s.width, s.height);
        shown->setScale(kPreviewFrom);
        gift->addChild(shown);
        shown->runAction(engine::EaseBackOut::create(engine::ScaleTo::create(kPreviewGrow, 1.0f)));
    } else if (type == Widget::TouchEventType::ENDED || type == Widget::TouchEventType::CANCELED) {
        gift->removeAllChildren();
    }
}

void WatchVideo::onVideo(engine::Ref* sender, Widget::TouchEventType type)
{
    TouchCallBack(sender, type);
    // m_videoAsked refuses a second tap while a video plays, m_counted one while its prize is
    // still unpaid.
    if (type != Widget::TouchEventType::ENDED || m_closing || m_videoAsked || m_counted) {
        return;
    }
    hasVideo(0);
    m_videoAsked = true;
    SDKUtil::playVideo(SDKUtil::videoMap);
}

void WatchVideo::videoResult(engine::Ref*)
{
    if (SDKUtil::getInstance()->videoType != SDKUtil::videoMap) {
        return;
    }
    if (!m_videoAsked) {
        platform::log("WatchVideo: a map video this pop-up did not ask for; nothing counted");
        return;
    }
    // Cleared before the tests below, so one request is used up by one result whatever comes of
    // it.
    m_videoAsked = false;
    if (m_closing || videosLeft < 1) {
        platform::log("WatchVideo: a video result with the pop-up leaving or no video left; nothing counted");
        return;
    }
    AudioUtils::playSound(kCountSound);
    btnVideo->setEnabled(false);
    // While the flag is up, onClose does nothing. m_holdsRewarding notes that this pop-up raised
    // it, so that only its own hold is ended later.
    LevelScene::rewarding = true;
    m_holdsRewarding = true;
    // Only the member goes down here; the store follows in payOut. From 4 to 3 left, the bar runs
    // from 20 to 40 % in half a second, and showPrize then finds the first gift due.
    --videosLeft;
    m_counted = true;
    progress->runAction(engine::Sequence::create(engine::ProgressTo::create(kBarMove, barPercent(videosLeft)),
                                                 engine::CallFunc::create([this] { showPrize(); })));
}

void WatchVideo::showPrize()
{
    engine::ui::Layout* panel = popup::blackPanel(kPanelOpacity);
    addChild(panel, kPanelZ);
    panel->runAction(engine::Sequence::create(engine::DelayTime::create(kPanelHold), engine::FadeOut::create(kPanelFade),
                                              engine::RemoveSelf::create()));

    std::vector<const char*> icons;
    // videosLeft is already the count after this video, so 0 means the fifth and 3 the second. The
    // branches must match those of payOut, or the pictures would show one prize and the wallet get
    // another.
    if (videosLeft == kSecondGiftAt) {
        icons = {kBombIcon, kTenCoinsIcon, kLivesIcon};
    } else if (videosLeft == kFirstGiftAt) {
        icons = {kMovesIcon};
    } else {
        icons = {kCoinIcon};
    }
    const engine::Size win = engine::Director::getInstance()->getVisibleSize();
    // Centres the row: three icons stand at -200, 0 and 200 from the middle, while a single icon
    // gets an offset of 0.
    const float first = -kPrizeSpacing * static_cast<float>(icons.size() - 1) / 2;
    for (size_t i = 0; i < icons.size(); ++i) {
        const engine::Vec2 at(win.width / 2 + first + kPrizeSpacing * static_cast<float>(i), win.height / 2);
        giftshow::burst(this, at, kPrizeZ, kBurstHold, kBurstFade, kWho);
        const bool last = i + 1 == icons.size();
        std::function<void()> grant;
        std::function<void()> gone;
        // Only the last picture carries the two steps, so the three icons of the second gift still
        // lead to one payment and one close.
        if (last) {
            grant = [this] {
                payOut();
                close();
            };
            gone = [this] {
                // onExit makes the same test; whichever comes first ends the hold, and the other
                // leaves the flag alone in case another show has raised it since.
                if (m_holdsRewarding) {
                    m_holdsRewarding = false;
                    LevelScene::rewarding = false;
                }
            };
        }
        giftshow::picture(this, icons[i], at, kPrizeZ, kPrizePop, grant, gone, kWho);
    }
}

void WatchVideo::payOut()
{
    if (!m_counted) {
        return;
    }
    // Cleared before paying: both the last picture and onExit call this, and the second call must
    // find nothing to pay.
    m_counted = false;
    PropSystem* wallet = PropSystem::getInstance();
    if (videosLeft == kSecondGiftAt) {
        wallet->addOutTool2(1);
        wallet->coin += kSecondGiftCoins;
        LifeSystem::getInstance()->setTwoHour(kSecondGiftLivesSeconds);
        SDKUtil::UMSaveProps("outTool2", wallet->outTool2, "reward", "");
        SDKUtil::UMSaveProps("coin", wallet->coin, "reward", "");
    } else if (videosLeft == kFirstGiftAt) {
        wallet->addOutTool1(1);
        SDKUtil::UMSaveProps("outTool1", wallet->outTool1, "reward", "");
    } else {
        wallet->coin += kPlainCoins;
        SDKUtil::UMSaveProps("coin", wallet->coin, "reward", "");
    }
    // The day's count goes with the prize in the one save.
    engine::PlayerStore::getInstance().setIntegerForKey(kVideoNumKey, videosLeft);
    wallet->SaveData();
}

void WatchVideo::onClose(engine::Ref* sender, Widget::TouchEventType type)
{
    TouchCallBack(sender, type);
    // A tap while a video is still out does close the pop-up, and its result then counts nothing.
    // Between the payment and the end of the show m_counted is already down, but m_holdsRewarding
    // still refuses the tap.
    if (type != Widget::TouchEventType::ENDED || LevelScene::rewarding || m_counted || m_holdsRewarding) {
        return;
    }
    close();
}

void WatchVideo::close()
{
    if (m_closing) {
        return;
    }
    m_closing = true;
    for (engine::ui::Button* b : {btnClose, btnVideo, gift1, gift2}) {
        if (b) {
            b->setTouchEnabled(false);
        }
    }
    // removeFromParent may free this object, so it is the last step and nothing may follow it in
    // the sequence.
    root->runAction(engine::Sequence::create(MyUtils::hideLayer(kCloseDelay),
                                             engine::CallFunc::create([this] { removeFromParent(); })));
}

void WatchVideo::onExit()
{
    BaseLayer::onExit();
    // Taken away mid-show: the counted video is still paid, and the show's hold on the flag ends.
    payOut();
    // After a normal close the pop-up may leave before the last picture's own end step has run;
    // the hold is then ended here, or the flag would stay up.
    if (m_holdsRewarding) {
        m_holdsRewarding = false;
        LevelScene::rewarding = false;
    }
}
