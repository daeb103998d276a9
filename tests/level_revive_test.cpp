// The out-of-moves offers on a real level: the first offer with its price,
// video and close rule, the second offer with what is missing, the revives by
// coins and by video with their moves and saving points, the coin bar, and
// each offer taking one way out only.
#include "support/OfferPlay.h"

#include "board/GameKernel.h"
#include "engine/assets/FileUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "map/PoorLayer.h"
#include "map/ShopLayer.h"
#include "platform/HostControl.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

using Revive = GameKernel::Revive;

// Shared steps for the offer tests: bring a level to its first offer, close or buy there, then
// watch the moves come back. The helpers look nodes up by name on each call, so a null from
// first() or second() also serves as the check that the offer is gone.
class LevelRevive : public OfferTest {
protected:
    void TearDown() override
    {
        // A failed ASSERT leaves a test before its own last lines, so the switch is turned back
        // here as well. Otherwise the invariant checks that one test turns on would stay on for
        // the tests after it.
        platform::setInvariantChecks(false);
        OfferTest::TearDown();
    }
    // Level `level` with its moves run out: the first offer is up.
    GameKernel* outOfMoves(int level = 20)
    {
        // A level that does not start gives null here, and the callers stop on it with ASSERT_TRUE
        // before they touch the board.
        GameKernel* k = startLevel(level);
        if (!k) {
            return nullptr;
        }
        k->movesLeft = 0;
        k->setMove(0);
        k->checkGame();
        // The offer appears 0.5 s after the last move, so 0.6 s is just enough for it to exist.
        // Its panel is still moving then; tests that tap the buy button wait for offerIn() first.
        wait(0.6);
        return k;
    }
    static engine::Node* first(GameKernel* k) { return k->getChildByName("fuhuo"); }
    static engine::Node* second(GameKernel* k) { return k->getChildByName("fuhuo2"); }
    static engine::ui::Button* button(engine::Node* root, const std::string& path)
    {
        // A missing path and a node of another type both end as null, which picture() accepts.
        return dynamic_cast<engine::ui::Button*>(find(root, path));
    }
    static std::string picture(engine::ui::Button* b)
    {
        // A missing button or renderer gives an empty name, so a comparison with a picture name
        // fails as a normal expectation instead of crashing the run.
        return b && b->getNormalRenderer() ? b->getNormalRenderer()->getPictureName() : "";
    }
    static int effects(const std::string& file)
    {
        // Only entries equal to the whole text "effect " plus the file are counted, over
        // everything the journal holds at that moment.
        const auto& j = engine::AudioEngine::getInstance()->journal();
        return static_cast<int>(std::count(j.begin(), j.end(), "effect " + file));
    }
    // The coin totals the board reported, in order.
    static std::vector<std::string> coinReports()
    {
        std::vector<std::string> out;
        for (const platform::JournalEntry& e : calls("UMSaveProps")) {
            // The first two texts of a report are joined by one space, so a single string
            // comparison checks both the coin total and the reason given for it.
            out.push_back(e.text(0) + " " + e.text(1));
        }
        return out;
    }
    // Missing pieces per target: the level's codes, these amounts.
    static void missing(GameKernel* k, std::vector<int> left)
    {
        // The list replaces the level's own goals: {3, 2} makes two targets of types 11 and 12
        // with 3 and 2 pieces left. An empty list sets the count to 0, which means nothing is
        // missing. Entries beyond the new count keep their old values, so code that reads them
        // must stop at targetCount.
        k->targetCount = static_cast<int>(left.size());
        for (int i = 0; i < k->targetCount; ++i) {
            k->targets[i].type = 11 + i;
            k->targetLeft[i] = left[static_cast<size_t>(i)];
        }
    }
    // The first offer closed and its slide over.
    void closeFirst(GameKernel* k)
    {
        // The tap only starts the slide; what follows the offer is decided by the time these 1.1 s
        // are over. Callers can then look for the second offer or for the lost level at once.
        tap(button(first(k), "bg/btnClose"));
        wait(1.1);
    }
    // Moves given back one by one, 0.06 s apart, then input back.
    void expectMovesSign(GameKernel* k, int from, int moves)
    {
        // Must be called before the first move is given back. A caller that waits too long finds
        // movesLeft already above `from` and fails here, which is why the tests wait 1.25 s and
        // not longer after a purchase.
        EXPECT_EQ(k->movesLeft, from);
        EXPECT_FALSE(k->canTouch);
        std::vector<double> at;
        // Changes are seen only at frame ends, so a measured gap can be off by up to one frame.
        // This interval is the tolerance used below.
        const double dt = director()->getAnimationInterval();
        int last = k->movesLeft;
        // The loop ends when input returns. The 4 s limit keeps a board that never gives input
        // back from hanging the test; canTouch is then still false and the check after the loop
        // reports it.
        for (double t = 0; t < 4.0 && !k->canTouch; t += dt) {
            frame();
            if (k->movesLeft != last) {
                EXPECT_EQ(k->movesLeft, last + 1) << "one move a step";
                last = k->movesLeft;
                at.push_back(t);
            }
        }
        // A fatal assertion in a helper leaves the helper only, so the calling test runs on after
        // a wrong count. It also guards the total: 5 moves must be seen as 5 separate steps.
        ASSERT_EQ(static_cast<int>(at.size()), moves);
        // Gaps are taken between neighbours, so 5 moves give 4 gaps. The time before the first
        // move is not checked.
        for (size_t i = 1; i < at.size(); ++i) {
            EXPECT_NEAR(at[i] - at[i - 1], 0.06, dt + 1e-6);
        }
        EXPECT_EQ(k->movesLeft, from + moves);
        EXPECT_TRUE(k->canTouch);
        EXPECT_EQ(k->revive, Revive::none);
    }
    // The first offer's panel has risen and its buy button grown.
    static void offerIn() { wait(1.6); }
};

// ---------------------------------------------------------------- prices

TEST_F(LevelRevive, PricesFollowTheRevivesOfTheLevel)
{
    GameKernel* k = startLevel(20);
    ASSERT_TRUE(k);
    // The level's first offer costs 35 whatever the counters say. Later offers without the video
    // rise from 35 to 45 to 55 and stay there, as 7 revives show. After the video was used the
    // steps are 35, 40, 50, and from 2 revives on an even count gives 50 and an odd one 51. A
    // count of -1 is priced like 0.
    struct Case {
        bool later;
        bool videoUsed;
        int revives;
        int price;
    } firstCases[] = {
        {false, false, 0, 35}, {false, true, 3, 35}, {true, false, 0, 35}, {true, false, 1, 45}, {true, false, 2, 55},
        {true, false, 7, 55},  {true, true, 0, 35},  {true, true, 1, 40},  {true, true, 2, 50},  {true, true, 3, 51},
        {true, true, 4, 50},   {true, true, 5, 51},  {true, true, -1, 35},
    };
    for (const Case& c : firstCases) {
        SCOPED_TRACE(::testing::Message() << "later " << c.later << " video " << c.videoUsed << " revives " << c.revives);
        // This flag lives in the SDKUtil singleton while the other two inputs belong to the board,
        // so all three are set for each case; a value left from the case before would change the
        // price.
        SDKUtil::getInstance()->firstReviveShown = c.later;
        k->reviveVideoUsed = c.videoUsed;
        k->coinRevives = c.revives;
        EXPECT_EQ(k->firstOfferPrice(), c.price);
    }
    // The second offer has a counter of its own, coinRevives2, and neither the video nor the
    // first-offer flag is varied here. The price is 35 plus 10 for each revive bought, held at 55:
    // 6 bought still cost 55, and -1 counts as 0.
    const int secondCases[][2] = {{-1, 35}, {0, 35}, {1, 45}, {2, 55}, {6, 55}};
    for (const auto& c : secondCases) {
        k->coinRevives2 = c[0];
        EXPECT_EQ(k->secondOfferPrice(), c[1]) << "second offer, " << c[0] << " bought";
    }
}

TEST_F(LevelRevive, LaterOfferShowsItsPricePictureAndNoVideo)
{
    GameKernel* k = startLevel(20);
    ASSERT_TRUE(k);
    // With the flag set before checkGame() the board treats this as a later offer. One coin revive
    // without the video then gives 45, as in the price table, and the video question is not asked
    // at all.
    SDKUtil::getInstance()->firstReviveShown = true;
    k->coinRevives = 1;
    k->movesLeft = 0;
    k->checkGame();
    wait(0.6);
    ASSERT_TRUE(first(k));
    EXPECT_EQ(picture(button(first(k), "bg/btnBuy")), "fuhuo/45.png");
    EXPECT_FALSE(find(first(k), "btnVideo")->isVisible());
    EXPECT_EQ(asked("incentive_ad"), 0);
}

// ---------------------------------------------------------------- the first offer

TEST_F(LevelRevive, FirstOfferOfTheLevelSlidesInOverTheShadeWithItsVideo)
{
    GameKernel* k = outOfMoves();
    ASSERT_TRUE(k);
    EXPECT_EQ(effects("music/outofmove.mp3"), 2);
    engine::Node* shade = k->getChildByName("out_of_layer");
    ASSERT_TRUE(shade);
    EXPECT_EQ(shade->getLocalZOrder(), 120);
    engine::Node* root = first(k);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getLocalZOrder(), 122);
    EXPECT_EQ(root->getPosition(), engine::Vec2(k->winSize.width / 2, k->winSize.height / 2));
    EXPECT_TRUE(SDKUtil::getInstance()->firstReviveShown);
    // The field holds 3 while the question about the video is open and -1 once the answer has
    // come. A test can therefore tell an offer still waiting from one that has settled.
    EXPECT_EQ(k->videoOffer, 3);
    EXPECT_EQ(asked("incentive_ad"), 1);
    EXPECT_EQ(picture(button(root, "bg/btnBuy")), "fuhuo/btn_buy.png"); // the layout's own 35

    GameScene* scene = GameScene::myGameScene;
    ASSERT_TRUE(scene && scene->coinPanel && scene->addButton);
    EXPECT_EQ(scene->coinPanel->getLocalZOrder(), 200);
    EXPECT_TRUE(scene->addButton->isTouchEnabled());

    // The answer shows the video button with its glow turning.
    answer();
    EXPECT_EQ(k->videoOffer, -1);
    engine::Node* video = find(root, "btnVideo");
    EXPECT_TRUE(video->isVisible());
    const float turned = find(root, "btnVideo/guang")->getRotation();
    wait(1.0);
    // Adding 360 before the remainder handles a turn past the full circle: from 300 to 30 is -270,
    // plus 360 gives 90. The glow makes a quarter turn a second, and 3 degrees are allowed for
    // frame rounding.
    EXPECT_NEAR(std::fmod(find(root, "btnVideo/guang")->getRotation() - turned + 360.0f, 360.0f), 90.0f, 3.0f);

    // The shade at 180, the buy button grown once the panel is in.
    wait(0.5);
    EXPECT_EQ(shade->getOpacity(), 180);
    EXPECT_FLOAT_EQ(button(root, "bg/btnBuy")->getScale(), 1.0f);
}

TEST_F(LevelRevive, SwitchOffOrNoVideoWithdrawsTheVideoButton)
{
    struct Case {
        const char* name;
        int switchValue;
        bool videoReady;
        bool includeAd;
        // A switch that is off or a video that is not ready is found out through the question, so
        // one is asked. A build without ads skips the question, and the button must be hidden
        // without an answer.
        int asks;
    } cases[] = {
        {"switch off", 0, true, true, 1}, {"no video ready", 1, false, true, 1}, {"no ads in this build", 1, true, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings have to be in place before the level runs out of moves, because the offer
        // puts its question as it comes up.
        setConfig([&](platform::JavaSideConfig& j) {
            j.switches["incentive_ad"] = c.switchValue;
            j.video.ready = c.videoReady;
            j.includeAd = c.includeAd;
        });
        GameKernel* k = outOfMoves();
        ASSERT_TRUE(k);
        answer();
        offerIn();
        EXPECT_EQ(asked("incentive_ad"), c.asks);
        EXPECT_FALSE(find(first(k), "btnVideo")->isVisible());
        EXPECT_EQ(k->videoOffer, -1);
        EXPECT_TRUE(SDKUtil::getInstance()->firstReviveShown);
        // The rest of the offer works.
        wallet()->coin = 100;
        tap(button(first(k), "bg/btnBuy"));
        EXPECT_EQ(wallet()->coin, 65);
        wait(3.5);
        // The 3.5 s cover the slide, the shade's fade and all five moves, so only the final count
        // is checked here; the pace of the steps is the matter of expectMovesSign().
        EXPECT_EQ(k->movesLeft, 5);
    }
}

TEST_F(LevelRevive, BuyingGivesFiveMovesOneByOneAndSavesAtOnce)
{
    GameKernel* k = outOfMoves();
    ASSERT_TRUE(k);
    answer();
    wallet()->coin = 100;
    offerIn();
    tap(button(first(k), "bg/btnBuy"));
    // The purchase is written and flushed at the tap.
    EXPECT_EQ(wallet()->coin, 65);
    EXPECT_EQ(k->coinRevives, 1);
    // flushed() is checked right at the tap, before any animation has run. A player who quits
    // during the slide has then already paid, and the purchase is already on record.
    EXPECT_EQ(flushed("rescueTimes"), 1);
    EXPECT_EQ(flushed("coin"), 65);
    EXPECT_EQ(coinReports(), (std::vector<std::string>{"[{\"propsId\":\"coin\",\"propsLeft\":65}] other"}));
    GameScene* scene = GameScene::myGameScene;
    EXPECT_EQ(scene->coinPanel->getLocalZOrder(), 0);
    EXPECT_FALSE(scene->addButton->isTouchEnabled());

    // The panel slides away (1.0 s), the shade fades (0.2 s), then the moves sign.
    wait(1.25);
    // By now 1.25 s have passed: 1.0 s of slide and 0.2 s of fade, with 0.05 s to spare. The moves
    // sign has begun but has given nothing yet, which is the state expectMovesSign() starts from.
    EXPECT_FALSE(first(k)) << "the first offer's layout goes with its purchase";
    EXPECT_FALSE(k->getChildByName("out_of_layer"));
    EXPECT_EQ(effects("music/add5move.mp3"), 1);
    expectMovesSign(k, 0, 5);
    EXPECT_EQ(wallet()->coin, 65);
}

TEST_F(LevelRevive, InputComesBackOnlyOnABoardAtRest)
{
    // The checks and the log capture are both on before the level starts, so a broken rule is
    // caught at the start, during the revive or in the swap that follows.
    platform::setInvariantChecks(true);
    platform::LogCapture log;
    GameKernel* k = outOfMoves();
    ASSERT_TRUE(k);
    answer();
    wallet()->coin = 100;
    offerIn();
    tap(button(first(k), "bg/btnBuy"));
    wait(1.25);
    expectMovesSign(k, 0, 5);
    // A swap after the revive plays as any other.
    std::vector<boardplay::Swap> good;
    // Only swaps that make a match are kept. The test needs a swap that costs a move, so that the
    // five moves given back become 4.
    for (const boardplay::Swap& s : boardplay::swaps(k)) {
        if (s.matches) {
            good.push_back(s);
        }
    }
    ASSERT_FALSE(good.empty());
    boardplay::drag(k, good.front());
    EXPECT_TRUE(boardplay::waitForInput(k, levelScene()));
    EXPECT_EQ(k->movesLeft, 4);
    platform::setInvariantChecks(false);
    // The text after the check is built only when the check fails. The log then holds at least one
    // line, so front() has something to return.
    EXPECT_FALSE(log.contains("invariant broken")) << log.lines().front();
}

TEST_F(LevelRevive, CoinsShortAskThePayEstimateSwitchAndTakeNothing)
{
    struct Case {
        int value;
        bool shop;
    } cases[] = {{1, true}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        setConfig([&](platform::JavaSideConfig& j) { j.switches["pay_estimate"] = c.value; });
        GameKernel* k = outOfMoves();
        ASSERT_TRUE(k);
        // Each round ends with a purchase that raises this stored count, so the test compares with
        // the value read here and not with a fixed number.
        const int rescues = store().getIntegerForKey("rescueTimes", 0);
        answer();
        // One coin less than the price of 35, the closest a player can come without being able to
        // buy.
        wallet()->coin = 34;
        offerIn();
        tap(button(first(k), "bg/btnBuy"));
        EXPECT_EQ(asked("pay_estimate"), 1);
        answer();
        GameScene* scene = GameScene::myGameScene;
        // Both layers use the tag 10002, so finding the node is not enough. The casts below tell
        // which one opened: ShopLayer for the switch value 1, PoorLayer for 0.
        engine::Node* shop = scene->getChildByTag(10002);
        ASSERT_TRUE(shop);
        EXPECT_EQ(shop->getLocalZOrder(), 500);
        EXPECT_EQ(dynamic_cast<ShopLayer*>(shop) != nullptr, c.shop);
        EXPECT_EQ(dynamic_cast<PoorLayer*>(shop) != nullptr, !c.shop);
        EXPECT_EQ(wallet()->coin, 34);
        EXPECT_EQ(k->coinRevives, 0);
        EXPECT_EQ(store().getIntegerForKey("rescueTimes", 0), rescues);
        EXPECT_EQ(k->revive, Revive::first);

        // The shop covers the offer; a second answer while it is up adds nothing.
        platform::LogCapture log;
        // The handler is called directly because the shop lies over the button. The answer it
        // brings must find the shop already there and leave it as the only one.
        k->onFirstBuy(35);
        answer();
        int shops = 0;
        for (engine::Node* n : scene->getChildren()) {
            shops += n->getTag() == 10002;
        }
        EXPECT_EQ(shops, 1);
        EXPECT_TRUE(log.contains("already up"));

        // Once coins are there, the same button buys.
        shop->removeFromParent();
        wallet()->coin = 40;
        tap(button(first(k), "bg/btnBuy"));
        EXPECT_EQ(wallet()->coin, 5);
        // The state changes at the tap, before the panel has gone. That is what keeps a second way
        // out from acting during the slide.
        EXPECT_EQ(k->revive, Revive::leaving);
    }
}

TEST_F(LevelRevive, TheCoinBarPlusOpensTheShopWhileAnOfferIsUp)
{
    GameKernel* k = outOfMoves();
    ASSERT_TRUE(k);
    GameScene* scene = GameScene::myGameScene;
    setConfig([](platform::JavaSideConfig& j) { j.switches["pay_estimate"] = 0; });
    // Bringing the offer up writes to the journal too; clearing it makes the count below stand for
    // this tap alone.
    platform::JavaSide::clearJournal();
    tap(scene->addButton);
    EXPECT_EQ(asked("pay_estimate"), 1);
    answer();
    EXPECT_TRUE(dynamic_cast<PoorLayer*>(scene->getChildByTag(10002)));
    // An answer nobody asked for opens nothing more.
    scene->getChildByTag(10002)->removeFromParent();
    // The scene and the board each take switch answers, and both must turn down one they are not
    // waiting for. False means not handled, and the missing layer confirms it.
    EXPECT_FALSE(scene->switchWork("pay_estimate", 1));
    EXPECT_FALSE(k->switchWork("pay_estimate", 1));
    EXPECT_FALSE(scene->getChildByTag(10002));
}

// ---------------------------------------------------------------- closing

TEST_F(LevelRevive, ClosingRoutesByThePiecesStillMissing)
{
    // The pieces left are added up over all targets, and up to 5 in total leads to the second
    // offer. {3, 2} makes 5 and gets it, {4, 2} makes 6 and loses. Empty targets add nothing, so
    // {0, 0, 9} loses by its 9 and an empty list counts as 0.
    struct Case {
        std::vector<int> left;
        bool secondOffer;
    } cases[] = {{{3, 2}, true}, {{4, 2}, false}, {{5}, true}, {{6}, false}, {{}, true}, {{0, 0, 9}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.left.size() << " targets, first " << (c.left.empty() ? -1 : c.left[0]));
        GameKernel* k = outOfMoves();
        ASSERT_TRUE(k);
        answer();
        // The amounts are changed while the first offer is already up, so the test also shows that
        // the route is chosen at the close and not when the offer appears.
        missing(k, c.left);
        platform::LogCapture log;
        closeFirst(k);
        EXPECT_FALSE(first(k));
        EXPECT_EQ(second(k) != nullptr, c.secondOffer);
        EXPECT_EQ(log.contains("lost: score"), !c.secondOffer);
        GameScene* scene = GameScene::myGameScene;
        if (c.secondOffer) {
            // The shade and the raised coin bar stay for the second offer.
            EXPECT_TRUE(k->getChildByName("out_of_layer"));
            EXPECT_EQ(scene->coinPanel->getLocalZOrder(), 200);
            EXPECT_EQ(k->revive, Revive::second);
        } else {
            EXPECT_EQ(scene->coinPanel->getLocalZOrder(), 0);
            EXPECT_FALSE(scene->addButton->isTouchEnabled());
            EXPECT_EQ(k->revive, Revive::lost);
        }
    }
}

TEST_F(LevelRevive, AnOfferWithoutItsCloseButtonClosesItselfAndTheLevelEnds)
{
    // A pack without the offers' layouts: nothing to tap, yet no player is
    // left under the shade.
    const std::string pack = engine::FileUtils::getInstance().getAssetRoot();
    const std::filesystem::path empty = makeTempDir("pralinor-no-pack");
    for (const bool hopeless : {false, true}) {
        SCOPED_TRACE(hopeless ? "6 pieces missing" : "5 pieces missing");
        // The level itself needs its files, so each round starts with the real pack and changes to
        // the empty folder only just before the offer is loaded.
        engine::FileUtils::getInstance().setAssetRoot(pack);
        GameKernel* k = startLevel(20);
        ASSERT_TRUE(k);
        missing(k, hopeless ? std::vector<int>{4, 2} : std::vector<int>{3, 2});
        engine::FileUtils::getInstance().setAssetRoot(empty.string());
        platform::LogCapture log;
        k->movesLeft = 0;
        k->setMove(0);
        k->checkGame();
        wait(0.6);
        answer();
        EXPECT_TRUE(log.contains("cannot load csb/fuhuolayer1.csb"));
        EXPECT_TRUE(log.contains("csb/fuhuolayer1.csb has no way to close"));
        ASSERT_TRUE(first(k));
        // The offer came 0.5 s after the last move; it waits 2 s.
        wait(1.7);
        // Counted from the last move, the offer comes at 0.5 s and is due to close at 2.5 s. The
        // waits add up to about 2.3 s here and 2.6 s after the next one, one just before the close
        // and one just after it.
        EXPECT_EQ(k->revive, Revive::first) << "the offer stays its while";
        wait(0.3);
        EXPECT_FALSE(first(k));
        if (!hopeless) {
            ASSERT_TRUE(second(k));
            EXPECT_EQ(k->revive, Revive::second);
            EXPECT_TRUE(log.contains("csb/fuhuolayer2.csb has no way to close"));
            EXPECT_FALSE(k->endingShown());
            // Its 2 s, then it pops out.
            wait(2.4);
        }
        EXPECT_TRUE(log.contains("lost: score"));
        EXPECT_TRUE(k->endingShown());
        EXPECT_EQ(k->revive, Revive::lost);
        wait(0.5);
        EXPECT_FALSE(k->getChildByName("out_of_layer"));
        EXPECT_EQ(GameScene::myGameScene->coinPanel->getLocalZOrder(), 0);
    }
    engine::FileUtils::getInstance().setAssetRoot(pack);
    std::error_code ignored;
    // The overload with an error code does not throw, so a folder that cannot be deleted does not
    // fail the test.
    std::filesystem::remove_all(empty, ignored);
}

TEST_F(LevelRevive, EachWayOutActsOnceInAnyPair)
{
    struct Case {
        const char* name;
        const char* firstTap;
        const char* secondTap;
        int coins;
        bool lost;
    } cases[] = {
        {"close then buy", "bg/btnClose", "bg/btnBuy", 100, false},
        {"buy then close", "bg/btnBuy", "bg/btnClose", 65, false},
        {"buy twice", "bg/btnBuy", "bg/btnBuy", 65, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameKernel* k = outOfMoves();
        ASSERT_TRUE(k);
        answer();
        // With 9 pieces missing, closing loses the level directly. With 5 or fewer the second
        // offer would come up and blur what the two taps did.
        missing(k, {9});
        wallet()->coin = 100;
        const int rescues = store().getIntegerForKey("rescueTimes", 0);
        offerIn();
        platform::LogCapture log;
        engine::Node* root = first(k);
        // The board drops the offer's layout once it has left. This reference keeps the nodes
        // alive for the lookup after the first tap.
        engine::RefPtr<engine::Node> keep(root);
        tap(find(root, c.firstTap));
        wait(0.2);
        // The second button is turned off, and a handler called anyway does nothing.
        EXPECT_FALSE(touchable(find(root, c.secondTap)));
        std::string second = c.secondTap;
        if (second == "bg/btnBuy") {
            // The button no longer takes touches, so the handler is called straight. This proves
            // that the state check inside it holds on its own, without help from the disabled
            // button.
            k->onFirstBuy(35);
        } else {
            k->onFirstClose();
        }
        wait(3.5);
        EXPECT_EQ(wallet()->coin, c.coins);
        EXPECT_EQ(log.contains("lost: score"), std::string(c.firstTap) == "bg/btnClose");
        EXPECT_EQ(k->movesLeft, std::string(c.firstTap) == "bg/btnBuy" ? 5 : 0);
        EXPECT_EQ(store().getIntegerForKey("rescueTimes", 0) - rescues, std::string(c.firstTap) == "bg/btnBuy" ? 1 : 0);
    }
}

// ---------------------------------------------------------------- the free revive

TEST_F(LevelRevive, FreeReviveByVideoMakesTheBuyButtonFree)
{
    GameKernel* k = outOfMoves();
    ASSERT_TRUE(k);
    answer();
    // Too few coins for any price, so the revive below can only go through if the button really
    // became free.
    wallet()->coin = 10;
    offerIn();
    engine::Node* root = first(k);
    tap(find(root, "btnVideo"));
    EXPECT_EQ(videosPlayed("videoGameFuhuo1"), 1);
    EXPECT_FALSE(find(root, "btnVideo")->isVisible());
    videoDone();
    EXPECT_TRUE(k->reviveVideoUsed);
    engine::ui::Button* buy = button(root, "bg/btnBuy");
    EXPECT_FALSE(buy->isTouchEnabled());
    // The anchor in the middle of the lower edge lets the button squash towards its base, so that
    // edge stays in place while the height changes.
    EXPECT_EQ(buy->getAnchorPoint(), engine::Vec2(0.5f, 0));
    EXPECT_NEAR(buy->getPositionY(), 31.64f, 0.01f);
    // The comet flies 0.5 s, the button squashes 0.8 s and turns free.
    wait(1.4);
    EXPECT_EQ(picture(buy), "fuhuo/0.png");
    EXPECT_TRUE(buy->isTouchEnabled());
    EXPECT_FLOAT_EQ(buy->getScaleX(), 1.0f);
    bool tagShown = false;
    for (engine::Node* n : buy->getChildren()) {
        tagShown = tagShown || (n->getKind() == std::string("Armature") && n->isVisible());
    }
    EXPECT_TRUE(tagShown);

    // A repeated result gives nothing more.
    platform::JavaSide::schedule("VideoCallBack", {1, 0});
    answer();
    EXPECT_EQ(picture(buy), "fuhuo/0.png");

    platform::JavaSide::clearJournal();
    wait(0.7); // the video's curtain goes
    tap(buy);
    EXPECT_EQ(wallet()->coin, 10);
    // The free revive takes no coins and reports none, yet it counts as a coin revive and as a
    // rescue. The next price depends on it: video used and 1 revive give the 40 checked at the end
    // of this test.
    EXPECT_EQ(k->coinRevives, 1);
    EXPECT_EQ(flushed("rescueTimes"), 1);
    EXPECT_TRUE(calls("UMSaveProps").empty());
    wait(1.25);
    EXPECT_FALSE(first(k));
    expectMovesSign(k, 0, 5);

    // Out of moves again: 40 on its price picture, and no video this level.
    platform::JavaSide::clearJournal();
    k->movesLeft = 0;
    k->checkGame();
    wait(0.6);
    ASSERT_TRUE(first(k));
    EXPECT_EQ(picture(button(first(k), "bg/btnBuy")), "fuhuo/40.png");
    EXPECT_FALSE(find(first(k), "btnVideo")->isVisible());
    EXPECT_EQ(asked("incentive_ad"), 0);
}

// ---------------------------------------------------------------- the second offer

TEST_F(LevelRevive, SecondOfferListsWhatIsMissing)
{
    // Targets with nothing left are skipped, so {2, 0, 3} lists two pictures. Each row is centred
    // on x 335 and its spacing shrinks as it grows: 100 apart for two, 70 for three and 60 for
    // four. The totals stay within 5, or closing would not lead to this offer.
    struct Case {
        std::vector<int> left;
        std::vector<float> xs;
    } cases[] = {
        {{3}, {335}},
        {{2, 0, 3}, {285, 385}},
        {{1, 1, 1}, {265, 335, 405}},
        {{1, 1, 1, 2}, {245, 305, 365, 425}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xs.size());
        GameKernel* k = outOfMoves();
        ASSERT_TRUE(k);
        answer();
        missing(k, c.left);
        if (k->piecesMissing() > 5) {
            k->targetLeft[3] = 1; // stay under the lose rule
        }
        closeFirst(k);
        engine::Node* bg = find(second(k), "bg");
        ASSERT_TRUE(bg);
        std::vector<engine::Node*> listed;
        for (engine::Node* n : bg->getChildren()) {
            if (n->getLocalZOrder() == 52) {
                listed.push_back(n);
            }
        }
        ASSERT_EQ(listed.size(), c.xs.size());
        // Counts the listed pictures while i runs over all targets. With {2, 0, 3} the target at
        // index 2 belongs to the picture at index 1.
        size_t k2 = 0;
        for (int i = 0; i < k->targetCount; ++i) {
            if (k->targetLeft[i] < 1) {
                continue;
            }
            engine::Node* p = listed[k2];
            EXPECT_FLOAT_EQ(p->getPositionX(), c.xs[k2]);
            EXPECT_FLOAT_EQ(p->getPositionY(), 400);
            EXPECT_FLOAT_EQ(p->getScale(), 0.7f);
            // The count is the last child added to the picture. The empty test comes first because
            // back() on an empty list is undefined.
            auto* count = dynamic_cast<engine::ui::Text*>(p->getChildren().empty() ? nullptr : p->getChildren().back());
            ASSERT_TRUE(count);
            EXPECT_EQ(count->getString(), std::to_string(k->targetLeft[i]));
            EXPECT_EQ(count->getPosition(), engine::Vec2(p->getContentSize().width * 0.5f, -10));
            ++k2;
        }
    }
}

TEST_F(LevelRevive, TargetWithoutPictureIsListedWithoutIt)
{
    GameKernel* k = outOfMoves();
    ASSERT_TRUE(k);
    answer();
    missing(k, {2, 1});
    // Set after missing(), which would write the type over again. The entry must still take its
    // place at x 285 and show its count, so the player sees the right number of goals.
    k->targets[0].type = 77; // no level uses this code: no picture
    platform::LogCapture log;
    closeFirst(k);
    engine::Node* bg = find(second(k), "bg");
    ASSERT_TRUE(bg);
    std::vector<engine::Node*> listed;
    for (engine::Node* n : bg->getChildren()) {
        if (n->getLocalZOrder() == 52) {
            listed.push_back(n);
        }
    }
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_FLOAT_EQ(listed[0]->getPositionX(), 285);
    EXPECT_TRUE(log.contains("listed without its picture"));
    ASSERT_FALSE(listed[0]->getChildren().empty());
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(listed[0]->getChildren().back())->getString(), "2");
}

TEST_F(LevelRevive, SecondOfferWithoutItsVideoCentresTheCoinRevive)
{
    struct Case {
        const char* name;
        bool videoUsed;
        bool includeAd;
        int switchValue;
        bool ready;
    } cases[] = {
        {"video used earlier", true, true, 1, true},
        {"no ads", false, false, 1, true},
        {"switch off", false, true, 0, true},
        {"no video ready", false, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameKernel* k = outOfMoves();
        ASSERT_TRUE(k);
        answer();
        missing(k, {2});
        k->revive2VideoUsed = c.videoUsed;
        // Changed only after the first offer has had its answer, so that offer runs as usual and
        // the settings act on the second one alone.
        setConfig([&](platform::JavaSideConfig& j) {
            j.includeAd = c.includeAd;
            j.switches["incentive_ad"] = c.switchValue;
            j.video.ready = c.ready;
        });
        closeFirst(k);
        answer();
        ASSERT_TRUE(second(k));
        EXPECT_FALSE(find(second(k), "bg/add2")->isVisible());
        EXPECT_FLOAT_EQ(find(second(k), "bg/add5")->getPositionX(), 331.5f);
        EXPECT_EQ(picture(button(second(k), "bg/add5/btnBuy")), "fuhuo/35.png");
    }
}

TEST_F(LevelRevive, SecondOfferSellsFiveMovesAndTwoByVideo)
{
    GameKernel* k = outOfMoves();
    ASSERT_TRUE(k);
    answer();
    missing(k, {2, 1});
    closeFirst(k);
    answer();
    engine::Node* root = second(k);
    ASSERT_TRUE(root);
    EXPECT_TRUE(find(root, "bg/add2")->isVisible());
    // With both choices on show the coin revive stands beside the +2. It moves to x 331.5 as soon
    // as the +2 is hidden, here at the tap on the video.
    EXPECT_NE(find(root, "bg/add5")->getPositionX(), 331.5f);
    wait(0.3);

    // +2 by video.
    tap(find(root, "bg/add2/btnVideo"));
    EXPECT_EQ(videosPlayed("videoGameFuhuo2"), 1);
    EXPECT_FALSE(find(root, "bg/add2")->isVisible());
    EXPECT_FLOAT_EQ(find(root, "bg/add5")->getPositionX(), 331.5f);
    videoDone();
    EXPECT_TRUE(k->revive2VideoUsed);
    EXPECT_EQ(flushed("rescueTimes"), 1);
    EXPECT_EQ(GameScene::myGameScene->coinPanel->getLocalZOrder(), 0);
    wait(0.55); // the pop-out, the shade's fade
    EXPECT_FALSE(second(k));
    EXPECT_FALSE(k->getChildByName("out_of_layer"));
    expectMovesSign(k, 0, 2);

    // Next time: the +2 is gone, five for 35, then 45.
    for (int price : {35, 45}) {
        SCOPED_TRACE(price);
        wallet()->coin = 100;
        const int before = wallet()->coin;
        k->movesLeft = 0;
        k->checkGame();
        wait(0.6);
        closeFirst(k);
        answer();
        ASSERT_TRUE(second(k));
        EXPECT_FALSE(find(second(k), "bg/add2")->isVisible());
        EXPECT_EQ(picture(button(second(k), "bg/add5/btnBuy")), "fuhuo/" + std::to_string(price) + ".png");
        wait(0.3);
        tap(button(second(k), "bg/add5/btnBuy"));
        EXPECT_EQ(wallet()->coin, before - price);
        EXPECT_EQ(flushed("coin"), before - price);
        wait(0.55);
        expectMovesSign(k, 0, 5);
    }
    EXPECT_EQ(k->coinRevives2, 2);
    // Three rescues against two coin revives: the saved total includes the +2 by video, while
    // coinRevives2 counts only what was paid for.
    EXPECT_EQ(flushed("rescueTimes"), 3);
}

TEST_F(LevelRevive, ClosingTheSecondOfferEndsTheLevelOnce)
{
    GameKernel* k = outOfMoves();
    ASSERT_TRUE(k);
    answer();
    missing(k, {1});
    closeFirst(k);
    answer();
    wait(0.3);
    platform::LogCapture log;
    engine::Node* root = second(k);
    tap(find(root, "bg/btnClose"));
    EXPECT_EQ(GameScene::myGameScene->coinPanel->getLocalZOrder(), 0);
    EXPECT_FALSE(GameScene::myGameScene->addButton->isTouchEnabled());
    // The buy and a late +2 result after the close give nothing.
    wallet()->coin = 100;
    k->onSecondBuy(35);
    // Both fields are set so that the result looks like one the board had asked for. Only the
    // state of the closed offer is left to refuse it.
    k->videoAsked = SDKUtil::videoGameFuhuo2;
    SDKUtil::getInstance()->videoType = SDKUtil::videoGameFuhuo2;
    k->videoResult(nullptr);
    wait(0.5);
    EXPECT_FALSE(second(k));
    EXPECT_EQ(wallet()->coin, 100);
    EXPECT_EQ(k->movesLeft, 0);
    EXPECT_EQ(k->revive, Revive::lost);
    EXPECT_EQ(log.count("lost: score"), 1u);
}

TEST_F(LevelRevive, AnswersAndResultsNobodyAskedForChangeNothing)
{
    GameKernel* k = outOfMoves();
    ASSERT_TRUE(k);
    answer();
    engine::Node* video = find(first(k), "btnVideo");
    ASSERT_TRUE(video->isVisible());
    platform::LogCapture log;
    // A late answer for a question already answered.
    k->videoOffer = 3;
    EXPECT_FALSE(k->switchWork("incentive_ad", 0));
    EXPECT_TRUE(video->isVisible());
    // A free-revive result without its video asked.
    SDKUtil::getInstance()->videoType = SDKUtil::videoGameFuhuo1;
    k->videoResult(nullptr);
    EXPECT_FALSE(k->reviveVideoUsed);
    EXPECT_TRUE(log.contains("did not ask"));
}

} // namespace
