// The two gift packs on the map: the grant with its bought flag in one
// flush, the prize show and the close at its end, one purchase however the
// buttons are tapped, the no-ads badge and the refusal.
#include "support/MapPopupFixture.h"

#include "app/LifeSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "map/EasterOffer.h"
#include "map/SuperLayer.h"

#include <fstream>

namespace {

using platform::JavaSide;

// One gift pack with the state expected after buying it, so the same tests run on both packs. The
// amounts are totals and not gains: from 3 hammers and 100 coins, the Special pack ends at 5 and
// 400, the Super pack at 5 and 130.
struct PackCase {
    const char* name;
    // The two create() functions return different types, so each is wrapped in a lambda that casts
    // to the common base.
    std::function<GiftPack*()> create;
    const char* flag;
    const char* button;      // the map's button that goes once bought
    const char* otherButton; // the other pack's, which stays
    int period;
    // The Super pack grants no crosses, so tool_1 is expected to read -1 and tool2 does not appear
    // among its reports.
    int hammers, crosses, balls, coins;
    std::vector<std::string> reports; // with 3 hammers, no cross or ball and 100 coins before
    // The steps of the prize show, one more than the reports for either pack. Each plays the prize
    // sound once.
    size_t steps;
    // In both packs this is 1.3 s after the last step begins: 4 x 1.5 + 1.3 = 7.3 for the Special
    // pack and 3 x 1.5 + 1.3 = 5.8 for the Super pack.
    double closesAt; // seconds after the buy
};

const PackCase kPacks[] = {
    {"Special", [] { return static_cast<GiftPack*>(SpecialOffer::create()); }, "easter_offer", "special_btn",
     "super_btn", 7200, 5, 2, 1, 400,
     {R"(["[{\"propsId\":\"tool1\",\"propsLeft\":5}]","recharge",""])",
      R"(["[{\"propsId\":\"tool2\",\"propsLeft\":2}]","recharge",""])",
      R"(["[{\"propsId\":\"tool3\",\"propsLeft\":1}]","recharge",""])",
      R"(["[{\"propsId\":\"coin\",\"propsLeft\":400}]","recharge",""])"},
     5, 7.3},
    {"Super", [] { return static_cast<GiftPack*>(SuperLayer::create()); }, "super_offer", "super_btn", "special_btn",
     3600, 5, -1, 1, 130,
     {R"(["[{\"propsId\":\"tool1\",\"propsLeft\":5}]","recharge",""])",
      R"(["[{\"propsId\":\"tool3\",\"propsLeft\":1}]","recharge",""])",
      R"(["[{\"propsId\":\"coin\",\"propsLeft\":130}]","recharge",""])"},
     4, 5.8},
};

void PrintTo(const PackCase& c, std::ostream* os) { *os << c.name; }

class GiftPackTest : public MapPopupTest, public ::testing::WithParamInterface<PackCase> {
protected:
    void SetUp() override
    {
        MapPopupTest::SetUp();
        // LifeSystem is a single instance that outlives a test, so an unlimited period left by one
        // test would lengthen the next one's. It is reset before and after each.
        LifeSystem::resetForTests();
        engine::PlayerStore::getInstance().setIntegerForKey("tool_0", 3);
        setCoins(100);
        flush();
    }
    void TearDown() override
    {
        // Releases the pack before the base class takes down the surroundings it was opened in.
        held = nullptr;
        LifeSystem::resetForTests();
        MapPopupTest::TearDown();
    }

    // As the map's offer button opens it.
    GiftPack* open()
    {
        LevelScene::popLayer = true;
        GiftPack* pack = GetParam().create();
        EXPECT_NE(pack, nullptr);
        if (pack) {
            map->addChild(pack, 500, 10005);
            // Keeps the pack readable after it has left the map, so tests can check its parent.
            // Another open() in the same test lets go of the earlier pack.
            held = pack;
        }
        step();
        return pack;
    }
    // Reads the store's file and not the values in memory, so a flag shows up here only once it
    // has been flushed.
    std::string savedText(const std::string& key) const { return storedValue(storePath, key); }
    // The prize pictures on show.
    static size_t prizesShown(GiftPack* pack)
    {
        size_t n = 0;
        for (engine::Sprite* s : childrenOf<engine::Sprite>(pack)) {
            // Prizes are recognized by z-order 21, just above the curtain at 20. The panel's own
            // pictures are not counted.
            n += s->getLocalZOrder() == 21 ? 1 : 0;
        }
        return n;
    }
    static std::vector<engine::ui::Layout*> curtains(GiftPack* pack) { return childrenOf<engine::ui::Layout>(pack); }

    engine::RefPtr<GiftPack> held;
};

// ---------------------------------------------------------------- the grant

TEST_P(GiftPackTest, BuyingSavesTheWholePackAndItsFlagInOneFlush)
{
    const PackCase& c = GetParam();
    GiftPack* pack = open();
    ASSERT_NE(pack, nullptr);
    JavaSide::clearJournal();
    EXPECT_EQ(savedText(c.flag), "");
    tap(pack->buyButton);

    // What another process reads from the file at once: everything, together.
    EXPECT_EQ(savedText(c.flag), "true");
    EXPECT_EQ(saved("coin"), c.coins);
    EXPECT_EQ(saved("tool_0"), c.hammers);
    EXPECT_EQ(saved("tool_1"), c.crosses);
    EXPECT_EQ(saved("tool_2"), c.balls);
    // With no period running before, the stored time is exactly the pack's own period. The next
    // test covers the case where one is running.
    EXPECT_EQ(saved("timeOver"), c.period);
    EXPECT_EQ(savedText("istimeone"), "false");
    EXPECT_EQ(calls("UMSaveProps"), c.reports);
    // The flag in memory has to agree with the "false" just read from the file.
    EXPECT_FALSE(LifeSystem::getInstance()->isTimeOne);

    EXPECT_EQ(map->getChildByName(c.button), nullptr);
    EXPECT_NE(map->getChildByName(c.otherButton), nullptr);
    EXPECT_TRUE(LevelScene::rewarding);
    EXPECT_TRUE(LevelScene::popLayer);
}

// The periods add up: 1000 s left plus 7200 gives 8200 with the Special pack, and plus 3600 gives
// 4600 with the Super pack.
TEST_P(GiftPackTest, BuyingDuringAnUnlimitedPeriodLengthensIt)
{
    LifeSystem::getInstance()->setTwoHour(1000);
    GiftPack* pack = open();
    ASSERT_NE(pack, nullptr);
    tap(pack->buyButton);
    EXPECT_EQ(saved("timeOver"), 1000 + GetParam().period);
}

TEST_P(GiftPackTest, WithNoMapTheFlagIsStillStored)
{
    GiftPack* pack = open();
    ASSERT_NE(pack, nullptr);
    // The purchase can find no map here. Storing the flag must not depend on taking the map's
    // button away, so the button stays while the flag is saved.
    LevelScene::myLevelScene = nullptr;
    tap(pack->buyButton);
    LevelScene::myLevelScene = map;
    EXPECT_EQ(savedText(GetParam().flag), "true");
    EXPECT_NE(map->getChildByName(GetParam().button), nullptr);
}

// ---------------------------------------------------------------- the show

TEST_P(GiftPackTest, ShowStepsEveryOneAndAHalfSecondsAndClosesAtItsEnd)
{
    const PackCase& c = GetParam();
    GiftPack* pack = open();
    ASSERT_NE(pack, nullptr);
    tap(pack->buyButton);
    auto shade = curtains(pack);
    ASSERT_EQ(shade.size(), 1u);
    EXPECT_EQ(shade[0]->getLocalZOrder(), 20);
    EXPECT_EQ(shade[0]->getBackGroundColorOpacity(), 150);
    EXPECT_TRUE(shade[0]->isTouchEnabled());

    // Moves the checks 0.05 s past the start of each step, so that a step due at 1.5 s has surely
    // played its sound when it is counted.
    wait(0.05);
    EXPECT_EQ(sounds("music/get_prop.mp3"), 1u);
    EXPECT_EQ(prizesShown(pack), 1u);
    for (size_t i = 1; i < c.steps; ++i) {
        wait(1.5);
        EXPECT_EQ(sounds("music/get_prop.mp3"), i + 1) << "step " << i;
    }
    // For the Special pack this waits 7.3 - 6.0 - 0.1 = 1.2 s. With the 0.05 s and the 6.0 s
    // already spent, that makes 7.25 s, and the next wait of 0.1 s crosses the end at 7.3 s.
    wait(c.closesAt - 1.5 * static_cast<double>(c.steps - 1) - 0.1); // just before the end
    EXPECT_TRUE(LevelScene::rewarding);
    EXPECT_TRUE(LevelScene::popLayer);
    wait(0.1);
    EXPECT_FALSE(LevelScene::rewarding);
    EXPECT_FALSE(LevelScene::popLayer);
    EXPECT_EQ(sounds("music/get_prop.mp3"), c.steps);
    // Both flags drop as soon as the show ends, while the pack itself still needs a moment to
    // leave the map.
    wait(0.4);
    EXPECT_EQ(pack->getParent(), nullptr);
}

TEST_P(GiftPackTest, LeavingTheSceneMidShowKeepsTheGrantAndEndsTheShow)
{
    GiftPack* pack = open();
    ASSERT_NE(pack, nullptr);
    tap(pack->buyButton);
    // Two seconds in, the show is in its second step, so its normal end never comes. Leaving the
    // scene has to lower the rewarding flag instead, and the grant is already in the file from the
    // tap.
    wait(2.0);
    director()->replaceScene(engine::Scene::create());
    step();
    EXPECT_FALSE(LevelScene::rewarding);
    EXPECT_EQ(saved("coin"), GetParam().coins);
}

// ---------------------------------------------------------------- one purchase

TEST_P(GiftPackTest, DoubleTappedBuyPaysOnce)
{
    const PackCase& c = GetParam();
    GiftPack* pack = open();
    ASSERT_NE(pack, nullptr);
    JavaSide::clearJournal();
    doubleTap(pack->buyButton);
    // A second grant would add the coins again and bring the Special pack to 700 instead of 400.
    EXPECT_EQ(coins(), c.coins);
    EXPECT_EQ(calls("UMSaveProps").size(), c.reports.size());
}

TEST_P(GiftPackTest, ButtonsTakeNoTouchesAfterTheBuyEvenOnceTheCurtainHasLifted)
{
    const PackCase& c = GetParam();
    GiftPack* pack = open();
    ASSERT_NE(pack, nullptr);
    JavaSide::clearJournal();
    tap(pack->buyButton);
    EXPECT_FALSE(pack->buyButton->isTouchEnabled());
    EXPECT_FALSE(pack->closeButton->isTouchEnabled());

    const double liftedAt = 6.5;
    // The Super pack closes at 5.8 s, before 6.5 s is reached, so it is tapped at 5.6 s instead.
    // The Special pack is tapped at 6.5 s, between its curtain lifting at 6.4 s and its close at
    // 7.3 s.
    if (c.closesAt < liftedAt) {
        wait(c.closesAt - 0.2);
    } else {
        wait(liftedAt); // the curtain is gone, the pack still up
        ASSERT_TRUE(curtains(pack).empty());
    }
    tap(pack->buyButton);
    tap(pack->closeButton);
    EXPECT_EQ(coins(), c.coins);
    EXPECT_EQ(saved("coin"), c.coins);
    EXPECT_EQ(calls("UMSaveProps").size(), c.reports.size());
    EXPECT_TRUE(LevelScene::rewarding) << "the show still runs to its end";
    EXPECT_TRUE(LevelScene::popLayer);
    // Enough to pass either end: 6.5 + 1.0 is beyond 7.3, and 5.6 + 1.0 is beyond 5.8.
    wait(1.0);
    EXPECT_FALSE(LevelScene::rewarding);
    EXPECT_FALSE(LevelScene::popLayer);
}

// ---------------------------------------------------------------- refusing

TEST_P(GiftPackTest, ClosingWithoutBuyingStoresNothingAndKeepsTheButton)
{
    const PackCase& c = GetParam();
    GiftPack* pack = open();
    ASSERT_NE(pack, nullptr);
    JavaSide::clearJournal();
    tap(pack->closeButton);
    // The flag drops with the tap, before the pack has finished leaving, so the map can already
    // open another pop-up.
    EXPECT_FALSE(LevelScene::popLayer);
    wait(0.35);
    EXPECT_EQ(pack->getParent(), nullptr);
    EXPECT_EQ(savedText(c.flag), "");
    EXPECT_FALSE(engine::PlayerStore::getInstance().getBoolForKey(c.flag, false));
    EXPECT_NE(map->getChildByName(c.button), nullptr);
    EXPECT_EQ(coins(), 100);
    EXPECT_TRUE(calls("UMSaveProps").empty());
}

TEST_P(GiftPackTest, CloseRunsOnceAndBuyIsShutOnTheWayOut)
{
    GiftPack* pack = open();
    ASSERT_NE(pack, nullptr);
    tap(pack->closeButton);
    // Stands for that next pop-up. If the second tap on the close ran the handler again, it would
    // lower a flag that no longer belongs to this pack.
    LevelScene::popLayer = true; // the next pop-up opened meanwhile
    tap(pack->closeButton);
    tap(pack->buyButton);
    EXPECT_TRUE(LevelScene::popLayer) << "a second close cleared another pop-up's flag";
    EXPECT_FALSE(pack->bought);
    EXPECT_EQ(coins(), 100);
}

// ---------------------------------------------------------------- the no-ads badge

TEST_P(GiftPackTest, NoAdBadgeFollowsTheRemoveadSwitch)
{
    const struct {
        std::optional<int> answer;
        // The badge is hidden by an answer other than 1, so 2 hides it just as 0 does. With no
        // answer at all it stays visible.
        bool visible;
    } cases[] = {{1, true}, {0, false}, {2, false}, {std::nullopt, true}};
    for (const auto& k : cases) {
        configure([&](platform::JavaSideConfig& cfg) { cfg.switches["removead"] = k.answer; });
        JavaSide::clearJournal();
        GiftPack* pack = open();
        ASSERT_NE(pack, nullptr);
        EXPECT_EQ(calls("isOpen"), std::vector<std::string>{R"(["removead"])"});
        answer();
        EXPECT_EQ(pack->noAdBadge->isVisible(), k.visible) << (k.answer ? *k.answer : -1);
        // Takes this round's pack off the map, so that the next round opens a new one that asks
        // the question again.
        pack->removeFromParent();
    }
}

INSTANTIATE_TEST_SUITE_P(Packs, GiftPackTest, ::testing::ValuesIn(kPacks),
                         [](const ::testing::TestParamInfo<PackCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the longer show's last second

// The special pack's curtain lifts at 6.4 s while its show closes it only at
// 7.3 s: in between the panel's buttons lie open to the finger.
class SpecialOfferTest : public GiftPackTest {};

// Bounds the lift at 6.4 s from both sides: the curtain is there at 6.3 s and gone at 6.45 s, with
// the pack still on the map and the show still running.
TEST_P(SpecialOfferTest, CurtainLiftsBeforeThePackCloses)
{
    GiftPack* pack = open();
    ASSERT_NE(pack, nullptr);
    tap(pack->buyButton);
    wait(6.3);
    EXPECT_EQ(curtains(pack).size(), 1u);
    wait(0.15);
    EXPECT_TRUE(curtains(pack).empty());
    EXPECT_EQ(pack->getParent(), map);
    EXPECT_TRUE(LevelScene::rewarding);
}

// Only the Special pack is run, as the Super pack is closed by 5.8 s and never reaches this gap.
// GiftPackTest's own tests are not repeated for the derived fixture.
INSTANTIATE_TEST_SUITE_P(Packs, SpecialOfferTest, ::testing::Values(kPacks[0]),
                         [](const ::testing::TestParamInfo<PackCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- bad layout

class GiftPackLayoutTest : public MapPopupTest {};

// Unlike LifeLayer, a gift pack is not created at all when its layout is incomplete, and create()
// returns null. The two packs show the two causes: the Special pack finds no file, the Super pack
// a file without its Button_1.
TEST_F(GiftPackLayoutTest, AMissingLayoutOrNodeGivesNoPackAndSaysWhich)
{
    const std::filesystem::path dir = makeTempDir("pack-layout");
    std::filesystem::create_directories(dir / "csb");
    std::ofstream(dir / "csb/super_layer.csb")
        << R"({"root": {"kind": "Node", "name": "x", "children": [
               {"kind": "Sprite", "name": "noad_1"},
               {"kind": "Button", "name": "Button_close"}]}})";
    engine::FileUtils::getInstance().setAssetRoot(dir.string());
    platform::LogCapture log;
    EXPECT_EQ(SpecialOffer::create(), nullptr);
    EXPECT_TRUE(log.contains("SpecialOffer: cannot load csb/special_layer.csb"));
    EXPECT_EQ(SuperLayer::create(), nullptr);
    EXPECT_TRUE(log.contains("SuperLayer: csb/super_layer.csb has no node \"Button_1\""));
    std::filesystem::remove_all(dir);
}

} // namespace
