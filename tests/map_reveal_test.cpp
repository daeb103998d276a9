// The won piece's reveal on the map (its timings, the claim, the flight into
// the puzzle button, the puzzle screen or the first guide), the two piece
// counters, and the unlock animation of a newly reached level on Play.
#include "support/MapIdleFixture.h"

#include "engine/particles/Particles.h"
#include "puzzle/PuzzleLayer.h"

#include <ostream>

namespace {

using engine::Vec2;

// ---------------------------------------------------------------- counters

struct CountCase {
    // Becomes the generated test's suffix through the lambda below, so it must be unique in the
    // list and hold just letters, digits or underscores.
    const char* name;
    const char* stored; // "PiecesInf"; null: never stored
    // Counts the '1' characters, pieces won but not yet placed; total adds the '2' characters to
    // them. "1122" gives 2 and 4.
    int unfinished;
    int total;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failing case would be shown as the struct's raw bytes.
void PrintTo(const CountCase& c, std::ostream* os)
{
    *os << c.name;
}

class PieceCountTest : public MapIdleTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(PieceCountTest, CountsWonAndUnplacedPiecesOfTheFirstSixteen)
{
    const CountCase& c = GetParam();
    if (c.stored) {
        setPieces(c.stored);
    }
    EXPECT_EQ(map->checkUnfinishedPieces(), c.unfinished);
    EXPECT_EQ(map->checkTotalPieces(), c.total);
}

// The long value has sixteen '1' and then four '2', so reading on past the sixteenth would give a
// total of 20. In "1x2?000000000000" the 'x' and '?' add to neither count, which leaves one '1'
// and one '2': 1 unfinished, 2 in total.
INSTANTIATE_TEST_SUITE_P(
    Stored, PieceCountTest,
    ::testing::Values(CountCase{"Absent", nullptr, 0, 0}, CountCase{"FourWonFourPlaced", "1111222200000000", 4, 8},
                      CountCase{"AllPlaced", "2222222222222222", 0, 16},
                      CountCase{"ShortCountsTheMissingAsNotWon", "1122", 2, 4},
                      CountCase{"LongReadsTheFirstSixteen", "11111111111111112222", 16, 16},
                      CountCase{"OddCharactersReadAsNotWon", "1x2?000000000000", 1, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MapIdleTest, CountersOnlyReadAShortStoredValue)
{
    setPieces("1122");
    // Flushing the short string first lets the last two checks tell a counter that pads the value
    // in memory from one that also writes it to storage.
    flush();
    EXPECT_EQ(map->checkTotalPieces(), 4);
    EXPECT_EQ(map->checkUnfinishedPieces(), 2);
    EXPECT_EQ(engine::PlayerStore::getInstance().getStringForKey("PiecesInf"), "1122");
    EXPECT_EQ(storedValue(storePath, "PiecesInf"), "1122") << "nothing written, nothing flushed";
}

// ---------------------------------------------------------------- the reveal

class RevealTest : public MapIdleTest {
protected:
    // As the queue starts it: the piece is already stored as won.
    void reveal(int level, int piece, const std::string& pieces = "0000100000000000")
    {
        // Pieces are numbered from 1, so the default string, with its '1' at index 4, stores piece
        // 5. The picture shown follows newPiecesIndex, not this string.
        setPieces(pieces);
        LevelScene::curLevel = level;
        LevelScene::newPiecesIndex = piece;
        map->getNewPiece();
        // Set after getNewPiece(), so it overwrites whatever the call left in the flag. A skipped
        // reveal therefore has to free the map in a later step, not inside the call.
        LevelScene::popLayer = true;
        vis = director()->getVisibleSize();
    }
    // Claims as soon as the button takes touches.
    void claim()
    {
        // The button is still growing and deaf to touches at 0.2 s and takes them by 0.42 s, so
        // 0.45 s is just late enough for the tap to count.
        wait(0.45);
        // A failed ASSERT leaves just this helper, not the test that called it; here it keeps the
        // lines below from using a null button.
        ASSERT_NE(map->claimButton, nullptr);
        ASSERT_TRUE(map->claimButton->isTouchEnabled());
        tap(map->claimButton);
    }
    // Filled by reveal(), so positions worked out from it mean something only after that call.
    engine::Size vis;
};

// The waits add up, so each block looks at one moment counted from the start of the reveal: 0.2,
// 0.42, 0.52, 0.92, 1.0 and 1.52 s. Changing one wait shifts all the checks after it.
TEST_F(RevealTest, ShowsCurtainLightEffectPieceHaloAndClaimOnTheirTimings)
{
    reveal(10, 5);
    const float w = vis.width, h = vis.height;

    engine::ui::Layout* curtain = map->revealCurtain;
    ASSERT_NE(curtain, nullptr);
    EXPECT_EQ(curtain->getParent(), map);
    EXPECT_EQ(curtain->getLocalZOrder(), 500);
    EXPECT_EQ(curtain->getTag(), engine::Node::INVALID_TAG) << "the back key must not find it";
    EXPECT_EQ(curtain->getBackGroundColorOpacity(), 130);
    EXPECT_EQ(curtain->getContentSize(), vis);
    EXPECT_TRUE(curtain->isTouchEnabled());

    ASSERT_NE(dynamic_cast<engine::SkeletonAnimation*>(map->revealLight), nullptr);
    EXPECT_EQ(map->revealLight->getPosition(), Vec2(w / 2, h / 2 + 50));
    EXPECT_EQ(map->revealLight->getLocalZOrder(), 501);
    auto* effect = dynamic_cast<engine::Armature*>(map->getChildByName("suipian1"));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getPosition(), Vec2(w / 2, h / 2 + 200));
    EXPECT_EQ(effect->getLocalZOrder(), 501);
    engine::Sprite* piece = map->revealPiece;
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->getPictureName(), "PuzzleLayer/1/unlocked/5.png");
    // The piece starts 50 above its resting place, unseen at opacity 0, and has sunk to h / 2 + 50
    // by 0.92 s.
    EXPECT_EQ(piece->getPosition(), Vec2(w / 2, h / 2 + 100));
    EXPECT_EQ(piece->getOpacity(), 0);
    engine::ui::Button* button = map->claimButton;
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getNormalRenderer()->getPictureName(), "level/btnClaim.png");
    EXPECT_EQ(button->getPosition(), Vec2(w / 2, h / 2 - 200));
    EXPECT_EQ(button->getLocalZOrder(), 502);
    EXPECT_FALSE(button->isTouchEnabled());

    // Light and button overshoot to about 1.0 and then settle at 0.8. The tolerance is wide here
    // because the scale is still moving, and tight at 0.42 s, when it has come to rest.
    wait(0.2);
    EXPECT_NEAR(map->revealLight->getScale(), 1.0f, 0.06f);
    EXPECT_NEAR(button->getScale(), 1.0f, 0.06f);
    EXPECT_FALSE(button->isTouchEnabled()) << "still growing";
    wait(0.22);
    EXPECT_NEAR(map->revealLight->getScale(), 0.8f, 1e-3);
    EXPECT_NEAR(button->getScale(), 0.8f, 1e-3);
    EXPECT_TRUE(button->isTouchEnabled());
    EXPECT_TRUE(effect->getAnimation()->getCurrentMovementID().empty()) << "the effect waits 0.5 s";
    EXPECT_EQ(piece->getOpacity(), 0);

    // 0.52 s falls between the two delays: the effect has begun at 0.5 s, while the piece has not
    // yet begun at 0.6 s.
    wait(0.1);
    EXPECT_FALSE(effect->getAnimation()->getCurrentMovementID().empty());
    EXPECT_EQ(piece->getOpacity(), 0) << "the piece waits 0.6 s";
    wait(0.4);
    EXPECT_EQ(piece->getOpacity(), 255);
    EXPECT_NEAR(piece->getPositionY(), h / 2 + 50, 0.01);
    wait(0.08);
    EXPECT_NEAR(map->revealHalo->getScale(), 1.2f, 0.05f) << "the halo peaks at 1.0 s";
    wait(0.52);
    EXPECT_NEAR(map->revealHalo->getScale(), 0.01f, 1e-4) << "shrunk back after fading out at 1.5 s";
    EXPECT_EQ(map->revealHalo->getOpacity(), 0);
    EXPECT_EQ(map->revealCurtain, curtain) << "the reveal waits for the claim";
}

// After the claim the checks fall at 0.25, 0.78, 0.82, 0.95 and 1.25 s: reveal cleared away, piece
// about to land, piece landed, button swollen, puzzle screen open.
TEST_F(RevealTest, ClaimFliesThePieceIntoThePuzzleButtonAndOpensThePuzzleScreen)
{
    reveal(10, 5);
    // Raised by hand so that the claim can be seen to lower it; while it is true the map's back
    // key closes nothing.
    LevelScene::rewarding = true;
    wait(1.2);
    engine::Sprite* piece = map->revealPiece;
    engine::ui::Layout* curtain = map->revealCurtain;
    engine::Node* light = map->revealLight;
    // Kept alive to see them leave the map.
    for (engine::Node* n : {static_cast<engine::Node*>(piece), static_cast<engine::Node*>(curtain), light}) {
        n->retain();
    }
    tap(map->claimButton);
    EXPECT_FALSE(LevelScene::rewarding);
    EXPECT_EQ(map->claimButton, nullptr);

    wait(0.25);
    EXPECT_EQ(curtain->getParent(), map) << "the curtain stays until the end";
    EXPECT_EQ(curtain->getOpacity(), 0);
    EXPECT_EQ(light->getParent(), nullptr);
    EXPECT_EQ(map->getChildByName("suipian1"), nullptr);
    // 502 is the claim button's z-order, so an empty list means the button has left the map, not
    // merely that claimButton was set to null.
    EXPECT_TRUE(onMapAt<engine::ui::Button>(502).empty());

    // In 0.8 s from the claim it reaches the button at half its size.
    const Vec2 target = map->convertToNodeSpace(centreOf(map->puzzleButton));
    // 0.25 + 0.53 puts this 0.02 s before landing, so the scale gets some slack. The next wait
    // passes 0.8 s, after which the position must match closely.
    wait(0.53);
    EXPECT_NEAR(piece->getScale(), 0.5f, 0.02f);
    wait(0.04);
    EXPECT_NEAR(piece->getPositionX(), target.x, 1e-3);
    EXPECT_NEAR(piece->getPositionY(), target.y, 1e-3);
    wait(0.13);
    EXPECT_GT(map->puzzleButton->getScale(), 1.1f) << "the button swells to take the piece";
    EXPECT_EQ(map->getChildByTag(LevelScene::kTagPuzzle), nullptr);
    wait(0.3);
    EXPECT_NEAR(map->puzzleButton->getScale(), 1.0f, 1e-3);
    EXPECT_EQ(curtain->getParent(), nullptr);
    EXPECT_EQ(map->revealCurtain, nullptr);
    auto* puzzle = dynamic_cast<PuzzleLayer*>(map->getChildByTag(LevelScene::kTagPuzzle));
    ASSERT_NE(puzzle, nullptr);
    EXPECT_EQ(puzzle->getLocalZOrder(), 500);
    // The flag stays up without a gap in its meaning: it held the map for the reveal and now holds
    // it for the puzzle screen.
    EXPECT_TRUE(LevelScene::popLayer);
    EXPECT_EQ(map->getChildByName("arrow"), nullptr);
    EXPECT_EQ(piece->getParent(), nullptr) << "the piece faded and left";
    for (engine::Node* n : {static_cast<engine::Node*>(piece), static_cast<engine::Node*>(curtain), light}) {
        n->release();
    }
}

// Level 7 with the guide not yet shown takes another ending than level 10: an arrow over the
// puzzle button instead of the puzzle screen, with popLayer lowered so that the player can tap the
// button.
TEST_F(RevealTest, FirstPieceAtLevelSevenPointsAtThePuzzleButtonOnceAndOpensNothing)
{
    reveal(7, 9, "0000000010000000");
    claim();
    wait(1.25);
    EXPECT_FALSE(LevelScene::popLayer);
    EXPECT_EQ(map->getChildByTag(LevelScene::kTagPuzzle), nullptr);
    engine::Node* arrow = map->getChildByName("arrow");
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->getLocalZOrder(), 9999);
    const Vec2 over = map->convertToNodeSpace(centreOf(map->puzzleButton)) + Vec2(0, 200);
    EXPECT_NEAR(arrow->getPositionX(), over.x, 0.01);
    // The arrow's phase at this moment is not fixed, so its height is checked as a range from its
    // place down to 100 below it.
    EXPECT_LE(arrow->getPositionY(), over.y + 0.01);
    EXPECT_GE(arrow->getPositionY(), over.y - 100.01) << "bobbing down from its place";
    // The default is true, so a key that was never written would fail here; false must really have
    // been stored.
    EXPECT_FALSE(engine::PlayerStore::getInstance().getBoolForKey("firstGuidePuzzle", true));
    wait(3.0);
    EXPECT_EQ(map->getChildByName("arrow"), nullptr) << "gone after 3 s";

    // The guide is shown once: a later reveal at level 7 ends quietly.
    reveal(7, 10, "0000000011000000");
    claim();
    wait(1.25);
    EXPECT_EQ(map->getChildByName("arrow"), nullptr);
    EXPECT_FALSE(LevelScene::popLayer);
}

// "1200000100000000" holds a '1' for pieces 1 and 8 and a '2' for piece 2, so two pieces are
// loose. Piece 8 is already among them before its reveal starts, and counting it again would show
// 3.
TEST_F(RevealTest, BadgeAlreadyCountsTheStoredPieceAndTheRevealAddsNone)
{
    setPieces("1200000100000000");
    rebuild();
    const int badge = LevelScene::unplacedPieces;
    EXPECT_EQ(badge, 2);
    reveal(10, 8, "1200000100000000");
    EXPECT_EQ(map->checkUnfinishedPieces(), 2);
    claim();
    wait(1.3);
    EXPECT_EQ(LevelScene::unplacedPieces, badge);
    EXPECT_EQ(map->checkUnfinishedPieces(), 2);
}

// Fifteen '2' and a final '1' make a total of 16 although one piece is still to be placed, so the
// total alone does not say that the picture is finished.
TEST_F(RevealTest, SixteenthPieceLeavesAllSixteenCountedAndStillOpensThePuzzleScreen)
{
    reveal(80, 16, "2222222222222221");
    EXPECT_EQ(map->checkTotalPieces(), 16) << "what locks Play after the reveal";
    claim();
    wait(1.3);
    EXPECT_NE(map->getChildByTag(LevelScene::kTagPuzzle), nullptr);
}

// The folder is the stored PuzzleIndex, 3 giving PuzzleLayer/3, except that 9 is shown with the
// pictures of folder 8.
TEST_F(RevealTest, PiecePictureFollowsTheStoredPictureAndTheLastOneShowsPictureEight)
{
    engine::PlayerStore::getInstance().setIntegerForKey("PuzzleIndex", 3);
    reveal(170, 2);
    EXPECT_EQ(map->revealPiece->getPictureName(), "PuzzleLayer/3/unlocked/2.png");
    claim();
    wait(1.3);
    // Removes the screen the first claim opened, so the second reveal starts on a map without it.
    map->removeChildByTag(LevelScene::kTagPuzzle);

    engine::PlayerStore::getInstance().setIntegerForKey("PuzzleIndex", 9);
    reveal(170, 4);
    EXPECT_EQ(map->revealPiece->getPictureName(), "PuzzleLayer/8/unlocked/4.png");
}

TEST_F(RevealTest, PieceOutsideOneToSixteenSkipsTheRevealAndFreesTheMap)
{
    for (int piece : {-1, 0, 17}) {
        SCOPED_TRACE(piece);
        platform::LogCapture log;
        // Taken before the call, so an equal count afterwards shows that a refused piece leaves no
        // half-built reveal nodes on the map.
        const size_t before = map->getChildrenCount();
        reveal(10, piece);
        EXPECT_TRUE(log.contains("outside 1..16"));
        EXPECT_EQ(map->revealCurtain, nullptr);
        EXPECT_EQ(map->claimButton, nullptr);
        EXPECT_EQ(map->getChildrenCount(), before);
        step(2);
        EXPECT_FALSE(LevelScene::popLayer) << "the map's buttons work again";
        EXPECT_EQ(map->getChildByTag(LevelScene::kTagPuzzle), nullptr);
    }
}

// The claim nulls claimButton and takes the button off the map, so the test holds its own
// reference to read the button after the taps. A second accepted tap would show up as two puzzle
// screens.
TEST_F(RevealTest, SecondClaimTapDoesNothing)
{
    reveal(10, 5);
    wait(0.45);
    engine::ui::Button* button = map->claimButton;
    button->retain();
    doubleTap(button);
    EXPECT_FALSE(button->isTouchEnabled());
    wait(1.3);
    EXPECT_EQ(childrenOf<PuzzleLayer>(map).size(), 1u);
    button->release();
}

// ---------------------------------------------------------------- the unlock

class UnlockTest : public MapIdleTest {
protected:
    // As the map's entry starts it after a win that reached a new level.
    void unlock(int level)
    {
        LevelScene::curLevel = level;
        LevelScene::popLayer = true;
        map->playButton->setTouchEnabled(false);
        // Both must be read before changeBtnPlay(), which moves the button as it changes its
        // anchor.
        home = map->playButton->getPosition();
        half = map->playButton->getContentSize().height / 2;
        map->changeBtnPlay();
    }
    std::string label() const { return map->levelLabel->getString(); }
    Vec2 home;
    float half = 0;
};

TEST_F(UnlockTest, PlayShowsTheOldNumberSquashesStretchesAndShowsTheNewOneWithABurst)
{
    unlock(12);
    engine::ui::Button* play = map->playButton;
    EXPECT_EQ(label(), "11");
    EXPECT_EQ(play->getAnchorPoint(), Vec2(0.5f, 0));
    // With the anchor moved from the centre to the bottom edge, y must drop by half the height to
    // keep the picture in place: a button 100 high at y 210 goes to 160. Scaling then works
    // upwards from a fixed base.
    EXPECT_NEAR(play->getPositionY(), home.y - half, 1e-3) << "on screen it does not move";

    wait(0.5);
    EXPECT_NEAR(play->getScaleX(), 1.3f, 0.02f);
    EXPECT_NEAR(play->getScaleY(), 0.7f, 0.02f);
    EXPECT_EQ(label(), "11");
    // 0.81 s in, the stretch is at its peak, and by now the label has changed and the burst has
    // been added.
    wait(0.31);
    EXPECT_NEAR(play->getScaleX(), 0.9f, 0.02f);
    EXPECT_NEAR(play->getScaleY(), 1.1f, 0.02f);
    EXPECT_EQ(label(), "12");
    EXPECT_EQ(childrenOf<engine::ParticleSystemQuad>(play).size(), 1u);
    EXPECT_TRUE(LevelScene::popLayer);
    EXPECT_FALSE(play->isTouchEnabled()) << "Play ignores touches until the end";

    wait(0.06);
    EXPECT_NEAR(play->getScaleX(), 1.0f, 1e-3);
    EXPECT_TRUE(LevelScene::popLayer) << "it waits 0.1 s at full size";
    wait(0.1);
    EXPECT_FALSE(LevelScene::popLayer);
    EXPECT_TRUE(play->isTouchEnabled());
    EXPECT_EQ(play->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_NEAR(play->getPositionY(), home.y, 1e-3);
    EXPECT_NEAR(play->getPositionX(), home.x, 1e-3);
}

// 601 stands for having passed level 600: the old number is still 601 - 1, but the new label is a
// text in its own font, size and outline instead of a number.
TEST_F(UnlockTest, PastTheLastLevelPlayShowsComingSoon)
{
    unlock(601);
    EXPECT_EQ(label(), "600");
    wait(0.85);
    EXPECT_EQ(label(), "Coming soon");
    EXPECT_EQ(map->levelLabel->getFontFile(), "fonts/jianti.TTF");
    EXPECT_EQ(map->levelLabel->getFontSize(), 36);
    EXPECT_EQ(map->levelLabel->getOutlineWidth(), 3);
    EXPECT_EQ(map->levelLabel->getOutlineColor(), engine::Color4B(45, 11, 15, 255));
}

TEST_F(UnlockTest, EndStepRunsOnceAndTheBurstRemovesItself)
{
    unlock(30);
    wait(1.0);
    EXPECT_FALSE(LevelScene::popLayer);
    const Vec2 settled = map->playButton->getPosition();
    // By now the unlock has ended and lowered the flag. Raising it by hand turns it into a probe:
    // it stays true for 3 s unless the end step runs again.
    LevelScene::popLayer = true; // a pop-up opened by the queue run
    wait(3.0);
    EXPECT_TRUE(LevelScene::popLayer) << "a second end step would clear the flag again";
    EXPECT_EQ(map->playButton->getPosition(), settled) << "and raise Play again";
    EXPECT_TRUE(childrenOf<engine::ParticleSystemQuad>(map->playButton).empty());
}

} // namespace
