// The pre-level pop-up with the real pop-ups it opens: the booster shop and
// its purchase (also over the coin shop when coins are short), and the life
// pack and lives pop-up that Play opens with no life left, which leave the
// map's pop-up flag to the pre-level pop-up still open beneath them.
#include "support/PlayLayerFixture.h"

#include "app/PropSystem.h"
#include "map/LibaoLayer.h"
#include "map/LifeLayer.h"
#include "map/PropLayer.h"
#include "map/ShopLayer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Collects the direct children of one type, in the order of the child list; grandchildren are not
// searched. The pointers are borrowed from the parent and are good only while those nodes stay
// alive. It serves checks that no pop-up of a type is left, whatever tag it may carry.
template <class T>
std::vector<T*> childrenOf(engine::Node* parent)
{
    std::vector<T*> out;
    for (engine::Node* n : parent->getChildren()) {
        if (auto* t = dynamic_cast<T*>(n)) {
            out.push_back(t);
        }
    }
    return out;
}

// ---------------------------------------------------------------- booster shop

TEST_F(PlayLayerTest, ABoosterBoughtInItsShopIsSavedAndChosen)
{
    // Slots 1 and 2 are open and slot 3 is locked. Slot 2 holds no booster, so its tap leads to
    // the shop instead of choosing it. The 25 coins set below are exactly the price: 25 - 25 = 0.
    setGrades(true, true, false);
    setBoosters(1, 0, 0);
    PropSystem::getInstance()->coin = 25;
    PlayLayer* layer = open(25);
    ASSERT_NE(layer, nullptr);
    settle();
    tap(layer->boosterButtons[1]);
    auto* shop = dynamic_cast<PropLayer*>(map->getChildByTag(10002));
    ASSERT_NE(shop, nullptr);
    // The purchase takes the shop off the map during the tap, so this reference keeps the object
    // alive for the getParent() check that follows.
    engine::RefPtr<PropLayer> held(shop);
    director()->stepFrame();
    tap(shop->buyButton);

    EXPECT_EQ(shop->getParent(), nullptr) << "the shop goes at once";
    EXPECT_EQ(PropSystem::getInstance()->coin, 0);
    EXPECT_EQ(PropSystem::getInstance()->outTool2, 1);
    // The default of -1 tells a key that was never written from a stored 0.
    EXPECT_EQ(store().getIntegerForKey("out_tool_2", -1), 1) << "saved with the purchase";
    EXPECT_EQ(layer->boosterCounts[1], 1);
    EXPECT_EQ(text(layer->boosterCountLabels[1]), "1");
    EXPECT_TRUE(layer->boosterSelected[1]);
    // Two flags change at different times: boosterSelected is set with the purchase, g_bringBoots
    // only once the bounce has ended. Checking the second one before this wait would fail.
    wait(0.45); // the button's bounce
    EXPECT_TRUE(LevelScene::g_bringBoots[1]);
    EXPECT_EQ(picture(layer->boosterBadges[1]), "play/gouqi.png");
    EXPECT_EQ(picture(layer->boosterBases[1]), "play/tool_bg2.png");
    EXPECT_FALSE(LevelScene::g_bringBoots[0]) << "the other slots are as they were";
    EXPECT_TRUE(LevelScene::popLayer);
}

// Follows one purchase through two shops. With 10 coins the first Buy hides the booster shop and
// opens the coin shop, which adds 25. The second Buy then takes 35, since 10 + 25 - 35 = 0.
TEST_F(PlayLayerTest, ShortOfCoinsTheBoosterShopBuysAfterTheCoinShop)
{
    configure([](JavaSideConfig& j) { j.switches["pay_estimate"] = 1; });
    setGrades(true, true, true);
    setBoosters(0, 0, 0);
    PropSystem::getInstance()->coin = 10;
    PlayLayer* layer = open(30);
    ASSERT_NE(layer, nullptr);
    settle();
    answer();
    tap(layer->boosterButtons[2]);
    auto* booster = dynamic_cast<PropLayer*>(map->getChildByTag(10002));
    ASSERT_NE(booster, nullptr);
    director()->stepFrame();
    tap(booster->buyButton);
    answer();
    auto* coins = dynamic_cast<ShopLayer*>(map->getChildByTag(10001));
    ASSERT_NE(coins, nullptr);
    // One above the booster shop's order of 500, so the coin shop lies over the pop-up that asked
    // for it.
    EXPECT_EQ(coins->getLocalZOrder(), 501);
    EXPECT_EQ(coins->asker(), booster);
    EXPECT_FALSE(booster->isVisible());
    EXPECT_EQ(PropSystem::getInstance()->outTool3, 0) << "nothing bought short of coins";

    wait(1.0); // the shop's opening
    coins->buySuccess(2); // 25 coins
    wait(3.3);            // the reward display takes every touch while it is up
    tap(coins->closeButton);
    director()->stepFrame();
    EXPECT_TRUE(childrenOf<ShopLayer>(map).empty());
    EXPECT_TRUE(booster->isVisible()) << "the booster shop is back";
    EXPECT_TRUE(LevelScene::popLayer) << "the coin shop had an asker";

    tap(booster->buyButton);
    EXPECT_EQ(PropSystem::getInstance()->coin, 0);
    EXPECT_EQ(PropSystem::getInstance()->outTool3, 1);
    // Looked up by tag because booster is a plain pointer here, with no reference held, and the
    // shop may be freed once it leaves the map.
    EXPECT_EQ(map->getChildByTag(10002), nullptr);
    wait(0.45);
    EXPECT_TRUE(LevelScene::g_bringBoots[2]);
}

// ---------------------------------------------------------------- no life left

class PlayLayerLivesTest : public PlayLayerTest {
protected:
    // Opens level 20 with all slots open and a life count of 0, then presses Play. The first
    // answer() clears the replies to the opening's own questions; the second delivers the reply to
    // Play's question. With payEstimate 1 the life pack is then on the map, with 0 the lives
    // pop-up is on the returned layer.
    PlayLayer* openWithNoLife(int payEstimate)
    {
        configure([&](JavaSideConfig& j) { j.switches["pay_estimate"] = payEstimate; });
        store().setIntegerForKey("life", 0);
        setGrades(true, true, true);
        PlayLayer* layer = open(20);
        settle();
        answer();
        tap(layer->playButton);
        answer();
        return layer;
    }
};

TEST_F(PlayLayerLivesTest, TheRefusedPackAndTheLivesPopUpLeaveTheMapToThePreLevelPopUp)
{
    PlayLayer* layer = openWithNoLife(1);
    ASSERT_NE(layer, nullptr);
    auto* pack = dynamic_cast<LibaoLayer*>(map->getChildByTag(10005));
    ASSERT_NE(pack, nullptr);
    wait(0.5); // the pop-in
    tap(pack->btnClose);
    wait(0.35);
    EXPECT_TRUE(LevelScene::refuseLife);
    EXPECT_TRUE(LevelScene::popLayer) << "the pre-level pop-up is still up";
    // After a refused pack the lives pop-up hangs on the map. When the switch is 0 it hangs on the
    // pre-level pop-up instead, so the refill test below looks there for the same tag.
    auto* lives = dynamic_cast<LifeLayer*>(map->getChildByTag(10002));
    ASSERT_NE(lives, nullptr);
    answer();
    wait(0.5);
    tap(lives->btnClose);
    wait(0.25);
    EXPECT_TRUE(childrenOf<LifeLayer>(map).empty());
    EXPECT_EQ(map->getChildByTag(10000), layer) << "level 20: no carnival suggestion";
    EXPECT_TRUE(LevelScene::popLayer) << "the pre-level pop-up is still up";

    // With the offers gone, closing the pre-level pop-up itself is what clears the flag.
    tap(layer->closeButton);
    wait(0.3);
    EXPECT_EQ(map->getChildByTag(10000), nullptr);
    EXPECT_FALSE(LevelScene::popLayer);
}

TEST_F(PlayLayerLivesTest, TheTakenPackLetsPlayStartTheLevel)
{
    PlayLayer* layer = openWithNoLife(1);
    ASSERT_NE(layer, nullptr);
    auto* pack = dynamic_cast<LibaoLayer*>(map->getChildByTag(10005));
    ASSERT_NE(pack, nullptr);
    wait(0.5);
    tap(pack->btnTili);
    wait(3.3); // the 2.8-s show and the pop-out
    EXPECT_EQ(map->getChildByTag(10005), nullptr);
    EXPECT_TRUE(childrenOf<LifeLayer>(map).empty()) << "a taken pack opens no lives pop-up";
    EXPECT_TRUE(LevelScene::popLayer) << "the pre-level pop-up is still up";
    EXPECT_EQ(store().getIntegerForKey("life", -1), 5);

    // The pack raised the count from 0 to 5, and this second Play spends one: 5 - 1 = 4.
    tap(layer->playButton);
    EXPECT_EQ(store().getIntegerForKey("life", -1), 4);
    EXPECT_TRUE(untilInLevel(2.0));
}

TEST_F(PlayLayerLivesTest, TheLivesPopUpsRefillLetsPlayStartTheLevel)
{
    // Exactly the price of a refill: 27 - 27 = 0 coins, while the lives go from 0 to 5.
    PropSystem::getInstance()->coin = 27;
    PlayLayer* layer = openWithNoLife(0);
    ASSERT_NE(layer, nullptr);
    auto* lives = dynamic_cast<LifeLayer*>(layer->getChildByTag(10002));
    ASSERT_NE(lives, nullptr);
    answer();
    wait(0.5);
    tap(lives->btnRefill);
    EXPECT_EQ(store().getIntegerForKey("life", -1), 5);
    EXPECT_EQ(PropSystem::getInstance()->coin, 0);
    wait(3.3); // the reward display
    tap(lives->btnClose);
    wait(0.25);
    EXPECT_EQ(layer->getChildByTag(10002), nullptr);
    EXPECT_TRUE(LevelScene::popLayer);

    tap(layer->playButton);
    EXPECT_EQ(store().getIntegerForKey("life", -1), 4);
    EXPECT_TRUE(untilInLevel(2.0));
}

} // namespace
