// The life gift pack on the map: the grant saved at once with its 2.8 s show,
// the refusal, and the lives pop-up it leaves behind only when it goes
// untaken from a scene that stays.
#include "support/MapPopupFixture.h"

#include "support/LevelPlayFixture.h"

#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "level/PlayLayer.h"
#include "map/LibaoLayer.h"
#include "map/LifeLayer.h"
#include "map/PoorLayer.h"
#include "map/ShopLayer.h"

namespace {

using platform::JavaSide;

// Sets up a pack on the live map and finds what it leaves there. The tests follow the pack through
// the LevelScene flags (popLayer, rewarding, refuseLife), which are static and so are shared with
// the pack, the lives pop-up and the next test.
class LifePackTest : public MapPopupTest {
protected:
    // As the map's lives button opens it with no life left.
    LibaoLayer* openOnMap(int tag = 10002)
    {
        // Raised by hand because no button is pressed here. The later checks that the flag has
        // fallen would prove nothing if it began false.
        LevelScene::popLayer = true;
        LibaoLayer* pack = LibaoLayer::create();
        EXPECT_NE(pack, nullptr);
        if (pack) {
            map->addChild(pack, 500, tag);
        }
        step();
        return pack;
    }
    std::vector<LifeLayer*> livesPopUps() const { return childrenOf<LifeLayer>(map); }
    // Pictures of the show on the pack.
    static std::vector<engine::Sprite*> shown(LibaoLayer* pack)
    {
        std::vector<engine::Sprite*> out;
        for (engine::Sprite* s : childrenOf<engine::Sprite>(pack)) {
            // Order 21 is the only thing that tells the show's pictures from the pack's other
            // sprites; it is one above the shade at 20. If the show moves to another order, this
            // list comes back empty and the count of one picture in the show test fails.
            if (s->getLocalZOrder() == 21) {
                out.push_back(s);
            }
        }
        return out;
    }
};

// ---------------------------------------------------------------- buying

TEST_F(LifePackTest, BuyingSetsFiveLivesAndAddsFiftyCoinsInOneFlushBeforeTheShow)
{
    setLives(0);
    setCoins(10);
    // The starting 0 lives and 10 coins are written out first, so the saved 5 and 60 below can
    // come only from the grant: lives are set to 5, coins go 10 + 50 = 60.
    flush();
    LibaoLayer* pack = openOnMap();
    engine::RefPtr<LibaoLayer> held(pack);
    // The UMSaveProps calls are compared as a whole list, so anything journalled before the tap
    // must be gone.
    JavaSide::clearJournal();
    tap(pack->btnTili);

    EXPECT_TRUE(pack->bought);
    EXPECT_EQ(lives(), 5);
    EXPECT_EQ(coins(), 60);
    EXPECT_EQ(saved("life"), 5);
    EXPECT_EQ(saved("coin"), 60);
    EXPECT_EQ(calls("UMSaveProps"), std::vector<std::string>{R"(["[{\"propsId\":\"coin\",\"propsLeft\":60}]","recharge",""])"});
    EXPECT_TRUE(LevelScene::rewarding);
    EXPECT_TRUE(shown(pack).size() <= 1u) << "the first item starts with the grant";

    // The shade: above the layout, taking every touch.
    auto shades = childrenOf<engine::ui::Layout>(pack);
    ASSERT_EQ(shades.size(), 1u);
    EXPECT_EQ(shades[0]->getLocalZOrder(), 20);
    EXPECT_EQ(shades[0]->getBackGroundColorOpacity(), 150);
    EXPECT_TRUE(shades[0]->isTouchEnabled());
}

TEST_F(LifePackTest, ShowRunsTwoItemsThenClosesAtTwoPointEightSeconds)
{
    setLives(1);
    LibaoLayer* pack = openOnMap();
    // The pack leaves the map during this test and its parent is read afterwards; this reference
    // keeps it alive until then.
    engine::RefPtr<LibaoLayer> held(pack);
    tap(pack->btnTili);
    wait(0.05);
    auto first = shown(pack);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_GT(first[0]->getScale(), 0.4f);
    EXPECT_EQ(sounds("music/get_prop.mp3"), 1u);

    // 0.05 + 1.5 = 1.55 s after the grant: the second item has begun, as its sound shows, while
    // both flags still stand.
    wait(1.5);
    EXPECT_EQ(sounds("music/get_prop.mp3"), 2u);
    EXPECT_TRUE(LevelScene::rewarding);
    EXPECT_TRUE(LevelScene::popLayer);

    // The two waits close in on the end from both sides: 1.55 + 1.15 = 2.7 s is still inside the
    // show, 2.7 + 0.15 = 2.85 s is past it.
    wait(1.15); // 2.7 s after the grant
    EXPECT_TRUE(LevelScene::rewarding);
    wait(0.15); // 2.85 s: the second item's end
    EXPECT_FALSE(LevelScene::rewarding);
    EXPECT_FALSE(LevelScene::popLayer);
    wait(0.4);
    EXPECT_EQ(pack->getParent(), nullptr);
    EXPECT_TRUE(livesPopUps().empty()) << "a taken pack leaves no lives pop-up";
}

TEST_F(LifePackTest, DuringTheShowNeitherButtonActs)
{
    setCoins(0);
    LibaoLayer* pack = openOnMap();
    tap(pack->btnTili);
    wait(0.5);
    tap(pack->btnClose);
    tap(pack->btnTili);
    EXPECT_FALSE(LevelScene::refuseLife);
    EXPECT_EQ(coins(), 50) << "granted once";
    // Long enough for the show and the closing to finish. The pack is not held in this test, so
    // nothing may read it after this wait.
    wait(3.0);
    EXPECT_TRUE(livesPopUps().empty());
}

TEST_F(LifePackTest, LeavingTheSceneMidShowKeepsTheGrantAndEndsTheShow)
{
    setLives(0);
    setCoins(0);
    LibaoLayer* pack = openOnMap();
    tap(pack->btnTili);
    wait(1.0);
    // The map goes with its scene, so a lives pop-up could not be looked for among its children.
    // Its isOpen call is the trace checked instead, counted from here on.
    JavaSide::clearJournal();
    director()->replaceScene(engine::Scene::create());
    step();
    EXPECT_FALSE(LevelScene::rewarding);
    EXPECT_EQ(saved("life"), 5);
    EXPECT_EQ(saved("coin"), 50);
    EXPECT_TRUE(calls("isOpen").empty()) << "no lives pop-up was made";
}

// ---------------------------------------------------------------- refusing

TEST_F(LifePackTest, RefusingOpensTheLivesPopUpOnTheMapOnce)
{
    LibaoLayer* pack = openOnMap();
    engine::RefPtr<LibaoLayer> held(pack);
    // The second tap falls on a pack already closing; one lives pop-up, not two, must come of it.
    doubleTap(pack->btnClose);
    EXPECT_TRUE(LevelScene::refuseLife);
    EXPECT_FALSE(LevelScene::popLayer);
    EXPECT_FALSE(pack->btnTili->isTouchEnabled()) << "no buying on the way out";
    EXPECT_TRUE(livesPopUps().empty()) << "not before the pack has gone";
    wait(0.35);
    EXPECT_EQ(pack->getParent(), nullptr);
    auto opened = livesPopUps();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]->getTag(), 10002);
    EXPECT_EQ(opened[0]->getLocalZOrder(), 500);
    // No lives are set in this test, so the 5 is the fixture's own starting count.
    EXPECT_EQ(lives(), 5) << "nothing granted";
}

TEST_F(LifePackTest, TakenAwayUntakenItOpensTheLivesPopUpWithoutARefusal)
{
    openOnMap(10005);
    // No frame runs between this and the checks: the lives pop-up must be on the map by the time
    // the removal returns.
    map->removeChildByTag(10005); // as the map's back key does
    EXPECT_FALSE(LevelScene::refuseLife);
    ASSERT_EQ(livesPopUps().size(), 1u);
}

TEST_F(LifePackTest, TornDownWithItsSceneItOpensNothing)
{
    openOnMap();
    JavaSide::clearJournal();
    director()->replaceScene(engine::Scene::create());
    step();
    EXPECT_TRUE(calls("isOpen").empty()) << "no lives pop-up was made";
}

TEST_F(LifePackTest, WithNoMapOrLevelItOpensNothing)
{
    LibaoLayer* pack = openOnMap();
    // Only the pointer is cleared; the map itself stays, so its children can still be counted
    // after the pack goes.
    LevelScene::myLevelScene = nullptr;
    platform::LogCapture log;
    pack->removeFromParent();
    EXPECT_TRUE(livesPopUps().empty());
    EXPECT_TRUE(log.contains("LibaoLayer: no map or level scene for the lives pop-up"));
    // The pointer is static and outlives the test, so it is put back for whatever runs next.
    LevelScene::myLevelScene = map;
}

// ---------------------------------------------------------------- the whole road

TEST_F(LifePackTest, RefusedFromThePreLevelPopUpThenLivesClosedPastLevelFiftySuggestsTheCarnival)
{
    LevelScene::curLevel = 52;
    setLives(0);
    LevelScene::popLayer = true;
    map->addChild(PlayLayer::create(), 500, 10000);
    LibaoLayer* pack = openOnMap(10005);
    tap(pack->btnClose);
    wait(0.35);
    auto opened = livesPopUps();
    ASSERT_EQ(opened.size(), 1u);
    answer();
    // Counted after the refusal has played out, so the two extra children come from the closing
    // tap alone. The pre-level pop-up sits on the map, not directly on the scene, and its going
    // does not change this number.
    const size_t before = scene->getChildrenCount();
    tap(opened[0]->btnClose);
    EXPECT_EQ(map->getChildByTag(10000), nullptr);
    EXPECT_EQ(scene->getChildrenCount(), before + 2) << "the suggestion's shade and card";
    EXPECT_FALSE(LevelScene::refuseLife);
    wait(0.25);
    EXPECT_TRUE(livesPopUps().empty());
}

// ---------------------------------------------------------------- bad layout

TEST_F(LifePackTest, WithoutItsLayoutThePackClosesItselfAndLeavesTheLivesPopUp)
{
    // An empty folder as asset root makes the layout impossible to find. The capture has to start
    // before the pack is created, since the failure is logged by then.
    const std::filesystem::path dir = makeTempDir("pack-nolayout");
    engine::FileUtils::getInstance().setAssetRoot(dir.string());
    platform::LogCapture log;
    LibaoLayer* pack = openOnMap();
    engine::RefPtr<LibaoLayer> held(pack);
    EXPECT_TRUE(log.contains("LibaoLayer: cannot load csb/tili_gift.csb"));
    // Nothing is tapped: the pack has to go by itself within about two seconds.
    wait(2.05);
    EXPECT_EQ(pack->getParent(), nullptr);
    EXPECT_EQ(livesPopUps().size(), 1u);
    std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------- inside a level

// With no map live the pack's lives pop-up goes onto the level scene, and the
// lives pop-up's shop or notice takes that scene's one shop tag, 10002.
class LifePackInLevelTest : public JavaLevelPlayTest<> {
protected:
    void SetUp() override
    {
        JavaLevelPlayTest<>::SetUp();
        platform::FrameQueue::shared().setFrameThread();
        LevelScene::curLevel = 3;
        director()->runWithScene(GameScene::createScene());
        director()->stepFrame();
        level = GameScene::myGameScene;
        ASSERT_NE(level, nullptr);
    }
    void TearDown() override
    {
        // The queue and the static pointer and flags are cleared after the base has torn down, so
        // the next test does not start with this one's leftovers.
        JavaLevelPlayTest<>::TearDown();
        platform::FrameQueue::shared().clear();
        GameScene::myGameScene = nullptr;
        LevelScene::popLayer = false;
        LevelScene::refuseLife = false;
    }
    static void tap(engine::Node* node)
    {
        // A failed assertion here leaves only this helper; the calling test carries on.
        ASSERT_NE(node, nullptr);
        const engine::Size s = node->getContentSize();
        // The touch lands on the node's middle, turned into world coordinates: a 100 by 40 button
        // is touched at its own (50, 20).
        const engine::Vec2 p = node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
        director()->queueTouchBegan(1, p);
        director()->stepFrame();
        // Press and release are queued for separate frames, so the node sees them one after the
        // other.
        director()->queueTouchEnded(1, p);
        director()->stepFrame();
    }
    GameScene* level = nullptr;
};

TEST_F(LifePackInLevelTest, LivesPopUpAndItsShopGoOnTheLevelScene)
{
    LibaoLayer* pack = LibaoLayer::create();
    level->addChild(pack, 500);
    director()->stepFrame();
    pack->removeFromParent();
    auto found = childrenOf<LifeLayer>(level);
    ASSERT_EQ(found.size(), 1u);
    LifeLayer* lives = found[0];
    EXPECT_EQ(lives->getLocalZOrder(), 500);
    // The lives pop-up goes untagged here, which leaves 10002 free for the shop or notice it
    // opens.
    EXPECT_EQ(lives->getTag(), engine::Node::INVALID_TAG);

    // With no coins the refill cannot be paid for, and with pay_estimate at 0 the answer to that
    // is the notice, not the shop.
    PropSystem::getInstance()->coin = 0;
    platform::JavaSideConfig cfg = platform::JavaSide::config();
    cfg.switches["pay_estimate"] = 0;
    platform::JavaSide::setConfig(cfg);
    // Waiting answers are delivered before the tap, and those the tap asks for after it; the
    // notice is looked for only then.
    platform::JavaSide::deliverPending();
    tap(lives->btnRefill);
    platform::JavaSide::deliverPending();
    engine::Node* notice = level->getChildByTag(10002);
    // The cast gives null both for a missing node and for one of another type, so one check covers
    // both.
    ASSERT_NE(dynamic_cast<PoorLayer*>(notice), nullptr);
    EXPECT_EQ(notice->getLocalZOrder(), 500);

    // One shop or notice at a time on the level scene.
    level->removeChild(notice); // out of the way of the refill button, the tag still taken below
    // This notice only occupies the tag. The next refill tap must find it and add nothing, so the
    // one PoorLayer counted at the end is this one.
    level->addChild(PoorLayer::create(), 0, 10002);
    platform::LogCapture log;
    tap(lives->btnRefill);
    platform::JavaSide::deliverPending();
    EXPECT_TRUE(log.contains("a shop or notice is already open (tag 10002)"));
    EXPECT_EQ(childrenOf<PoorLayer>(level).size(), 1u);
    EXPECT_TRUE(childrenOf<ShopLayer>(level).empty());
}

} // namespace
