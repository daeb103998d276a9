// The map scene itself: its set-up in a fixed order, the picture behind it,
// the bottom bar with Play, puzzle, daily and wheel buttons, the remote
// switches it answers, the week keys it saves on leaving and the back key.
#include "map/LevelScene.h"

#include "app/AudioUtils.h"
#include "app/JumpScene.h"
#include "app/LayoutNode.h"
#include "app/LifeSystem.h"
#include "app/MyUtils.h"
#include "app/SDKUtil.h"
#include "app/StartScene.h"
#include "app/TargetUtils.h"
#include "app/TimeManager.h"
#include "app/TimeRecorder.h"
#include "carnival/Carnival.h"
#include "engine/actions/Actions.h"
#include "engine/input/EventDispatcher.h"
#include "engine/layout/CSLoader.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/store/PlayerStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "level/GameScene.h"
#include "level/PlayLayer.h"
#include "map/DailyLayer.h"
#include "map/SpinLayer.h"
#include "platform/Log.h"
#include "puzzle/LevelAward.h"
#include "puzzle/PuzzleLayer.h"
#include "puzzle/PuzzleProgress.h"

#include <algorithm>
#include <climits>
#include <cstdio>

using engine::ui::Widget;

int LevelScene::curLevel = 1;
LevelScene* LevelScene::myLevelScene = nullptr;
// The gate for pop-ups: the Play, puzzle, daily and wheel handlers open nothing while it is true.
// They set it before building their pop-up and must clear it again when the build fails, or those
// buttons stay dead.
bool LevelScene::popLayer = false;
// While this is true the back key does nothing, so a running prize display cannot be closed from
// under itself.
bool LevelScene::rewarding = false;
bool LevelScene::gameLose = false;
bool LevelScene::tryPopDaily = false;
bool LevelScene::tryPopSpin = false;
// Static, so it carries over from one scene to the next: the next init() sees it, clears it and
// plays the unlock instead of calling initPopLayer().
bool LevelScene::unlockNew = false;
bool LevelScene::popPuzzle = false;
bool LevelScene::playNext = false;
bool LevelScene::videoToos = false;
bool LevelScene::gameExit = false;
int LevelScene::newPiecesIndex = -1;
int LevelScene::freeBoots = 0;
bool LevelScene::g_bringBoots[3] = {false, false, false};
int LevelScene::gameMode = 0;
bool LevelScene::popDaily = false;
bool LevelScene::popSpin = false;
bool LevelScene::popRate = false;
bool LevelScene::popWeek = false;
bool LevelScene::refuseLife = false;
int LevelScene::unplacedPieces = 0;

namespace {

constexpr const char* kFont = "fonts/jianti.TTF";
const engine::Color4B kBadgeOutline(134, 37, 47, 255);
const engine::Color4B kComingSoonOutline(45, 11, 15, 255);
// The layout is drawn for this width; other widths scale by width / 720, so 1080 gives 1.5.
constexpr float kDesignWidth = 720;
// Badges and the piece icon sit near a button's top-right corner.
constexpr float kCornerFraction = 0.85f;
constexpr float kBarButtonY = 210;
constexpr float kPuzzleX = 650;
constexpr float kDailyX = 200;
constexpr float kSpinX = 520;
// Play sits a little left of the bar's middle.
constexpr float kPlayShiftX = -2;
constexpr float kPieceIconScale = 0.75f;
constexpr int kBadgeZ = 2;
constexpr int kStripZ = 3;
constexpr float kStripRise = 50;
constexpr int kBurstZ = -1;
constexpr float kDailyBurstScale = 1.0f;
constexpr float kSpinBurstScale = 1.3f;
constexpr float kBurstTurnSeconds = 4.0f;
constexpr float kBurstTurn = 300;
constexpr float kBurstFade = 0.3f;
// The video spin comes back this long after the last one.
constexpr int kVideoSpinWait = 2999;
constexpr float kNativeAdInsetX = 90;
constexpr float kNativeAdY = 450;
constexpr int kNotchOffset = 60;
constexpr float kUnlockDelay = 0.2f;
constexpr float kTipRise = 400;
constexpr float kArrowRise = 200;
constexpr float kArrowBob = 100;
constexpr float kArrowHalfBob = 0.5f;
constexpr const char* kDailyBadgeName = "dailytishi";
constexpr const char* kSpinBadgeName = "spintishi";
constexpr const char* kBurstFrame = "daily/boom013.png";

// The back key looks for the map's pop-ups in this order and closes the first.
constexpr int kBackOrder[] = {LevelScene::kTagShop,  LevelScene::kTagSpin,   LevelScene::kTagDaily,
                              LevelScene::kTagLives, LevelScene::kTagOffer,  LevelScene::kTagPuzzle,
                              LevelScene::kTagPlay,  LevelScene::kTagRate,   LevelScene::kTagSpare};

engine::Sprite* picture(const std::string& path)
{
    return LevelScene::mapPicture(path);
}

engine::Label* outlinedLabel(const std::string& text, float size, const engine::Color4B& outline, int width)
{
    engine::Label* label = engine::Label::createWithTTF(text, kFont, size);
    label->setTextColor(engine::Color4B::WHITE);
    label->enableOutline(outline, width);
    return label;
}

// The result is in the node's own coordinates, ready for a child's position: a 100 x 80 button
// gives (85, 68). Scaling the node moves the child along with it.
engine::Vec2 corner(engine::Node* node)
{
    const engine::Size s = node->getContentSize();
    return engine::Vec2(s.width * kCornerFraction, s.height * kCornerFraction);
}

engine::Vec2 centre(engine::Node* node)
{
    const engine::Size s = node->getContentSize();
    return engine::Vec2(s.width / 2, s.height / 2);
}

// The "1" badge of the daily and wheel buttons.
engine::Sprite* addBadge(engine::Node* button, const char* name)
{
    engine::Sprite* badge = picture("level/tishiBG.png");
    badge->setName(name);
    badge->setPosition(corner(button));
    button->addChild(badge, kBadgeZ);
    engine::Label* one = outlinedLabel("1", 24, kBadgeOutline, 2);
    one->setPosition(centre(badge));
    badge->addChild(one);
    return badge;
}

// The first-time burst turning behind a newly shown button.
void addBurst(engine::Node* button, float scale)
{
    // The frame is looked up by name among the sprite frames already loaded, not as a file, so it
    // can be missing here even if the picture exists on disk.
    engine::Sprite* burst = engine::Sprite::createWithSpriteFrameName(kBurstFrame);
    if (!burst) {
        platform::log("LevelScene: no frame %s for the first-time burst; an empty node stands in", kBurstFrame);
        burst = engine::Sprite::create();
    }
    burst->setPosition(centre(button));
    burst->setScale(scale);
    button->addChild(burst, kBurstZ);
    burst->runAction(engine::Sequence::create(engine::RotateBy::create(kBurstTurnSeconds, kBurstTurn),
                                              engine::FadeOut::create(kBurstFade)));
}

// Whether the one-time bool key (default true) is still true; it is stored false then.
bool firstTime(const char* key)
{
    // Asking uses the answer up: the first call returns true and stores false, and later calls
    // return false. Call it only when the one-time effect will really be shown.
    auto& store = engine::PlayerStore::getInstance();
    if (!store.getBoolForKey(key, true)) {
        return false;
    }
    store.setBoolForKey(key, false);
    return true;
}

} // namespace

// The scene returned is usable even when the map's set-up fails, so a caller can pass it straight
// on to the director.
engine::Scene* LevelScene::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    if (LevelScene* map = LevelScene::create()) {
        scene->addChild(map);
    } else {
        platform::log("LevelScene: the map layer could not be set up; an empty scene stands in");
    }
    return scene;
}

LevelScene::LevelScene()
{
    // The member has the same name as the global list, so the source needs the leading "::". The
    // copy has no bounds check: the member array must be at least as long as the global one.
    std::copy(::pieceLevels.begin(), ::pieceLevels.end(), pieceLevels);
}

LevelScene::~LevelScene()
{
    // When one map replaces another, the new one can set the pointer before the old one is
    // destroyed. Clearing it without this test would then wipe out the new map's entry.
    if (myLevelScene == this) {
        myLevelScene = nullptr;
    }
}

// A missing file yields an empty sprite instead of null, which is why the callers here position
// and attach the result without a check.
engine::Sprite* LevelScene::mapPicture(const std::string& path)
{
    if (engine::Sprite* s = engine::Sprite::create(path)) {
        return s;
    }
    platform::log("LevelScene: no picture %s; an empty node stands in", path.c_str());
    return engine::Sprite::create();
}

int LevelScene::readMaxLevel()
{
    const int stored = engine::PlayerStore::getInstance().getIntegerForKey("maxlevel", 1);
    // The clamp keeps later uses in range: initButton() reads levels[curLevel - 1], so a stored 0
    // becomes 1 and reads entry 0 instead of entry -1. The stored value itself is not corrected.
    const int level = std::clamp(stored, 1, kAllDoneLevel);
    if (level != stored) {
        platform::log("LevelScene: stored maxlevel %d is outside 1..%d, read as %d", stored, kAllDoneLevel, level);
    }
    return level;
}

int LevelScene::backgroundPicture()
{
    int index = engine::PlayerStore::getInstance().getIntegerForKey(PuzzleProgress::kIndexKey, 1);
    // An out-of-range index falls back to picture 1, not to the nearest end as in readMaxLevel().
    // kAllDoneIndex itself counts as valid here and is brought down to the last picture by the min
    // below.
    if (index < 1 || index > PuzzleProgress::kAllDoneIndex) {
        platform::log("LevelScene: stored %s %d is outside 1..%d, picture 1 shows", PuzzleProgress::kIndexKey, index,
                      PuzzleProgress::kAllDoneIndex);
        index = 1;
    }
    // Every picture done: the last one stays behind the map.
    return std::min(index, PuzzleProgress::kPictureCount);
}

bool LevelScene::isPieceLevel(int level) const
{
    return std::find(std::begin(pieceLevels), std::end(pieceLevels), level) != std::end(pieceLevels);
}

bool LevelScene::init()
{
    JumpScene::releaseUnuserCache();
    if (!engine::Layer::init()) {
        return false;
    }
    // The lives service first: it fills a fresh store's "life" before anything reads it.
    LifeSystem::getInstance();

    // A visit to the map ends any level or carnival run.
    Carnival::m_isPlay = false;
    Carnival::m_playNext = false;
    GameScene::myGameScene = nullptr;
    GameScene::g_sceneType = 0;
    settingOpen = false;
    settingBusy = false;
    // The gate is static, so leaving the previous scene with a pop-up open could leave it true,
    // and the bar buttons of this new map would not respond.
    popLayer = false;
    // A curtain or prize display of the screen left behind is gone with it.
    rewarding = false;
    // Set before the init steps below, so whatever they create can already reach the map through
    // this pointer.
    myLevelScene = this;

    // Size and level must be known before the steps below: initScroll() and initButton() scale by
    // winSize, and initButton() uses maxLevel and curLevel to choose what the buttons show.
    winSize = engine::Director::getInstance()->getVisibleSize();
    maxLevel = readMaxLevel();
    AudioUtils::playLevelMusic();
    if (SDKUtil::isNotch()) {
        topOffset = kNotchOffset;
    }
    // Each visit moves the current level back to the highest one reached, which becomes the number
    // on the Play button.
    curLevel = maxLevel;

    initGift();
    initJnh();
    initScroll();
    // Creates playButton, which the unlock branch further down uses without a null check, so this
    // step has to come before it.
    initButton();
    askLittlegame(false);
    initSetting_old();
    initTop();
    initVideo();
    checkPopLayer();

    // With a fresh unlock, the pop-up queue is not started here; changeBtnPlay() runs after 0.2 s
    // instead. Until then the closed gate holds back the other bar buttons and Play takes no
    // touches, so nothing can open over the change.
    if (unlockNew) {
        popLayer = true;
        unlockNew = false;
        playButton->setTouchEnabled(false);
        runAction(engine::Sequence::create(engine::DelayTime::create(kUnlockDelay),
                                           engine::CallFunc::create([this] { changeBtnPlay(); })));
    } else {
        initPopLayer();
    }

    schedule(&LevelScene::updata, 1.0f);
    schedule(&LevelScene::updataCoin, 0.05f);
    JumpScene::enterUi(this);

    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode code, engine::Event* event) { onKeyReleased(code, event); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    schedule(&LevelScene::updateSpinTime, 1.0f);
    // The timer first fires a second from now, and initButton() leaves the countdown label empty;
    // this direct call saves the player from seeing a blank strip for that second.
    updateSpinTime(0);
    return true;
}

void LevelScene::initScroll()
{
    char path[32];
    std::snprintf(path, sizeof path, "BG/%d.jpg", backgroundPicture());
    engine::Sprite* bg = picture(path);
    bg->setPosition(winSize.width / 2, winSize.height / 2);
    // Only wider screens enlarge the picture: 1080 gives a scale of 1.5, while 540 keeps it at 1
    // and lets the sides run off the screen. The bottom bar below scales in both directions.
    if (winSize.width > kDesignWidth) {
        bg->setScale(winSize.width / kDesignWidth);
    }
    addChild(bg, kBackgroundZ);
}

void LevelScene::initButton()
{
    const float w = winSize.width;
    bottomBar = picture("level/bg12.png");
    // The height follows the width too: at 1080 the bar's centre sits at y 75, at 720 at y 50. The
    // buttons are children of the bar, so their fixed positions scale with it and need no
    // correction of their own.
    bottomBar->setPosition(w * 0.5f, w * 50 / kDesignWidth);
    if (w != kDesignWidth) {
        bottomBar->setScale(w / kDesignWidth);
    }
    addChild(bottomBar, kBottomBarZ);

    // Puzzle button with the count of pieces won and not yet placed.
    puzzleButton = engine::ui::Button::create("level/btn_puzzle.png");
    puzzleButton->setPosition(engine::Vec2(kPuzzleX, kBarButtonY));
    bottomBar->addChild(puzzleButton, kBarButtonZ);
    engine::Sprite* pieceBadge = picture("level/tishiBG.png");
    pieceBadge->setPosition(corner(puzzleButton));
    puzzleButton->addChild(pieceBadge);
    // Counted afresh here, and the same number feeds the label and the badge's visibility: at 0
    // the badge is built but hidden.
    unplacedPieces = checkUnfinishedPieces();
    pieceBadgeLabel = outlinedLabel(std::to_string(unplacedPieces), 24, kBadgeOutline, 2);
    pieceBadgeLabel->setPosition(centre(pieceBadge));
    pieceBadge->addChild(pieceBadgeLabel);
    pieceBadge->setVisible(unplacedPieces >= 1);
    puzzleButton->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType type) {
        // Runs for each touch event, before the filter below, so the button's shared touch
        // handling also sees presses and cancels and not just the final release.
        MyUtils::TouchCallBack(sender, type);
        if (type != Widget::TouchEventType::ENDED || popLayer) {
            return;
        }
        removeNamed(kArrowName);
        popLayer = true;
        if (PuzzleLayer* puzzle = PuzzleLayer::create()) {
            addChild(puzzle, kPopupZ, kTagPuzzle);
        } else {
            platform::log("LevelScene: the puzzle screen could not be built");
            popLayer = false;
        }
    });

    // Play: the level reached, or "coming soon" once every level is done.
    const bool allDone = curLevel > kLastLevel;
    // The "off" picture stays when every level is done; in that case the level table below is not
    // read at all, since curLevel is then past the last level.
    std::string playPicture = kPlayOffPicture;
    if (!allDone) {
        TargetUtils** levels = TargetUtils::getLevels();
        // Levels count from 1 and the table from 0, so level 1 is levels[0]. A missing table or
        // record simply gives the normal button picture instead of the hard-level one.
        TargetUtils* record = levels ? levels[curLevel - 1] : nullptr;
        playPicture = record && record->hard ? "level/playButton2.png" : "level/playButton1.png";
    }
    playButton = engine::ui::Button::create(playPicture, playPicture);
    playButton->setPosition(engine::Vec2(bottomBar->getContentSize().width * 0.5f + kPlayShiftX, kBarButtonY));
    bottomBar->addChild(playButton, kBarButtonZ);
    if (allDone) {
        levelLabel = outlinedLabel(MyUtils::getChinese("UI.xml", "comingSoon"), 36, kComingSoonOutline, 3);
        levelLabel->setHorizontalAlignment(engine::TextHAlignment::CENTER);
    } else {
        levelLabel = outlinedLabel(std::to_string(curLevel), 72, kBadgeOutline, 2);
    }
    levelLabel->setPosition(centre(playButton));
    playButton->addChild(levelLabel);
    if (!allDone && isPieceLevel(curLevel)) {
        engine::Sprite* piece = picture("story/piece.png");
        piece->setPosition(corner(playButton));
        piece->setScale(kPieceIconScale);
        playButton->addChild(piece);
    }
    playButton->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType type) {
        MyUtils::TouchCallBack(sender, type);
        // Worked out anew for each event, because lockPlay() can lock the button after this
        // handler was attached. A locked Play shows its tip while held down; once every level is
        // done it shows no tip, and locked it opens nothing either.
        const bool tipLevel = playLocked && curLevel <= kLastLevel;
        switch (type) {
        case Widget::TouchEventType::BEGAN:
            if (tipLevel) {
                showUnlockTip();
            }
            break;
        case Widget::TouchEventType::ENDED:
            if (tipLevel) {
                hideUnlockTip();
            } else if (!playLocked && !popLayer) {
                popLayer = true;
                if (PlayLayer* play = PlayLayer::create()) {
                    addChild(play, kPopupZ, kTagPlay);
                } else {
                    platform::log("LevelScene: the pre-level pop-up could not be built");
                    popLayer = false;
                }
                removeNamed(kArrowName);
            }
            break;
        case Widget::TouchEventType::CANCELED:
            // A touch that is cancelled sends no ENDED, so without this case the tip and its arrow
            // would stay on the map.
            if (tipLevel) {
                hideUnlockTip();
            }
            break;
        case Widget::TouchEventType::MOVED:
            break;
        }
    });

    // Daily reward, with its badge while today's prize is not taken.
    dailyButton = engine::ui::Button::create("level/btn_daily.png");
    dailyButton->setPosition(engine::Vec2(kDailyX, kBarButtonY));
    bottomBar->addChild(dailyButton, kBarButtonZ);
    engine::Sprite* dailyBadge = addBadge(dailyButton, kDailyBadgeName);
    // The level test equals maxLevel >= kDailyLevel, the condition that shows the button itself.
    // The key must stay the same text as DailyLayer::kRewardDateKey, or the badge would look at a
    // different date from the one the pop-up uses.
    dailyBadge->setVisible(!TimeRecorder::isSameDate("Daily_Reward_Last_Date") && maxLevel > kDailyLevel - 1);
    dailyButton->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType type) {
        MyUtils::TouchCallBack(sender, type);
        if (type != Widget::TouchEventType::ENDED || popLayer) {
            return;
        }
        popLayer = true;
        // Opened by hand, it is not offered again by the queue on this visit.
        popDaily = false;
        if (DailyLayer* daily = DailyLayer::create()) {
            addChild(daily, kPopupZ, kTagDaily);
        } else {
            platform::log("LevelScene: the daily reward could not be built");
            popLayer = false;
        }
    });

    // Prize wheel, with the video spin's countdown strip and its badge.
    spinButton = engine::ui::Button::create("level/btn_spin.png");
    spinButton->setPosition(engine::Vec2(kSpinX, kBarButtonY));
    bottomBar->addChild(spinButton, kBarButtonZ);
    // With no spin yet today both kinds are ready and spinTime is left as it is. Otherwise
    // freeSpinReady is not raised and the video spin depends on the time gone by: a difference of
    // 2999 is still too short, 3000 is enough.
    if (!TimeManager::instance->IsSameDayWithSpin()) {
        freeSpinReady = true;
        videoSpinReady = true;
    } else {
        spinTime = TimeManager::instance->getSpinTime();
        videoSpinReady = TimeManager::instance->getCurrentTime() - spinTime > kVideoSpinWait;
    }
    engine::Sprite* strip = picture("level/baitiao.png");
    strip->setPosition(centre(spinButton) + engine::Vec2(0, kStripRise));
    spinButton->addChild(strip, kStripZ);
    spinCountdownLabel = engine::Label::createWithTTF("", kFont, 20);
    spinCountdownLabel->setPosition(centre(strip));
    strip->addChild(spinCountdownLabel);
    // The countdown strip is needed only while the player has to wait, so either kind of spin
    // being ready hides it.
    strip->setVisible(!freeSpinReady && !videoSpinReady);
    addBadge(spinButton, kSpinBadgeName);
    spinButton->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType type) {
        MyUtils::TouchCallBack(sender, type);
        if (type != Widget::TouchEventType::ENDED || popLayer) {
            return;
        }
        popLayer = true;
        spinButton->stopAllActions();
        // As with the daily reward, opening the wheel by hand withdraws the queue's own offer of
        // it.
        popSpin = false;
        if (SpinLayer* spin = SpinLayer::create()) {
            addChild(spin, kPopupZ, kTagSpin);
        } else {
            platform::log("LevelScene: the prize wheel could not be built");
            popLayer = false;
        }
    });

    dailyButton->setVisible(maxLevel >= kDailyLevel);
    puzzleButton->setVisible(maxLevel >= kPuzzleLevel);
    spinButton->setVisible(maxLevel >= kSpinLevel);
    // The order of the two tests matters: firstTime() uses up its key when called, so asking it
    // for a still hidden button would waste the one burst before the player could see it.
    if (dailyButton->isVisible() && firstTime("first-show-daily")) {
        addBurst(dailyButton, kDailyBurstScale);
    }
    if (spinButton->isVisible() && firstTime("first-show-spin")) {
        addBurst(spinButton, kSpinBurstScale);
    }

    // The native icon ad's slot; its picture arrives later.
    nativeAdButton = engine::ui::Button::create("CCOpacity.png");
    nativeAdButton->setPosition(engine::Vec2(w - kNativeAdInsetX, kNativeAdY));
    addChild(nativeAdButton, kNativeAdZ, kNativeAdTag);
    if (!SDKUtil::isIncludeAd()) {
        platform::log("getNativeIconAdUrl failed because isIncludeAd is false");
        nativeAdButton->removeFromParent();
        // The button has just been removed from the map, so the pointer is cleared to keep later
        // code from using a node that is gone.
        nativeAdButton = nullptr;
    } else {
        SDKUtil::getNativeIconAdUrl(this, &LevelScene::hasURLCallBack);
    }
}

void LevelScene::lockPlay()
{
    // The flag is what the Play handler obeys; the picture only shows it. It is therefore set even
    // when there is no button yet to redraw.
    playLocked = true;
    if (playButton) {
        playButton->loadTextures(kPlayOffPicture, kPlayOffPicture);
    }
}

void LevelScene::removeNamed(const char* name)
{
    // Looks among the map's direct children only and does nothing when the name is absent, so
    // callers can use it without first checking that the node exists.
    if (engine::Node* node = getChildByName(name)) {
        node->removeFromParent();
    }
}

void LevelScene::addGuideArrow(engine::Node* over)
{
    // Removing the old arrow first keeps a single one on the map, and removeNamed(kArrowName) is
    // then enough to clear it.
    removeNamed(kArrowName);
    engine::Sprite* arrow = picture("level/arrow.png");
    arrow->setName(kArrowName);
    // The target may sit inside the scaled bottom bar, so its anchor point goes through world
    // coordinates into the map's own. Adding its plain position would miss by the bar's offset and
    // scale. Without a target the arrow starts from (0, 0).
    const engine::Vec2 at = over ? convertToNodeSpace(over->convertToWorldSpaceAR(engine::Vec2::ZERO)) : engine::Vec2();
    arrow->setPosition(at + engine::Vec2(0, kArrowRise));
    addChild(arrow, kGuideZ);
    // The two halves cancel out, so the endless loop does not drift: the arrow goes from 200 above
    // the target down to 100 and back up in one second, squashed at the bottom and at normal scale
    // again at the top.
    arrow->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::Spawn::create(engine::MoveBy::create(kArrowHalfBob, engine::Vec2(0, -kArrowBob)),
                              engine::ScaleTo::create(kArrowHalfBob, 1.1f, 0.8f)),
        engine::Spawn::create(engine::MoveBy::create(kArrowHalfBob, engine::Vec2(0, kArrowBob)),
                              engine::ScaleTo::create(kArrowHalfBob, 1.0f)))));
}

void LevelScene::showUnlockTip()
{
    // Clears a tip still on the map, so that pressing again does not stack a second one over it.
    removeNamed(kUnlockTipName);
    engine::Node* tip = engine::CSLoader::createNode(kUnlockTipLayout);
    if (!tip) {
        platform::log("LevelScene: no layout %s; the unlock tip shows only its arrow", kUnlockTipLayout);
    } else {
        tip->setName(kUnlockTipName);
        // The tip rides 400 above the bar's centre, so it follows the bar's width-dependent
        // height: at a width of 1080 the bar is at 75 and the tip at 475.
        const float barY = bottomBar ? bottomBar->getPositionY() : 0;
        tip->setPosition(winSize.width / 2, barY + kTipRise);
        addChild(tip, kGuideZ);
        if (auto* text = layoutNode<engine::ui::Text>(tip, "Text_1_0", "LevelScene", kUnlockTipLayout)) {
            text->setString(MyUtils::getChinese("UI.xml", "UnlockTip"));
        }
        // This is the helper function that animates the tip, not the static popLayer flag; the
        // pop-up gate is left unchanged by the tip.
        MyUtils::popLayer(tip);
    }
    // Outside the layout check on purpose of the flow: the arrow to the puzzle button appears even
    // when the tip's layout could not be loaded.
    addGuideArrow(puzzleButton);
}

void LevelScene::hideUnlockTip()
{
    // Undoes showUnlockTip(). The arrow goes by its shared name, so a guide arrow placed by
    // another call of addGuideArrow() is taken away as well.
    removeNamed(kUnlockTipName);
    removeNamed(kArrowName);
}

bool LevelScene::switchWork(const std::string& name, int value)
{
    if (name == "littlegame") {
        littlegameAnswer(value);
    } else if (name == "showMarket") {
        marketAnswer(value);
    } else if (name == "pay_estimate") {
        payEstimateAnswer(value);
    } else if (name == "incentive_ad") {
        // Two conditions must hold: the remote switch says 1 and a map video is available.
        // Otherwise nothing is called and the map stays as it was.
        if (value == 1 && SDKUtil::hasVideo(SDKUtil::videoMap)) {
            hasVideo(true);
        }
    } else {
        platform::log("LevelScene: switch %s is not the map's; ignored", name.c_str());
    }
    return true;
}

void LevelScene::onEnter()
{
    engine::Layer::onEnter();
}

void LevelScene::onExit()
{
    engine::Layer::onExit();
    // The seconds left are saved along with the date and time of leaving; the number alone could
    // not tell how much time has passed since then.
    engine::PlayerStore::getInstance().setIntegerForKey("week-time", weekSecondsLeft);
    TimeRecorder::recordCurrentDate("WeekRecordDate");
    TimeRecorder::recordCurrentTime("WeekRecordTime");
}

void LevelScene::onKeyReleased(engine::KeyCode code, engine::Event*)
{
    // Nothing is closed while a prize is being shown. Otherwise each press takes one step: it
    // closes the first pop-up found in kBackOrder or, with none open, leaves for the start scene.
    if (code != engine::KeyCode::KEY_BACK || rewarding) {
        return;
    }
    // The pop-up is removed directly below, without going through its own close(), so the gate has
    // to be opened here or the bar buttons would stay blocked.
    popLayer = false;
    for (int tag : kBackOrder) {
        if (engine::Node* popup = getChildByTag(tag)) {
            platform::log("LevelScene: back key closes the pop-up with tag %d", tag);
            popup->removeFromParent();
            return;
        }
    }
    // Both flags are static and would outlive this scene; clearing them keeps a pending unlock or
    // next-level request from acting on a later visit to the map.
    unlockNew = false;
    playNext = false;
    engine::Director::getInstance()->replaceScene(StartScene::createScene());
}
