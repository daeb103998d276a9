// The pre-level pop-up: its layout, title and buttons, the answers of the
// remote switches it asks, the video start and the rate reward.
//
// Every way out (Play, the guide's Play, the video start's result, close)
// acts once: the first one to run turns the others off. A switch answer is
// used only for a question this pop-up asked and has not had answered.
#include "level/PlayLayer.h"

#include "app/AudioUtils.h"
#include "app/JumpScene.h"
#include "app/LifeSystem.h"
#include "app/MyUtils.h"
#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "app/TargetUtils.h"
#include "engine/actions/Actions.h"
#include "engine/animation/Armature.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Director.h"
#include "engine/scene/NotificationCenter.h"
#include "engine/scene/Sprite.h"
#include "engine/store/PlayerStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "level/GameScene.h"
#include "level/PlayLayerParts.h"
#include "map/LevelScene.h"
#include "map/LibaoLayer.h"
#include "map/LifeLayer.h"
#include "platform/Log.h"

#include <string>

using engine::ui::Widget;
using namespace playlayer;

namespace {

// Time of one half of a pulse; a full swell and shrink takes 1.6 s.
constexpr float kPulseTime = 0.8f;
// The glow behind the video start turns once in this time.
constexpr float kGlowTurn = 7.0f;
constexpr float kHideDelay = 0.1f;
// A pop-up that lost its close button to a broken layout still goes away.
constexpr float kStrandedClose = 2.0f;

// The rate reward's show: shade, burst and the coins' picture.
constexpr int kRateShadeZ = 520;
// One above the reward's shade, so the burst and the coins are not dimmed by it.
constexpr int kRateShowZ = 521;
constexpr int kRateShadeOpacity = 100;
// The three parts are timed to end nearly together: the shade after 2.3 + 0.2 = 2.5 s, the burst
// after 0.3 + 2.0 + 0.2 = 2.5 s, the coins after 0.2 + 0.1 + 1.9 + 0.2 = 2.4 s.
constexpr float kRateShadeTime = 2.3f;
constexpr float kRateBurstStay = 2.0f;
constexpr float kRatePictureStay = 1.9f;
constexpr float kShowGrow = 0.3f;
constexpr float kShowFade = 0.2f;

constexpr const char* kHardKey = "Hard";
constexpr const char* kLevelKey = "Level";
// Key in the player's store, so its spelling must stay: under another key, players who already had
// the reward would be paid again.
constexpr const char* kRatedKey = "has_aready_rate";

// Levels count from 1 and the last one is included. init relies on this before it indexes the
// level table, and refuseLevel before anything is started.
bool playable(int level)
{
    return level >= 1 && level <= TargetUtils::kLevelCount;
}

} // namespace

// ---------------------------------------------------------------- shared parts

void playlayer::pulse(engine::Node* node, float high, float low)
{
    // Null is accepted, so callers may pass on a layout lookup that found nothing.
    if (!node) {
        return;
    }
    node->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::ScaleTo::create(kPulseTime, high), engine::ScaleTo::create(kPulseTime, low))));
}

// Covers the visible area and takes the touches meant for what lies below. It comes back without a
// parent, so the caller has to add it; opacity must fit a byte, 0 to 255.
engine::ui::Layout* playlayer::shade(int opacity)
{
    auto* director = engine::Director::getInstance();
    auto* layout = engine::ui::Layout::create();
    layout->setContentSize(director->getVisibleSize());
    layout->setPosition(director->getVisibleOrigin());
    layout->setBackGroundColorType(engine::ui::Layout::BackGroundColorType::SOLID);
    layout->setBackGroundColor(engine::Color3B::BLACK);
    layout->setBackGroundColorOpacity(static_cast<uint8_t>(opacity));
    layout->setTouchEnabled(true);
    return layout;
}

// The origin counts because the visible area need not start at (0, 0): a size of 640 x 960 at
// origin (0, 88) gives (320, 568).
engine::Vec2 playlayer::windowCentre()
{
    auto* director = engine::Director::getInstance();
    const engine::Size s = director->getVisibleSize();
    const engine::Vec2 o = director->getVisibleOrigin();
    return {o.x + s.width / 2, o.y + s.height / 2};
}

// ---------------------------------------------------------------- set-up

PlayLayer::~PlayLayer()
{
    // The centre keeps a bare pointer to this object; left registered, the next video result would
    // be delivered to a destroyed pop-up.
    engine::NotificationCenter::getInstance()->removeObserver(this, "VideoCallBack");
}

// The order matters: isHard and the cleared choices must be settled before initUi, which reads
// isHard and runs initTool.
bool PlayLayer::init()
{
    if (!BaseLayer::init()) {
        return false;
    }
    const int level = LevelScene::curLevel;
    if (playable(level)) {
        // The table counts from 0, so level 5 reads entry 4. An empty entry counts as not hard.
        const TargetUtils* record = TargetUtils::getLevels()[level - 1];
        isHard = record && record->hard;
    } else {
        platform::log("PlayLayer: level %d is not one of the %d levels; shown as not hard", level,
                      TargetUtils::kLevelCount);
        isHard = false;
    }
    for (bool& chosen : LevelScene::g_bringBoots) {
        chosen = false;
    }
    initUi();
    engine::NotificationCenter::getInstance()->addObserver(this, &PlayLayer::videoResult, "VideoCallBack");
    return true;
}

void PlayLayer::initUi()
{
    rootNode = engine::CSLoader::createNode(kLayout);
    // An empty node stands in for a missing layout, so rootNode is not null afterwards, which
    // closePopup relies on. The lookups then find nothing, and the missing close button starts the
    // timed close.
    if (!rootNode) {
        platform::log("PlayLayer: cannot load %s; the pop-up opens empty", kLayout);
        rootNode = engine::Node::create();
    }
    addChild(rootNode);
    rootNode->setPosition(windowCentre());
    MyUtils::popLayer(rootNode);

    panel = findNode<engine::Sprite>(rootNode, "bg_1");
    if (auto* number = findNode<engine::ui::Text>(rootNode, "Text_2_0")) {
        number->setString(std::to_string(LevelScene::curLevel));
    }

    playButton = findNode<engine::ui::Button>(rootNode, "Button_1");
    if (playButton) {
        playButton->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType type) {
            MyUtils::TouchCallBack2(sender, type);
            if (type == Widget::TouchEventType::ENDED) {
                onPlay();
            }
        });
        pulse(playButton, kPulseHigh, kPulseLow);
    }
    closeButton = findNode<engine::ui::Button>(rootNode, "Button_2");
    if (closeButton) {
        closeButton->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType type) {
            TouchCallBack(sender, type);
            if (type == Widget::TouchEventType::ENDED) {
                onClose();
            }
        });
    } else {
        platform::log("PlayLayer: no close button; the pop-up closes by itself in %.0f s", kStrandedClose);
        // The timer runs on the pop-up itself, since closePopup stops the actions of rootNode. It
        // tests m_leaving because another way out may have been taken during those two seconds,
        // and a close would then pull the pop-up away under the scene change.
        runAction(engine::Sequence::create(engine::DelayTime::create(kStrandedClose),
                                           engine::CallFunc::create([this] {
                                               if (!m_leaving) {
                                                   closePopup();
                                               }
                                           })));
    }

    rateButton = findNode<engine::ui::Button>(rootNode, "btnRate");
    if (rateButton) {
        rateButton->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType type) {
            TouchCallBack(sender, type);
            if (type == Widget::TouchEventType::ENDED) {
                onRate();
            }
        });
        // Once the reward has been paid the button stays hidden and no question is asked.
        // Otherwise it keeps the layout's state until the switch answers.
        if (engine::PlayerStore::getInstance().getBoolForKey(kRatedKey, false)) {
            rateButton->setVisible(false);
        } else {
            ask("showMarket");
        }
    }

    initTool();

    auto* title = findNode<engine::ui::Text>(rootNode, "Text_2");
    if (isHard) {
        if (title) {
            title->setString(MyUtils::getChinese("UI.xml", kHardKey));
        }
        if (panel) {
            panel->setTexture("play/tankuang2.png");
        }
        if (auto* picture = findNode<engine::Sprite>(rootNode, "Sprite_1")) {
            picture->setTexture("play/Select-Boosters2.png");
        }
    } else if (title) {
        title->setString(MyUtils::getChinese("UI.xml", kLevelKey));
    }

    videoButton = findNode<engine::ui::Button>(rootNode, "Button_5");
    // Too low a level or a build without ads settles the matter at once, without asking the
    // switch.
    if (LevelScene::curLevel < kFirstVideoLevel || !SDKUtil::isIncludeAd()) {
        hasVideo(0);
    } else {
        // Hidden until the switch says a video may be offered.
        if (videoButton) {
            videoButton->setTouchEnabled(false);
            videoButton->setVisible(false);
        }
        ask("incentive_ad");
    }
}

// 1 offers the video start; any other value withdraws it. It runs from initUi, from the switch's
// answer, and from onVideoStart to take the button away once it has been used.
void PlayLayer::hasVideo(int show)
{
    if (show == 1) {
        // A missing picture is only logged; Play keeps working.
        if (playButton && !playButton->loadTextureNormal("play/play.png", Widget::TextureResType::PLIST)) {
            platform::log("PlayLayer: no picture play/play.png for the Play button");
        }
        if (playButton) {
            playButton->loadTexturePressed("play/play.png", Widget::TextureResType::PLIST);
        }
        if (!videoButton) {
            return;
        }
        videoButton->setVisible(true);
        videoButton->setTouchEnabled(true);
        pulse(videoButton, kPulseHigh, kPulseLow);
        if (auto* glow = findNode<engine::Node>(videoButton, "boom013_12")) {
            glow->runAction(engine::RepeatForever::create(engine::RotateBy::create(kGlowTurn, 360)));
        }
        videoButton->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType type) {
            MyUtils::TouchCallBack2(sender, type);
            if (type == Widget::TouchEventType::ENDED) {
                onVideoStart();
            }
        });
        return;
    }
    if (videoButton) {
        videoButton->setTouchEnabled(false);
        videoButton->setVisible(false);
    }
    if (playButton) {
        // With no video button beside it, Play goes to x 0 in its parent's own coordinates.
        playButton->setPositionX(0);
    }
}

// ---------------------------------------------------------------- switches and the video

void PlayLayer::ask(const std::string& name)
{
    // The flag goes up before isOpen is called, so an answer that arrives inside the call is
    // already awaited. A new switch needs its flag both here and in switchWork, or its answer is
    // thrown away.
    if (name == "showMarket") {
        m_askedMarket = true;
    } else if (name == "incentive_ad") {
        m_askedVideo = true;
    } else if (name == "pay_estimate") {
        m_askedPay = true;
    }
    SDKUtil::isOpen(this, &PlayLayer::switchWork, name);
}

// Returns true only for an awaited answer of 1. Unknown names, answers nobody asked for and
// repeated answers give false and change nothing.
bool PlayLayer::switchWork(const std::string& name, int value)
{
    // Points at the flag of the question being answered, so one test and one reset serve all three
    // switches. The first answer clears the flag, and a second one finds it down and is dropped.
    bool* awaited = nullptr;
    if (name == "showMarket") {
        awaited = &m_askedMarket;
    } else if (name == "incentive_ad") {
        awaited = &m_askedVideo;
    } else if (name == "pay_estimate") {
        awaited = &m_askedPay;
    } else {
        return false;
    }
    if (!*awaited) {
        platform::log("PlayLayer: switch answer %s=%d was not asked for; ignored", name.c_str(), value);
        return false;
    }
    *awaited = false;

    if (name == "showMarket") {
        // The button is gone once the reward has been granted, so a late answer has nothing to
        // show.
        if (rateButton) {
            rateButton->setVisible(value == 1);
        }
    } else if (name == "incentive_ad") {
        // Once the pop-up is leaving, a late yes offers nothing.
        hasVideo(!m_leaving && value == 1 && SDKUtil::hasVideo(SDKUtil::videoPlay) ? 1 : 0);
    } else if (m_leaving) {
        platform::log("PlayLayer: pay_estimate answered while the pop-up leaves; no offer");
    } else if (value == 1) {
        // Reached after onPlay found no life left. With 1 the pack is hung on the map, so it does
        // not go away with this pop-up; any other value opens the lives pop-up on top of this one.
        LevelScene* map = LevelScene::myLevelScene;
        if (!map) {
            platform::log("PlayLayer: no map to hold the life pack");
        } else if (map->getChildByTag(kLifePackTag)) {
            // The tag marks an open pack, so tapping Play again without lives does not stack a
            // second one.
            platform::log("PlayLayer: a pop-up with tag %d is already on the map; no second life pack", kLifePackTag);
        } else if (LibaoLayer* pack = LibaoLayer::create()) {
            map->addChild(pack, kZ, kLifePackTag);
        }
    } else if (getChildByTag(kShopTag)) {
        platform::log("PlayLayer: the lives pop-up is already open");
    } else if (LifeLayer* lives = LifeLayer::create()) {
        addChild(lives, kZ, kShopTag);
    }
    return value == 1;
}

void PlayLayer::videoResult(engine::Ref*)
{
    // The notification is shared by all kinds of video; only the result of the video start
    // concerns this pop-up.
    if (SDKUtil::getInstance()->videoType != SDKUtil::videoPlay) {
        return;
    }
    if (!m_videoAsked || m_leaving) {
        platform::log("PlayLayer: video start result that this pop-up is not waiting for; ignored");
        return;
    }
    // Cleared before the level check, so a repeated notification is ignored even when the level is
    // refused.
    m_videoAsked = false;
    platform::log("videoresult");
    if (refuseLevel()) {
        return;
    }
    leaving();
    // No life is read or spent on this road. videoToos is set before the game scene is created,
    // gameLose is cleared after it.
    JumpScene::leaveUi(engine::CallFunc::create([] {
        LevelScene::rewarding = false;
        LevelScene::videoToos = true;
        engine::Director::getInstance()->replaceScene(GameScene::createScene());
        LevelScene::gameLose = false;
    }));
}

// ---------------------------------------------------------------- buttons

void PlayLayer::onPlay()
{
    // m_leaving is tested first because refuseLevel acts as well as answers: it closes the pop-up
    // when the level is out of range.
    if (m_leaving || refuseLevel()) {
        return;
    }
    if (!LifeSystem::getInstance()->isTimeOne) {
        // An unlimited-lives period: nothing is read or spent.
        leaving();
        JumpScene::leaveUi(engine::CallFunc::create([] {
            engine::Director::getInstance()->replaceScene(GameScene::createScene());
            SDKUtil::startLevel("normal", LevelScene::curLevel);
            LevelScene::gameLose = false;
        }));
        return;
    }
    auto& store = engine::PlayerStore::getInstance();
    // With nothing stored the count is 0, and a negative one is read as 0 too, so neither can
    // start a level.
    int lives = store.getIntegerForKey("life", 0);
    if (lives < 0) {
        platform::log("PlayLayer: stored life %d read as 0", lives);
        lives = 0;
    }
    if (lives < 1) {
        // The pop-up stays open and its buttons stay on; the switch's answer decides which offer
        // appears, and Play can be tapped again afterwards.
        ask("pay_estimate");
        return;
    }
    leaving();
    // The spent life is on disk before the cover closes.
    store.setIntegerForKey("life", lives - 1);
    // With 5 lives stored, 4 are written here. leaving() has already run, so a second tap cannot
    // spend another.
    PropSystem::getInstance()->SaveData();
    LevelScene::playNext = false;
    SDKUtil::startLevel("normal", LevelScene::curLevel);
    JumpScene::leaveUi(engine::CallFunc::create([] {
        engine::Director::getInstance()->replaceScene(GameScene::createScene());
        LevelScene::gameLose = false;
    }));
}

void PlayLayer::onClose()
{
    // Closing waits for the reward's show, whose last step resets rewarding. That step runs on a
    // child of this pop-up, so removing the pop-up early would leave the flag set.
    if (m_leaving || LevelScene::rewarding) {
        return;
    }
    closePopup();
}

void PlayLayer::closePopup()
{
    // m_closing is kept apart from m_leaving, which the other ways out set too; it makes sure the
    // hide and the removal are started once.
    if (m_closing) {
        return;
    }
    m_closing = true;
    leaving();
    // The hide animation runs on this same node, so whatever still moves it is stopped first.
    rootNode->stopAllActions();
    rootNode->runAction(engine::Sequence::create(MyUtils::hideLayer(kHideDelay), engine::CallFunc::create([this] {
                                                     LevelScene::popLayer = false;
                                                     // Removal comes last because it may destroy this
                                                     // object; nothing after it may touch a member.
                                                     removeFromParent();
                                                 })));
}

// True means the level was refused and the pop-up is already closing, so the caller must stop
// there. The check is repeated at each start since curLevel is a shared value that init merely
// logs when it is out of range.
bool PlayLayer::refuseLevel()
{
    const int level = LevelScene::curLevel;
    if (playable(level)) {
        return false;
    }
    platform::log("PlayLayer: level %d cannot be played (levels 1..%d); back to the map", level,
                  TargetUtils::kLevelCount);
    closePopup();
    return true;
}

// One way: nothing here lowers m_leaving again, so call it only when the exit is certain. That is
// why onPlay calls it after the lives check.
void PlayLayer::leaving()
{
    m_leaving = true;
    for (engine::ui::Button* b : {playButton, closeButton, videoButton}) {
        if (b) {
            b->setTouchEnabled(false);
        }
    }
    // The guide's Play is a child found by name and may not be there; the cast then gives null and
    // is skipped.
    if (auto* guide = dynamic_cast<engine::ui::Button*>(getChildByName(kGuidePlayName))) {
        guide->setTouchEnabled(false);
    }
}

void PlayLayer::onVideoStart()
{
    if (m_leaving || m_videoAsked || refuseLevel()) {
        return;
    }
    // Raised before playVideo, so a result that arrives inside the call is accepted.
    m_videoAsked = true;
    // Takes away the video button while Play and close stay usable. If one of them is used first,
    // m_leaving makes videoResult drop the late result.
    hasVideo(0);
    SDKUtil::playVideo(SDKUtil::videoPlay);
}

void PlayLayer::onRate()
{
    // Marks a reward as due. getReward pays only when this is set, so an answer without a tap on
    // the button grants nothing.
    m_rateAsked = true;
    SDKUtil::gotoRate(this, &PlayLayer::getReward);
}

// ---------------------------------------------------------------- rate reward

void PlayLayer::getReward()
{
    auto& store = engine::PlayerStore::getInstance();
    // Two guards: the tap must have come from this pop-up, and the stored mark must not be set.
    // Together they keep the reward to once per player store, even when the answer is repeated.
    if (!m_rateAsked || store.getBoolForKey(kRatedKey, false)) {
        platform::log("PlayLayer: store page answer with no rate reward due; nothing granted");
        return;
    }
    m_rateAsked = false;

    // The grant is whole and on disk when the answer arrives; the show only shows it.
    store.setBoolForKey(kRatedKey, true);
    PropSystem* wallet = PropSystem::getInstance();
    wallet->coin += kRateCoins;
    // Reports the new total, not the amount added, so it has to follow the addition.
    SDKUtil::UMSaveProps("coin", wallet->coin, "reward", "");
    wallet->SaveData();

    // Keeps onClose from acting until the coins' show has ended.
    LevelScene::rewarding = true;
    if (rateButton) {
        // The answer may come inside the button's own tap: it goes on the next frame.
        rateButton->setTouchEnabled(false);
        rateButton->setVisible(false);
        rateButton->runAction(engine::RemoveSelf::create());
        // The button is about to be destroyed; with the pointer cleared, a late showMarket answer
        // in switchWork does not reach for it.
        rateButton = nullptr;
    }
    const engine::Vec2 centre = windowCentre();

    engine::ui::Layout* black = shade(kRateShadeOpacity);
    addChild(black, kRateShadeZ);
    black->runAction(engine::Sequence::create(engine::DelayTime::create(kRateShadeTime),
                                              engine::FadeOut::create(kShowFade), engine::RemoveSelf::create()));

    // The burst is decoration: without its armature the shade and the coins run as usual.
    if (engine::Armature* burst = engine::Armature::create(kShowArmature)) {
        burst->setPosition(centre);
        addChild(burst, kRateShowZ);
        burst->getAnimation()->playWithIndex(0, -1, 1);
        // Starts at nothing and grows to full size in 0.3 s.
        burst->setScale(0);
        burst->runAction(engine::Sequence::create(engine::ScaleTo::create(kShowGrow, 1),
                                                  engine::DelayTime::create(kRateBurstStay),
                                                  engine::FadeOut::create(kShowFade), engine::RemoveSelf::create()));
    }

    engine::Sprite* coins = engine::Sprite::create("PuzzleLayer/zuan5.png");
    if (!coins) {
        platform::log("PlayLayer: no picture PuzzleLayer/zuan5.png for the rate reward");
        // An empty sprite takes the picture's place so the sequence below still runs; its last
        // step clears rewarding, without which the close button would stay dead.
        coins = engine::Sprite::create();
    }
    coins->setPosition(centre);
    addChild(coins, kRateShowZ);
    coins->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.2f, 1.45f), engine::ScaleTo::create(0.1f, 1.25f),
        engine::DelayTime::create(kRatePictureStay), engine::FadeOut::create(kShowFade), engine::RemoveSelf::create(),
        engine::CallFunc::create([] { LevelScene::rewarding = false; })));
}
