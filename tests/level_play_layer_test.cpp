// The pre-level pop-up's booster slots: their states and looks, the unlock
// of one slot per opening with its show and spotlight, both forms of the
// slot tap and the guide, the booster shop and its answer, the title, and
// what the pop-up does with a broken layout.
#include "support/PlayLayerFixture.h"
#include "support/StoreFile.h"
#include "support/TempDir.h"

#include "app/PropSystem.h"
#include "engine/assets/FileUtils.h"
#include "map/PropLayer.h"
#include "platform/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace {

using engine::Vec2;
using platform::JavaSide;
using platform::JavaSideConfig;

// ---------------------------------------------------------------- slots

// What a slot shows, from its key and its booster count.
struct SlotCase {
    // Names the test as well, so it must be unique among the cases and made of letters, digits or
    // underscores.
    const char* name;
    bool unlocked;
    int count;
    // Expected visibility of the slot's five parts. In the cases below the button and badge go
    // with an open slot, the unlock label and padlock with a locked one, and the count needs an
    // open slot with at least one booster.
    bool button, badge, countShown, unlockLabel, padlock;
    // Follows the count alone, "play/add.png" for 0 and "play/blue.png" above it, even while a
    // locked slot keeps the badge hidden.
    const char* badgeFrame;
    const char* countText;
    // Horizontal scale of the count, so that longer numbers fit the badge: 1.0 for one digit, 0.94
    // for two, 0.83 for three. The height is not scaled.
    float squeeze;
};

void PrintTo(const SlotCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlayLayerSlotTest : public PlayLayerTest, public ::testing::WithParamInterface<SlotCase> {};

// Gives all three slots the same state and checks each of them, so a slot wired to another slot's
// nodes or key shows up as a failure at its index.
TEST_P(PlayLayerSlotTest, ShowsItsState)
{
    const SlotCase& c = GetParam();
    setGrades(c.unlocked, c.unlocked, c.unlocked);
    setBoosters(c.count, c.count, c.count);
    PlayLayer* layer = open(17); // below every unlock level
    ASSERT_NE(layer, nullptr);
    for (int i = 0; i < PlayLayer::kSlots; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(layer->boosterButtons[i], nullptr);
        EXPECT_EQ(layer->boosterButtons[i]->isVisible(), c.button);
        EXPECT_EQ(layer->boosterBadges[i]->isVisible(), c.badge);
        EXPECT_EQ(layer->boosterCountLabels[i]->isVisible(), c.countShown);
        EXPECT_EQ(layer->unlockLabels[i]->isVisible(), c.unlockLabel);
        EXPECT_EQ(layer->lockIcons[i]->isVisible(), c.padlock);
        // The label carries its slot's unlock level even when it is hidden, so the text is checked
        // in open slots as well.
        EXPECT_EQ(text(layer->unlockLabels[i]), std::to_string(PlayLayer::kUnlockLevels[i]));
        EXPECT_EQ(picture(layer->boosterBadges[i]), c.badgeFrame);
        EXPECT_EQ(picture(layer->boosterBases[i]), "play/tool_bg1.png");
        EXPECT_EQ(text(layer->boosterCountLabels[i]), c.countText);
        EXPECT_FLOAT_EQ(layer->boosterCountLabels[i]->getScaleX(), c.squeeze);
        EXPECT_FLOAT_EQ(layer->boosterCountLabels[i]->getScaleY(), 1.0f);
        EXPECT_EQ(layer->boosterCounts[i], c.count);
        EXPECT_FALSE(layer->boosterSelected[i]);
    }
    EXPECT_EQ(store().getBoolForKey("out_tool_grade_1", false), c.unlocked); // no unlock at 17
}

// The counts stand on the edges where the look changes: 0 for the add picture, 9 and 10 for the
// second digit, 99 and 100 for the third. The two locked cases show that a count of 4 is loaded
// but kept hidden.
INSTANTIATE_TEST_SUITE_P(
    States, PlayLayerSlotTest,
    ::testing::Values(SlotCase{"locked", false, 4, false, false, false, true, true, "play/blue.png", "4", 1.0f},
                      SlotCase{"lockedEmpty", false, 0, false, false, false, true, true, "play/add.png", "0", 1.0f},
                      SlotCase{"empty", true, 0, true, true, false, false, false, "play/add.png", "0", 1.0f},
                      SlotCase{"nine", true, 9, true, true, true, false, false, "play/blue.png", "9", 1.0f},
                      SlotCase{"ten", true, 10, true, true, true, false, false, "play/blue.png", "10", 0.94f},
                      SlotCase{"ninetyNine", true, 99, true, true, true, false, false, "play/blue.png", "99", 0.94f},
                      SlotCase{"hundred", true, 100, true, true, true, false, false, "play/blue.png", "100", 0.83f}),
    [](const auto& info) { return std::string(info.param.name); });

// Which slot an opening unlocks, from "maxlevel" and the slots already open.
struct UnlockCase {
    // Passed to open() as the only argument, so it is both the level shown and the highest level
    // reached.
    int maxLevel;
    bool before[3];
    int unlocked; // -1: none
};

// Prints the case as its inputs, for example "maxlevel 40 open 010", since these cases have no
// name of their own.
void PrintTo(const UnlockCase& c, std::ostream* os)
{
    *os << "maxlevel " << c.maxLevel << " open " << c.before[0] << c.before[1] << c.before[2];
}

class PlayLayerUnlockOrderTest : public PlayLayerTest, public ::testing::WithParamInterface<UnlockCase> {};

// One opening unlocks at most one slot. The slot it picks gets its key and 3 boosters, and the
// other slots must keep both key and count. An unlock also means one report, a running show and
// disabled Play and close buttons; no unlock means none of these.
TEST_P(PlayLayerUnlockOrderTest, UnlocksTheLowestLockedSlotReached)
{
    const UnlockCase& c = GetParam();
    setGrades(c.before[0], c.before[1], c.before[2]);
    setBoosters(0, 0, 0);
    PlayLayer* layer = open(c.maxLevel);
    ASSERT_NE(layer, nullptr);
    // Read straight from the booster counts, which started at 0, so each value is exactly what
    // this opening granted.
    const int granted[3] = {PropSystem::getInstance()->outTool1, PropSystem::getInstance()->outTool2,
                            PropSystem::getInstance()->outTool3};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const bool now = c.unlocked == i;
        EXPECT_EQ(store().getBoolForKey("out_tool_grade_" + std::to_string(i + 1), false), c.before[i] || now);
        EXPECT_EQ(granted[i], now ? 3 : 0);
    }
    EXPECT_EQ(calls("UMSaveProps").size(), c.unlocked >= 0 ? 1u : 0u);
    EXPECT_EQ(LevelScene::rewarding, c.unlocked >= 0);
    // While the show runs, neither Play nor close may take a touch, or the player could leave
    // before the slot is revealed.
    EXPECT_EQ(layer->playButton->isTouchEnabled(), c.unlocked < 0);
    EXPECT_EQ(layer->closeButton->isTouchEnabled(), c.unlocked < 0);
}

// Each threshold is tried from both sides: 17 and 18, 22 and 23, 27 and 28. At 40 all three are
// passed, so the choice depends on the open slots alone: 000 gives slot 1, 100 gives slot 2 and
// 111 gives none.
INSTANTIATE_TEST_SUITE_P(Openings, PlayLayerUnlockOrderTest,
                         ::testing::Values(UnlockCase{17, {false, false, false}, -1},
                                           UnlockCase{18, {false, false, false}, 0},
                                           UnlockCase{40, {false, false, false}, 0},
                                           UnlockCase{22, {true, false, false}, -1},
                                           UnlockCase{23, {true, false, false}, 1},
                                           UnlockCase{40, {true, false, false}, 1},
                                           UnlockCase{27, {true, true, false}, -1},
                                           UnlockCase{28, {true, true, false}, 2},
                                           UnlockCase{601, {true, true, false}, 2},
                                           // a higher slot is never unlocked over a locked lower one
                                           UnlockCase{40, {false, true, false}, 0},
                                           UnlockCase{40, {true, false, true}, 1},
                                           UnlockCase{40, {true, true, true}, -1}));

// A player who comes back at level 40 with all slots locked gets them over three openings, not at
// once. The fourth opening must grant and report nothing, which leaves each count at 3 and not at
// 6.
TEST_F(PlayLayerTest, FromLevelFortyEachOpeningUnlocksTheNextSlot)
{
    setGrades(false, false, false);
    setBoosters(0, 0, 0);
    for (int opening = 0; opening < 4; ++opening) {
        SCOPED_TRACE(opening);
        // Empties the record of Java calls, so that the reports counted below belong to this
        // opening alone.
        JavaSide::clearJournal();
        PlayLayer* layer = open(40);
        ASSERT_NE(layer, nullptr);
        // Lets the unlock show run out before the pop-up is taken away; otherwise its state would
        // reach into the next opening.
        settle();
        const auto reports = calls("UMSaveProps");
        if (opening < 3) {
            ASSERT_EQ(reports.size(), 1u);
            const char* ids[] = {"outTool1", "outTool2", "outTool3"};
            EXPECT_EQ(reports[0].text(0), std::string("[{\"propsId\":\"") + ids[opening] + "\",\"propsLeft\":3}]");
            EXPECT_EQ(reports[0].text(1), "initial");
        } else {
            EXPECT_TRUE(reports.empty());
        }
        layer->removeFromParent();
        director()->stepFrame();
    }
    EXPECT_EQ(PropSystem::getInstance()->outTool1, 3);
    EXPECT_EQ(PropSystem::getInstance()->outTool2, 3);
    EXPECT_EQ(PropSystem::getInstance()->outTool3, 3);
}

// The unlock is on disk as one: key and boosters in the same flush, before any show.
TEST_F(PlayLayerTest, UnlockKeyAndBoostersReachTheDiskTogetherAtOnce)
{
    const std::string file = useStoreFile();
    // The fixture's open() is not used for this first opening, as the check is about what is on
    // disk before a frame has run.
    store().setIntegerForKey("maxlevel", 18);
    store().flush();
    LevelScene::curLevel = 18;
    PlayLayer* layer = PlayLayer::create(); // no frame has run
    ASSERT_NE(layer, nullptr);
    map->addChild(layer, PlayLayer::kZ, PlayLayer::kTag);
    EXPECT_EQ(storedValue(file, "out_tool_grade_1"), "true");
    EXPECT_EQ(storedInt(file, "out_tool_1"), 3);

    // The next opening finds the slot open and grants nothing again.
    // As after a kill: a new run reads the file.
    layer->removeFromParent();
    // Reading the file again and dropping the booster object throws away all that was only in
    // memory. The 3 boosters and the open slot found below can then come from the disk alone.
    store().open(file);
    PropSystem::resetInstance();
    // The first pop-up was removed in the middle of its show, which would have cleared this flag
    // at its end, so the test does it.
    LevelScene::rewarding = false;
    PlayLayer* again = open(18);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(PropSystem::getInstance()->outTool1, 3);
    EXPECT_TRUE(again->boosterButtons[0]->isVisible());
    EXPECT_FALSE(LevelScene::rewarding);
}

// Walks through the show in three steps. Just before 1.8 s the slot is still hidden, just after it
// the slot, its count and the spotlight are there, and after 2.0 s the label and the shade are
// gone.
TEST_F(PlayLayerTest, UnlockShowRevealsTheSlotAtOnePointEightAndLightsIt)
{
    setGrades(false, false, false);
    setBoosters(0, 0, 0);
    PlayLayer* layer = open(18);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(sounds("music/daoju_1.mp3"), 1u);
    // The padlock gives way to the show from the start, while the label with the level stays until
    // 2.0 s.
    EXPECT_FALSE(layer->lockIcons[0]->isVisible());
    EXPECT_TRUE(layer->unlockLabels[0]->isVisible());
    EXPECT_FALSE(layer->boosterButtons[0]->isVisible());

    // The shade on the map, above the pop-up, takes every touch.
    engine::Node* shade = nullptr;
    // The shade has no name to search for, so it is found by its order on the map.
    for (engine::Node* child : map->getChildren()) {
        if (child->getLocalZOrder() == 1200) {
            shade = child;
        }
    }
    ASSERT_NE(shade, nullptr);
    // Stops 0.1 s short of the reveal. The checks after it would catch a slot or a spotlight that
    // comes too early.
    wait(1.7);
    EXPECT_FALSE(layer->boosterButtons[0]->isVisible());
    EXPECT_TRUE(LevelScene::rewarding);
    EXPECT_EQ(layer->getChildByName("grade_clip"), nullptr);

    wait(0.15); // past 1.8 s: the reveal
    EXPECT_TRUE(layer->boosterButtons[0]->isVisible());
    EXPECT_TRUE(layer->boosterBadges[0]->isVisible());
    EXPECT_EQ(picture(layer->boosterBadges[0]), "play/blue.png");
    EXPECT_EQ(text(layer->boosterCountLabels[0]), "3");
    EXPECT_TRUE(layer->boosterCountLabels[0]->isVisible());
    EXPECT_EQ(sounds("music/daoju_2.mp3"), 1u);
    EXPECT_FALSE(LevelScene::rewarding);
    EXPECT_NE(layer->getChildByName("grade_clip"), nullptr);
    EXPECT_NE(layer->getChildByName("grade_cicle"), nullptr);
    EXPECT_NE(layer->panel->getChildByName("grade_hand"), nullptr);
    EXPECT_TRUE(layer->unlockLabels[0]->isVisible());
    // The end of rewarding does not free Play: the spotlight is up now and keeps the button off
    // until the lit slot is tapped.
    EXPECT_FALSE(layer->playButton->isTouchEnabled());

    wait(0.25); // 2.0 s: the unlock label goes; the shade went at 1.8 s
    EXPECT_FALSE(layer->unlockLabels[0]->isVisible());
    for (engine::Node* child : map->getChildren()) {
        EXPECT_NE(child->getLocalZOrder(), 1200);
    }
}

// ---------------------------------------------------------------- spotlight and guide

class PlayLayerGuideTest : public PlayLayerTest {
protected:
    // Brings the pop-up to the point where the guide begins: level 18 unlocks slot 1, and settle()
    // lets the show finish, so that the spotlight waits for a tap. It returns null if the pop-up
    // could not open, which the callers check.
    PlayLayer* unlocked()
    {
        setGrades(false, false, false);
        setBoosters(0, 0, 0);
        PlayLayer* layer = open(18);
        if (layer) {
            settle();
        }
        return layer;
    }
};

TEST_F(PlayLayerGuideTest, SpotlightTakesTouchesOffTheLitSlot)
{
    PlayLayer* layer = unlocked();
    ASSERT_NE(layer, nullptr);
    // Both taps land outside the lit slot and must be swallowed. The spotlight stays, the pop-up
    // stays and slot 1 is not chosen by them.
    tap(layer->boosterButtons[1]); // locked slot 2, under the dark
    tap(layer->closeButton);
    EXPECT_NE(layer->getChildByName("grade_clip"), nullptr);
    EXPECT_EQ(layer->getParent(), map);
    EXPECT_FALSE(layer->boosterSelected[0]);
}

// The tap on the lit slot's button is the first of two ways out of the spotlight. It removes the
// spotlight with its hand, chooses the booster, hides the real Play and puts a copy of it above a
// shade as the one thing left to press.
TEST_F(PlayLayerGuideTest, TapOnTheBoosterLeavesOnlyTheGuidePlay)
{
    PlayLayer* layer = unlocked();
    ASSERT_NE(layer, nullptr);
    // Remembered in world coordinates before the tap, because the copy has another parent and can
    // only be compared with the original there.
    const Vec2 playAt = layer->playButton->convertToWorldSpaceAR(Vec2(0, 0));
    tap(layer->boosterButtons[0]);
    EXPECT_EQ(layer->getChildByName("grade_clip"), nullptr);
    EXPECT_EQ(layer->getChildByName("grade_cicle"), nullptr);
    EXPECT_EQ(layer->panel->getChildByName("grade_hand"), nullptr);
    EXPECT_TRUE(layer->boosterSelected[0]);
    EXPECT_TRUE(LevelScene::g_bringBoots[0]);
    EXPECT_EQ(picture(layer->boosterBadges[0]), "play/gouqi.png");
    EXPECT_EQ(picture(layer->boosterBases[0]), "play/tool_bg2.png");
    EXPECT_FALSE(layer->boosterCountLabels[0]->isVisible());

    auto* guide = dynamic_cast<engine::ui::Button*>(layer->getChildByName("guide_play"));
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->getLocalZOrder(), 150);
    EXPECT_EQ(guide->convertToWorldSpaceAR(Vec2(0, 0)), playAt);
    EXPECT_EQ(picture(guide), "play/btn_play_press.png");
    EXPECT_NE(guide->getChildByName("grade_hand"), nullptr);
    EXPECT_FALSE(layer->playButton->isVisible());

    // Under the shade the slots and close take no touch.
    tap(layer->boosterButtons[0]);
    tap(layer->closeButton);
    // The slot is still chosen after a second tap. Had the tap got through the shade, it would
    // have put the booster back.
    EXPECT_TRUE(layer->boosterSelected[0]);
    EXPECT_EQ(layer->getParent(), map);

    // The guide's Play is Play: one life, the start reported, the level.
    tap(guide);
    // A second tap on the copy must be ignored just like one on the real Play: the lives go from 5
    // to 4, not to 3.
    tap(guide);
    EXPECT_EQ(store().getIntegerForKey("life", 0), 4);
    EXPECT_EQ(calls("UMStartLevel").size(), 1u);
    ASSERT_TRUE(untilInLevel(1));
    EXPECT_TRUE(LevelScene::g_bringBoots[0]); // the board's opening spends it
}

// The second way out of the spotlight: a touch on the slot's panel instead of its button. It
// chooses the booster too, but brings no shade and no copy of Play. A hand is placed beside the
// real button, and Play and close work again.
TEST_F(PlayLayerGuideTest, TapBesideTheButtonPutsTheHandByPlay)
{
    PlayLayer* layer = unlocked();
    ASSERT_NE(layer, nullptr);
    // The base is wider than its button: its left edge is the panel's own.
    engine::Sprite* base = layer->boosterBases[0];
    // A point 6 units in from the left edge of the base, at half its height, turned into world
    // coordinates.
    const Vec2 edge = base->convertToWorldSpace(Vec2(6, base->getContentSize().height / 2));
    // Guards the test itself: if the layout changed and the button covered this point, the tap
    // would take the other way and the checks below would mislead.
    ASSERT_FALSE(layer->boosterButtons[0]->hitTest(edge));
    tapAt(edge);
    EXPECT_EQ(layer->getChildByName("grade_clip"), nullptr);
    EXPECT_TRUE(layer->boosterSelected[0]);
    engine::Node* hand = layer->rootNode->getChildByName("grade_hand");
    // This hand hangs on rootNode beside Play, unlike the spotlight's hand, which hangs on the
    // panel.
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->getPosition(), layer->playButton->getPosition() + Vec2(110, 0));
    EXPECT_TRUE(layer->playButton->isTouchEnabled());
    EXPECT_TRUE(layer->closeButton->isTouchEnabled());
    EXPECT_EQ(layer->getChildByName("guide_play"), nullptr);
    tap(layer->closeButton);
    wait(0.5);
    EXPECT_EQ(map->getChildByTag(PlayLayer::kTag), nullptr);
}

// ---------------------------------------------------------------- choosing and buying

TEST_F(PlayLayerTest, SlotTapsChooseAndPutBackAndTheNextOpeningForgets)
{
    setGrades(true, true, true);
    setBoosters(2, 5, 1);
    PlayLayer* layer = open(30);
    ASSERT_NE(layer, nullptr);
    settle();
    tap(layer->boosterButtons[1]);
    EXPECT_TRUE(LevelScene::g_bringBoots[1]);
    EXPECT_EQ(picture(layer->boosterBadges[1]), "play/gouqi.png");
    EXPECT_FALSE(layer->boosterCountLabels[1]->isVisible());
    // The second tap undoes the first in all respects: the flag, the badge, the base and the
    // visible count. The count still reads 5, as choosing a booster does not use one up.
    tap(layer->boosterButtons[1]);
    EXPECT_FALSE(LevelScene::g_bringBoots[1]);
    EXPECT_EQ(picture(layer->boosterBadges[1]), "play/blue.png");
    EXPECT_EQ(picture(layer->boosterBases[1]), "play/tool_bg1.png");
    EXPECT_TRUE(layer->boosterCountLabels[1]->isVisible());
    EXPECT_EQ(text(layer->boosterCountLabels[1]), "5");

    // The badge alone (panel form) chooses too.
    tap(layer->boosterBadges[2]);
    EXPECT_TRUE(LevelScene::g_bringBoots[2]);
    tap(layer->closeButton);
    wait(0.5);
    EXPECT_FALSE(LevelScene::popLayer);
    EXPECT_TRUE(LevelScene::g_bringBoots[2]); // closing keeps the choice

    // The choice outlives closing but not opening: a new pop-up clears g_bringBoots and shows the
    // slot as not chosen, with its count of 1 untouched.
    PlayLayer* again = open(30);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(LevelScene::g_bringBoots[2]);
    EXPECT_FALSE(again->boosterSelected[2]);
    EXPECT_EQ(text(again->boosterCountLabels[2]), "1");
}

// Looks at the pop-up's half of a purchase. The shop is opened and then removed without buying;
// the count is set by hand and the callback called directly, so the moments before, during and
// after the button's bounce can be checked one by one.
TEST_F(PlayLayerTest, EmptySlotOpensTheBoosterShopAndAPurchaseChoosesIt)
{
    setGrades(true, true, false);
    setBoosters(1, 0, 0);
    PlayLayer* layer = open(25);
    ASSERT_NE(layer, nullptr);
    settle();
    platform::LogCapture log;
    tap(layer->boosterButtons[1]);
    EXPECT_TRUE(log.contains("tan kuang!!"));
    auto* shop = dynamic_cast<PropLayer*>(map->getChildByTag(10002));
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getLocalZOrder(), 500);
    EXPECT_FALSE(LevelScene::g_bringBoots[1]);

    // A locked slot opens nothing, even when empty.
    shop->removeFromParent();
    tap(layer->boosterBases[2]);
    EXPECT_EQ(map->getChildByTag(10002), nullptr);

    PropSystem::getInstance()->outTool2 = 1; // what the shop's purchase does
    // Takes the slot's index from 0, so 1 stands for slot 2 and outTool2.
    layer->buyToolCallback(1);
    EXPECT_TRUE(log.contains("buy tool success : 1"));
    EXPECT_TRUE(layer->boosterSelected[1]);
    EXPECT_EQ(text(layer->boosterCountLabels[1]), "1");
    // During the bounce the slot is marked as selected but still has the look of one that is not
    // chosen: the count is visible and the badge is blue. The chosen look and g_bringBoots follow
    // when the bounce ends.
    EXPECT_TRUE(layer->boosterCountLabels[1]->isVisible());
    EXPECT_EQ(picture(layer->boosterBadges[1]), "play/blue.png");
    EXPECT_FALSE(LevelScene::g_bringBoots[1]);
    // Near the top of the bounce, where the scale is about 1.3. Another 0.25 s brings the total to
    // 0.45 s, when it is back at 1.0 and the booster counts as chosen.
    wait(0.2);
    EXPECT_NEAR(layer->boosterButtons[1]->getScale(), 1.3f, 0.02f);
    wait(0.25);
    EXPECT_FLOAT_EQ(layer->boosterButtons[1]->getScale(), 1.0f);
    EXPECT_TRUE(LevelScene::g_bringBoots[1]);
    EXPECT_FALSE(layer->boosterCountLabels[1]->isVisible());
    EXPECT_EQ(picture(layer->boosterBadges[1]), "play/gouqi.png");
    EXPECT_EQ(picture(layer->boosterBases[1]), "play/tool_bg2.png");

    // Now available, the slot chooses instead of selling.
    tap(layer->boosterButtons[1]);
    // The slot was chosen by the purchase, so this tap puts the booster back. With a count of 1 no
    // shop may open.
    EXPECT_FALSE(LevelScene::g_bringBoots[1]);
    EXPECT_EQ(map->getChildByTag(10002), nullptr);
}

// ---------------------------------------------------------------- title

TEST_F(PlayLayerTest, TitleShowsTheLevelAndWhetherItIsHard)
{
    // Each kind of level is opened once. The highest level passed is 1, so no unlock show starts
    // whichever level levelWithHard() finds.
    for (bool hard : {false, true}) {
        SCOPED_TRACE(hard);
        const int level = levelWithHard(hard);
        // A level of 0 or less would mean that the data holds no level of this kind, and the
        // checks below would then test nothing.
        ASSERT_GT(level, 0);
        PlayLayer* layer = open(level, 1);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->isHard, hard);
        EXPECT_EQ(text(dynamic_cast<engine::ui::Text*>(layer->rootNode->getChildByName("Text_2_0"))),
                  std::to_string(level));
        EXPECT_EQ(text(dynamic_cast<engine::ui::Text*>(layer->rootNode->getChildByName("Text_2"))),
                  hard ? "Hard Level" : "Level");
        EXPECT_EQ(picture(layer->panel), hard ? "play/tankuang2.png" : "play/tankuang1.png");
        EXPECT_EQ(picture(layer->rootNode->getChildByName("Sprite_1")),
                  hard ? "play/Select-Boosters2.png" : "play/Select-Boosters.png");
        layer->removeFromParent();
    }
}

// The demo pack holds every node, picture and frame of the pop-up's road: a
// hard level's title, the video start, the unlock's show, the spotlight, the
// guide and the rate reward log nothing but their reports.
TEST_F(PlayLayerTest, OnTheDemoPackNothingIsMissing)
{
    int level = -1;
    TargetUtils** levels = TargetUtils::getLevels();
    // Finds the first hard level that may also offer the video start. The array counts from 0 and
    // levels from 1, so the search begins at kFirstVideoLevel - 1 and index i gives level i + 1;
    // it stops as soon as a level is set.
    for (int i = PlayLayer::kFirstVideoLevel - 1; i < TargetUtils::kLevelCount && level < 0; ++i) {
        if (levels[i] && levels[i]->hard) {
            level = i + 1;
        }
    }
    ASSERT_GT(level, 0);
    setGrades(false, false, false);
    // Started before the first opening, so that a message about a missing node or picture is
    // caught from the very start.
    platform::LogCapture log;
    // The two numbers do different jobs: the first gives the hard title and the video start, while
    // the 18 unlocks slot 1 with its show and spotlight.
    PlayLayer* layer = open(level, 18);
    ASSERT_NE(layer, nullptr);
    answer();
    ASSERT_TRUE(layer->videoButton->isVisible());
    settle();
    tap(layer->boosterButtons[0]);
    ASSERT_NE(layer->getChildByName("guide_play"), nullptr);
    layer->removeFromParent();

    // Slot 1 is open by now and 18 is too low for slot 2, so this opening has no show or spotlight
    // to keep the rate button from being tapped.
    PlayLayer* again = open(level, 18); // the guide is over: rate
    ASSERT_NE(again, nullptr);
    answer();
    settle();
    tap(again->rateButton);
    answer();
    settle();
    EXPECT_EQ(log.count("[{\"propsId\""), 2u); // the unlock and the rate reward
    std::vector<std::string> unexpected;
    for (const std::string& line : log.lines()) {
        // The wallet's reports and the bridge's own line for the store page.
        if (line.rfind("[{\"propsId\"", 0) != 0 && line != "OnGotoMarket") {
            unexpected.push_back(line);
        }
    }
    EXPECT_TRUE(unexpected.empty()) << testing::PrintToString(unexpected);
}

TEST_F(PlayLayerTest, PopsInCentredAndPlayPulses)
{
    PlayLayer* layer = open(5);
    ASSERT_NE(layer, nullptr);
    // The middle of a 720 by 1280 design area.
    EXPECT_EQ(layer->rootNode->getPosition(), Vec2(360, 640));
    wait(0.3);
    EXPECT_FLOAT_EQ(layer->rootNode->getScale(), 1.0f);
    const float start = layer->playButton->getScale();
    // Half a second is enough for the pulse to move the scale away from the value just read.
    wait(0.5);
    EXPECT_NE(layer->playButton->getScale(), start);
    wait(10);
    // After many pulses the scale must still lie between 0.9 and 0.96, so that the steps do not
    // drift; the 1e-4 allows for float rounding.
    EXPECT_GE(layer->playButton->getScale(), 0.9f - 1e-4f);
    EXPECT_LE(layer->playButton->getScale(), 0.96f + 1e-4f);
}

// ---------------------------------------------------------------- broken layouts

// The layout with one node taken out (or no layout at all), alone in an asset
// root of its own: the pop-up opens with what it has, says what is missing,
// and neither the grant nor the way out is lost.
class PlayLayerBrokenLayoutTest : public PlayLayerTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The base class cleans up first, while the asset root still exists, and the directory goes
    // after it. The path is empty when a test made no directory, and then nothing is removed.
    void TearDown() override
    {
        PlayLayerTest::TearDown();
        if (!m_dir.empty()) {
            std::filesystem::remove_all(m_dir);
        }
    }
    // Must run before open(), which reads the layout from the asset root set here. With an empty
    // name the directory gets no layout file at all; otherwise it gets a copy of the real one
    // without the named node. The test's assets are replaced as a whole, so pictures from the pack
    // are not there either.
    void breakLayout(const std::string& name)
    {
        const std::string pack = PRALINOR_SOURCE_DIR "/assets";
        m_dir = makeTempDir("play-layout");
        std::filesystem::create_directories(m_dir / "csb");
        if (!name.empty()) {
            std::ifstream in(pack + "/" + PlayLayer::kLayout);
            nlohmann::json layout = nlohmann::json::parse(in);
            ASSERT_TRUE(drop(layout["root"], name)) << name;
            // The stream is a temporary that closes at the end of this statement, so the file is
            // complete before anything reads it.
            std::ofstream(m_dir / PlayLayer::kLayout) << layout.dump();
        }
        engine::FileUtils::getInstance().setAssetRoot(m_dir.string());
    }
    // Searches depth first, takes out the first node with this name together with all below it,
    // and tells whether one was found. The caller asserts the result, so a name that has gone from
    // the layout fails the test instead of testing an intact copy.
    static bool drop(nlohmann::json& node, const std::string& name)
    {
        if (!node.contains("children")) {
            return false;
        }
        // A reference, not a copy: the erase below has to change the layout that is written out.
        auto& kids = node["children"];
        for (auto it = kids.begin(); it != kids.end(); ++it) {
            // The default covers nodes without a name, which would otherwise make value-less
            // lookups throw.
            if ((*it).value("name", "") == name) {
                kids.erase(it);
                // Returns at once because erase() makes the iterator unusable for the loop.
                return true;
            }
            if (drop(*it, name)) {
                return true;
            }
        }
        return false;
    }
    // A missing file and a missing node are reported with different words. For a node, its name
    // must appear in the message, so that a broken layout can be mended from the log.
    void expectNamed(const platform::LogCapture& log, const std::string& name)
    {
        if (name.empty()) {
            EXPECT_TRUE(log.contains("cannot load csb/play_layer.csb"));
        } else {
            EXPECT_TRUE(log.contains("csb/play_layer.csb has no node \"" + name + "\"")) << name;
        }
    }
    // The asset root made by breakLayout(), empty until then.
    std::filesystem::path m_dir;
};

TEST_P(PlayLayerBrokenLayoutTest, OpensWithWhatItHasAndStillCloses)
{
    const std::string name = GetParam();
    breakLayout(name);
    // Gives the loop below all three slot states: slot 1 can be chosen, slot 2 is open but empty
    // and leads to the shop, slot 3 is locked and has a hidden button.
    setGrades(true, true, false);
    setBoosters(2, 0, 0);
    platform::LogCapture log;
    PlayLayer* layer = open(20);
    ASSERT_NE(layer, nullptr);
    answer(); // the video start's glow is looked up with the switch's answer
    expectNamed(log, name);
    wait(0.3); // popped in; a pop-up without close goes by itself at 2 s
    for (int i = 0; i < PlayLayer::kSlots; ++i) {
        // The button may be the very node that was taken out, so the pointer is tested before use.
        if (layer->boosterButtons[i] && layer->boosterButtons[i]->isVisible()) {
            tap(layer->boosterButtons[i]);
        }
    }
    // The tap on empty slot 2 may have opened the shop above the pop-up. It is removed so that the
    // tap on close reaches its button.
    if (engine::Node* shop = map->getChildByTag(10002)) {
        shop->removeFromParent();
    }
    if (layer->closeButton) {
        tap(layer->closeButton);
    }
    wait(2.5); // without a close button it goes by itself
    EXPECT_EQ(map->getChildByTag(PlayLayer::kTag), nullptr);
    EXPECT_FALSE(LevelScene::popLayer);
}

// The grant must not depend on the nodes that show it. Key and boosters are checked right after
// the opening, before the show has had time to run, and rewarding must still be cleared when the
// show has nothing to draw on.
TEST_P(PlayLayerBrokenLayoutTest, UnlockIsGrantedWhateverTheLayout)
{
    const std::string name = GetParam();
    breakLayout(name);
    setGrades(false, false, false);
    setBoosters(0, 0, 0);
    platform::LogCapture log;
    PlayLayer* layer = open(40);
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(store().getBoolForKey("out_tool_grade_1", false));
    EXPECT_EQ(PropSystem::getInstance()->outTool1, 3);
    answer();
    expectNamed(log, name);
    settle();
    EXPECT_FALSE(LevelScene::rewarding);
    // Without a close button the pop-up has gone by itself meanwhile.
    auto* still = dynamic_cast<PlayLayer*>(map->getChildByTag(PlayLayer::kTag));
    if (still && still->boosterButtons[0]) {
        tap(still->boosterButtons[0]);
    }
    wait(3);
    // Still 3 after the tap and the wait: nothing later in the show or the guide grants the
    // boosters a second time.
    EXPECT_EQ(PropSystem::getInstance()->outTool1, 3);
}

// Each value takes out one node, and both tests run with every value. Of the slot parts only those
// of slot 1 are removed, which leaves slots 2 and 3 whole beside the broken one.
INSTANTIATE_TEST_SUITE_P(Nodes, PlayLayerBrokenLayoutTest,
                         ::testing::Values("", "bg_1", "diban_1", "Button_tool1", "lan_1", "Text_1", "suo1",
                                           "unlock1", "Button_1", "Button_2", "btnRate", "Button_5", "boom013_12",
                                           "Text_2", "Text_2_0", "Sprite_1"),
                         [](const auto& info) {
                             // A test name must not be empty, so a parameter whose first character
                             // is the terminator is given the name "noLayout".
                             return std::string(*info.param ? info.param : "noLayout");
                         });

} // namespace
