// The win pop-up: its records in setData, the double video and the roads on.
//
// setData writes the stars, the counters, the coins and the unlock, and the
// piece award comes last: it flushes what it writes, so its flush is the
// win's one flush; a win without a piece flushes itself. A kill before that
// point loses the whole win, never part of it.
#include "level/WinLayer.h"

#include "app/AudioUtils.h"
#include "app/JumpScene.h"
#include "app/LayoutNode.h"
#include "app/LifeSystem.h"
#include "app/MyUtils.h"
#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "app/TargetUtils.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/Actions.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/Timeline.h"
#include "engine/particles/Particles.h"
#include "engine/scene/Director.h"
#include "engine/scene/NotificationCenter.h"
#include "engine/scene/Sprite.h"
#include "engine/store/PlayerStore.h"
#include "level/GameScene.h"
#include "map/LevelScene.h"
#include "platform/Log.h"
#include "puzzle/LevelAward.h"
#include "puzzle/StoryLayer.h"

#include <algorithm>
#include <cstdio>

using engine::ui::Widget;

namespace {

constexpr const char* kPlot = "PLOT.xml";
// The double's coins start up and to the right of the centre and land on the
// reward label one after another.
constexpr float kCoinStartOffset = 200;
constexpr float kCoinFirstWait = 0.1f;
constexpr float kCoinGap = 0.3f;
constexpr float kCoinFlight = 1.0f;
constexpr float kBurstScale = 1.5f;
// The story's first line waits for the layer to be in place; each continue
// closes and opens the cover, and the next line comes while it is closed.
constexpr float kStoryFirstLine = 0.1f;
// Both story delays count from the tap on continue and add up: the cover starts at 0.1 s and the
// next line comes at 0.9 s.
constexpr float kStoryCoverDelay = 0.1f;
constexpr float kStoryLineDelay = 0.8f;

engine::PlayerStore& store()
{
    return engine::PlayerStore::getInstance();
}

std::string times(int n)
{
    char text[24];
    std::snprintf(text, sizeof text, "x%d", n);
    return text;
}

// A stored int read back inside [lo, hi]; a value outside is logged.
int readClamped(const std::string& key, int def, int lo, int hi)
{
    // The clamped value is only returned, never written back, so a stored value out of range stays
    // in the store and is logged at each read. A maxlevel of 0, for example, is read as 1.
    const int value = store().getIntegerForKey(key, def);
    if (value < lo || value > hi) {
        platform::log("WinLayer: stored \"%s\" %d is out of range, read as %d", key.c_str(), value,
                      std::clamp(value, lo, hi));
    }
    return std::clamp(value, lo, hi);
}

std::string starKey(int level)
{
    char key[32];
    std::snprintf(key, sizeof key, "lv-star-%d", level);
    return key;
}

// The named child of parent, or null with a log line naming the layout and the node.
template <class T>
T* findNode(engine::Node* parent, const char* name)
{
    return layoutNode<T>(parent, name, "WinLayer", WinLayer::kLayout);
}

} // namespace

// Undoes the addObserver of init, so that a video result arriving after the pop-up is gone is not
// delivered to it.
WinLayer::~WinLayer()
{
    engine::NotificationCenter::getInstance()->removeObserver(this, "VideoCallBack");
}

bool WinLayer::init()
{
    if (!BaseLayer::init()) {
        return false;
    }
    initUi();
    // A copy is needed because setData moves LevelScene::curLevel on when the win unlocks a level.
    // The star key, the unlock test and the first-story test all need the level that was won.
    levelWon = LevelScene::curLevel;
    // The life Play spent comes back with every win.
    LifeSystem::getInstance()->addLife(1);
    SDKUtil::finishLevel("normal", levelWon, 0);
    // Reported with the win, ahead of its records, and only when setData
    // will unlock the level after it (the win on the highest level).
    const int maxLevel = std::clamp(store().getIntegerForKey("maxlevel", 1), 1, TargetUtils::kLevelCount + 1);
    // This is the same test that setData makes before it raises "maxlevel", so init has to run
    // first. With maxlevel 7, a win of level 7 reports 8, and a replay of level 5 reports nothing.
    if (maxLevel <= levelWon && levelWon <= TargetUtils::kLevelCount) {
        SDKUtil::UnlockStage("normal", levelWon + 1);
    }
    engine::NotificationCenter::getInstance()->addObserver(this, &WinLayer::videoResult, "VideoCallBack");
    // The win asks for its interstitial with place value 1.
    SDKUtil::addInterstitialEvent(SDKUtil::interstitialDaily);
    return true;
}

void WinLayer::initUi()
{
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const engine::Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
    root = engine::CSLoader::createNode(kLayout);
    if (root) {
        addChild(root);
        root->setPosition(origin.x + visible.width / 2, origin.y + visible.height / 2);
        // The layout is scaled by width alone: a visible width of 1080 gives 1.5, whatever the
        // height.
        root->setScale(visible.width / 720);
        opening = engine::CSLoader::createTimeline(kLayout);
        root->runAction(opening);
        opening->gotoFrameAndPlay(0, kOpenEndFrame, false);
        opening->addFrameEndCallFunc(kOpenEndFrame, "finish", [this] {
            opened = true;
            if (btnNext) {
                btnNext->setTouchEnabled(true);
            }
            // The switch answer and the end of the opening can come in either order. If the answer
            // came first, doubleOffered is set and the button is enabled here; if it comes later,
            // hasVideo finds opened true and enables the button itself.
            if (btnDouble && doubleOffered) {
                btnDouble->setTouchEnabled(true);
            }
        });
    } else {
        platform::log("WinLayer: cannot load %s", kLayout);
    }
    btnNext = findNode<engine::ui::Button>(root, "btnNext");
    btnDouble = findNode<engine::ui::Button>(root, "btnDouble");
    rewardBG = findNode<engine::Node>(root, "rewardBG");
    rewardNum = findNode<engine::ui::Text>(rewardBG, "rewardNum");
    if (btnNext) {
        // Next takes no touch until the opening's last frame, so an early tap cannot leave while
        // the pop-up is still moving in.
        btnNext->setTouchEnabled(false);
        btnNext->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onNext(s, t); });
    }
    // The double stays out of sight until a video is known to be there.
    if (btnDouble) {
        btnDouble->setTouchEnabled(false);
        btnDouble->setVisible(false);
    }
    if (!btnNext) {
        platform::log("WinLayer: no way on, back to the map in %.0f s", kNoWayOutDelay);
        // Without the next button the player would be stuck here, so a timer leaves instead. It
        // sets the same leaving flag as onNext, which also stops a late double offer or tap from
        // acting.
        runAction(engine::Sequence::create(engine::DelayTime::create(kNoWayOutDelay), engine::CallFunc::create([this] {
                                               if (!leaving) {
                                                   leaving = true;
                                                   toMap();
                                               }
                                           })));
    }
}

// Expects init to have set levelWon. The old best and the old highest level are read before
// anything is written, because the reward, the unlock and the piece award are all worked out from
// the values before this win.
void WinLayer::setData(int stars, int)
{
    // A second call would read the stars just stored as the old best, so reward would fall to 0
    // and the label and the double would lose this win's amount.
    if (dataSet) {
        platform::log("WinLayer: the win was recorded already");
        return;
    }
    dataSet = true;
    if (stars < 0 || stars > 3) {
        platform::log("WinLayer: %d stars read as %d", stars, std::clamp(stars, 0, 3));
        stars = std::clamp(stars, 0, 3);
    }
    const int level = levelWon;
    const std::string key = starKey(level);
    const int best = readClamped(key, 0, 0, 3);
    const int maxLevel = readClamped("maxlevel", 1, 1, TargetUtils::kLevelCount + 1);

    // Only an improvement is stored; a replay with fewer stars leaves the record as it was.
    if (best < stars) {
        store().setIntegerForKey(key, stars);
    }
    store().setIntegerForKey("failTimes", 0);
    store().setIntegerForKey("rescueTimes", 0);

    // Only stars beyond the old best pay, one coin each: 3 stars over a best of 1 give 2, and an
    // equal result gives 0. Both values are clamped to 0..3, so the difference lies between -3 and
    // 3.
    reward = stars - best;
    PropSystem* wallet = PropSystem::getInstance();
    // A replay worse than the record shows x0 and takes nothing from the wallet.
    if (reward < 0) {
        showReward(0);
        withdrawDouble();
    } else {
        showReward(reward);
        wallet->coin += reward;
        SDKUtil::UMSaveProps("coin", wallet->coin, "stage", "");
        if (SDKUtil::isIncludeAd()) {
            // Set before the question goes out, so that an answer given during the isOpen call
            // itself is already accepted by switchWork.
            switchPending = true;
            SDKUtil::isOpen(this, &WinLayer::switchWork, "incentive_ad");
        } else {
            withdrawDouble();
        }
    }

    // The highest level won unlocks the next; 600 won unlocks the "all done" 601.
    if (maxLevel <= level && level <= TargetUtils::kLevelCount) {
        // With maxlevel 3, winning level 3 makes both curLevel and the stored value 4. A replay
        // skips this block and leaves curLevel on the replayed level, which is what close may then
        // start again.
        LevelScene::curLevel = level + 1;
        LevelScene::unlockNew = true;
        store().setIntegerForKey("maxlevel", LevelScene::curLevel);
    }

    // A replay of a level passed before (it was won with 0 stars) gives no piece.
    const bool firstWin = maxLevel <= level;
    // awardPiece is called only on a first win, and a result of 0 leaves the flush to SaveData.
    // Records added to setData belong above this line, or the win's flush will not cover them.
    if (!firstWin || awardPiece(level, best) == 0) {
        wallet->SaveData();
    }
}

// Called once by setData with the win's amount, then by each landing coin of the double with the
// running count.
void WinLayer::showReward(int n)
{
    if (rewardNum) {
        rewardNum->setString(times(n));
    }
}

void WinLayer::withdrawDouble()
{
    platform::log(" WinLayer::hasVideo");
    // Clearing the flag matters as much as hiding the button: the callback at the end of the
    // opening would otherwise enable its touch again.
    doubleOffered = false;
    if (btnDouble) {
        btnDouble->setTouchEnabled(false);
        btnDouble->setVisible(false);
    }
}

// Takes the answer to the question setData asked. One question allows one answer, and true means
// that the answer was used, even when it led to no offer.
bool WinLayer::switchWork(const std::string& name, int value)
{
    if (name != "incentive_ad") {
        return false;
    }
    if (!switchPending) {
        platform::log("WinLayer: \"incentive_ad\" answer not asked for, ignored");
        return false;
    }
    switchPending = false;
    if (value == 1 && SDKUtil::hasVideo(SDKUtil::videoWin)) {
        hasVideo(1);
    } else {
        withdrawDouble();
    }
    return true;
}

void WinLayer::hasVideo(int available)
{
    // The answer may come late: after the player has pressed next, or in a layout without the
    // button. Such an offer is withdrawn rather than shown.
    if (available != 1 || !btnDouble || doubleAsked || leaving) {
        withdrawDouble();
        return;
    }
    platform::log(" WinLayer::hasVideo");
    doubleOffered = true;
    btnDouble->setVisible(true);
    // Before the opening ends the button is visible but takes no touch; the frame callback in
    // initUi enables it.
    btnDouble->setTouchEnabled(opened);
    btnDouble->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onDouble(s, t); });
}

void WinLayer::onDouble(engine::Ref* sender, Widget::TouchEventType type)
{
    MyUtils::TouchCallBack2(sender, type);
    if (type != Widget::TouchEventType::ENDED || doubleAsked || leaving) {
        return;
    }
    // Set before playVideo so that a result arriving during that call counts as asked for. Nothing
    // resets it, so one win plays at most one double video.
    doubleAsked = true;
    doubleOffered = false;
    SDKUtil::playVideo(SDKUtil::videoWin);
    btnDouble->setTouchEnabled(false);
    btnDouble->setVisible(false);
}

void WinLayer::videoResult(engine::Ref*)
{
    // The "VideoCallBack" notification also announces videos of other places, such as the board's
    // offers, so the type decides whether this result belongs to the win.
    if (SDKUtil::getInstance()->videoType != SDKUtil::videoWin) {
        return;
    }
    if (!doubleAsked || doublePaid) {
        platform::log("WinLayer: double video result not asked for, nothing paid");
        return;
    }
    // Marked before paying, so a repeated notification for the same video adds nothing.
    doublePaid = true;
    AudioUtils::playSound("music/get_coin.mp3");
    PropSystem* wallet = PropSystem::getInstance();
    // This comes on top of the reward setData has already paid. A reward of 3 adds 6 here, 9 coins
    // in all for the win.
    wallet->coin += 2 * reward;
    SDKUtil::UMSaveProps("coin", wallet->coin, "reward", "");
    // The coins are paid and saved before the show starts, so leaving while they fly loses none of
    // them.
    wallet->SaveData();

    shownReward = reward;
    if (reward < 1 || !root) {
        return;
    }
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const engine::Vec2 target = rewardBG ? rewardBG->getPosition() : engine::Vec2(0, 0);
    for (int i = 0; i < 2 * reward; ++i) {
        engine::Sprite* coin = engine::Sprite::create(kCoin);
        if (!coin) {
            platform::log("WinLayer: no picture %s, the coins count up unseen", kCoin);
            // An empty sprite still runs the sequence below, and the label's count depends on that
            // sequence.
            coin = engine::Sprite::create();
        }
        coin->setPosition(visible.width * 0.5f + kCoinStartOffset, visible.height * 0.5f + kCoinStartOffset);
        root->addChild(coin);
        // Each landing raises the label by one from the amount already shown: with a reward of 3,
        // six coins take it from x3 to x9, matching what was paid.
        coin->runAction(engine::Sequence::create(
            engine::DelayTime::create(kCoinFirstWait + kCoinGap * static_cast<float>(i)),
            engine::EaseBackOut::create(engine::MoveTo::create(kCoinFlight, target)),
            engine::CallFunc::create([this] { showReward(++shownReward); }), engine::RemoveSelf::create()));
    }
}

void WinLayer::onNext(engine::Ref* sender, Widget::TouchEventType type)
{
    TouchCallBack(sender, type);
    if (type != Widget::TouchEventType::ENDED || leaving) {
        return;
    }
    // Shared with the fallback timer and the double's checks, so the pop-up is left once and no
    // video starts after that.
    leaving = true;
    btnNext->setTouchEnabled(false);
    if (btnDouble) {
        btnDouble->setTouchEnabled(false);
    }
    // Level 2 unlocked by this win: the first win of level 1 (a replay of
    // level 2 leaves curLevel at 2 too, and gets no story).
    if (levelWon == 1 && LevelScene::curLevel == 2) {
        playFirstStory();
    } else {
        // Also the way on for a replay of level 1: it unlocks nothing, so curLevel stays 1 and the
        // story test fails.
        close();
    }
}

void WinLayer::close()
{
    // The stored highest level, this win's unlock included, decides the way on, not the level just
    // won. A player past kStraightOnUpTo returns to the map even after replaying an early level.
    const int maxLevel = readClamped("maxlevel", 1, 1, TargetUtils::kLevelCount + 1);
    // The callback holds only the number and no pointer to this layer, so it does not depend on
    // the pop-up still existing when it runs.
    JumpScene::leaveUi(engine::CallFunc::create([maxLevel] {
        if (maxLevel > kStraightOnUpTo) {
            toMap();
        } else {
            startLevel(LevelScene::curLevel);
        }
    }));
}

void WinLayer::startLevel(int level)
{
    // Winning level 600 sets curLevel to 601, which has no level to play, so that case ends on the
    // map.
    if (level > TargetUtils::kLevelCount) {
        platform::log("WinLayer: level %d is past the last level, back to the map", level);
        toMap();
        return;
    }
    SDKUtil::startLevel("normal", level);
    engine::Director::getInstance()->replaceScene(GameScene::createScene());
}

void WinLayer::toMap()
{
    engine::Director::getInstance()->replaceScene(LevelScene::createScene());
}

// Shows three lines in turn and then starts level 2. The first comes by itself, two taps on
// continue bring the others, and a further tap or skip leaves. If the story cannot be created, the
// level starts at once.
void WinLayer::playFirstStory()
{
    auto leaveForLevel2 = [] {
        JumpScene::leaveUi(engine::CallFunc::create([] { startLevel(LevelScene::curLevel); }));
    };
    StoryLayer* story = StoryLayer::create();
    if (!story) {
        platform::log("WinLayer: no first story, level %d starts", LevelScene::curLevel);
        leaveForLevel2();
        return;
    }
    story->setPieceVisible(false);
    addChild(story, kStoryZ);
    story->setPosition(0, 0);

    engine::ui::Button* skip = story->btnSkip;
    engine::ui::Button* next = story->btnContinue;
    // Skip, and continue after the last line, leave once; both buttons are off from then on.
    auto leaveOnce = [skip, next, leaveForLevel2] {
        skip->setTouchEnabled(false);
        next->setTouchEnabled(false);
        leaveForLevel2();
    };
    // The listeners are attached in this delayed step, after the first line is shown, so a tap
    // before that does nothing.
    story->runAction(engine::Sequence::create(
        engine::DelayTime::create(kStoryFirstLine), engine::CallFunc::create([this, story, skip, next, leaveOnce] {
            story->getCloser();
            story->grandpaSays(MyUtils::getChinese(kPlot, "first_1"));
            skip->addTouchEventListener([leaveOnce](engine::Ref* s, Widget::TouchEventType t) {
                MyUtils::TouchCallBack(s, t);
                if (t == Widget::TouchEventType::ENDED) {
                    leaveOnce();
                }
            });
            next->addTouchEventListener([this, story, leaveOnce](engine::Ref*, Widget::TouchEventType t) {
                if (t != Widget::TouchEventType::ENDED) {
                    return;
                }
                // n is the step before this tap: 0 brings "first_2", 1 brings "first_3", and from
                // 2 on the story is left.
                const int n = story->step++;
                if (n >= 2) {
                    leaveOnce();
                    return;
                }
                auto line = n == 0 ? engine::CallFunc::create([story] {
                    story->resetBG();
                    story->setBg("story/3.jpg");
                    story->asideSays(MyUtils::getChinese(kPlot, "first_2"));
                })
                                   : engine::CallFunc::create([story] {
                                         // Brings back the piece that was hidden when the story
                                         // was created; it belongs to this last line.
                                         story->setPieceVisible(true);
                                         story->setBg("BG/1.jpg");
                                         story->destroyletter();
                                         story->catSays(MyUtils::getChinese(kPlot, "first_3"));
                                     });
                runAction(engine::Sequence::create(engine::DelayTime::create(kStoryCoverDelay),
                                                   engine::CallFunc::create([] { JumpScene::leaveAndEnter(); }),
                                                   engine::DelayTime::create(kStoryLineDelay), line));
            });
        })));
}

// Plays two copies of the burst on the same point, which is in the layout's own coordinates. They
// remove themselves when finished, and if the effect cannot be created nothing is shown.
void WinLayer::shake(const engine::Vec2& point)
{
    if (!root) {
        return;
    }
    for (int i = 0; i < 2; ++i) {
        if (auto* burst = engine::ParticleSystemQuad::create(kBurst)) {
            burst->setPosition(point);
            burst->setScale(kBurstScale);
            burst->setAutoRemoveOnFinish(true);
            root->addChild(burst, kBurstZ);
        }
    }
}
