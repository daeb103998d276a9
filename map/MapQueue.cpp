// The map's pop-up queue: what is due as the map opens, and one pop-up per run.
//
// checkPopLayer decides once per map which pop-ups are due and keeps them in
// LevelScene's static flags; each run of initPopLayer shows the first one due,
// and the close of that pop-up starts the next run. An opening holds popLayer
// from the moment the queue decides on it, so nothing else opens during its
// 0.1 s wait; only the pre-level pop-up tests the flag at the wait's end.
#include "map/LevelScene.h"

#include "app/SDKUtil.h"
#include "app/TimeRecorder.h"
#include "engine/actions/Actions.h"
#include "engine/particles/Particles.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/store/PlayerStore.h"
#include "engine/ui/Button.h"
#include "level/PlayLayer.h"
#include "map/DailyLayer.h"
#include "map/RateLayer.h"
#include "map/SpinLayer.h"
#include "map/WeekReward.h"
#include "platform/Log.h"
#include "puzzle/PuzzleProgress.h"

#include <algorithm>
#include <cstdio>

namespace {

// The level whose first visit points at Play instead of opening it.
constexpr int kGuideLevel = 6;
// A weekend goal is reached by beating the challenge's start level plus these.
constexpr int kWeekGoal1 = 5;
// With a challenge started at level 20, the test level > startLevel + 16 first passes at level 37,
// once level 36 is beaten.
constexpr int kWeekGoal2 = 16;
constexpr int kSaturday = 6;
constexpr int kSunday = 0;
constexpr float kWeekStarsScale = 1.12f;
// A negative order draws the stars behind the button they are attached to.
constexpr int kWeekStarsZ = -1;

constexpr float kSpotAlphaIn = 0.1f;
constexpr uint8_t kSpotAlpha = 150;
constexpr float kSpotHold = 2.0f;
constexpr float kSpotFadeOut = 0.2f;
constexpr float kSpotDarkScale = 2.0f;
constexpr float kSpotStartScale = 16;
constexpr float kSpotShrink = 0.6f;
constexpr float kSpotStencilHold = 1.0f;
constexpr float kSpotStencilFade = 0.2f;
constexpr float kSpotAlphaThreshold = 0.5f;
// The tip follows once the dark layer has faded out.
constexpr float kSpotSeconds = kSpotAlphaIn + kSpotHold + kSpotFadeOut;

engine::PlayerStore& store()
{
    return engine::PlayerStore::getInstance();
}

bool listed(const int (&levels)[7], int level)
{
    return std::find(std::begin(levels), std::end(levels), level) != std::end(levels);
}

// These factories go to openQueued as plain function pointers, so a layer is built when the wait
// ends and not when the queue picks it.
engine::Node* makeDaily()
{
    return DailyLayer::create();
}
engine::Node* makeSpin()
{
    return SpinLayer::create();
}
engine::Node* makeRate()
{
    return RateLayer::create();
}
engine::Node* makeWeek()
{
    return WeekReward::create();
}

} // namespace

void LevelScene::checkPopLayer()
{
    // Daily reward: not yet seen today, or not yet claimed after a lost level.
    if (!TimeRecorder::isSameDate("Daily_Open_Last_Date") && maxLevel >= kDailyLevel) {
        popDaily = true;
    }
    if (tryPopDaily && !TimeRecorder::isSameDate("Daily_Reward_Last_Date") && maxLevel >= kDailyLevel) {
        // The try is spent only when it makes the reward due; if the date or level test fails, it
        // stays set for a later check.
        tryPopDaily = false;
        popDaily = true;
    }

    // Prize wheel: every visit while the wheel is new, and after a lost level while a spin is ready.
    if (maxLevel == kSpinLevel) {
        popSpin = true;
    }
    if (tryPopSpin && (freeSpinReady || videoSpinReady) && maxLevel >= kSpinLevel + 1) {
        popSpin = true;
        tryPopSpin = false;
    }

    // Rate prompt: each listed level is asked once, shown or not.
    for (int i = 0; i < static_cast<int>(std::size(kRateLevels)); ++i) {
        if (curLevel != kRateLevels[i]) {
            continue;
        }
        char key[24];
        // The key number is the list index plus 2, so the first listed level uses NeedPopRate2.
        // The keys are stored, so reordering kRateLevels would tie old answers to other levels.
        std::snprintf(key, sizeof key, "NeedPopRate%d", i + 2);
        if (!store().getBoolForKey("has_aready_rate", false) && !store().getBoolForKey(key, false)) {
            popRate = true;
            store().setBoolForKey(key, true);
        }
    }

    // Weekend challenge.
    const int level = readMaxLevel();
    // Outside the challenge's level range the stored challenge is left untouched and popWeek keeps
    // its value.
    if (level < kWeekFirstLevel || level > kWeekLastLevel) {
        if (weekButton) {
            weekButton->setVisible(false);
        }
        return;
    }
    // A start level of 0 means that no challenge is running.
    int startLevel = store().getIntegerForKey("week-level", 0);
    // Time left is the stored remainder minus the time since it was recorded, widened first so
    // that the subtraction cannot overflow an int.
    const long long left = static_cast<long long>(store().getIntegerForKey("week-time", 0)) -
                           TimeRecorder::getDiscrepantSeconds("WeekRecordDate", "WeekRecordTime");
    // The upper bound catches a clock that was set back: an elapsed time of -3600 on a full
    // remainder gives kWeekSeconds + 3600, which counts as expired.
    if (left >= 1 && left <= kWeekSeconds) {
        weekSecondsLeft = static_cast<int>(left);
    } else {
        weekSecondsLeft = 0;
        startLevel = 0;
    }
    const bool goal1Taken = store().getBoolForKey("week-reward1", false);
    const bool goal2Taken = store().getBoolForKey("week-reward2", false);
    const int day = TimeRecorder::getCurrentDayOfWeek();
    // A challenge still running keeps its start level through the weekend; only an absent or
    // expired one is replaced.
    if (startLevel == 0 && (day == kSaturday || day == kSunday)) {
        startLevel = level;
        weekSecondsLeft = kWeekSeconds;
        // The goal flags are reset in the store only. The copies read above may be stale, which
        // does no harm below: level equals startLevel here, so neither goal test can pass.
        store().setIntegerForKey("week-level", startLevel);
        store().setIntegerForKey("week-time", kWeekSeconds);
        store().setBoolForKey("week-reward1", false);
        store().setBoolForKey("week-reward2", false);
        // The countdown runs from now even if the map never exits cleanly.
        TimeRecorder::recordCurrentDate("WeekRecordDate");
        TimeRecorder::recordCurrentTime("WeekRecordTime");
        popWeek = true;
        platform::log("LevelScene: a weekend challenge starts at level %d", startLevel);
    } else if ((goal2Taken || weekSecondsLeft < 1) && weekButton) {
        weekButton->setVisible(false);
    }
    if (!weekButton) {
        return;
    }
    engine::ParticleSystemQuad* stars = engine::ParticleSystemQuad::create("lizi/box_star.plist");
    const engine::Size size = weekButton->getContentSize();
    stars->setPosition(size.width / 2, size.height / 2);
    stars->setScale(kWeekStarsScale);
    weekButton->addChild(stars, kWeekStarsZ);
    // The visibility test matters for an expired challenge: its startLevel is 0, so level 40 would
    // pass 40 > 0 + 5, but its button was hidden above.
    if (weekButton->isVisible() &&
        ((level > startLevel + kWeekGoal1 && !goal1Taken) || (level > startLevel + kWeekGoal2 && !goal2Taken))) {
        popWeek = true;
    }
}

// Takes one branch per run, in fixed priority. Most branches clear their flag before opening, so
// the next run moves on; the wheel and the rate prompt keep theirs until the answer to isOpen
// arrives.
void LevelScene::initPopLayer()
{
    if (checkTotalPieces() >= PuzzleProgress::kPiecesPerPicture || curLevel > kLastLevel) {
        lockPlay();
    } else if (firstQueuePass && !gameLose && listed(kQuietLevels, curLevel)) {
        // The flags of whatever is due stay set, so those pop-ups wait for the next run.
        firstQueuePass = false;
        platform::log("LevelScene: level %d opens quietly; nothing is shown", curLevel);
        return;
    }

    if (popDaily) {
        popDaily = false;
        openQueued(kTagDaily, "daily reward", true, makeDaily);
    } else if (popSpin) {
        askLittlegame(true);
    } else if (popPuzzle) {
        popPuzzle = false;
        if (newPiecesIndex < 1 || newPiecesIndex > PuzzleProgress::kPiecesPerPicture) {
            platform::log("LevelScene: won piece %d is not one of 1..%d; no reveal", newPiecesIndex,
                          PuzzleProgress::kPiecesPerPicture);
            // popPuzzle is already false, so this nested run falls through to the later branches
            // and cannot loop.
            initPopLayer();
            return;
        }
        // claimPiece ends this hold: it clears popLayer on the first piece's level and otherwise
        // passes it on to the puzzle screen.
        popLayer = true;
        getNewPiece();
        if (checkTotalPieces() >= PuzzleProgress::kPiecesPerPicture) {
            lockPlay();
        }
    } else if (popRate) {
        ++marketAsked;
        SDKUtil::isOpen(this, &LevelScene::switchWork, "showMarket");
    } else if (popWeek) {
        popWeek = false;
        openQueued(kTagOffer, "weekend challenge", false, makeWeek);
    } else if (!playLocked) {
        // The wait is an action of the map itself, so it stops when the map goes and does not call
        // into a dead scene.
        runAction(engine::Sequence::create(engine::DelayTime::create(kQueueDelay),
                                           engine::CallFunc::create([this] { openPreLevelOrGuide(); })));
    } else if (curLevel <= kLastLevel && !store().getBoolForKey("firstShowUnlockTip", false)) {
        // Past the last level there is no picture left to finish: no tip.
        store().setBoolForKey("firstShowUnlockTip", true);
        popLayer = true;
        showUnlockSpotlight();
    }
}

void LevelScene::askLittlegame(bool forQueue)
{
    // Recorded before the call, so the entry is there even if the answer comes back at once.
    littlegameAsked.push_back(forQueue);
    SDKUtil::isOpen(this, &LevelScene::switchWork, "littlegame");
}

// Answers carry no sender, so they are matched to questions in the order asked. With [false, true]
// pending, the first answer settles only the wheel button and the second may open the wheel.
void LevelScene::littlegameAnswer(int value)
{
    if (littlegameAsked.empty()) {
        platform::log("LevelScene: littlegame=%d was not asked for; ignored", value);
        return;
    }
    const bool forQueue = littlegameAsked.front();
    littlegameAsked.erase(littlegameAsked.begin());
    if (value != 1) {
        // A no to either question drops the wheel: a queue question answered later stops at the
        // popSpin test, even with a yes.
        popSpin = false;
        if (spinButton) {
            spinButton->setVisible(false);
        }
        return;
    }
    // The question asked as the map opens only decides the wheel button.
    if (!forQueue || !popSpin) {
        return;
    }
    popSpin = false;
    openQueued(kTagSpin, "prize wheel", true, makeSpin);
}

void LevelScene::marketAnswer(int value)
{
    if (marketAsked < 1) {
        platform::log("LevelScene: showMarket=%d was not asked for; ignored", value);
        return;
    }
    --marketAsked;
    // The first answer uses up popRate. If two runs asked before it came, marketAsked is 2, the
    // first yes opens the prompt and the second finds nothing due.
    const bool due = popRate;
    popRate = false;
    if (value == 1 && due) {
        openQueued(kTagRate, "rate prompt", false, makeRate);
    }
}

// Claims the map, waits kQueueDelay, then builds and adds the pop-up. The pointer what is kept
// through the wait, so pass a string literal or other text that outlives it.
void LevelScene::openQueued(int tag, const char* what, bool clearRewarding, engine::Node* (*make)())
{
    popLayer = true;
    runAction(engine::Sequence::create(
        engine::DelayTime::create(kQueueDelay), engine::CallFunc::create([this, tag, what, clearRewarding, make] {
            // The same pop-up may have been opened another way during the wait. popLayer stays
            // set, because that pop-up is still on the map.
            if (getChildByTag(tag)) {
                platform::log("LevelScene: a pop-up with tag %d is already on the map; the %s does not open", tag,
                              what);
                return;
            }
            if (clearRewarding) {
                rewarding = false;
            }
            engine::Node* popup = make();
            if (!popup) {
                platform::log("LevelScene: the %s could not be built; the queue goes on", what);
                // The caller cleared the due flag before coming here, so the new run goes on to
                // the next pop-up and does not retry this one.
                popLayer = false;
                initPopLayer();
                return;
            }
            addChild(popup, kPopupZ, tag);
            // Set again in case something that ended during the wait, such as the unlock in
            // changeBtnPlay, cleared it.
            popLayer = true;
        })));
}

void LevelScene::openPreLevelOrGuide()
{
    if (curLevel == kGuideLevel && store().getBoolForKey("firstGuidePlayLayer", true)) {
        // Cleared before the arrow appears, so the guide shows once and the next run on this level
        // opens the pre-level pop-up.
        store().setBoolForKey("firstGuidePlayLayer", false);
        showPlayGuide();
        return;
    }
    if (popLayer) {
        return;
    }
    PlayLayer* play = PlayLayer::create();
    if (!play) {
        platform::log("LevelScene: the pre-level pop-up could not be built");
        return;
    }
    addChild(play, kPopupZ, kTagPlay);
    popLayer = true;
}

void LevelScene::showPlayGuide()
{
    addGuideArrow(playButton);
    // The reference keeps the arrow's memory valid through the wait, so its parent can still be
    // checked after a tap has removed it.
    engine::RefPtr<engine::Node> arrow(getChildByName(kArrowName));
    runAction(engine::Sequence::create(engine::DelayTime::create(kGuideSeconds), engine::CallFunc::create([this, arrow] {
                                           // A tap on Play took the arrow down and owns popLayer now.
                                           if (arrow.get() && arrow->getParent() == this) {
                                               arrow->removeFromParent();
                                               popLayer = false;
                                           }
                                       })));
}

void LevelScene::showUnlockSpotlight()
{
    // The zero vector in anchor-relative space is Play's anchor point, converted here into map
    // coordinates. Without a Play button the spotlight falls on the map's origin.
    const engine::Vec2 at =
        playButton ? convertToNodeSpace(playButton->convertToWorldSpaceAR(engine::Vec2::ZERO)) : engine::Vec2();
    engine::Sprite* stencil = mapPicture(kPlayOffPicture);
    stencil->setPosition(at);
    // The hole starts at 16 times the picture's size and closes in on Play within 0.6 s.
    stencil->setScale(kSpotStartScale);
    stencil->runAction(engine::Sequence::create(engine::ScaleTo::create(kSpotShrink, 1.0f),
                                                engine::DelayTime::create(kSpotStencilHold),
                                                engine::FadeOut::create(kSpotStencilFade)));
    engine::ClippingNode* clip = engine::ClippingNode::create(stencil);
    // Inverted clipping draws the dark layer outside the stencil's shape, which leaves Play as the
    // lit hole.
    clip->setInverted(true);
    clip->setAlphaThreshold(kSpotAlphaThreshold);
    clip->setName(kSpotlightName);
    addChild(clip, kSpotlightZ);

    engine::LayerColor* dark = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    dark->setScale(kSpotDarkScale);
    clip->addChild(dark);
    dark->runAction(engine::Sequence::create(engine::FadeTo::create(kSpotAlphaIn, kSpotAlpha),
                                             engine::DelayTime::create(kSpotHold),
                                             engine::FadeOut::create(kSpotFadeOut), engine::RemoveSelf::create()));

    // Removes the clipping node at 2.3 s, just as the dark layer has faded, then keeps the tip up
    // for kGuideSeconds. popLayer is held until the tip is hidden, and the queue is not run again.
    runAction(engine::Sequence::create(engine::DelayTime::create(kSpotSeconds), engine::CallFunc::create([this] {
                                           removeNamed(kSpotlightName);
                                           showUnlockTip();
                                       }),
                                       engine::DelayTime::create(kGuideSeconds), engine::CallFunc::create([this] {
                                           hideUnlockTip();
                                           popLayer = false;
                                       })));
}
