/*
 * Checks puzzle gifts from the table of their contents, through the wallet change and its report,
 * to the claim, the key and the story that leads to the next picture. The table and grant tests
 * call puzzlegift directly, the latter against a wallet rebuilt for each row. The screen tests
 * write the stored keys first, then open a screen, tap it and step the clock, so their step
 * lengths add up to points on one timeline. Results are read from the live screen and wallet, from
 * the values on disk and from the journal of calls to the Java side.
 */
#include "support/PuzzleScreenFixture.h"

#include "app/LifeSystem.h"
#include "app/LoadingScene.h"
#include "app/SpinAnimation.h"
#include "engine/animation/Armature.h"
#include "app/PropSystem.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "puzzle/CompletionStory.h"
#include "puzzle/PuzzleGiftTable.h"
#include "puzzle/StoryLayer.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Vec2;
using puzzlegift::Item;

// The wallet reports, in order, as "id=left reason".
std::vector<std::string> reports()
{
    std::vector<std::string> out;
    for (const platform::JournalEntry& e : platform::JavaSide::journal()) {
        if (e.name != "UMSaveProps") {
            continue;
        }
        // With exceptions turned off, bad text parses to a discarded value that fails the array
        // test below, so a malformed report shows up as a missing entry instead of a throw.
        const nlohmann::json props = nlohmann::json::parse(e.text(0), nullptr, false);
        if (props.is_array() && !props.empty()) {
            // Only the first element counts, and propsLeft is the new total, not the amount added.
            out.push_back(props[0].value("propsId", "") + "=" + std::to_string(props[0].value("propsLeft", 0)) + " " +
                          e.text(1));
        }
    }
    return out;
}

TEST(PuzzleGiftTable, EveryGiftHoldsOneTwoOrFiveItemsTheLastEndingOnTheKey)
{
    // The sizes are asserted, not just expected, because back() on an empty list is undefined and
    // the test must stop before reaching it.
    for (int p = 1; p <= 8; ++p) {
        ASSERT_EQ(puzzlegift::items(p, 1).size(), 1u) << p;
        ASSERT_EQ(puzzlegift::items(p, 2).size(), 2u) << p;
        ASSERT_EQ(puzzlegift::items(p, 3).size(), 5u) << p;
        EXPECT_EQ(puzzlegift::items(p, 3).back().item, Item::Key) << p;
        for (int g = 1; g <= 3; ++g) {
            for (const auto& e : puzzlegift::items(p, g)) {
                // Life items are labelled by duration, so their count never appears in the text;
                // other items spell out the count that is granted, and a table edit has to change
                // both together.
                const std::string label = e.label;
                switch (e.item) {
                case Item::Lives30: EXPECT_EQ(label, "0.5h"); break;
                case Item::Lives60: EXPECT_EQ(label, "1H"); break;
                case Item::Key: EXPECT_EQ(label, "x1"); break;
                default:
                    // Picture 2's colour bomb is labelled "1" in its preview.
                    if (p == 2 && g == 3 && e.item == Item::Booster3) {
                        EXPECT_EQ(label, "1");
                    } else {
                        EXPECT_EQ(label, "x" + std::to_string(e.count)) << p << "/" << g;
                    }
                }
            }
        }
    }
    // One step outside pictures 1..8 or gifts 1..3 gives an empty list, which is why the 9/1 row
    // of the grant test adds and reports nothing.
    EXPECT_TRUE(puzzlegift::items(0, 1).empty());
    EXPECT_TRUE(puzzlegift::items(9, 1).empty());
    EXPECT_TRUE(puzzlegift::items(1, 4).empty());
    EXPECT_EQ(puzzlegift::displayPictures(7, 3),
              (std::vector<std::string>{"PuzzleLayer/3move1.png", "PuzzleLayer/hammer1.png", "PuzzleLayer/hengshu1.png",
                                        "PuzzleLayer/life60.png", "PuzzleLayer/key.png"}));
}

class PuzzleGiftGrant : public PuzzleStoreTest {};

TEST_F(PuzzleGiftGrant, AddsTheItemsAndReportsEachCounterOnceInTableOrder)
{
    // The tool columns hold the change from the starting -1, so one granted tool is written as 2,
    // while the out columns start at 0 and hold the plain count.
    struct Case {
        int picture, gift;
        int coin, tool1, tool2, tool3, out1, out2, out3; // added
        int lives;                                       // unlimited seconds added
        std::vector<std::string> reported;
    };
    // Tools start at -1 ("never had one"): the first one added makes 1.
    const std::vector<Case> cases = {
        {1, 1, 5, 0, 0, 0, 0, 0, 0, 0, {"coin=5 task"}},
        {1, 2, 5, 2, 0, 0, 0, 0, 0, 0, {"tool1=1 task", "coin=5 task"}},
        {7, 3, 0, 2, 2, 0, 2, 0, 0, 3600, {"outTool1=2 task", "tool1=1 task", "tool2=1 task"}},
        {8, 2, 0, 0, 0, 0, 2, 2, 0, 0, {"outTool2=2 task", "outTool1=2 task"}},
        {6, 3, 0, 0, 0, 2, 0, 2, 2, 3600, {"tool3=1 task", "outTool3=2 task", "outTool2=2 task"}},
        {9, 1, 0, 0, 0, 0, 0, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        // The old wallet goes first and the new one is fetched only after the keys are written, so
        // each row starts from these values and not from what the row before it added.
        PropSystem::resetInstance();
        store().setIntegerForKey("coin", 0);
        for (const char* k : {"tool_0", "tool_1", "tool_2"}) {
            store().setIntegerForKey(k, -1);
        }
        for (const char* k : {"out_tool_1", "out_tool_2", "out_tool_3"}) {
            store().setIntegerForKey(k, 0);
        }
        store().setIntegerForKey("timeOver", 0);
        // While this flag is true no unlimited time is running; the lives check below therefore
        // reads timeOver only once the flag has turned false.
        store().setBoolForKey("istimeone", true);
        LifeSystem::resetForTests();
        platform::JavaSide::clearJournal();
        PropSystem* w = PropSystem::getInstance();
        puzzlegift::addItems(c.picture, c.gift);
        const std::string at = std::to_string(c.picture) + "/" + std::to_string(c.gift);
        EXPECT_EQ(w->coin, c.coin) << at;
        // For 1/2 the row says 2, so the counter must end at 2 - 1 = 1; a row with 0 expects the
        // untouched -1.
        EXPECT_EQ(w->tool1, c.tool1 - 1) << at;
        EXPECT_EQ(w->tool2, c.tool2 - 1) << at;
        EXPECT_EQ(w->tool3, c.tool3 - 1) << at;
        EXPECT_EQ(w->outTool1, c.out1) << at;
        EXPECT_EQ(w->outTool2, c.out2) << at;
        EXPECT_EQ(w->outTool3, c.out3) << at;
        EXPECT_EQ(LifeSystem::getInstance()->isTimeOne ? 0 : LifeSystem::getInstance()->timeOver, c.lives) << at;
        // The comparison covers order and number of reports. Gift 7/3 holds five items but expects
        // three entries, since the lives and the key send none.
        EXPECT_EQ(reports(), c.reported) << at;
    }
}

// The puzzle screen with gifts claimed as given, on picture `picture`.
class PuzzleGiftsTest : public PuzzleScreenTest {
protected:
    // The tests go straight to the puzzle screen, so the animation data is registered here before
    // one is opened. Each base name stands for three files, the texture and plist carrying a 0
    // suffix.
    void SetUp() override
    {
        PuzzleScreenTest::SetUp();
        for (int i = 0; i < LoadingScene::kArmatureCount; ++i) {
            const std::string& base = aniNames[i];
            engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(base + "0.png", base + "0.plist",
                                                                            base + ".ExportJson");
        }
        LoadingScene::addSkeletons();
    }
    // The base fixture comes down first, so whatever it releases can still reach the shared spin
    // animation and armature data.
    void TearDown() override
    {
        PuzzleScreenTest::TearDown();
        SpinAnimation::destroy();
        engine::ArmatureDataManager::destroyInstance();
    }
    // Stores the picture and its flags before opening, because the screen picks them up as it is
    // created. The claimed list must hold three entries; claimed[0] goes to gift number 1.
    // Clearing the journal last leaves only reports made from the opening on.
    PuzzleLayer* openWith(const std::string& pieces, std::vector<bool> claimed = {false, false, false},
                          int picture = 1)
    {
        store().setIntegerForKey("PuzzleIndex", picture);
        for (int g = 0; g < 3; ++g) {
            store().setBoolForKey(PuzzleProgress::giftKey(picture, g + 1), claimed[g]);
        }
        platform::JavaSide::clearJournal();
        return open(pieces);
    }
    // Gives null both when no direct child has the name and when that child is not a button, so
    // tests also use it to show that a button is absent.
    engine::ui::Button* named(const char* name) const
    {
        return dynamic_cast<engine::ui::Button*>(screen->getChildByName(name));
    }
    // Press and release get a frame each, so the press has been handled before the release
    // arrives.
    void tapWorld(Vec2 at)
    {
        director()->queueTouchBegan(0, at);
        director()->stepFrame();
        director()->queueTouchEnded(0, at);
        director()->stepFrame();
    }
    // A node's position is in its parent's space, so the parent does the conversion; the node must
    // exist and be attached.
    void tap(engine::Node* n) { tapWorld(n->getParent()->convertToWorldSpace(n->getPosition())); }
    static std::string picture(engine::ui::Button* b) { return b->getNormalRenderer()->getTexture()->getPath(); }
    // A missing key reads as empty text, on which stoi throws, so coins must have been saved
    // before this is called.
    int coinsOnDisk() const { return std::stoi(onDisk("coin")); }
};

TEST_F(PuzzleGiftsTest, TheFourthPieceOpensGiftOneAndTheClaimPaysWithItsRecordInOneFlush)
{
    // Three pieces are placed and the fourth is owned but not placed, leaving gift 1 one short of
    // its threshold of four.
    ASSERT_TRUE(openWith("2221000000000000"));
    EXPECT_EQ(screen->giftButtons[0]->getLocalZOrder(), PuzzleLayer::GIFT_PREVIEW);
    drag(centre(), slotAt(4));
    step(2.2f); // placing, particles to the bar, the bar's move, the box's flight
    engine::ui::Button* gift1 = screen->giftButtons[0];
    EXPECT_EQ(gift1->getLocalZOrder(), PuzzleLayer::GIFT_REACHED);
    EXPECT_EQ(picture(gift1), "PuzzleLayer/gift1over.png");
    EXPECT_FALSE(gift1->isTouchEnabled());
    EXPECT_TRUE(screen->busy);
    engine::ui::Button* claim = named("claim");
    ASSERT_TRUE(claim);
    ASSERT_TRUE(claim->isVisible());

    tap(claim);
    tap(claim); // a second tap claims nothing more
    // The claim is marked in memory at once, which stops the second tap, while the disk keeps the
    // old flag until the payment. A stored flag without its coins would lose the gift if the game
    // ended in between.
    EXPECT_TRUE(screen->giftClaimed[0]);
    EXPECT_EQ(onDisk("puzzle1gift1"), "false");
    step(1.3f);
    EXPECT_EQ(onDisk("puzzle1gift1"), "false");
    step(0.2f); // 1.2 s, then the 0.2 s fade: the grant
    EXPECT_EQ(PropSystem::getInstance()->coin, 5);
    EXPECT_EQ(onDisk("puzzle1gift1"), "true");
    EXPECT_EQ(coinsOnDisk(), 5);
    EXPECT_EQ(onDisk("PiecesInf"), "2222000000000000");
    EXPECT_EQ(reports(), std::vector<std::string>{"coin=5 task"});
    EXPECT_TRUE(screen->busy);
    step(2.2f); // the one-picture display ends
    EXPECT_FALSE(screen->busy);
    EXPECT_EQ(PropSystem::getInstance()->coin, 5);
}

TEST_F(PuzzleGiftsTest, OneGiftOpensPerCheckTheOtherWobblesUntilTheNextOpening)
{
    // Eight placed pieces reach gifts 1 and 2 together, so this opening has two candidates for one
    // claim.
    ASSERT_TRUE(openWith("2222222200000000"));
    EXPECT_EQ(screen->giftButtons[0]->getLocalZOrder(), PuzzleLayer::GIFT_REACHED);
    EXPECT_EQ(screen->giftButtons[1]->getLocalZOrder(), PuzzleLayer::GIFT_REACHED);
    EXPECT_TRUE(screen->giftButtons[1]->getChildByName("lihe23"));
    EXPECT_EQ(picture(screen->giftButtons[1]), "PuzzleLayer/gift2.png");
    // Gift 3 was not looked at: the check ended at gift 2.
    EXPECT_EQ(screen->giftButtons[2]->getLocalZOrder(), PuzzleLayer::GIFT_NEW);
    tap(named("claim"));
    step(5);
    EXPECT_TRUE(screen->giftClaimed[0]);
    EXPECT_FALSE(screen->giftClaimed[1]);
    // The end of gift 1's display does not start another check, so no second claim button appears
    // on this screen.
    EXPECT_FALSE(named("claim"));

    // A fresh screen runs the check again; gift 1's flag is now stored, so gift 2 gets its turn.
    map->removeChild(screen);
    screen = PuzzleLayer::create();
    map->addChild(screen, PuzzleLayer::kZ, PuzzleLayer::kTag);
    step(1);
    EXPECT_EQ(picture(screen->giftButtons[1]), "PuzzleLayer/gift2over.png");
    ASSERT_TRUE(named("claim"));
    tap(named("claim"));
    step(1.5f);
    EXPECT_EQ(onDisk("puzzle1gift2"), "true");
    EXPECT_EQ(PropSystem::getInstance()->tool1, 1);
}

TEST_F(PuzzleGiftsTest, HoldingAnUnreachedGiftShowsItsPreviewUntilTheFingerLifts)
{
    ASSERT_TRUE(openWith("2222222200000000", {true, true, false}, 7));
    engine::ui::Button* gift3 = screen->giftButtons[2];
    EXPECT_EQ(picture(screen->giftButtons[0]), "PuzzleLayer/gift1over.png");
    EXPECT_FALSE(screen->giftButtons[0]->isTouchEnabled());
    ASSERT_EQ(gift3->getLocalZOrder(), PuzzleLayer::GIFT_PREVIEW);
    const Vec2 at = gift3->getParent()->convertToWorldSpace(gift3->getPosition());
    // The press is sent without its release, which tap() cannot do, because the bubble lives only
    // while the finger is down.
    director()->queueTouchBegan(0, at);
    director()->stepFrame();
    engine::Node* bubble = gift3->getChildByName("tip");
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->getAnchorPoint(), Vec2(1, 0));
    step(0.3f);
    EXPECT_FLOAT_EQ(bubble->getScale(), 1);
    std::vector<std::string> labels;
    for (engine::Node* c : bubble->getChildren()) {
        if (auto* t = dynamic_cast<engine::ui::Text*>(c)) {
            labels.push_back(t->getString());
        }
    }
    // Labels come in child order, which follows the gift table: the same five items whose pictures
    // the table test lists for 7/3.
    EXPECT_EQ(labels, (std::vector<std::string>{"x2", "x1", "x1", "1H", "x1"}));
    director()->queueTouchEnded(0, at);
    director()->stepFrame();
    EXPECT_FALSE(gift3->getChildByName("tip"));
}

TEST_F(PuzzleGiftsTest, AScreenRemovedBetweenClaimAndGrantStillPaysOnce)
{
    ASSERT_TRUE(openWith("2222000000000000"));
    tap(named("claim"));
    // Well before the grant at 1.4 s, so removing the screen has to pay by itself.
    step(0.5f);
    map->removeChild(screen); // the map's back key
    screen = nullptr;
    EXPECT_EQ(PropSystem::getInstance()->coin, 5);
    EXPECT_EQ(onDisk("puzzle1gift1"), "true");
    EXPECT_EQ(coinsOnDisk(), 5);
    // Runs past the moment the pending grant was due, to show that it does not pay a second time.
    step(2);
    EXPECT_EQ(PropSystem::getInstance()->coin, 5);
    EXPECT_EQ(reports(), std::vector<std::string>{"coin=5 task"});
}

TEST_F(PuzzleGiftsTest, GiftThreeShowsTheKeyAndUnlockThenTheStoryMovesToTheNextPicture)
{
    ASSERT_TRUE(openWith("2222222222222222", {true, true, false}, 3));
    tap(named("claim"));
    step(1.4f);
    EXPECT_EQ(onDisk("puzzle3gift3"), "true");
    // Saving progress with all three flags set would advance the index, so the grant has to store
    // its flag without completing the picture.
    EXPECT_EQ(onDisk("PuzzleIndex"), "3"); // completion waits for the story
    EXPECT_EQ(PropSystem::getInstance()->tool1, 1);
    step(2.6f);
    ASSERT_TRUE(named("unlock"));
    EXPECT_TRUE(screen->busy);
    tap(screen->closeButton); // nothing closes while the key is up
    step(0.3f);
    EXPECT_EQ(map->getChildByTag(PuzzleLayer::kTag), screen);

    tap(named("unlock"));
    step(0.1f);
    StoryLayer* story = nullptr;
    for (engine::Node* c : screen->getChildren()) {
        story = story ? story : dynamic_cast<StoryLayer*>(c);
    }
    ASSERT_TRUE(story);
    EXPECT_EQ(story->getLocalZOrder(), PuzzleLayer::kStoryZ);
    // The wait for this picture is 0.4 s: hidden at 0.1 s, visible at 0.5 s.
    EXPECT_FALSE(story->isVisible());
    step(0.4f);
    EXPECT_TRUE(story->isVisible());
    EXPECT_EQ(story->bg->getTexture()->getPath(), "BG/4.jpg");
    step(0.5f);
    tap(story->btnContinue);
    tap(story->btnContinue);
    tap(story->btnSkip);
    step(1);
    // One step from 3 to 4, although taps were repeated and progress is saved more than once on
    // the way out.
    EXPECT_EQ(onDisk("PuzzleIndex"), "4");
    EXPECT_EQ(onDisk("PiecesInf"), "0000000000000000");
    EXPECT_NE(LevelScene::myLevelScene, map); // one new map
}

TEST_F(PuzzleGiftsTest, PictureEightsStoryHasThreeLinesAndLeavesOnTheThirdTap)
{
    ASSERT_TRUE(openWith("2222222222222222", {true, true, false}, 8));
    tap(named("claim"));
    step(4.2f);
    tap(named("unlock"));
    step(0.1f);
    StoryLayer* story = nullptr;
    for (engine::Node* c : screen->getChildren()) {
        story = story ? story : dynamic_cast<StoryLayer*>(c);
    }
    ASSERT_TRUE(story);
    step(0.6f);
    // Picture 8 waits 0.8 s: still hidden at 0.7 s, visible at 1.0 s.
    EXPECT_FALSE(story->isVisible());
    step(0.3f);
    EXPECT_TRUE(story->isVisible());
    EXPECT_EQ(story->bg->getTexture()->getPath(), "BG/8.jpg");
    step(0.5f);
    tap(story->btnContinue);
    tap(story->btnContinue);
    // Two taps only bring up the third line; nothing is saved before the tap that leaves.
    EXPECT_EQ(onDisk("PuzzleIndex"), "8");
    tap(story->btnContinue);
    tap(story->btnContinue);
    EXPECT_EQ(story->step, 3); // the leave turned continue off
    // Read after the taps, so the map has to be replaced during the next second, not by the tap
    // itself.
    LevelScene* before = LevelScene::myLevelScene;
    step(1);
    EXPECT_EQ(onDisk("PuzzleIndex"), "9");
    EXPECT_NE(LevelScene::myLevelScene, before);
}

TEST_F(PuzzleGiftsTest, TheGuidesTourRunsOnceAndShowsEachGiftsPreview)
{
    ASSERT_TRUE(open("0000000000000000", false));
    step(0.5f);
    // Without a guard this call would start a second tour, with overlapping previews and a second
    // arrow.
    screen->autoClose(); // a second end of a check while the tour runs
    step(1.1f);
    ASSERT_TRUE(screen->giftButtons[0]->getChildByName("tip"));
    // One preview is up at a time: gift 1's is gone by the time gift 2's shows.
    step(2);
    EXPECT_FALSE(screen->giftButtons[0]->getChildByName("tip"));
    ASSERT_TRUE(screen->giftButtons[1]->getChildByName("tip"));
    step(4);
    int arrows = 0;
    for (engine::Node* c : screen->getChildren()) {
        arrows += c->getName() == "arrow";
    }
    EXPECT_EQ(arrows, 1);
    EXPECT_TRUE(screen->closeButton->isTouchEnabled());
}

TEST(CompletionStoryScripts, WaitAndBackgroundFollowThePicture)
{
    const std::vector<std::pair<float, std::string>> expected = {
        {0.4f, "BG/2.jpg"}, {0.4f, "BG/3.jpg"}, {0.4f, "BG/4.jpg"}, {0.4f, "BG/5.jpg"},
        {0.4f, "BG/6.jpg"}, {0.4f, "BG/7.jpg"}, {0.8f, "BG/8.jpg"}, {0.8f, "BG/8.jpg"},
    };
    // Picture p uses background p + 1, so 3 gives BG/4.jpg, except 8, which has no successor and
    // keeps its own. Pictures 7 and 8 wait twice as long.
    for (int p = 1; p <= 8; ++p) {
        EXPECT_FLOAT_EQ(CompletionStory::waitOf(p), expected[p - 1].first) << p;
        EXPECT_EQ(CompletionStory::backgroundOf(p), expected[p - 1].second) << p;
    }
}

} // namespace
