// The map scene: what its set-up resets, the picture behind it, the bottom
// bar's buttons by level with their pictures, badges and first-time bursts,
// Play's lock and tip, the native icon slot, the week keys saved on leaving,
// and the back key's order of pop-ups before the title.
#include "support/MapSceneFixture.h"

#include "app/StartScene.h"
#include "app/TimeManager.h"
#include "engine/ui/Text.h"
#include "engine/scene/Sprite.h"
#include "level/PlayLayer.h"
#include "map/DailyLayer.h"
#include "map/SpinLayer.h"
#include "puzzle/PuzzleLayer.h"

#include <ostream>

namespace {

using MapScene = MapSceneTest;

// Play's state shows in its normal picture, which is how the tests tell the plain, hard and
// switched-off looks apart.
const std::string& pictureOf(engine::ui::Button* b)
{
    return b->getNormalRenderer()->getPictureName();
}

// The child of node showing `picture`, or null.
engine::Sprite* childPicture(engine::Node* node, const std::string& picture)
{
    // Looks at direct children and returns the first match; the cast skips labels and other nodes
    // that are not sprites.
    for (engine::Node* c : node->getChildren()) {
        auto* s = dynamic_cast<engine::Sprite*>(c);
        if (s && s->getPictureName() == picture) {
            return s;
        }
    }
    return nullptr;
}

// The first-time burst: a child behind the button, turning.
engine::Node* burstOf(engine::Node* button)
{
    for (engine::Node* c : button->getChildren()) {
        // The z-order alone could match a still child behind the button, so a running action is
        // required too. A burst whose actions have ended no longer counts.
        if (c->getLocalZOrder() == -1 && c->getNumberOfRunningActions() > 0) {
            return c;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- set-up

TEST_F(MapScene, SetUpEndsAnyRunAndClearsTheFlagsItOwns)
{
    // The flags start at the opposite of what is expected afterwards, so a reset that was left out
    // cannot pass by chance.
    Carnival::m_isPlay = true;
    Carnival::m_playNext = true;
    GameScene::g_sceneType = 1;
    LevelScene::popLayer = true;
    LevelScene::rewarding = true;
    openAt(12);
    EXPECT_EQ(LevelScene::myLevelScene, map);
    EXPECT_FALSE(Carnival::m_isPlay);
    EXPECT_FALSE(Carnival::m_playNext);
    EXPECT_EQ(GameScene::g_sceneType, 0);
    EXPECT_EQ(GameScene::myGameScene, nullptr);
    EXPECT_FALSE(LevelScene::rewarding);
    EXPECT_EQ(LevelScene::curLevel, 12);
    EXPECT_EQ(map->maxLevel, 12);
    EXPECT_EQ(map->pieceLevels[0], 6);
    // The list is indexed from 0 and runs beyond the playable levels: entry 95 is 599, the last
    // one checked below the limit of 600, while entry 127 is 999.
    EXPECT_EQ(map->pieceLevels[95], 599);
    EXPECT_EQ(map->pieceLevels[127], 999);
    // A fresh store shows five lives: the lives service filled "life" first.
    EXPECT_EQ(store().getIntegerForKey("life", -1), 5);
}

TEST_F(MapScene, ANewLevelHoldsThePopUpsForItsUnlock)
{
    // Set before the map opens, because set-up consumes it: it is lowered again while popLayer is
    // raised and Play stops taking touches.
    LevelScene::unlockNew = true;
    openAt(12);
    EXPECT_FALSE(LevelScene::unlockNew);
    EXPECT_TRUE(LevelScene::popLayer);
    EXPECT_FALSE(map->playButton->isTouchEnabled());
    // The queue waits for the unlock's end, which runs it.
    wait(0.15);
    EXPECT_EQ(popup(LevelScene::kTagPlay), nullptr);
    // The daily button is visible from level 6, so at level 12 it is the raised popLayer, not a
    // hidden button, that makes this tap do nothing.
    tap(map->dailyButton);
    EXPECT_EQ(popup(LevelScene::kTagDaily), nullptr);
}

TEST_F(MapScene, StoredLevelAndPictureAreReadWithinTheirRanges)
{
    // The level is clamped to 1..601, where 601 means that level 600 has been passed: -7 becomes 1
    // and 9999 becomes 601.
    struct Case {
        int stored;
        int level;
    } levels[] = {{1, 1}, {0, 1}, {-7, 1}, {600, 600}, {601, 601}, {9999, 601}};
    for (const Case& c : levels) {
        openAt(c.stored);
        EXPECT_EQ(LevelScene::curLevel, c.level) << c.stored;
        EXPECT_EQ(map->maxLevel, c.level) << c.stored;
    }

    // Indexes 1 to 8 name their own picture and 9 keeps picture 8. Other values fall back to
    // picture 1 instead of the nearest one, so 10 gives BG/1.jpg.
    struct Picture {
        int index;
        const char* shown;
    } pictures[] = {{1, "BG/1.jpg"}, {3, "BG/3.jpg"}, {8, "BG/8.jpg"}, {9, "BG/8.jpg"},
                    {0, "BG/1.jpg"}, {10, "BG/1.jpg"}, {-2, "BG/1.jpg"}};
    for (const Picture& p : pictures) {
        store().setIntegerForKey("PuzzleIndex", p.index);
        openAt(3);
        engine::Sprite* bg = nullptr;
        for (engine::Node* c : map->getChildren()) {
            // The background is found by its z-order, and bg stays null if the node there is not a
            // sprite, which the assertion below then reports.
            if (c->getLocalZOrder() == LevelScene::kBackgroundZ) {
                bg = dynamic_cast<engine::Sprite*>(c);
            }
        }
        ASSERT_NE(bg, nullptr) << p.index;
        EXPECT_EQ(bg->getPictureName(), p.shown) << p.index;
        EXPECT_EQ(bg->getPosition(), engine::Vec2(360, 640)) << p.index;
    }
}

// ---------------------------------------------------------------- bottom bar

TEST_F(MapScene, BottomButtonsShowByLevelWithAOneTimeBurst)
{
    struct Case {
        int level;
        bool daily, puzzle, spin;
    } cases[] = {{5, false, false, false}, {6, true, false, false}, {7, true, true, false}, {8, true, true, true}};
    // The levels must rise, since the same store serves them all: level 6 uses up the daily
    // button's first showing and level 8 the wheel's, which the checks after the loop rely on.
    for (const Case& c : cases) {
        openAt(c.level);
        EXPECT_EQ(map->dailyButton->isVisible(), c.daily) << c.level;
        EXPECT_EQ(map->puzzleButton->isVisible(), c.puzzle) << c.level;
        EXPECT_EQ(map->spinButton->isVisible(), c.spin) << c.level;
        EXPECT_TRUE(map->playButton->isVisible()) << c.level;
    }
    // Levels 6 and 8 showed each button for the first time, with its burst.
    EXPECT_FALSE(store().getBoolForKey("first-show-daily", true));
    EXPECT_FALSE(store().getBoolForKey("first-show-spin", true));
    openAt(8);
    EXPECT_EQ(burstOf(map->dailyButton), nullptr);
    EXPECT_EQ(burstOf(map->spinButton), nullptr);

    // Arming the keys again brings both bursts back at level 9, so a burst depends on its key and
    // not on reaching the exact level that reveals the button.
    store().setBoolForKey("first-show-daily", true);
    store().setBoolForKey("first-show-spin", true);
    openAt(9);
    engine::Node* daily = burstOf(map->dailyButton);
    engine::Node* spin = burstOf(map->spinButton);
    ASSERT_NE(daily, nullptr);
    ASSERT_NE(spin, nullptr);
    EXPECT_FLOAT_EQ(daily->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(spin->getScale(), 1.3f);
    // By 4.35 s the burst has faded out and stopped at 300 degrees; it is still a child of the
    // button, merely invisible.
    wait(4.35);
    EXPECT_EQ(daily->getOpacity(), 0);
    EXPECT_NEAR(daily->getRotation(), 300, 0.01);
}

TEST_F(MapScene, ButtonsSitOnTheBarAtTheirPlaces)
{
    openAt(9);
    EXPECT_EQ(map->bottomBar->getParent(), map);
    EXPECT_EQ(map->bottomBar->getLocalZOrder(), 19);
    EXPECT_EQ(map->bottomBar->getPosition(), engine::Vec2(360, 50));
    // Play's place follows the bar's width, 2 left of its middle, while the other three have fixed
    // x values.
    const float barMiddle = map->bottomBar->getContentSize().width / 2;
    struct Place {
        engine::ui::Button* button;
        engine::Vec2 at;
    } places[] = {{map->puzzleButton, {650, 210}},
                  {map->playButton, {barMiddle - 2, 210}},
                  {map->dailyButton, {200, 210}},
                  {map->spinButton, {520, 210}}};
    // The positions are in the bar's own space, as the bar is the parent. With the bar itself
    // placed at y 50 on the map, they are not map coordinates.
    for (const Place& p : places) {
        EXPECT_EQ(p.button->getParent(), map->bottomBar);
        EXPECT_EQ(p.button->getLocalZOrder(), 2);
        EXPECT_EQ(p.button->getPosition(), p.at);
    }
}

TEST_F(MapScene, PlayShowsTheLevelItsHardPictureAndThePieceIcon)
{
    // The four levels cover each pairing of the two traits: 3 is plain, 5 is hard, 16 has a piece
    // to win and 10 is both hard and has a piece.
    struct Case {
        int level;
        const char* picture;
        bool piece;
    } cases[] = {{3, "level/playButton1.png", false},
                 {5, "level/playButton2.png", false},
                 {16, "level/playButton1.png", true},
                 {10, "level/playButton2.png", true}};
    for (const Case& c : cases) {
        openAt(c.level);
        EXPECT_EQ(pictureOf(map->playButton), c.picture) << c.level;
        EXPECT_EQ(map->levelLabel->getString(), std::to_string(c.level)) << c.level;
        EXPECT_FLOAT_EQ(map->levelLabel->getFontSize(), 72) << c.level;
        engine::Sprite* piece = childPicture(map->playButton, "story/piece.png");
        EXPECT_EQ(piece != nullptr, c.piece) << c.level;
        if (piece) {
            EXPECT_FLOAT_EQ(piece->getScale(), 0.75f);
        }
        EXPECT_FALSE(map->playLocked) << c.level;
    }
}

TEST_F(MapScene, PastTheLastLevelPlayIsComingSoonAndDoesNothing)
{
    // The carnival button's one-time spotlight was seen on an earlier visit.
    store().setBoolForKey("first-jiannianhua", false);
    openAt(601);
    EXPECT_EQ(pictureOf(map->playButton), "level/playButtonOff.png");
    EXPECT_EQ(map->levelLabel->getString(), "Coming soon");
    EXPECT_FLOAT_EQ(map->levelLabel->getFontSize(), 36);
    EXPECT_TRUE(map->playLocked);
    wait(1.0);
    // No spotlight and no tip: there is no picture left to finish.
    EXPECT_EQ(named("grade_clip"), nullptr);
    EXPECT_FALSE(store().getBoolForKey("firstShowUnlockTip", false));
    // With the flag down, what keeps Play shut in the steps below is its lock, not a pop-up that
    // is thought to be open.
    EXPECT_FALSE(LevelScene::popLayer);
    // Held down and not yet released, since a locked Play shows its tip during the hold. Here even
    // the hold must show nothing.
    press(map->playButton);
    EXPECT_EQ(named("unlockTip"), nullptr);
    EXPECT_EQ(named("arrow"), nullptr);
    release(map->playButton);
    wait(0.3);
    EXPECT_EQ(popup(LevelScene::kTagPlay), nullptr);
    EXPECT_FALSE(LevelScene::popLayer);
}

TEST_F(MapScene, LockedPlayShowsTheUnlockTipOnlyWhileHeld)
{
    // Below the first booster unlock, so the pre-level pop-up leaves nothing behind.
    openAt(12);
    // Gives the queue time to open the pre-level pop-up by itself. It is then removed and its flag
    // lowered by hand, so that from here on the lock alone can hold Play back.
    wait(1.0);
    ASSERT_NE(popup(LevelScene::kTagPlay), nullptr);
    popup(LevelScene::kTagPlay)->removeFromParent();
    LevelScene::popLayer = false;
    // Locks Play directly, without storing a piece string that would lead to it.
    map->lockPlay();
    EXPECT_EQ(pictureOf(map->playButton), "level/playButtonOff.png");

    press(map->playButton);
    engine::Node* tip = named("unlockTip");
    engine::Node* arrow = named("arrow");
    ASSERT_NE(tip, nullptr);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(tip->getLocalZOrder(), 9999);
    EXPECT_EQ(arrow->getLocalZOrder(), 9999);
    // The height is the bar's y of 50 plus 400.
    EXPECT_EQ(tip->getPosition(), engine::Vec2(360, 50 + 400));
    const engine::Vec2 puzzle = map->convertToNodeSpace(map->puzzleButton->convertToWorldSpaceAR(engine::Vec2::ZERO));
    EXPECT_FLOAT_EQ(arrow->getPositionX(), puzzle.x);
    // The arrow bobs, so its height gets a tolerance of 10 while its x must match.
    EXPECT_NEAR(arrow->getPositionY(), puzzle.y + 200, 10);
    auto* text = dynamic_cast<engine::ui::Text*>(tip->getChildByName("Text_1_0"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "Finish the picture puzzle to unlock new levels!");
    wait(0.5);
    EXPECT_NE(named("unlockTip"), nullptr);

    release(map->playButton);
    // Checked with no frame in between: the release itself takes the tip and the arrow down.
    EXPECT_EQ(named("unlockTip"), nullptr);
    EXPECT_EQ(named("arrow"), nullptr);
    // Leaves time for a pop-up that a release might open late; letting go of a locked Play must
    // not count as a tap.
    wait(0.3);
    EXPECT_EQ(popup(LevelScene::kTagPlay), nullptr);
    EXPECT_FALSE(LevelScene::popLayer);
}

TEST_F(MapScene, DailyAndWheelBadgesFollowTodaysRewards)
{
    openAt(9);
    engine::Node* daily = map->dailyButton->getChildByName("dailytishi");
    engine::Node* spin = map->spinButton->getChildByName("spintishi");
    ASSERT_NE(daily, nullptr);
    ASSERT_NE(spin, nullptr);
    EXPECT_TRUE(daily->isVisible());
    EXPECT_EQ(daily->getLocalZOrder(), 2);
    const engine::Size s = map->dailyButton->getContentSize();
    EXPECT_EQ(daily->getPosition(), engine::Vec2(s.width * 0.85f, s.height * 0.85f));
    // No spin taken today: both spins ready and the countdown strip hidden.
    EXPECT_TRUE(map->freeSpinReady);
    EXPECT_TRUE(map->videoSpinReady);
    ASSERT_NE(map->spinCountdownLabel, nullptr);
    EXPECT_FALSE(map->spinCountdownLabel->getParent()->isVisible());

    // Marks the daily reward and both spins as taken today. This has to come before the map is
    // opened again, as the checks that follow read the newly opened map.
    TimeRecorder::recordCurrentDate("Daily_Reward_Last_Date");
    TimeManager::instance->saveSpinDay();
    TimeManager::instance->saveSpinTime();
    openAt(9);
    EXPECT_FALSE(map->dailyButton->getChildByName("dailytishi")->isVisible());
    EXPECT_FALSE(map->freeSpinReady);
    EXPECT_FALSE(map->videoSpinReady);
    // The label sits inside the countdown strip, so it is the parent's visibility that tells
    // whether the strip is shown.
    EXPECT_TRUE(map->spinCountdownLabel->getParent()->isVisible());
}

TEST_F(MapScene, PuzzleBadgeIsHiddenWithNoLoosePiece)
{
    openAt(9);
    ASSERT_NE(map->pieceBadgeLabel, nullptr);
    EXPECT_EQ(map->pieceBadgeLabel->getString(), std::to_string(LevelScene::unplacedPieces));
    // The label's parent is the badge. It is compared with the live count, so the rule under test
    // is that it shows from 1 loose piece upwards and hides at 0.
    EXPECT_EQ(map->pieceBadgeLabel->getParent()->isVisible(), LevelScene::unplacedPieces >= 1);
}

TEST_F(MapScene, NativeIconSlotAsksForItsPictureOnlyWithAds)
{
    openAt(3);
    engine::Node* slot = map->getChildByTag(100);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot, map->nativeAdButton);
    EXPECT_EQ(slot->getLocalZOrder(), 2);
    EXPECT_EQ(slot->getPosition(), engine::Vec2(720 - 90, 450));
    EXPECT_EQ(calls("getNativeIconAdUrl").size(), 1u);

    configure([](platform::JavaSideConfig& c) { c.includeAd = false; });
    // Without clearing the journal, the request made by the first opening would still be listed
    // and the final check for no calls would fail.
    platform::JavaSide::clearJournal();
    platform::LogCapture log;
    openAt(3);
    // Without ads the slot is not built at all, rather than left empty or hidden, and
    // nativeAdButton is null.
    EXPECT_EQ(map->getChildByTag(100), nullptr);
    EXPECT_EQ(map->nativeAdButton, nullptr);
    EXPECT_TRUE(log.contains("getNativeIconAdUrl failed because isIncludeAd is false"));
    EXPECT_TRUE(calls("getNativeIconAdUrl").empty());
}

// ---------------------------------------------------------------- taps

TEST_F(MapScene, ButtonsOpenTheirPopUpsOnceAndConsumeTheQueueFlag)
{
    // Level 9 is high enough for the daily, puzzle and wheel buttons to be visible, so each can be
    // tapped.
    openAt(9);
    wait(1.0);
    ASSERT_NE(popup(LevelScene::kTagPlay), nullptr);
    popup(LevelScene::kTagPlay)->removeFromParent();
    LevelScene::popLayer = false;

    struct Case {
        engine::ui::Button* button;
        int tag;
        // The queue's request for this pop-up, or null where the test has none to check. A tap
        // must lower it, or the queue could open the same pop-up again later.
        bool* flag;
    } cases[] = {{map->dailyButton, LevelScene::kTagDaily, &LevelScene::popDaily},
                 {map->spinButton, LevelScene::kTagSpin, &LevelScene::popSpin},
                 {map->puzzleButton, LevelScene::kTagPuzzle, nullptr},
                 {map->playButton, LevelScene::kTagPlay, nullptr}};
    // While the flag says a pop-up is up, no button opens anything.
    LevelScene::popLayer = true;
    for (const Case& c : cases) {
        tap(c.button);
        EXPECT_EQ(popup(c.tag), nullptr) << c.tag;
    }
    LevelScene::popLayer = false;
    for (const Case& c : cases) {
        if (c.flag) {
            *c.flag = true;
        }
        // The first tap raises popLayer, which must turn the second one away; otherwise two layers
        // with the same tag would be counted.
        doubleTap(c.button);
        step();
        EXPECT_EQ(popups(c.tag), 1u) << c.tag;
        EXPECT_EQ(popup(c.tag)->getLocalZOrder(), 500) << c.tag;
        EXPECT_TRUE(LevelScene::popLayer) << c.tag;
        if (c.flag) {
            EXPECT_FALSE(*c.flag) << c.tag;
        }
        // Removed and lowered by hand, because a flag left up would block the next button in the
        // list.
        popup(c.tag)->removeFromParent();
        LevelScene::popLayer = false;
    }
}

TEST_F(MapScene, PuzzleAndPlayTapsTakeTheGuideArrowDown)
{
    // The map is opened anew for each button, since the first tap has already taken the arrow down
    // and left a pop-up open.
    for (bool viaPlay : {false, true}) {
        openAt(9);
        wait(1.0);
        popup(LevelScene::kTagPlay)->removeFromParent();
        LevelScene::popLayer = false;
        map->addGuideArrow(map->playButton);
        ASSERT_NE(named("arrow"), nullptr);
        tap(viaPlay ? map->playButton : map->puzzleButton);
        EXPECT_EQ(named("arrow"), nullptr) << viaPlay;
        EXPECT_NE(popup(viaPlay ? LevelScene::kTagPlay : LevelScene::kTagPuzzle), nullptr) << viaPlay;
    }
}

TEST_F(MapScene, APopUpThatCannotBeBuiltLeavesTheButtonsWorking)
{
    openAt(9);
    wait(1.0);
    popup(LevelScene::kTagPlay)->removeFromParent();
    LevelScene::popLayer = false;
    // The puzzle screen's layout is missing from the pack now.
    const std::filesystem::path empty = makeTempDir("map-no-layouts");
    // Swapped after the map is built, so just the puzzle screen lacks its layout. The real root is
    // restored straight after the tap, before the expectations and before the daily pop-up needs
    // its own assets.
    engine::FileUtils::getInstance().setAssetRoot(empty.string());
    platform::LogCapture log;
    tap(map->puzzleButton);
    engine::FileUtils::getInstance().setAssetRoot(PRALINOR_SOURCE_DIR "/assets");
    std::filesystem::remove_all(empty);
    EXPECT_EQ(popup(LevelScene::kTagPuzzle), nullptr);
    EXPECT_FALSE(LevelScene::popLayer);
    EXPECT_TRUE(log.contains("LevelScene: the puzzle screen could not be built"));
    // The failed attempt must not leave popLayer raised; if it did, this tap would be ignored like
    // any tap under an open pop-up.
    tap(map->dailyButton);
    EXPECT_NE(popup(LevelScene::kTagDaily), nullptr);
}

// ---------------------------------------------------------------- leaving

TEST_F(MapScene, LeavingSavesTheWeekCountdownWithTodaysDateAndTime)
{
    openAt(30);
    // A recognisable value set by hand, so the stored countdown can only match if it was taken
    // from this field on leaving.
    map->weekSecondsLeft = 4321;
    // The clock is set after the map opened, so the saved date and time are those of leaving, not
    // of arriving.
    setClock("2026-03-02 11:30:15");
    director()->replaceScene(engine::Scene::create());
    step();
    EXPECT_EQ(store().getIntegerForKey("week-time", 0), 4321);
    // The date is the year followed by the three-digit day of the year: 2 March 2026 is day 31 +
    // 28 + 2 = 61, hence 2026061. The time is seconds since midnight, 41415 for 11:30:15.
    EXPECT_EQ(store().getIntegerForKey("WeekRecordDate", 0), 2026061);
    EXPECT_EQ(store().getIntegerForKey("WeekRecordTime", 0), 11 * 3600 + 30 * 60 + 15);
    EXPECT_EQ(LevelScene::myLevelScene, nullptr);
}

// ---------------------------------------------------------------- back key

TEST_F(MapScene, BackKeyClosesOnePopUpInTagOrderThenGoesToTheTitle)
{
    openAt(3);
    wait(1.0);
    popup(LevelScene::kTagPlay)->removeFromParent();
    // The order in which the back key looks for tags, one per press. It is not numeric: 10000
    // comes seventh. Plain nodes suffice, which shows that the key goes by tag and not by type.
    const int order[] = {10001, 10004, 10003, 10002, 10005, 10007, 10000, 10008, 10009};
    // Added in the reverse order, so the order found is the key's own.
    for (int i = 8; i >= 0; --i) {
        map->addChild(engine::Node::create(), 500, order[i]);
    }
    for (int tag : order) {
        // Raised before each press to show that closing a pop-up also lowers it, which gives the
        // map's buttons back to the player.
        LevelScene::popLayer = true;
        EXPECT_NE(popup(tag), nullptr) << tag;
        backKey();
        EXPECT_EQ(popup(tag), nullptr) << tag;
        EXPECT_FALSE(LevelScene::popLayer) << tag;
        EXPECT_EQ(LevelScene::myLevelScene, map) << tag;
    }
    // Nothing more to close: the title, at once and without the cover.
    LevelScene::unlockNew = true;
    // Both flags are raised so that leaving for the title can be seen to clear them; left up, they
    // would carry over to the next visit to the map.
    LevelScene::playNext = true;
    backKey();
    step();
    engine::Scene* running = director()->getRunningScene();
    ASSERT_NE(running, nullptr);
    ASSERT_EQ(childrenOf<StartScene>(running).size(), 1u);
    EXPECT_FALSE(LevelScene::unlockNew);
    EXPECT_FALSE(LevelScene::playNext);
    EXPECT_EQ(LevelScene::myLevelScene, nullptr);
}

TEST_F(MapScene, BackKeyWaitsForARewardDisplay)
{
    openAt(3);
    wait(1.0);
    ASSERT_NE(popup(LevelScene::kTagPlay), nullptr);
    LevelScene::rewarding = true;
    // During a reward display the press is swallowed whole: the pop-up stays and popLayer stays
    // up. Once rewarding is lowered, the same key closes it.
    backKey();
    EXPECT_NE(popup(LevelScene::kTagPlay), nullptr);
    EXPECT_TRUE(LevelScene::popLayer);
    LevelScene::rewarding = false;
    backKey();
    EXPECT_EQ(popup(LevelScene::kTagPlay), nullptr);
    // A pop-up closed by the back key starts no queue run.
    wait(0.5);
    EXPECT_EQ(popup(LevelScene::kTagPlay), nullptr);
    EXPECT_FALSE(LevelScene::popLayer);
}

} // namespace
