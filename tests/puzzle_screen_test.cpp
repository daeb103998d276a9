/*
 * Drives the puzzle screen over a running map scene with queued touches and stepped time, then
 * checks pieces, slot pictures, progress bar, sounds, log and saved string. Tests start from a
 * string with one character per piece: 0 is not owned, 1 is owned and loose, 2 is placed. A drop
 * on the right slot turns a 1 into a 2 after a flip, so time is stepped between the drop and the
 * check. slotAt() and slotPicture() count from 1, while pieces, loosePieces and selectedPiece
 * count from 0.
 */
#include "support/PuzzleScreenFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using engine::Vec2;

TEST_F(PuzzleScreenTest, OpensOnTheMapWithTheWonPiecesHeapedHighestOnTop)
{
    // One placed and three loose pieces make four owned. The bar counts placed pieces alone, so 1
    // of 16 gives 6.25 percent.
    ASSERT_TRUE(open("2110000000000001"));
    EXPECT_EQ(map->getChildByTag(PuzzleLayer::kTag), screen);
    EXPECT_EQ(screen->getLocalZOrder(), PuzzleLayer::kZ);
    EXPECT_EQ(screen->ownedCount, 4);
    EXPECT_FLOAT_EQ(screen->placedCount, 1);
    EXPECT_EQ(slotPicture(1), "PuzzleLayer/1/unlocked/1.png");
    EXPECT_EQ(slotPicture(2), "PuzzleLayer/unlockingWrong/2.png");
    // Zero-based indexes of pieces 2, 3 and 16. Piece 1 is placed, so it has no loose node.
    const std::vector<int> loose = {1, 2, 15};
    for (int i = 0; i < 16; ++i) {
        const bool won = std::find(loose.begin(), loose.end(), i) != loose.end();
        ASSERT_EQ(screen->loosePieces[i] != nullptr, won) << "piece " << i + 1;
        if (won) {
            EXPECT_EQ(screen->loosePieces[i]->getPosition(), centre());
            EXPECT_EQ(screen->loosePieces[i]->getLocalZOrder(), PuzzleLayer::kLooseZ);
        }
    }
    // Piece 16 is drawn on top of pieces 2 and 3: added last at the same z.
    const auto& kids = screen->board->getChildren();
    // Gives a node's index in the board's child list, where at equal z a later child is drawn over
    // an earlier one.
    auto at = [&](engine::Node* n) { return std::find(kids.begin(), kids.end(), n) - kids.begin(); };
    EXPECT_GT(at(screen->loosePieces[15]), at(screen->loosePieces[2]));
    EXPECT_GT(at(screen->loosePieces[2]), at(screen->loosePieces[1]));
    EXPECT_FLOAT_EQ(screen->progressBar->getPercentage(), 6.25f);
    EXPECT_EQ(sounds("music/enterpuzzle.mp3"), 1u);
}

TEST_F(PuzzleScreenTest, ATouchOnTheHeapPicksTheHighestPieceAndClicksOncePerPieceHit)
{
    ASSERT_TRUE(open("0100100000100000"));
    engine::AudioEngine::getInstance()->clearJournal();
    press(centre());
    EXPECT_EQ(screen->selectedPiece, 10);
    // Pieces 2, 5 and 11 all lie under the touch, so three clicks sound although one piece, index
    // 10, is taken.
    EXPECT_EQ(sounds("music/piececlick.mp3"), 3u);
    move(centre() + Vec2(5, 5));
    EXPECT_EQ(screen->loosePieces[10]->getPosition(), centre() + Vec2(5, 5));
    EXPECT_EQ(screen->loosePieces[4]->getPosition(), centre());
}

TEST_F(PuzzleScreenTest, ASecondFingerTakesNothingWhileOneDrags)
{
    ASSERT_TRUE(open("1000000000000001"));
    press(centre());
    ASSERT_EQ(screen->selectedPiece, 15);
    // Carries piece 16 to slot 9, so that the second finger can touch it there.
    move(slotAt(9));
    // The second finger has its own id and tries a whole drag, from the held piece to its right
    // slot. Were it accepted, piece 16 would be placed here.
    director()->queueTouchBegan(1, world(slotAt(9)));
    director()->stepFrame();
    director()->queueTouchMoved(1, world(slotAt(16)));
    director()->queueTouchEnded(1, world(slotAt(16)));
    director()->stepFrame();
    step(1);
    EXPECT_EQ(screen->pieces[15], '1');
    EXPECT_EQ(screen->loosePieces[15]->getPosition(), slotAt(9));
    EXPECT_EQ(screen->selectedPiece, 15);
    move(slotAt(16));
    release(slotAt(16));
    step(2);
    EXPECT_EQ(screen->pieces[15], '2') << "the first finger still places it";
    // Piece 1 still lies in the centre, so index 0 is the expected pick.
    press(centre());
    EXPECT_EQ(screen->selectedPiece, 0) << "the finger is free again";
}

TEST_F(PuzzleScreenTest, OnlyThePiecesOwnSlotLightsUnderIt)
{
    ASSERT_TRUE(open("0000100000000000"));
    press(centre());
    // Piece 5 is now over slot 6: neither that slot nor its own may light.
    move(slotAt(6));
    EXPECT_EQ(slotPicture(6), "PuzzleLayer/unlockingWrong/6.png");
    EXPECT_EQ(slotPicture(5), "PuzzleLayer/unlockingWrong/5.png");
    move(slotAt(5));
    EXPECT_EQ(slotPicture(5), "PuzzleLayer/unlockingRight/5.png");
    // 80 points is more than half the slot's 140, so this is outside and the light must go out
    // again.
    move(slotAt(5) + Vec2(80, 0));
    EXPECT_EQ(slotPicture(5), "PuzzleLayer/unlockingWrong/5.png");
}

// The slot's hit rectangle starts at its picture's lower left corner and stops
// 37 points short of its top and right edges.
TEST_F(PuzzleScreenTest, ADropPlacesOnlyInsideTheOwnSlotsRectangle)
{
    struct Case {
        const char* what;
        Vec2 offset; // from the slot's centre; the slot is 140 points
        int slot;
        bool placed;
    };
    // Measured from the centre, the slot accepts offsets from -70 to 33 on both axes, since 70 -
    // 37 = 33. So -69 is inside, while 60 is still on the picture yet refused.
    const Case cases[] = {
        {"centre of its own slot", {0, 0}, 3, true},
        {"just inside the lower left corner", {-69, -69}, 3, true},
        {"below the top edge, in the dead band", {0, 60}, 3, false},
        {"left of the right edge, in the dead band", {60, 0}, 3, false},
        {"another piece's slot", {0, 0}, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(open("0010000000000000"));
        const Vec2 to = slotAt(c.slot) + c.offset;
        drag(centre(), to);
        step(1);
        EXPECT_EQ(screen->pieces[2] == '2', c.placed);
        // Placing sets the entry to null, while a refused piece keeps its node.
        EXPECT_EQ(screen->loosePieces[2] == nullptr, c.placed);
        if (!c.placed) {
            EXPECT_EQ(screen->loosePieces[2]->getPosition(), to) << "stays where it was dropped";
            EXPECT_EQ(slotPicture(3), "PuzzleLayer/unlockingWrong/3.png") << "the slot goes back to unlit";
        }
        // The next case opens a screen of its own, so the old scene and the pending objects are
        // let go first.
        director()->reset();
        engine::AutoreleasePool::getInstance().clear();
    }
}

TEST_F(PuzzleScreenTest, PlacingFlipsJumpsAdvancesTheBarAndSavesAtOnce)
{
    ASSERT_TRUE(open("1100000000000000"));
    // The count belongs to the class: set through the map here, read back through LevelScene
    // below.
    map->unplacedPieces = 2;
    engine::Label* badge = engine::Label::create();
    // The label needs a parent because the badge is shown and hidden through that parent, which is
    // what the visibility checks read.
    engine::Node* badgeBox = engine::Node::create();
    badgeBox->addChild(badge);
    map->addChild(badgeBox);
    map->pieceBadgeLabel = badge;
    store().setIntegerForKey("maxlevel", 6);
    // Cleared after the set-up, so that the interstitial counted below comes from the placing.
    platform::JavaSide::clearJournal();

    drag(centre(), slotAt(2));
    EXPECT_TRUE(screen->busy);
    // The flip passes through a negative X scale, which mirrors the piece. By 0.6 s after the drop
    // it counts as placed and is saved.
    step(0.15f);
    EXPECT_LT(screen->loosePieces[1]->getScaleX(), 0) << "mid flip";
    step(0.45f);
    EXPECT_EQ(screen->pieces[1], '2');
    EXPECT_EQ(slotPicture(2), "PuzzleLayer/1/unlocked/2.png");
    EXPECT_EQ(onDisk("PiecesInf"), "1200000000000000") << "saved at the placing";
    EXPECT_EQ(LevelScene::unplacedPieces, 1);
    EXPECT_EQ(badge->getString(), "1");
    EXPECT_TRUE(badgeBox->isVisible());
    EXPECT_EQ(interstitials(), 1u);
    EXPECT_TRUE(screen->busy) << "until the gift check";
    // Brings the time since the drop to 1.8 s, by which the screen takes touches again.
    step(1.2f);
    EXPECT_FALSE(screen->busy);
    EXPECT_FLOAT_EQ(screen->progressBar->getPercentage(), 6.25f);

    // Two of 16 placed makes 12.5 percent, and the unplaced count falls from 1 to 0.
    drag(centre(), slotAt(1));
    step(2);
    EXPECT_EQ(onDisk("PiecesInf"), "2200000000000000");
    EXPECT_FLOAT_EQ(screen->progressBar->getPercentage(), 12.5f);
    EXPECT_FALSE(badgeBox->isVisible()) << "the last unplaced piece hides the badge";
}

TEST_F(PuzzleScreenTest, ATouchOffThePiecesTakesNothingAndClearsTheSelection)
{
    ASSERT_TRUE(open("1000000000000000"));
    drag(centre(), slotAt(9));
    ASSERT_EQ(screen->loosePieces[0]->getPosition(), slotAt(9));
    // A touch on an empty spot must reset the selection to -1. If index 0 stayed selected, the
    // move and release on slot 1 would place the piece.
    press(slotAt(16));
    EXPECT_EQ(screen->selectedPiece, -1);
    move(slotAt(1));
    release(slotAt(1));
    step(1);
    EXPECT_EQ(screen->pieces[0], '1') << "an old piece is not dragged";
    EXPECT_EQ(screen->loosePieces[0]->getPosition(), slotAt(9));
    drag(slotAt(9), slotAt(1));
    step(1);
    EXPECT_EQ(screen->pieces[0], '2') << "picked up where it was dropped";
}

TEST_F(PuzzleScreenTest, TheFirstOpeningGuidesAndAFailedDropSnapsBack)
{
    // The false leaves the first-show flag unset, which starts the guide. Opening then stores the
    // flag itself.
    ASSERT_TRUE(open("0001000000000000", false));
    EXPECT_TRUE(screen->guideActive);
    EXPECT_TRUE(store().getBoolForKey(PuzzleLayer::kFirstShowKey, false));
    ASSERT_TRUE(screen->board->getChildByName("hand"));
    // During the guide a miss sends the piece back to the centre. Without the guide it stays where
    // it was dropped.
    drag(centre(), slotAt(12));
    EXPECT_EQ(screen->loosePieces[3]->getPosition(), centre());
    drag(centre(), slotAt(4));
    step(1);
    EXPECT_EQ(screen->board->getChildByName("hand"), nullptr);
    EXPECT_FALSE(screen->closeButton->isTouchEnabled()) << "closed until the tour ends";
    // Close is still off 8 s after the drop and on at 9 s, when the arrow is there too.
    step(7);
    EXPECT_FALSE(screen->closeButton->isTouchEnabled()) << "the three previews first";
    step(1);
    EXPECT_TRUE(screen->closeButton->isTouchEnabled());
    EXPECT_TRUE(screen->getChildByName("arrow"));
}

TEST_F(PuzzleScreenTest, CloseWaitsWhileBusyThenPopsOutIntoTheQueue)
{
    ASSERT_TRUE(open("0100000000000000"));
    LevelScene::playNext = false;
    drag(centre(), slotAt(2));
    const Vec2 close = screen->closeButton->getPosition();
    // Comes straight after the drop, while the flip still keeps the screen busy.
    press(close);
    release(close);
    step(0.3f);
    EXPECT_TRUE(map->getChildByTag(PuzzleLayer::kTag)) << "busy: close does nothing";
    // By 1.8 s after the drop the screen is no longer busy, so the same press now closes it.
    step(1.5f);
    press(close);
    release(close);
    step(0.5f);
    EXPECT_EQ(map->getChildByTag(PuzzleLayer::kTag), nullptr);
    // The close cleared the flag and ran the queue: with nothing else due,
    // its next run opened the pre-level pop-up, which holds the flag now.
    EXPECT_NE(map->getChildByTag(LevelScene::kTagPlay), nullptr);
    EXPECT_TRUE(LevelScene::popLayer);
    EXPECT_EQ(onDisk("PiecesInf"), "0200000000000000");
}

TEST_F(PuzzleScreenTest, CloseAfterAWinAsksForAnInterstitialAtFourOrEightOwned)
{
    struct Case {
        const char* pieces;
        bool playNext;
        size_t asked;
    };
    // Loose and placed pieces both count as owned, so 2222 and 1111 make 8. Five owned asks for
    // nothing, and neither does four when playNext is false.
    const Case cases[] = {
        {"1111000000000000", true, 1},
        {"2222111100000000", true, 1},
        {"1111100000000000", true, 0},
        {"1111000000000000", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pieces);
        store().setIntegerForKey("maxlevel", 6);
        store().setBoolForKey(PuzzleProgress::giftKey(1, 1), true); // no gift opens over the close
        ASSERT_TRUE(open(c.pieces));
        // Set between the opening and the close, because the close depends on it and must leave it
        // false.
        LevelScene::playNext = c.playNext;
        platform::JavaSide::clearJournal();
        const Vec2 close = screen->closeButton->getPosition();
        press(close);
        release(close);
        step(0.5f);
        EXPECT_EQ(interstitials(), c.asked);
        EXPECT_FALSE(LevelScene::playNext);
        director()->reset();
        engine::AutoreleasePool::getInstance().clear();
    }
}

TEST_F(PuzzleScreenTest, BadStoredPiecesAreRepairedLoggedAndSavedBack)
{
    struct Case {
        const char* stored;
        const char* read;
    };
    // A short string is padded with 0, an unknown character becomes 0 in its place and a long
    // string is cut to 16. So 1x2? is read as 1020.
    const Case cases[] = {
        {"", "0000000000000000"},
        {"12", "1200000000000000"},
        {"1x2?000000000000", "1020000000000000"},
        {"22222222222222221111", "2222222222222222"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        platform::LogCapture log;
        ASSERT_TRUE(open(c.stored));
        EXPECT_EQ(std::string(screen->pieces), c.read);
        EXPECT_EQ(onDisk("PiecesInf"), c.read);
        EXPECT_TRUE(log.contains("PiecesInf"));
        director()->reset();
        engine::AutoreleasePool::getInstance().clear();
    }
}

TEST_F(PuzzleScreenTest, NothingIsDraggedBeforeTheFirstGiftCheck)
{
    // Built by hand, since a screen from open() already takes touches and this test needs the busy
    // time before that.
    store().setStringForKey("PiecesInf", "0100000000000000");
    store().setBoolForKey(PuzzleLayer::kFirstShowKey, true);
    director()->runWithScene(LevelScene::createScene());
    director()->stepFrame();
    screen = PuzzleLayer::create();
    LevelScene::myLevelScene->addChild(screen, PuzzleLayer::kZ, PuzzleLayer::kTag);
    director()->stepFrame();
    EXPECT_TRUE(screen->busy);
    press(centre());
    EXPECT_EQ(screen->selectedPiece, -1);
    // Ends the refused touch, so that the next press starts a new one.
    release(centre());
    step(0.6f);
    EXPECT_FALSE(screen->busy);
    press(centre());
    EXPECT_EQ(screen->selectedPiece, 1);
}

TEST_F(PuzzleScreenTest, WithNoLoosePieceTheGuidesHandStaysAndTheTourOpensClose)
{
    ASSERT_TRUE(open("0000000000000000", false));
    for (int n = 1; n <= 16; ++n) {
        EXPECT_EQ(slotPicture(n), "PuzzleLayer/unlockingWrong/" + std::to_string(n) + ".png");
        EXPECT_EQ(screen->loosePieces[n - 1], nullptr);
    }
    EXPECT_FLOAT_EQ(screen->progressBar->getPercentage(), 0);
    engine::Node* hand = screen->board->getChildByName("hand");
    ASSERT_TRUE(hand);
    EXPECT_EQ(hand->getPosition(), centre());
    EXPECT_EQ(hand->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(screen->closeButton->isTouchEnabled());
    const Vec2 close = screen->closeButton->getPosition();
    press(close);
    release(close);
    step(0.5f);
    EXPECT_TRUE(map->getChildByTag(PuzzleLayer::kTag)) << "close is off during the tour";
    // Without a piece to drop the tour goes on by itself, and 7.5 s of steps are enough to turn
    // close on.
    step(7);
    EXPECT_TRUE(screen->closeButton->isTouchEnabled());
    ASSERT_TRUE(screen->getChildByName("arrow"));
    step(4.1f);
    EXPECT_EQ(screen->getChildByName("arrow"), nullptr);
}

TEST_F(PuzzleScreenTest, RemovalWithTheMapSavesWithoutTheQueue)
{
    ASSERT_TRUE(open("0100000000000000"));
    drag(centre(), slotAt(2));
    step(0.65f);
    // Overwrites the save made at the placing, so the 2 found afterwards can come from the removal
    // alone.
    store().setStringForKey("PiecesInf", "0000000000000000");
    screen->removeFromParent();
    EXPECT_EQ(onDisk("PiecesInf"), "0200000000000000");
    EXPECT_TRUE(LevelScene::popLayer) << "only the close runs the queue";
}

// A pack with the layout and no pictures at all: every picture is logged and
// the screen still builds and closes.
TEST_F(PuzzleScreenTest, MissingPicturesAreLoggedAndTheScreenStillWorks)
{
    namespace fs = std::filesystem;
    fs::create_directories(m_dir / "pack/csb");
    fs::copy_file(kPuzzlePack + "/csb/PuzzleLayer.csb", m_dir / "pack/csb/PuzzleLayer.csb");
    engine::FileUtils::getInstance().setAssetRoot((m_dir / "pack").string());
    platform::LogCapture log;
    // Piece 1 is placed so that its unlocked picture is asked for and its absence logged.
    ASSERT_TRUE(open("2000000000000000"));
    EXPECT_TRUE(log.contains("PuzzleLayer/progress.png"));
    EXPECT_TRUE(log.contains("PuzzleLayer/1/unlocked/1.png"));
    const Vec2 close = screen->closeButton->getPosition();
    press(close);
    release(close);
    step(0.5f);
    EXPECT_EQ(map->getChildByTag(PuzzleLayer::kTag), nullptr);
    // The asset root is held by a shared instance and would otherwise still point at the bare pack
    // in later tests.
    engine::FileUtils::getInstance().setAssetRoot(kPuzzlePack);
}

TEST_F(PuzzleScreenTest, AMissingLayoutGivesNoScreenAndALogLine)
{
    engine::FileUtils::getInstance().setAssetRoot(m_dir.string());
    platform::LogCapture log;
    EXPECT_EQ(open("1000000000000000"), nullptr);
    EXPECT_TRUE(log.contains("csb/PuzzleLayer.csb"));
    engine::FileUtils::getInstance().setAssetRoot(kPuzzlePack);
}

TEST_F(PuzzleScreenTest, TheBarsRiderFollowsTheFillAndRampsAtTheEnds)
{
    ASSERT_TRUE(open("0000000000000000"));
    struct Case {
        float percent;
        float sx, sy;
    };
    // Full scale is 0.2 by 0.5. The rider has half of that 1.8 percent away from either end, and
    // shrinks to 0.01 at the ends, not to zero.
    const Case cases[] = {
        {0, 0.01f, 0.01f}, {1.8f, 0.1f, 0.25f}, {50, 0.2f, 0.5f}, {98.2f, 0.1f, 0.25f}, {100, 0.01f, 0.01f},
    };
    for (const Case& c : cases) {
        // A fill action still running could change the percentage again, so it is stopped before
        // the value is set.
        screen->progressBar->stopAllActions();
        screen->progressBar->setPercentage(c.percent);
        screen->update(0.05f);
        EXPECT_NEAR(screen->barParticle->getScaleX(), c.sx, 1e-4) << c.percent;
        EXPECT_NEAR(screen->barParticle->getScaleY(), c.sy, 1e-4) << c.percent;
        // The rider sits on the edge of the fill: at 50 percent that is half the bar's width.
        EXPECT_NEAR(screen->barParticle->getPositionX(), c.percent / 100 * screen->progressBar->getContentSize().width,
                    1e-3);
    }
}

} // namespace
