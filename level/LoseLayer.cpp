// The lose pop-up: its three roads and the lives bar.
//
// Continue and back to the map count the loss in "failTimes" and flush it
// before the cover closes, so a kill during the cover keeps the count. Each
// road is taken once; from then on the others are off.
#include "level/LoseLayer.h"

#include "app/JumpScene.h"
#include "app/LayoutNode.h"
#include "app/LifeSystem.h"
#include "app/MyUtils.h"
#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "app/TargetUtils.h"
#include "carnival/Carnival.h"
#include "engine/actions/Actions.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Director.h"
#include "engine/scene/NotificationCenter.h"
#include "engine/store/PlayerStore.h"
#include "level/GameScene.h"
#include "map/LevelScene.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>

using engine::ui::Widget;

namespace {

constexpr float kGlowTurn = 7; // seconds per turn of the video button's glow
// Seconds between two refreshes of the lives bar, in step with a timer that shows whole seconds.
constexpr float kRefresh = 1;
// Also the cap of what the bar shows: 7 lives in hand still read as 5.
constexpr int kFullLives = 5;
// From an hour left the timer shows hours and shrinks to fit.
constexpr int kHourSeconds = 3600;
// Squeezed more in width than in height, since the hours add length to the text, not height.
constexpr float kLongTimerScaleX = 0.7f;
constexpr float kLongTimerScaleY = 0.75f;
const engine::Color4B kTextOutline(134, 37, 47, 255);
constexpr float kFontSize = 30;
constexpr int kOutlineWidth = 2;
// The bar's place: its centre this far from the left and from the top.
constexpr float kBarX = 170;
constexpr float kBarFromTop = 60;
constexpr float kFullMarkLift = 5;

engine::PlayerStore& store()
{
    return engine::PlayerStore::getInstance();
}

// "life" as the bar and the retry rule read it: default 0, a negative count as 0.
int storedLives()
{
    return std::max(0, store().getIntegerForKey("life", 0));
}

// Pads to two digits but does not cut longer numbers: 2 and 5 give "02:05", 75 and 0 give "75:00".
// The buffer holds two ints of any size.
std::string clock2(int a, int b)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", a, b);
    return text;
}

std::string clock3(int a, int b, int c)
{
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", a, b, c);
    return text;
}

// Starts with no text; the first updata call fills it in.
engine::ui::Text* barText()
{
    engine::ui::Text* text = engine::ui::Text::create("", "fonts/jianti.TTF", kFontSize);
    text->setTextColor(engine::Color4B(255, 255, 255, 255));
    text->enableOutline(kTextOutline, kOutlineWidth);
    return text;
}

// Never null for a missing file: the callers read the size and attach children without checking.
engine::Sprite* picture(const char* file)
{
    engine::Sprite* sprite = engine::Sprite::create(file);
    if (!sprite) {
        platform::log("LoseLayer: no picture %s, the lives bar goes on without it", file);
        sprite = engine::Sprite::create();
    }
    return sprite;
}

template <class T>
T* findNode(engine::Node* parent, const char* name)
{
    return layoutNode<T>(parent, name, "LoseLayer", LoseLayer::kLayout);
}

void replaceWith(engine::Scene* next)
{
    engine::Director::getInstance()->replaceScene(next);
}

} // namespace

LoseLayer::~LoseLayer()
{
    // The centre was given this object and one of its methods; an entry left behind would deliver
    // a later video result to a freed layer.
    engine::NotificationCenter::getInstance()->removeObserver(this, "VideoCallBack");
}

bool LoseLayer::init()
{
    if (!BaseLayer::init()) {
        return false;
    }
    initUi();
    initTop();
    // The two kinds of level count separately, so the report takes its number from the carnival or
    // from the map to match its label.
    if (GameScene::g_sceneType == 1) {
        SDKUtil::failLevel("cainival", Carnival::g_curLevel, 0);
    } else {
        SDKUtil::failLevel("normal", LevelScene::curLevel, 0);
    }
    engine::NotificationCenter::getInstance()->addObserver(this, &LoseLayer::videoResult, "VideoCallBack");
    return true;
}

void LoseLayer::initUi()
{
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const engine::Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
    root = engine::CSLoader::createNode(kLayout);
    // Down while the pop-up is up. The roads that count the loss raise it again just before they
    // create the map, and the video retry leaves it down.
    LevelScene::gameLose = false;
    if (root) {
        addChild(root);
        root->setPosition(origin.x + visible.width / 2, origin.y + visible.height / 2);
        MyUtils::popLayer(root);
    } else {
        platform::log("LoseLayer: cannot load %s", kLayout);
    }
    engine::Node* panel = findNode<engine::Node>(root, "bg_4");
    btnContinue = findNode<engine::ui::Button>(panel, "Button_2");
    btnBack = findNode<engine::ui::Button>(panel, "Button_1");
    btnVideo = findNode<engine::ui::Button>(panel, "Button_3");
    videoGlow = findNode<engine::Node>(btnVideo, "boom013_10");
    if (btnContinue) {
        btnContinue->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onContinue(s, t); });
    }
    if (btnBack) {
        btnBack->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onBack(s, t); });
    }

    // The video button does not count as a way on, because it can be withdrawn. With both others
    // missing, a timer takes the road back to the map and counts the loss like a tap would.
    if (!btnContinue && !btnBack) {
        platform::log("LoseLayer: no way on, back to the map in %.0f s", kNoWayOutDelay);
        runAction(engine::Sequence::create(engine::DelayTime::create(kNoWayOutDelay), engine::CallFunc::create([this] {
                                               // A retry video may have finished during the wait;
                                               // that road is then taken and no loss may be
                                               // counted.
                                               if (leaving) {
                                                   return;
                                               }
                                               leaveWithLoss();
                                               JumpScene::leaveUi(engine::CallFunc::create([] {
                                                   LevelScene::gameLose = true;
                                                   replaceWith(LevelScene::createScene());
                                               }));
                                           })));
    }

    // With no life to play the retry with (and lives limited) there is no retry.
    LifeSystem* lives = LifeSystem::getInstance();
    // Limited lives are the isTimeOne case. With 0 lives and isTimeOne set the offer is withdrawn
    // at once; with 0 lives and isTimeOne off the question is still asked, provided ads are
    // included.
    if ((storedLives() <= 0 && lives->isTimeOne) || !SDKUtil::isIncludeAd()) {
        hasVideo(0);
    } else {
        // Set before the question, so that an answer given within the call is not thrown away as
        // unasked.
        switchPending = true;
        SDKUtil::isOpen(this, &LoseLayer::switchWork, "incentive_ad");
    }
}

// Settles the video button one way or the other and returns true in both cases. Until the offer
// branch runs, the button has no listener and a tap on it does nothing. Once a video was asked for
// or a road was taken, even a 1 ends in the withdrawal.
bool LoseLayer::hasVideo(int available)
{
    if (available == 1 && btnVideo && !videoAsked && !leaving) {
        videoOffered = true;
        if (videoGlow) {
            videoGlow->runAction(engine::RepeatForever::create(engine::RotateBy::create(kGlowTurn, 360)));
        }
        btnVideo->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onVideo(s, t); });
        return true;
    }
    videoOffered = false;
    // The withdrawal may run only once, because it moves the back button relative to where it
    // stands. With back at 100 and video at 500 it goes to 300; a second pass would push it on to
    // 400.
    if (videoWithdrawn) {
        return true;
    }
    videoWithdrawn = true;
    // Back to the map takes the middle between its place and the video's.
    if (btnBack && btnVideo) {
        btnBack->setPositionX((btnBack->getPositionX() + btnVideo->getPositionX()) / 2);
    }
    if (btnVideo) {
        btnVideo->setTouchEnabled(false);
        btnVideo->setVisible(false);
    }
    return true;
}

bool LoseLayer::switchWork(const std::string& name, int value)
{
    if (name != "incentive_ad") {
        return false;
    }
    if (!switchPending) {
        platform::log("LoseLayer: \"incentive_ad\" answer not asked for, ignored");
        return false;
    }
    // One question takes one answer; a repeated one is then logged and ignored above.
    switchPending = false;
    // Both are needed: the remote switch must say 1 and a video for this very place must be at
    // hand.
    hasVideo(value == 1 && SDKUtil::hasVideo(SDKUtil::videoFailRetry) ? 1 : 0);
    return true;
}

void LoseLayer::onVideo(engine::Ref* sender, Widget::TouchEventType type)
{
    MyUtils::TouchCallBack2(sender, type);
    if (type != Widget::TouchEventType::ENDED || videoAsked || leaving) {
        return;
    }
    // Set before the other two calls: it keeps hasVideo from offering again, and videoResult drops
    // a result that arrives while it is still false. The button is gone from here on, so there is
    // one video per pop-up.
    videoAsked = true;
    hasVideo(0);
    SDKUtil::playVideo(SDKUtil::videoFailRetry);
}

// The notification is shared by all kinds of video, so the type is checked first. A result that
// comes after Continue or back was taken is dropped, as the loss has been counted by then.
void LoseLayer::videoResult(engine::Ref*)
{
    if (SDKUtil::getInstance()->videoType != SDKUtil::videoFailRetry) {
        return;
    }
    if (!videoAsked || leaving) {
        platform::log("LoseLayer: retry video result not asked for or too late, ignored");
        return;
    }
    // Shuts out the buttons and the timed exit. leaveWithLoss is not called, so a retry leaves
    // "failTimes" as it was.
    leaving = true;
    if (btnContinue) {
        btnContinue->setTouchEnabled(false);
    }
    if (btnBack) {
        btnBack->setTouchEnabled(false);
    }
    // The same level again on the same kind of board, no life spent.
    JumpScene::leaveUi(engine::CallFunc::create([] {
        LevelScene::gameLose = false;
        replaceWith(GameScene::createScene());
    }));
    LevelScene::freeBoots = 1;
}

// The common part of the roads that end in a loss. Callers must check `leaving` first, since each
// call adds one to "failTimes", and must close the cover afterwards.
void LoseLayer::leaveWithLoss()
{
    leaving = true;
    for (engine::ui::Button* b : {btnContinue, btnBack, btnVideo}) {
        if (b) {
            b->setTouchEnabled(false);
        }
    }
    // A missing key counts as 0, so the first loss stores 1.
    store().setIntegerForKey("failTimes", store().getIntegerForKey("failTimes", 0) + 1);
    PropSystem::getInstance()->SaveData();
    // The bar keeps its last figures while the cover closes.
    unschedule(&LoseLayer::updata);
}

void LoseLayer::onContinue(engine::Ref* sender, Widget::TouchEventType type)
{
    TouchCallBack(sender, type);
    if (type != Widget::TouchEventType::ENDED || leaving) {
        return;
    }
    leaveWithLoss();
    JumpScene::leaveUi(engine::CallFunc::create([] {
        if (GameScene::g_sceneType == 1) {
            // The carnival run goes on in its hub; the map's flags stay as they are.
            replaceWith(Carnival::createScene());
            return;
        }
        // The three flags are raised before the map scene is created, so it finds them set from
        // its first step.
        LevelScene::tryPopSpin = true;
        LevelScene::gameLose = true;
        LevelScene::tryPopDaily = true;
        replaceWith(LevelScene::createScene());
        // Strictly above the limit, with a missing "maxlevel" read as 1. It comes after the scene
        // change, and the carnival road returns before reaching it.
        if (store().getIntegerForKey("maxlevel", 1) > kInterstitialAbove) {
            SDKUtil::addInterstitialEvent(SDKUtil::interstitialFail);
        }
    }));
}

// The quiet way to the map: unlike Continue it raises gameLose alone, without the two pop-up
// flags, and asks for no interstitial.
void LoseLayer::onBack(engine::Ref* sender, Widget::TouchEventType type)
{
    TouchCallBack(sender, type);
    if (type != Widget::TouchEventType::ENDED || leaving) {
        return;
    }
    leaveWithLoss();
    JumpScene::leaveUi(engine::CallFunc::create([] {
        LevelScene::gameLose = true;
        replaceWith(LevelScene::createScene());
    }));
}

// Heart, full mark and timer hang on the bar and the count hangs on the heart, so moving the bar
// moves them all. Positions inside come from the parent's size, and x 0 puts the heart's centre on
// the bar's left edge.
void LoseLayer::initTop()
{
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    livesBar = picture(kBar);
    addChild(livesBar, kBarZ);
    livesBar->setPosition(kBarX, visible.height - kBarFromTop);
    const engine::Size bar = livesBar->getContentSize();

    heartIcon = picture(kHeart);
    livesBar->addChild(heartIcon);
    heartIcon->setPosition(0, bar.height * 0.5f);
    const engine::Size heart = heartIcon->getContentSize();

    lifeCount = barText();
    heartIcon->addChild(lifeCount, kBarTextZ);
    lifeCount->setPosition(heart.width / 2, heart.height / 2);

    fullMark = picture(kFull);
    livesBar->addChild(fullMark, kBarTextZ);
    fullMark->setPosition(bar.width * 0.5f, bar.height * 0.5f + kFullMarkLift);

    lifeTimer = barText();
    livesBar->addChild(lifeTimer, kBarTextZ);
    lifeTimer->setPosition(bar.width / 2, bar.height / 2);

    schedule(&LoseLayer::updata, kRefresh);
    // The schedule fires only after its first second, so this call fills the bar at once. It must
    // stay last, because updata uses the labels and pictures without null checks.
    updata(0);
}

void LoseLayer::setHeart(engine::Sprite* heart, const char* file)
{
    // Compared by name first, so the refresh each second does not set the same texture again.
    if (heart->getPictureName() != file) {
        heart->setTexture(file);
    }
}

// Redraws the bar from LifeSystem in one of two looks: limited lives show a count with a refill
// timer or the full mark, unlimited lives show another heart, no count and the time left.
void LoseLayer::updata(float)
{
    LifeSystem* lives = LifeSystem::getInstance();
    lifeCount->setString(lives->isTimeOne ? std::to_string(storedLives()) : "");
    if (lives->isTimeOne) {
        const int n = std::max(0, lives->getLife());
        if (n >= kFullLives) {
            setHeart(heartIcon, kHeart);
            lifeCount->setString(std::to_string(kFullLives));
            lifeTimer->setVisible(false);
            // Below full and with timeNow at 0 neither branch runs: heart, mark and timer stay as
            // they were, and only the count above is fresh.
            fullMark->setVisible(true);
        } else if (lives->timeNow != 0) {
            setHeart(heartIcon, kHeart);
            fullMark->setVisible(false);
            lifeTimer->setVisible(true);
            // With lifeInterval 600 and timeNow 475 there are 125 s left, shown as "02:05". Past
            // the interval it stays at "00:00" and does not go negative.
            const int s = std::max(0, lives->lifeInterval - lives->timeNow);
            lifeTimer->setString(clock2(s / 60, s % 60));
        }
        return;
    }
    setHeart(heartIcon, kUnlimitedHeart);
    fullMark->setVisible(false);
    lifeTimer->setVisible(true);
    // Without this case a timeNow of 0 would show the whole of timeOver as time left.
    if (lives->timeNow == 0) {
        lifeTimer->setString(clock2(0, 0));
        return;
    }
    const int left = std::max(0, lives->timeOver - lives->timeNow);
    if (left < kHourSeconds) {
        // An earlier refresh may have shrunk the text for the hours, so the scale is put back when
        // the time drops from 3600 to 3599, shown as "59:59".
        lifeTimer->setScale(1.0f);
        lifeTimer->setString(clock2(left / 60, left % 60));
    } else {
        lifeTimer->setScale(kLongTimerScaleX, kLongTimerScaleY);
        // 3725 s gives 1 hour, 125 / 60 = 2 minutes and 5 seconds: "01:02:05".
        lifeTimer->setString(clock3(left / kHourSeconds, (left % kHourSeconds) / 60, left % 60));
    }
}
