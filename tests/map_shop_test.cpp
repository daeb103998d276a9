// The coin shop and the short-of-coins notice: the packs and their saved
// grants, the no-ads badges, where each opens and how each closes.
#include "support/ShopFixture.h"

#include "app/Reward.h"
#include "engine/assets/FileUtils.h"
#include "engine/scene/GLView.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "map/PoorLayer.h"
#include "map/ShopLayer.h"
#include "map/ShopPlacement.h"
#include "map/SuperLayer.h"
#include "platform/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <ostream>

namespace {

using engine::Vec2;

// Buys from the coin shop, closes it and opens it from damaged layouts, and does the same in part
// for the short-of-coins notice, on a live map or level. A tap on a layout node changes the coins
// in PropSystem, the store, the report to the Java side and the shop's own label, and the tests
// compare these with each other. The flags of LevelScene and SDKUtil's giftPending are shared with
// the map, so they are set before a tap and read after it. A tap has to wait for the opening, and
// a further buy for the end of the reward show. Where a shop is read after leaving its parent, a
// RefPtr keeps it alive.
class CoinShopTest : public ShopTest {
protected:
    // Past the opening, so a tap's release lands where its press did.
    static constexpr double kOpening = 0.3;
    // The reward show covers the screen (and its taps) for 3 s and fades.
    static constexpr double kRewardShow = 3.3;

    // A shop on the map with nothing asking, as the map's coin "+" opens it.
    ShopLayer* shopOnMap()
    {
        map = openMap();
        // Raised here by the opener, and lowered again by the shop's close when no asker is set.
        LevelScene::popLayer = true;
        ShopLayer* shop = ShopLayer::create();
        // An ASSERT cannot be used in a function that returns a value, so a null shop is passed on
        // and the callers stop on it.
        EXPECT_NE(shop, nullptr);
        if (shop) {
            map->addChild(shop, ShopPlacement::kZ, ShopPlacement::kMapTag);
        }
        wait(kOpening);
        return shop;
    }
    // Packs count from 1 in the layout, while noAdBadges and buySuccess count from 0, so "good3"
    // belongs to index 2. n must name a node that the layout has, as the result is used unchecked.
    static engine::Node* pack(ShopLayer* shop, int n)
    {
        return shop->root->getChildByName("bg")->getChildByName("good" + std::to_string(n));
    }
    static engine::Node* buyButton(ShopLayer* shop, int n) { return pack(shop, n)->getChildByName("BuyButton"); }
    // Reads the label the player sees, which could differ from PropSystem's count if the shop did
    // not refresh it.
    static std::string coinText(ShopLayer* shop)
    {
        return shop->root->getChildByName("top")->getChildByName<engine::ui::Text*>("Text_1")->getString();
    }
    // Reward shows are looked for directly under the running scene, not under the map or the shop.
    // Each match adds true, which counts as 1.
    static size_t rewardShows()
    {
        size_t n = 0;
        for (engine::Node* child : director()->getRunningScene()->getChildren()) {
            n += dynamic_cast<Reward*>(child) != nullptr;
        }
        return n;
    }

    // Filled by shopOnMap or by the test itself. It stays null in the tests that run in a level.
    LevelScene* map = nullptr;
};

// ---------------------------------------------------------------- packs

TEST_F(CoinShopTest, EachPackGrantsItsCoinsSavedAndReportedAtThePress)
{
    // In pack order, not by size: pack 3 is the smallest.
    struct Case {
        int pack;
        int coins;
    };
    // From 10 coins the running total goes 155, 772, 797, 1072, 2547 and 5672.
    const Case cases[] = {{1, 145}, {2, 617}, {3, 25}, {4, 275}, {5, 1475}, {6, 3125}};
    setCoins(10);
    ShopLayer* shop = shopOnMap();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(coinText(shop), "10");
    int total = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE("pack " + std::to_string(c.pack));
        // Cleared for each pack, so the comparison below also proves that one press makes exactly
        // one report.
        platform::JavaSide::clearJournal();
        tap(buyButton(shop, c.pack));
        total += c.coins;
        EXPECT_EQ(PropSystem::getInstance()->coin, total);
        EXPECT_EQ(stored("coin"), total) << "saved with the press";
        EXPECT_EQ(reports(), std::vector<std::string>{"coin=" + std::to_string(total) + " recharge"});
        EXPECT_EQ(coinText(shop), std::to_string(total));
        EXPECT_EQ(shop->getParent(), map) << "the shop stays open";
        // The next pack's button can be tapped only when the show is gone.
        wait(kRewardShow);
    }
    EXPECT_FALSE(LevelScene::rewarding);
}

// A pack can be bought again and again: the stored coins go to 25 and then to 50. Each press
// brings one show of its own, which has left the scene before the next press.
TEST_F(CoinShopTest, TwoPressesGrantTwiceAndShowTwoRewards)
{
    setCoins(0);
    ShopLayer* shop = shopOnMap();
    ASSERT_NE(shop, nullptr);
    for (int press = 1; press <= 2; ++press) {
        tap(buyButton(shop, 3));
        EXPECT_EQ(stored("coin"), 25 * press);
        wait(0.05);
        EXPECT_EQ(rewardShows(), 1u) << "press " << press;
        wait(kRewardShow);
        EXPECT_EQ(rewardShows(), 0u);
    }
    EXPECT_EQ(PropSystem::getInstance()->coin, 50);
}

// buySuccess is called directly because no button leads to these indices. It counts from 0, so 6
// is one past the last pack and is logged as pack 7, and -1 lies below the first. Neither may
// change the coins or send a report.
TEST_F(CoinShopTest, AnUnknownPackGrantsNothing)
{
    setCoins(7);
    ShopLayer* shop = shopOnMap();
    ASSERT_NE(shop, nullptr);
    platform::LogCapture log;
    shop->buySuccess(6);
    shop->buySuccess(-1);
    EXPECT_EQ(PropSystem::getInstance()->coin, 7);
    EXPECT_TRUE(log.contains("ShopLayer: no pack 7"));
    EXPECT_TRUE(reports().empty());
}

// ---------------------------------------------------------------- badges

struct BadgeCase {
    // The switch's answer: 1 shows the badges, 0 hides them.
    int removead;
    bool shown;
};

void PrintTo(const BadgeCase& c, std::ostream* os)
{
    *os << "removead " << c.removead;
}

class CoinShopBadgeTest : public CoinShopTest, public ::testing::WithParamInterface<BadgeCase> {};

TEST_P(CoinShopBadgeTest, TheRemoveadAnswerShowsOrHidesAllSixAndABuyHidesThem)
{
    // Set before the shop opens, because opening is what asks the question.
    setSwitch("removead", GetParam().removead);
    ShopLayer* shop = shopOnMap();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(calls("isOpen"), std::vector<std::string>{"removead"});
    // Until this the question is still pending, so the badges are judged only after the answer has
    // arrived.
    answer();
    for (engine::Node* badge : shop->noAdBadges) {
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->isVisible(), GetParam().shown);
    }
    // In the case answered with 0 the badges are hidden already, so it is the case answered with 1
    // that proves the buy hides them.
    tap(buyButton(shop, 1));
    for (engine::Node* badge : shop->noAdBadges) {
        EXPECT_FALSE(badge->isVisible());
    }
    // An answer nobody asked for changes nothing.
    platform::LogCapture log;
    SDKUtil::getInstance()->onSwitchAnswer("removead", 1);
    EXPECT_FALSE(shop->noAdBadges[0]->isVisible());
    // The first answer used up the receiver, so a further one is logged and dropped.
    EXPECT_TRUE(log.contains("switch answer removead=1 has no receiver; dropped"));
}

INSTANTIATE_TEST_SUITE_P(Answers, CoinShopBadgeTest, ::testing::Values(BadgeCase{1, true}, BadgeCase{0, false}));

// A buy outranks the switch. The answer 1 would show the badges, but it arrives after the purchase
// and must not bring them back.
TEST_F(CoinShopTest, ALateRemoveadAnswerAfterABuyKeepsTheBadgesHidden)
{
    setSwitch("removead", 1);
    ShopLayer* shop = shopOnMap();
    ASSERT_NE(shop, nullptr);
    tap(buyButton(shop, 2)); // before the answer arrives
    answer();
    for (engine::Node* badge : shop->noAdBadges) {
        EXPECT_FALSE(badge->isVisible());
    }
}

// ---------------------------------------------------------------- closing

TEST_F(CoinShopTest, ClosedOnTheMapItLeavesAtOnceAndAsksForTheGiftOffer)
{
    ShopLayer* shop = shopOnMap();
    ASSERT_NE(shop, nullptr);
    // Closing takes the shop off the map, and the checks below still read it.
    engine::RefPtr<ShopLayer> keep(shop);
    tap(shop->closeButton);
    EXPECT_EQ(shop->getParent(), nullptr);
    EXPECT_FALSE(LevelScene::popLayer);
    // The map's coin tick takes the request; below the packs' level nothing opens.
    wait(0.1);
    // Back to false after a few frames, so the map has taken the request even though no pack
    // opened.
    EXPECT_FALSE(SDKUtil::getInstance()->giftPending);
    EXPECT_EQ(map->getChildByTag(10005), nullptr);

    // From level 10 the request opens a pack.
    engine::PlayerStore::getInstance().setIntegerForKey("maxlevel", 10);
    // The first close lowered the flag, so it is raised again as an opener would.
    LevelScene::popLayer = true;
    shop = ShopLayer::create();
    ASSERT_NE(shop, nullptr);
    map->addChild(shop, ShopPlacement::kZ, ShopPlacement::kMapTag);
    wait(kOpening);
    // Lets go of the first shop and holds the second.
    keep = shop;
    tap(shop->closeButton);
    wait(0.1);
    EXPECT_EQ(shop->getParent(), nullptr);
    EXPECT_NE(dynamic_cast<SuperLayer*>(map->getChildByTag(10005)), nullptr);
    // The flag is up again although the shop's close lowers it, because the pack now holds the
    // map.
    EXPECT_TRUE(LevelScene::popLayer);
    EXPECT_FALSE(SDKUtil::getInstance()->giftPending);
}

TEST_F(CoinShopTest, OverAnAskerItLeavesAtOnceShowsTheAskerAndLeavesTheMapFlag)
{
    map = openMap();
    LevelScene::popLayer = true; // the asker's, still open beneath
    auto* asker = engine::Layer::create();
    map->addChild(asker, ShopPlacement::kZ, 10002);
    ShopLayer* shop = ShopLayer::create();
    ASSERT_NE(shop, nullptr);
    // Tells the shop which layer to show again when it goes. The test hides that layer itself.
    shop->frontLayer(asker);
    asker->setVisible(false);
    ASSERT_TRUE(ShopPlacement::add(shop, ShopPlacement::kAboveAskerZ, "test"));
    EXPECT_EQ(shop->getLocalZOrder(), 501);
    EXPECT_EQ(shop->getTag(), 10001);
    wait(kOpening);

    engine::RefPtr<ShopLayer> keep(shop);
    tap(shop->closeButton);
    EXPECT_EQ(shop->getParent(), nullptr);
    EXPECT_TRUE(asker->isVisible());
    // The asker is still open, so the map must stay held, and no gift offer may come up over it.
    EXPECT_TRUE(LevelScene::popLayer);
    EXPECT_FALSE(SDKUtil::getInstance()->giftPending);
}

TEST_F(CoinShopTest, TheMapsBackKeyRemovalStillShowsTheAsker)
{
    map = openMap();
    auto* asker = engine::Layer::create();
    map->addChild(asker, ShopPlacement::kZ, 10002);
    ShopLayer* shop = ShopLayer::create();
    ASSERT_NE(shop, nullptr);
    shop->frontLayer(asker);
    asker->setVisible(false);
    ASSERT_TRUE(ShopPlacement::add(shop, ShopPlacement::kAboveAskerZ, "test"));
    // Removes the shop by its tag without going through the close button, so showing the asker
    // cannot depend on that button's handler.
    map->removeChildByTag(ShopPlacement::kMapTag);
    EXPECT_TRUE(asker->isVisible());
}

TEST_F(CoinShopTest, InALevelItPopsOutForATwentiethAndAHundredthThenGoes)
{
    GameScene* level = openLevel();
    ASSERT_NE(level, nullptr);
    ShopLayer* shop = ShopLayer::create();
    ASSERT_TRUE(ShopPlacement::add(shop, ShopPlacement::kZ, "test"));
    // With a level open the shop goes into the level, under tag 10002 and not the map's 10001.
    EXPECT_EQ(shop->getParent(), level);
    EXPECT_EQ(shop->getTag(), 10002);
    wait(kOpening);
    engine::RefPtr<ShopLayer> keep(shop);
    tap(shop->closeButton);
    // Unlike on the map, the close leaves the shop in place for an animation. It is still there
    // after 0.17 s and gone by 0.27 s.
    EXPECT_EQ(shop->getParent(), level);
    EXPECT_FALSE(SDKUtil::getInstance()->giftPending);
    wait(0.17);
    EXPECT_EQ(shop->getParent(), level) << "still popping out";
    wait(0.1);
    EXPECT_EQ(shop->getParent(), nullptr);
    EXPECT_EQ(level->getChildByTag(10002), nullptr);
}

TEST_F(CoinShopTest, CloseIsIgnoredDuringARewardShowAndActsOnce)
{
    ShopLayer* shop = shopOnMap();
    ASSERT_NE(shop, nullptr);
    engine::RefPtr<ShopLayer> keep(shop);
    // Set by hand, so the guard is tested without a reward show that would cover the button.
    LevelScene::rewarding = true;
    tap(shop->closeButton);
    EXPECT_EQ(shop->getParent(), map);
    EXPECT_TRUE(LevelScene::popLayer);
    LevelScene::rewarding = false;
    tap(shop->closeButton);
    EXPECT_EQ(shop->getParent(), nullptr);
    EXPECT_FALSE(shop->closeButton->isTouchEnabled());
    // A second close (the map's own path) does nothing more.
    SDKUtil::getInstance()->giftPending = false;
    // The first close had raised the request and the test lowered it, so a close that acted twice
    // would raise it again.
    shop->close();
    EXPECT_FALSE(SDKUtil::getInstance()->giftPending);
}

// In a level the shop and the notice share tag 10002, and one of either kind blocks the other. A
// higher z order does not get round this: the notice is refused and the level keeps a single child
// with that tag.
TEST_F(CoinShopTest, InALevelASecondShopOrNoticeIsRefused)
{
    GameScene* level = openLevel();
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(ShopPlacement::add(ShopLayer::create(), ShopPlacement::kZ, "first"));
    platform::LogCapture log;
    EXPECT_FALSE(ShopPlacement::add(PoorLayer::create(), ShopPlacement::kAboveAskerZ, "second"));
    EXPECT_TRUE(log.contains("second: a shop or notice is already open (tag 10002)"));
    int shops = 0;
    for (engine::Node* child : level->getChildren()) {
        shops += child->getTag() == 10002;
    }
    EXPECT_EQ(shops, 1);
}

// With neither a level nor a map, add returns false and logs the caller's name. Nothing takes the
// shop as a child, so the RefPtr owns it for the length of the test.
TEST_F(CoinShopTest, WithNoSceneLiveNothingIsAdded)
{
    GameScene::myGameScene = nullptr;
    LevelScene::myLevelScene = nullptr;
    platform::LogCapture log;
    engine::RefPtr<ShopLayer> shop(ShopLayer::create());
    EXPECT_FALSE(ShopPlacement::add(shop.get(), ShopPlacement::kZ, "nowhere"));
    EXPECT_TRUE(log.contains("nowhere: no level scene or map"));
}

// ---------------------------------------------------------------- layout

TEST_F(CoinShopTest, OpensCentredAndRunsItsOpeningOnce)
{
    ShopLayer* shop = shopOnMap();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->root->getPosition(), Vec2(360, 640));
    engine::Node* bg = shop->root->getChildByName("bg");
    // Well past the opening, when the panel must rest at full size and full opacity.
    wait(0.5);
    EXPECT_FLOAT_EQ(bg->getScale(), 1.0f);
    EXPECT_EQ(bg->getOpacity(), 255);
}

// The scale is the width over the design's 720, capped at 1: 540 gives 0.75, and 864 stays at 1.
// The frame is as high as the design, so the visible width equals the frame's and the centre is at
// half of it.
TEST_F(CoinShopTest, OnANarrowScreenTheShopShrinksToFit)
{
    struct Case {
        float width;
        float scale;
    };
    for (const Case c : {Case{540, 0.75f}, Case{720, 1.0f}, Case{864, 1.0f}}) {
        SCOPED_TRACE(c.width);
        auto* view = engine::GLView::createWithFrameSize("test", engine::Size(c.width, 1280));
        view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FIXED_HEIGHT);
        director()->setOpenGLView(view);
        engine::RefPtr<ShopLayer> shop(ShopLayer::create());
        ASSERT_NE(shop.get(), nullptr);
        EXPECT_FLOAT_EQ(shop->root->getScale(), c.scale);
        EXPECT_EQ(shop->root->getPosition(), Vec2(c.width / 2, 640));
    }
    // Takes the last test view away again, so later tests do not inherit its width.
    director()->setOpenGLView(nullptr);
}

TEST_F(CoinShopTest, AMissingNodeIsNamedAndTheShopOpensWithTheRest)
{
    // A failed ASSERT inside the helper returns only from the helper. This wrapper ends the test
    // too.
    ASSERT_NO_FATAL_FAILURE(useLayoutWithout(ShopLayer::kLayout, "good3"));
    platform::LogCapture log;
    engine::RefPtr<ShopLayer> shop(ShopLayer::create());
    // Called before the first assertion, so a failing one cannot skip it.
    usePack();
    ASSERT_NE(shop.get(), nullptr);
    EXPECT_TRUE(log.contains("ShopLayer: csb/shop_layer.csb has no node \"bg/good3\""));
    // Only the entry of the missing pack is null. Its neighbour is still filled, so code that
    // walks the badges has to allow for gaps.
    EXPECT_EQ(shop->noAdBadges[2], nullptr);
    EXPECT_NE(shop->noAdBadges[3], nullptr);
    EXPECT_NE(shop->closeButton, nullptr);
}

TEST_F(CoinShopTest, WithoutItsCloseButtonATapOnTheShadeClosesIt)
{
    // Opened before the layout is exchanged, so the change concerns the shop alone.
    map = openMap();
    ASSERT_NO_FATAL_FAILURE(useLayoutWithout(ShopLayer::kLayout, "Button_close"));
    platform::LogCapture log;
    ShopLayer* shop = ShopLayer::create();
    usePack();
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(log.contains("ShopLayer: csb/shop_layer.csb has no node \"bg/Button_close\""));
    EXPECT_TRUE(log.contains("ShopLayer: no close button, a tap on the shade closes it"));
    map->addChild(shop, ShopPlacement::kZ, ShopPlacement::kMapTag);
    wait(kOpening);
    engine::RefPtr<ShopLayer> keep(shop);
    // On a pack the tap buys; beside the panel it closes.
    tap(buyButton(shop, 1));
    EXPECT_EQ(shop->getParent(), map);
    // The show takes taps while it is up and would swallow the one on the shade.
    wait(kRewardShow);
    // A corner point, far from the panel centred at (360, 640).
    director()->queueTouchBegan(1, Vec2(10, 10));
    director()->stepFrame();
    director()->queueTouchEnded(1, Vec2(10, 10));
    director()->stepFrame();
    EXPECT_EQ(shop->getParent(), nullptr);
}

// The asset root points to an empty directory, so nothing loads. Creation still gives a shop and
// logs the failure. The root is set back before the assertions, so a failing one cannot leave
// later tests without assets.
TEST_F(CoinShopTest, WithoutItsLayoutTheShopStillOpens)
{
    const std::filesystem::path dir = makeTempDir("shop-nolayout");
    engine::FileUtils::getInstance().setAssetRoot(dir.string());
    platform::LogCapture log;
    engine::RefPtr<ShopLayer> shop(ShopLayer::create());
    engine::FileUtils::getInstance().setAssetRoot(PRALINOR_SOURCE_DIR "/assets");
    ASSERT_NE(shop.get(), nullptr);
    EXPECT_TRUE(log.contains("ShopLayer: cannot load csb/shop_layer.csb"));
    std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------- notice

TEST_F(CoinShopTest, TheNoticePopsInAndItsCloseRemovesOnlyItOnce)
{
    map = openMap();
    auto* asker = engine::Layer::create();
    map->addChild(asker, ShopPlacement::kZ, 10002);
    PoorLayer* poor = PoorLayer::create();
    ASSERT_NE(poor, nullptr);
    ASSERT_TRUE(ShopPlacement::add(poor, ShopPlacement::kAboveAskerZ, "test"));
    EXPECT_EQ(poor->notice->getPosition(), Vec2(360, 640));
    EXPECT_EQ(poor->closeButton->getParent(), poor->notice);
    EXPECT_EQ(poor->closeButton->getPosition(), Vec2(595, 540));
    wait(0.3);
    EXPECT_FLOAT_EQ(poor->notice->getScale(), 1.0f);

    engine::RefPtr<PoorLayer> keep(poor);
    // Remembered and compared later, because the notice must leave the flag as it found it,
    // whatever its value.
    const bool popBefore = LevelScene::popLayer;
    tap(poor->closeButton);
    // Falls into the pop-out of the first tap and must not start a second close.
    tap(poor->closeButton);
    EXPECT_EQ(poor->getParent(), map) << "popping out";
    wait(0.35);
    EXPECT_EQ(poor->getParent(), nullptr);
    // The asker under the notice stays on the map and visible, so the close removed nothing but
    // the notice.
    EXPECT_EQ(asker->getParent(), map);
    EXPECT_TRUE(asker->isVisible());
    EXPECT_EQ(LevelScene::popLayer, popBefore);
    EXPECT_TRUE(reports().empty());
}

} // namespace
