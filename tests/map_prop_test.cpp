// The item shop in both forms: prices and art, single purchases saved at the
// press, short of coins, the tool pack with its show, the free-coins video,
// the coin bar, the map's coin panel, and the board's empty-tool tap.
#include "support/HostRun.h"
#include "support/ShopFixture.h"

#include "board/GameKernel.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "map/PoorLayer.h"
#include "map/PropLayer.h"
#include "map/ShopLayer.h"
#include "map/ShopPlacement.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>
#include <cstdlib>
#include <ostream>

namespace {

using engine::Vec2;

// Shared fixture for both forms of the offer. A test builds an offer with toolOffer or
// boosterOffer, drives it with taps and answer(), and then compares three places: the counts
// PropSystem holds in memory, the values stored() reads back, and the reports. The members start
// empty for each test, since gtest constructs a new fixture every time.
class PropTest : public ShopTest {
protected:
    // The in-level offer of tool `type`, opened as the board's empty tool opens it.
    PropLayer* toolOffer(int type)
    {
        // A level that is already running is kept, so a test can call openLevel() itself and set
        // coins or switches before the offer is built.
        if (!GameScene::myGameScene) {
            openLevel();
        }
        // The failure is recorded with EXPECT because gtest's ASSERT macros need a function that
        // returns void. The null return then reaches the caller, which has to ASSERT on it before
        // touching the offer.
        board = GameScene::myGameScene ? GameScene::myGameScene->getChildByName<GameKernel*>("GameKernel") : nullptr;
        EXPECT_NE(board, nullptr);
        if (!board) {
            return nullptr;
        }
        PropLayer* offer = PropLayer::create();
        board->addChild(offer, 200);
        // Here the offer is filled after it has joined its parent, while boosterOffer fills it
        // first and then adds it. The tests cover both orders, so setTools has to work with and
        // without a parent.
        offer->setTools(type);
        wait(kPopIn);
        return offer;
    }
    // The pre-level offer of booster `type` on the map, as the pre-level pop-up opens it.
    PropLayer* boosterOffer(int type)
    {
        // The map is opened once per test and reused by a second call. A bare node takes the place
        // of its coin panel, so a test can watch the panel's z-order alone: kPanelZ at rest, 1000
        // while an offer is open.
        if (!map) {
            map = openMap();
            panel = engine::Node::create();
            map->addChild(panel, kPanelZ);
            map->coinPanel = panel;
        }
        PropLayer* offer = PropLayer::create();
        // The callback notes each purchase in `bought`, so a test can tell a completed purchase
        // from an offer that merely closed.
        offer->setTools(type, [this](int t) { bought.push_back(t); });
        // Tag 10002 is how tests find or remove this offer from outside, and z 500 puts it just
        // under the coin shop, which opens at 501.
        map->addChild(offer, 500, 10002);
        wait(kPopIn);
        return offer;
    }
    static engine::Node* bg(PropLayer* p) { return p->root->getChildByName("BG"); }
    static std::string picture(engine::Node* n)
    {
        // A button keeps its picture in its normal renderer, so it is tried before the plain
        // sprite. A null node, or one of another kind, gives an empty string: a missing child
        // shows up as a failed comparison and not as a crash.
        if (auto* b = dynamic_cast<engine::ui::Button*>(n)) {
            return b->getNormalRenderer()->getPictureName();
        }
        auto* s = dynamic_cast<engine::Sprite*>(n);
        return s ? s->getPictureName() : "";
    }
    static int toolCount(int type)
    {
        PropSystem* w = PropSystem::getInstance();
        // Any type other than 0 or 1 reads tool3, so pass only 0 to 2.
        return type == 0 ? w->tool1 : type == 1 ? w->tool2 : w->tool3;
    }
    static void setTools(int a, int b, int c)
    {
        PropSystem* w = PropSystem::getInstance();
        w->tool1 = a;
        w->tool2 = b;
        w->tool3 = c;
        // Tests call this before openLevel, because the board works from its own toolCounts.
        // Changing PropSystem under a running level would leave the two apart until the board
        // catches up.
        w->SaveData();
    }

    // Past the pop-in, so a tap's release lands where its press did.
    static constexpr double kPopIn = 0.3;
    static constexpr int kPanelZ = 10; // where the map's top bar keeps its coin panel
    // Null until toolOffer or the test itself looks it up. Tests compare an offer's parent with it
    // to see whether the offer is still open.
    GameKernel* board = nullptr;
    LevelScene* map = nullptr;
    engine::Node* panel = nullptr;
    // Types passed to the purchase callback, in order; an empty list means no booster purchase was
    // called back.
    std::vector<int> bought;
};

// Store keys by item type. The numbering differs between the lists: type 0 is stored as tool_0
// among the tools but as out_tool_1 among the boosters, and the reports name that same tool
// "tool1".
const char* const kToolKeys[3] = {"tool_0", "tool_1", "tool_2"};
const char* const kBoosterKeys[3] = {"out_tool_1", "out_tool_2", "out_tool_3"};

// ---------------------------------------------------------------- in-level form

struct ToolCase {
    // Item index from 0 to 2, which also selects the entry of kToolKeys.
    int type;
    int price;
    // Name of the item in the reports, counted from 1, unlike the store key.
    const char* id;
    const char* item;
    const char* title;
    const char* priceArt;
    const char* pack;
    const char* off;
};

// gtest finds this overload through the argument's namespace and uses it to show the parameter in
// failure messages. It must stay in the same namespace as the struct, or gtest falls back to
// printing raw bytes.
void PrintTo(const ToolCase& c, std::ostream* os)
{
    *os << "tool " << c.type;
}

class PropToolTest : public PropTest, public ::testing::WithParamInterface<ToolCase> {};

// The balance equals the price, which is the boundary case: the purchase must go through and leave
// 0. For type 0 that is 25 - 25 = 0 coins and 0 + 1 = 1 tool.
TEST_P(PropToolTest, ShowsItsArtAndExactlyThePriceBuysOneSavedAtThePress)
{
    const ToolCase c = GetParam();
    setTools(0, 0, 0);
    openLevel();
    setCoins(c.price);
    PropLayer* offer = toolOffer(c.type);
    ASSERT_NE(offer, nullptr);
    engine::Node* left = bg(offer)->getChildByName("bgLeft");
    engine::Node* right = bg(offer)->getChildByName("bgRight");
    EXPECT_EQ(picture(left->getChildByName("item")), c.item);
    EXPECT_EQ(picture(left->getChildByName("title")), c.title);
    EXPECT_EQ(picture(left->getChildByName("btnItem")), c.priceArt);
    EXPECT_EQ(picture(right), c.pack);
    EXPECT_EQ(picture(right->getChildByName("btnLibao")->getChildByName("off")), c.off);
    EXPECT_EQ(offer->itemPanel, left);
    EXPECT_EQ(offer->packPanel, right);
    EXPECT_EQ(offer->root->getPosition(), Vec2(360, 640));

    // Whatever was journalled while the level and the offer opened is dropped here, so the report
    // list below holds only what the purchase sent.
    platform::JavaSide::clearJournal();
    // The purchase takes the offer off the board, which would release it; this reference keeps it
    // alive for the getParent() check at the end.
    engine::RefPtr<PropLayer> keep(offer);
    tap(left->getChildByName("btnItem"));
    EXPECT_EQ(PropSystem::getInstance()->coin, 0);
    EXPECT_EQ(toolCount(c.type), 1);
    // PropSystem shows the change in memory, stored() what has been saved. Both are checked
    // straight after the tap, with no waiting, so a save put off until later would fail here.
    EXPECT_EQ(stored("coin"), 0);
    EXPECT_EQ(stored(kToolKeys[c.type]), 1);
    // The order matters in this comparison: the coin balance is reported first and the item
    // second, both with the reason "other".
    EXPECT_EQ(reports(), (std::vector<std::string>{"coin=0 other", std::string(c.id) + "=1 other"}));
    EXPECT_EQ(offer->getParent(), nullptr) << "gone at once";
}

INSTANTIATE_TEST_SUITE_P(
    Tools, PropToolTest,
    ::testing::Values(
        ToolCase{0, 25, "tool1", "prop/in1.png", "prop/titleIn1.png", "prop/25.png", "prop/libao1.png", "prop/off1.png"},
        ToolCase{1, 35, "tool2", "prop/in2.png", "prop/titleIn2.png", "prop/35.png", "prop/libao2.png", "prop/off2.png"},
        // The colour ball charges 50 and its button shows that price.
        ToolCase{2, 50, "tool3", "prop/in3.png", "prop/titleIn3.png", "prop/50.png", "prop/libao3.png", "prop/off3.png"}));

// Two fingers press the same buy button before a frame has run. Only one purchase may count: 100 -
// 25 = 75 coins and one tool, where a double purchase would leave 50 coins and two tools.
TEST_F(PropTest, ATwoFoldTapBuysOne)
{
    setTools(0, 0, 0);
    openLevel();
    setCoins(100);
    PropLayer* offer = toolOffer(0);
    ASSERT_NE(offer, nullptr);
    engine::Node* buy = bg(offer)->getChildByName("bgLeft")->getChildByName("btnItem");
    // The first tap already removes the offer. These references keep the button and the layer
    // alive while the second touch is still being handled.
    engine::RefPtr<engine::Node> keepButton(buy);
    engine::RefPtr<PropLayer> keep(offer);
    const Vec2 p = centreOf(buy);
    // All four events are queued under two touch ids before stepFrame, so the second press is
    // already waiting when the first is handled. Stepping between them would test two separate
    // taps instead.
    director()->queueTouchBegan(1, p);
    director()->queueTouchEnded(1, p);
    director()->queueTouchBegan(2, p);
    director()->queueTouchEnded(2, p);
    director()->stepFrame();
    director()->stepFrame();
    EXPECT_EQ(PropSystem::getInstance()->coin, 75);
    EXPECT_EQ(PropSystem::getInstance()->tool1, 1);
}

TEST_F(PropTest, TheBoardsEmptyToolOpensTheOfferOnTheBoard)
{
    // Only tool 0 is empty, so a tap on it has to lead to the offer and not to selecting the tool.
    setTools(0, 3, 3);
    engine::PlayerStore::getInstance().setBoolForKey("grade_tool_0", true);
    openLevel();
    board = GameScene::myGameScene->getChildByName<GameKernel*>("GameKernel");
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->toolCounts[0], 0);
    platform::LogCapture log;
    // Set by hand because onToolTouch is called directly, which keeps the test independent of the
    // state the level's opening left behind.
    board->canTouch = true;
    board->onToolTouch(0);
    EXPECT_TRUE(log.contains("go to buy tools"));
    // The offer is searched for by class because the board adds it without a tag of its own, as
    // the -1 below confirms.
    PropLayer* offer = nullptr;
    for (engine::Node* child : board->getChildren()) {
        if (auto* p = dynamic_cast<PropLayer*>(child)) {
            offer = p;
        }
    }
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->getLocalZOrder(), 200);
    EXPECT_EQ(offer->getTag(), -1);
    EXPECT_EQ(offer->offerType, 0);
    EXPECT_EQ(picture(bg(offer)->getChildByName("bgLeft")->getChildByName("item")), "prop/in1.png");

    // Bought: the board selects the tool on its next frame.
    setCoins(25);
    tap(bg(offer)->getChildByName("bgLeft")->getChildByName("btnItem"));
    // The purchase changes PropSystem at once, but toolCounts belongs to the board and follows
    // only when a frame runs. Without this step the count could still read 0.
    director()->stepFrame();
    EXPECT_EQ(board->toolCounts[0], 1);
    EXPECT_EQ(board->selectedTool, 0);
}

// ---------------------------------------------------------------- short of coins

struct ShortCase {
    // Answer to the pay_estimate switch: 1 leads to the coin shop, 0 to the notice.
    int payEstimate;
    bool shop; // else the notice
};

void PrintTo(const ShortCase& c, std::ostream* os)
{
    *os << "pay_estimate " << c.payEstimate;
}

class PropShortTest : public PropTest, public ::testing::WithParamInterface<ShortCase> {};

// With 24 coins the player is one short of the price of 25. The tap deducts nothing and asks the
// pay_estimate switch; what opens depends on the answer, which arrives later through answer().
TEST_P(PropShortTest, InALevelTheShopOpensOverTheOfferOrTheNoticeAboveIt)
{
    const ShortCase c = GetParam();
    setTools(0, 0, 0);
    openLevel();
    setCoins(24);
    PropLayer* offer = toolOffer(0);
    ASSERT_NE(offer, nullptr);
    answer(); // the opening questions
    // The switch is changed only after the opening questions are answered, so the case's value
    // reaches the purchase question and leaves the offer's opening layout alone.
    setSwitch("pay_estimate", c.payEstimate);
    platform::JavaSide::clearJournal();
    tap(bg(offer)->getChildByName("bgLeft")->getChildByName("btnItem"));
    // pendingSwitch remembers what the open question was for, since opening and purchase both ask
    // pay_estimate. It returns to kNothing once the answer is used.
    EXPECT_EQ(offer->pendingSwitch, PropLayer::kShortOfCoins);
    EXPECT_EQ(calls("isOpen"), std::vector<std::string>{"pay_estimate"});
    answer();
    EXPECT_EQ(offer->pendingSwitch, PropLayer::kNothing);
    EXPECT_EQ(PropSystem::getInstance()->coin, 24) << "nothing is deducted";
    EXPECT_TRUE(reports().empty());

    // The shop and the notice share one tag, so finding a node is not enough; the two casts below
    // tell which of them opened.
    engine::Node* opened = GameScene::myGameScene->getChildByTag(ShopPlacement::kLevelTag);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->getLocalZOrder(), 501);
    EXPECT_EQ(dynamic_cast<ShopLayer*>(opened) != nullptr, c.shop);
    EXPECT_EQ(dynamic_cast<PoorLayer*>(opened) != nullptr, !c.shop);
    EXPECT_EQ(offer->isVisible(), !c.shop) << "the offer hides only under the shop";
    EXPECT_EQ(offer->getParent(), board);

    if (c.shop) {
        auto* shop = static_cast<ShopLayer*>(opened);
        // The shop knows the offer that asked for it, and so can show it again when it closes.
        EXPECT_EQ(shop->asker(), offer);
        wait(kPopIn);
        tap(shop->root->getChildByName("bg")->getChildByName("good2")->getChildByName("BuyButton"));
        // The close button cannot be reached until this show is over; a shorter wait would put the
        // tap on the show.
        wait(3.3); // the reward show covers the screen
        tap(shop->closeButton);
        EXPECT_EQ(GameScene::myGameScene->getChildByTag(ShopPlacement::kLevelTag), nullptr);
        EXPECT_TRUE(offer->isVisible());
        // To buy, the player taps the purchase again.
        tap(bg(offer)->getChildByName("bgLeft")->getChildByName("btnItem"));
        // 24 coins, plus 617 from the pack, minus the price of 25, leaves 616. Had closing the
        // shop bought the tool by itself, the count below would be 2.
        EXPECT_EQ(PropSystem::getInstance()->coin, 24 + 617 - 25);
        EXPECT_EQ(PropSystem::getInstance()->tool1, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, PropShortTest, ::testing::Values(ShortCase{1, true}, ShortCase{0, false}));

// The first answer() settles the opening question, which opens no shop. Only the question asked by
// the plus button does, so the second answer() has to come after the tap.
TEST_F(PropTest, TheCoinBarsPlusAsksToo)
{
    openLevel();
    setSwitch("pay_estimate", 1);
    PropLayer* offer = toolOffer(1);
    ASSERT_NE(offer, nullptr);
    answer();
    EXPECT_EQ(offer->coinBar->getPosition(), Vec2(150, 1050));
    EXPECT_EQ(offer->coinBar->getLocalZOrder(), 100);
    tap(offer->addButton);
    answer();
    EXPECT_NE(dynamic_cast<ShopLayer*>(GameScene::myGameScene->getChildByTag(ShopPlacement::kLevelTag)), nullptr);
}

// Once the opening question is settled nothing is pending, so further answers must be dropped. A
// stray 1 could otherwise open the shop and a stray 0 could hide the pack; the checks at the end
// rule out both.
TEST_F(PropTest, AnAnswerNobodyAskedForDoesNothing)
{
    openLevel();
    setCoins(0);
    PropLayer* offer = toolOffer(0);
    ASSERT_NE(offer, nullptr);
    answer();
    platform::LogCapture log;
    SDKUtil::getInstance()->onSwitchAnswer("pay_estimate", 1);
    SDKUtil::getInstance()->onSwitchAnswer("pay_estimate", 0);
    director()->stepFrame();
    EXPECT_EQ(GameScene::myGameScene->getChildByTag(ShopPlacement::kLevelTag), nullptr);
    EXPECT_TRUE(offer->packPanel->isVisible());
    EXPECT_TRUE(log.contains("switch answer pay_estimate=1 has no receiver; dropped"));
}

struct OpeningCase {
    int payEstimate;
    bool packShown;
    // Horizontal place of the single offer: 165 beside the pack, 330 once the pack is hidden.
    float itemX;
};

void PrintTo(const OpeningCase& c, std::ostream* os)
{
    *os << "pay_estimate " << c.payEstimate;
}

class PropOpeningTest : public PropTest, public ::testing::WithParamInterface<OpeningCase> {};

// The same switch that chooses between shop and notice also decides at opening whether the pack is
// shown. The layout changes only when the answer arrives, so the position is read after answer().
TEST_P(PropOpeningTest, WithoutThePackTheSingleOfferStandsInTheMiddle)
{
    const OpeningCase c = GetParam();
    openLevel();
    setSwitch("pay_estimate", c.payEstimate);
    PropLayer* offer = toolOffer(2);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->pendingSwitch, PropLayer::kOpening);
    answer();
    EXPECT_EQ(offer->packPanel->isVisible(), c.packShown);
    EXPECT_FLOAT_EQ(offer->itemPanel->getPositionX(), c.itemX);
    EXPECT_EQ(GameScene::myGameScene->getChildByTag(ShopPlacement::kLevelTag), nullptr) << "no shop at opening";
}

INSTANTIATE_TEST_SUITE_P(Answers, PropOpeningTest,
                         ::testing::Values(OpeningCase{1, true, 165}, OpeningCase{0, false, 330}));

// ---------------------------------------------------------------- tool pack

struct PackCase {
    int type;
    const char* id;
    // Coins the pack adds, not the balance afterwards.
    int coins;
    const char* firstPrize;
};

void PrintTo(const PackCase& c, std::ostream* os)
{
    *os << "pack of tool " << c.type;
}

class PropPackTest : public PropTest, public ::testing::WithParamInterface<PackCase> {};

// The player starts with 2 of each tool and 10 coins. Pack 0 adds 7 tools and 120 coins, so 9
// tools and 130 coins must be in memory and in the store right after the tap, before the show has
// played.
TEST_P(PropPackTest, GrantsAtTheTapShowsThreePrizesAndLeavesAfterFourPointThree)
{
    const PackCase c = GetParam();
    setTools(2, 2, 2);
    openLevel();
    setCoins(10);
    PropLayer* offer = toolOffer(c.type);
    ASSERT_NE(offer, nullptr);
    answer();
    platform::JavaSide::clearJournal();
    engine::RefPtr<PropLayer> keep(offer);
    tap(bg(offer)->getChildByName("bgRight")->getChildByName("btnLibao"));

    EXPECT_EQ(PropSystem::getInstance()->coin, 10 + c.coins);
    EXPECT_EQ(toolCount(c.type), 9);
    EXPECT_EQ(stored("coin"), 10 + c.coins);
    EXPECT_EQ(stored(kToolKeys[c.type]), 9);
    // The pack reports the tool first and the coins second, the reverse of a single purchase, and
    // gives "recharge" as the reason.
    EXPECT_EQ(reports(), (std::vector<std::string>{std::string(c.id) + "=9 recharge",
                                                   "coin=" + std::to_string(10 + c.coins) + " recharge"}));
    LifeSystem* lives = LifeSystem::getInstance();
    EXPECT_FALSE(lives->isTimeOne);
    EXPECT_EQ(lives->timeOver, 3600);
    EXPECT_TRUE(LevelScene::rewarding);
    // Only the root is hidden. The layer itself stays on the board until the show is over, and
    // `rewarding` stays set for the same time.
    EXPECT_FALSE(offer->root->isVisible());
    EXPECT_EQ(offer->prizeIcons[0], c.firstPrize);
    EXPECT_EQ(offer->prizeIcons[2], "prop/good_4.png");

    // The pack ends the offer: its other buttons do nothing now.
    setCoins(1000);
    // 1000 coins would easily cover the price of 25, so an unchanged balance proves that the
    // button is dead and not that the player is poor.
    tap(bg(offer)->getChildByName("bgLeft")->getChildByName("btnItem"));
    EXPECT_EQ(PropSystem::getInstance()->coin, 1000);

    // The two waits bracket the end of the show: after 4.2 s the offer must still be there, and
    // 0.15 s later, past 4.3 s, it must be gone with the flag cleared.
    wait(4.2);
    EXPECT_EQ(offer->getParent(), board);
    EXPECT_TRUE(LevelScene::rewarding);
    wait(0.15);
    EXPECT_EQ(offer->getParent(), nullptr);
    EXPECT_FALSE(LevelScene::rewarding);
}

INSTANTIATE_TEST_SUITE_P(Packs, PropPackTest,
                         ::testing::Values(PackCase{0, "tool1", 120, "prop/good_5.png"},
                                           PackCase{1, "tool2", 150, "prop/good_6.png"},
                                           PackCase{2, "tool3", 200, "prop/good_7.png"}));

TEST_F(PropTest, AnUnknownPackIndexDoesNothing)
{
    openLevel();
    setCoins(5);
    PropLayer* offer = toolOffer(0);
    ASSERT_NE(offer, nullptr);
    // getReward is called directly with indices that match no pack. Coins, flag and visible layout
    // must all stay as they were, so a wrong index cannot start a show that grants nothing.
    offer->getReward(7);
    offer->getReward(11);
    EXPECT_EQ(PropSystem::getInstance()->coin, 5);
    EXPECT_FALSE(LevelScene::rewarding);
    EXPECT_TRUE(offer->root->isVisible());
}

// `rewarding` is static and outlives the level. If the offer cleared it only at the end of its
// show, leaving halfway would keep it set on the map.
TEST_F(PropTest, LeavingTheLevelDuringThePackShowFreesTheRewardingFlag)
{
    openLevel();
    PropLayer* offer = toolOffer(0);
    ASSERT_NE(offer, nullptr);
    // The opening question is still unanswered at this tap, so the pack does not depend on that
    // answer having arrived.
    tap(bg(offer)->getChildByName("bgRight")->getChildByName("btnLibao"));
    ASSERT_TRUE(LevelScene::rewarding);
    const int coins = stored("coin");
    // Opening the map takes the level away with the offer still in it, so the show never reaches
    // its end.
    openMap();
    EXPECT_FALSE(LevelScene::rewarding);
    EXPECT_EQ(stored("coin"), coins) << "the grant was saved before the show";
}

// ---------------------------------------------------------------- free coins

TEST_F(PropTest, TheFreeCoinsVideoCreditsAtTheResultOnceAndOncePerLevel)
{
    openLevel();
    setCoins(40);
    PropLayer* offer = toolOffer(0);
    ASSERT_NE(offer, nullptr);
    // Opening asks two questions in this order: pay_estimate for the pack and incentive_ad for the
    // video button. The single answer() below settles both.
    EXPECT_EQ(calls("isOpen"), (std::vector<std::string>{"pay_estimate", "incentive_ad"}));
    EXPECT_EQ(offer->videoButton, nullptr) << "built only when the answer arrives";
    answer();
    ASSERT_NE(offer->videoButton, nullptr);
    EXPECT_EQ(offer->videoButton->getPosition(), Vec2(720 - 150, 1050));
    EXPECT_EQ(offer->videoButton->getLocalZOrder(), 100);
    // One below the button, so the glow lies right behind it.
    EXPECT_EQ(offer->videoGlow->getLocalZOrder(), 99);

    platform::JavaSide::clearJournal();
    tap(offer->videoButton);
    // The button goes at the tap, before any result, so the same offer cannot ask for a second
    // video.
    EXPECT_FALSE(offer->videoButton->isVisible());
    EXPECT_FALSE(offer->videoGlow->isVisible());
    EXPECT_TRUE(GameScene::propBuyVideo);
    // videoType records which place asked for the video, and the result is matched against it when
    // it arrives.
    EXPECT_EQ(SDKUtil::getInstance()->videoType, SDKUtil::videoGameProp);
    EXPECT_EQ(calls("showExcitation").size(), 1u);

    answer(); // the video completes
    // 40 + 5 = 45, credited when the result arrives.
    EXPECT_EQ(PropSystem::getInstance()->coin, 45);
    EXPECT_EQ(stored("coin"), 45) << "saved at the result, not after the show";
    EXPECT_EQ(reports(), std::vector<std::string>{"coin=45 reward"});
    EXPECT_EQ(offer->getParent(), board) << "the offer stays open";

    // A repeated result grants nothing.
    SDKUtil::getInstance()->videoType = SDKUtil::videoGameProp;
    SDKUtil::getInstance()->getVideoResult();
    EXPECT_EQ(PropSystem::getInstance()->coin, 45);

    // The bar climbs one coin a tick.
    std::vector<int> shown{std::stoi(offer->coinLabel->getString())};
    EXPECT_LT(shown.front(), 45);
    // Frames that leave the label unchanged are skipped, and every change must be exactly one more
    // than the last number shown. A jump from 41 to 43 would fail. 24 frames have to be enough to
    // reach 45.
    for (int frame = 0; frame < 24; ++frame) {
        director()->stepFrame();
        const int now = std::stoi(offer->coinLabel->getString());
        if (now != shown.back()) {
            EXPECT_EQ(now, shown.back() + 1);
            shown.push_back(now);
        }
    }
    EXPECT_EQ(shown.back(), 45);

    // The next offer in this level asks no video.
    offer->removeFromParent();
    platform::JavaSide::clearJournal();
    // The second offer is for another tool but in the same level, so what it is denied belongs to
    // the level and not to the item. It asks only pay_estimate.
    PropLayer* second = toolOffer(1);
    ASSERT_NE(second, nullptr);
    answer();
    EXPECT_EQ(calls("isOpen"), std::vector<std::string>{"pay_estimate"});
    EXPECT_EQ(second->videoButton, nullptr);
}

// The player watched the video: an offer closed or a level left before the
// result arrived still pays the 5 coins, once.
struct LateCase {
    // Also used as the suffix of the test's name, for which gtest accepts only letters, digits and
    // underscores.
    const char* name;
    bool leaveLevel; // else the offer's close
};

void PrintTo(const LateCase& c, std::ostream* os)
{
    *os << c.name;
}

class PropLateVideoTest : public PropTest, public ::testing::WithParamInterface<LateCase> {};

// The reward must not depend on the offer object. Whether the offer was closed or the whole level
// left, the result brings 40 + 5 = 45 coins with a single report, and a repeat adds nothing.
TEST_P(PropLateVideoTest, AResultAfterTheOfferWentStillPaysOnce)
{
    openLevel();
    setCoins(40);
    PropLayer* offer = toolOffer(0);
    ASSERT_NE(offer, nullptr);
    answer();
    tap(offer->videoButton);
    if (GetParam().leaveLevel) {
        openMap();
    } else {
        wait(3.1); // past the video curtain
        // This reference ends with the block, on purpose: it covers the parent check, then lets go
        // so that the offer can really be freed before the result arrives.
        engine::RefPtr<PropLayer> keep(offer);
        tap(bg(offer)->getChildByName("btnClose"));
        ASSERT_EQ(offer->getParent(), nullptr);
    }
    director()->stepFrame(); // the closed offer is freed
    EXPECT_EQ(stored("coin"), 40);
    answer(); // the video completes
    EXPECT_EQ(PropSystem::getInstance()->coin, 45);
    EXPECT_EQ(stored("coin"), 45);
    // The journal is not cleared in this test, so this one entry is the only report since the
    // start.
    EXPECT_EQ(reports(), std::vector<std::string>{"coin=45 reward"});
    SDKUtil::getInstance()->videoType = SDKUtil::videoGameProp;
    SDKUtil::getInstance()->getVideoResult();
    EXPECT_EQ(PropSystem::getInstance()->coin, 45);
}

INSTANTIATE_TEST_SUITE_P(Ways, PropLateVideoTest,
                         ::testing::Values(LateCase{"closed", false}, LateCase{"levelLeft", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another place's result ends the claim of the first video. The result for videoLife comes first;
// when the type is then set back to videoGameProp, the offer's old request must no longer pay, and
// the balance stays at 40.
TEST_F(PropTest, ALateResultOfAVideoAskedAgainElsewhereDoesNotPay)
{
    openLevel();
    setCoins(40);
    PropLayer* offer = toolOffer(0);
    ASSERT_NE(offer, nullptr);
    answer();
    tap(offer->videoButton);
    openMap();
    director()->stepFrame();
    SDKUtil::getInstance()->videoType = SDKUtil::videoLife; // the lives pop-up asked its own video
    SDKUtil::getInstance()->getVideoResult();
    SDKUtil::getInstance()->videoType = SDKUtil::videoGameProp;
    SDKUtil::getInstance()->getVideoResult();
    EXPECT_EQ(PropSystem::getInstance()->coin, 40);
}

// Here the offer is still open and waiting, unlike in the test above. A result that carries
// another place's type must not be taken for its own.
TEST_F(PropTest, AnotherPlacesVideoGrantsNothingHere)
{
    openLevel();
    setCoins(40);
    PropLayer* offer = toolOffer(0);
    ASSERT_NE(offer, nullptr);
    answer();
    tap(offer->videoButton);
    SDKUtil::getInstance()->videoType = SDKUtil::videoLife;
    SDKUtil::getInstance()->getVideoResult();
    EXPECT_EQ(PropSystem::getInstance()->coin, 40);
}

struct NoVideoCase {
    const char* name;
    // The three conditions for the video button: ads included, the incentive_ad switch on, and a
    // video ready. Each case below turns off exactly one, so each condition is shown to be needed
    // by itself.
    bool includeAd;
    int incentive;
    bool ready;
};

void PrintTo(const NoVideoCase& c, std::ostream* os)
{
    *os << c.name;
}

class PropNoVideoTest : public PropTest, public ::testing::WithParamInterface<NoVideoCase> {};

TEST_P(PropNoVideoTest, NoVideoButton)
{
    const NoVideoCase c = GetParam();
    setIncludeAd(c.includeAd);
    setSwitch("incentive_ad", c.incentive);
    setVideoReady(c.ready);
    openLevel();
    PropLayer* offer = toolOffer(0);
    ASSERT_NE(offer, nullptr);
    answer();
    // Read after answer(), since the button is not built before the answers arrive; an earlier
    // check would pass for the wrong reason.
    EXPECT_EQ(offer->videoButton, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, PropNoVideoTest,
                         ::testing::Values(NoVideoCase{"noAds", false, 1, true},
                                           NoVideoCase{"switchOff", true, 0, true},
                                           NoVideoCase{"noVideoReady", true, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- pre-level form

struct BoosterCase {
    int type;
    int price;
    const char* id;
    const char* priceArt;
};

void PrintTo(const BoosterCase& c, std::ostream* os)
{
    *os << "booster " << c.type;
}

class PropBoosterTest : public PropTest, public ::testing::WithParamInterface<BoosterCase> {};

// The pre-level form with exactly the price in hand. Unlike the in-level form it asks nothing at
// opening, so no answer() is needed before the tap.
TEST_P(PropBoosterTest, BuysOneSavedThenCallsBackAndLeaves)
{
    const BoosterCase c = GetParam();
    setCoins(c.price);
    PropLayer* offer = boosterOffer(c.type);
    ASSERT_NE(offer, nullptr);
    // The art counts from 1 and the type from 0: type 0 shows prop/out1.png and
    // prop/titleOut1.png.
    EXPECT_EQ(picture(bg(offer)->getChildByName("item")), "prop/out" + std::to_string(c.type + 1) + ".png");
    EXPECT_EQ(picture(bg(offer)->getChildByName("title")), "prop/titleOut" + std::to_string(c.type + 1) + ".png");
    EXPECT_EQ(picture(bg(offer)->getChildByName("btnBuy")), c.priceArt);
    EXPECT_TRUE(calls("isOpen").empty()) << "no question at opening";
    // This form builds no coin bar of its own. It raises the map's panel to 1000, above the
    // offer's 500, and has to put it back on leaving.
    EXPECT_EQ(offer->coinBar, nullptr);
    EXPECT_EQ(panel->getLocalZOrder(), 1000) << "the map's coins show above the offer";

    platform::JavaSide::clearJournal();
    engine::RefPtr<PropLayer> keep(offer);
    tap(bg(offer)->getChildByName("btnBuy"));
    EXPECT_EQ(PropSystem::getInstance()->coin, 0);
    EXPECT_EQ(stored("coin"), 0);
    EXPECT_EQ(stored(kBoosterKeys[c.type]), 1);
    EXPECT_EQ(reports(), (std::vector<std::string>{"coin=0 other", std::string(c.id) + "=1 other"}));
    // Exactly one call with the bought type; a second call would lengthen the list.
    EXPECT_EQ(bought, std::vector<int>{c.type});
    EXPECT_EQ(offer->getParent(), nullptr);
    EXPECT_EQ(panel->getLocalZOrder(), kPanelZ) << "back where the map keeps it";
}

INSTANTIATE_TEST_SUITE_P(Boosters, PropBoosterTest,
                         ::testing::Values(BoosterCase{0, 15, "outTool1", "prop/15.png"},
                                           BoosterCase{1, 25, "outTool2", "prop/25.png"},
                                           BoosterCase{2, 35, "outTool3", "prop/35.png"}));

TEST_F(PropTest, ShortOfCoinsTheBoosterOfferOpensTheShopOverItOnTheMap)
{
    // One coin short of the price of 15.
    setCoins(14);
    setSwitch("pay_estimate", 1);
    PropLayer* offer = boosterOffer(0);
    ASSERT_NE(offer, nullptr);
    tap(bg(offer)->getChildByName("btnBuy"));
    answer();
    EXPECT_TRUE(bought.empty());
    EXPECT_EQ(PropSystem::getInstance()->coin, 14);
    auto* shop = dynamic_cast<ShopLayer*>(map->getChildByTag(ShopPlacement::kMapTag));
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getLocalZOrder(), 501);
    EXPECT_FALSE(offer->isVisible());
    // Set by hand to the state a pre-level pop-up leaves. Since that pop-up is still open under
    // the shop, closing the shop must not clear the flag.
    LevelScene::popLayer = true; // the pre-level pop-up's
    wait(kPopIn);
    tap(shop->closeButton);
    EXPECT_TRUE(offer->isVisible());
    EXPECT_TRUE(LevelScene::popLayer) << "the shop had an asker";
    EXPECT_FALSE(SDKUtil::getInstance()->giftPending);
}

// Two ways out without a purchase: the close button, and removal by tag from outside, which never
// touches the offer's own buttons. The panel must return to kPanelZ in both, so restoring it
// cannot be left to the close button alone.
TEST_F(PropTest, TheCoinPanelGoesBackHoweverTheOfferCloses)
{
    PropLayer* offer = boosterOffer(1);
    ASSERT_NE(offer, nullptr);
    engine::RefPtr<PropLayer> keep(offer);
    tap(bg(offer)->getChildByName("btnClose"));
    EXPECT_EQ(offer->getParent(), nullptr);
    EXPECT_EQ(panel->getLocalZOrder(), kPanelZ);
    EXPECT_TRUE(bought.empty());

    PropLayer* again = boosterOffer(2);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(panel->getLocalZOrder(), 1000);
    map->removeChildByTag(10002); // the map's back key
    EXPECT_EQ(panel->getLocalZOrder(), kPanelZ);
}

TEST_F(PropTest, OnAMapWithoutACoinPanelTheOfferStillWorks)
{
    map = openMap();
    ASSERT_NE(map->coinPanel, nullptr);
    map->coinPanel = nullptr; // the offer finds no panel to raise
    setCoins(20);
    PropLayer* offer = PropLayer::create();
    // No callback is given either, so the purchase also has to cope with having nobody to call
    // back.
    offer->setTools(0, nullptr);
    map->addChild(offer, 500, 10002);
    wait(kPopIn);
    tap(bg(offer)->getChildByName("btnBuy"));
    EXPECT_EQ(PropSystem::getInstance()->outTool1, 1);
    // Looked up by tag because no reference is kept here: after the purchase the `offer` pointer
    // may be dangling.
    EXPECT_EQ(map->getChildByTag(10002), nullptr);
}

// Either form: a layout without its close button still lets the player out.
struct NoCloseCase {
    const char* name;
    bool booster;
    const char* logged;
};

void PrintTo(const NoCloseCase& c, std::ostream* os)
{
    *os << c.name;
}

class PropNoCloseTest : public PropTest, public ::testing::WithParamInterface<NoCloseCase> {};

// Without btnClose the shade takes over, so a damaged layout cannot trap the player. Both forms
// must log the missing node and then close on a tap outside the panel.
TEST_P(PropNoCloseTest, ATapBesideThePanelCloses)
{
    const NoCloseCase c = GetParam();
    // The level is opened before the layout is exchanged, so the exchange affects only the offer
    // built afterwards.
    if (!c.booster) {
        openLevel();
    }
    // An ASSERT inside a helper returns from the helper only. This wrapper ends the test as well,
    // so it does not go on with the complete layout.
    ASSERT_NO_FATAL_FAILURE(useLayoutWithout(c.booster ? PropLayer::kBoosterLayout : PropLayer::kToolLayout, "btnClose"));
    platform::LogCapture log;
    PropLayer* offer = c.booster ? boosterOffer(0) : toolOffer(0);
    usePack();
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(log.contains(c.logged));
    EXPECT_TRUE(log.contains("PropLayer: no close button, a tap on the shade closes it"));
    engine::RefPtr<PropLayer> keep(offer);
    // A point in the corner of the screen, beside the panel. Press and release are stepped in
    // separate frames, as a real tap would arrive.
    director()->queueTouchBegan(1, Vec2(10, 10));
    director()->stepFrame();
    director()->queueTouchEnded(1, Vec2(10, 10));
    director()->stepFrame();
    EXPECT_EQ(offer->getParent(), nullptr);
    if (c.booster) {
        EXPECT_EQ(panel->getLocalZOrder(), kPanelZ);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, PropNoCloseTest,
    ::testing::Values(NoCloseCase{"tool", false, "PropLayer: csb/prop_layer_2.csb has no node \"BG/btnClose\""},
                      NoCloseCase{"booster", true, "PropLayer: csb/prop_layer.csb has no node \"BG/btnClose\""}),
    [](const auto& info) { return std::string(info.param.name); });

// Type 7 falls back to type 0 with a log line. The later setTools(2, ...) must change neither the
// type nor the root, and its callback must not be stored, as the empty buyCallback shows.
TEST_F(PropTest, AnUnknownTypeIsLoggedAndOffersTheFirstAndASecondFillIsIgnored)
{
    openLevel();
    platform::LogCapture log;
    PropLayer* offer = toolOffer(7);
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(log.contains("PropLayer: no item type 7"));
    EXPECT_EQ(offer->offerType, 0);
    // Filled once: a second fill changes nothing.
    engine::Node* root = offer->root;
    offer->setTools(2, [](int) {});
    EXPECT_TRUE(log.contains("a second setTools is ignored"));
    EXPECT_EQ(offer->root, root);
    EXPECT_EQ(offer->offerType, 0);
    EXPECT_FALSE(offer->buyCallback);
}

// ---------------------------------------------------------------- from outside

// Level 2 in the host on the demo store (tools unlocked, three of each) with
// no crosses and 100 coins: the empty cross opens the offer, and what a
// button grants is in the store when the run ends, also when the phone kills
// the game one frame after the press.
// The demo store with no crosses and `coins` coins.
void noCrosses(const std::string& db, int coins)
{
    // The source directory is a string literal from the build, joined to its neighbours at compile
    // time. The script's output is discarded, so only its exit status tells whether it worked.
    const std::string make = "python3 " PRALINOR_SOURCE_DIR "/tools/make_demo_store.py " + db + " >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    // Both statements run in one sqlite3_exec. The UPDATE succeeds even when it matches no row, so
    // it relies on the demo store already holding tool_1; the coin row is inserted or replaced and
    // need not exist.
    const std::string sql = "UPDATE store SET value = '0' WHERE key = 'tool_1';"
                            "INSERT OR REPLACE INTO store(key, type, value) VALUES ('coin', 'int', '" +
                            std::to_string(coins) + "');";
    ASSERT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    // Closed before the host starts, so the test holds no connection to the store while the game
    // uses it.
    sqlite3_close(h);
}

struct HostCase {
    const char* name;
    const char* button;
    bool kill;
    // Expected balance and crosses after the run, not the amounts added.
    int coins;
    int crosses;
};

void PrintTo(const HostCase& c, std::ostream* os)
{
    *os << c.name;
}

// These cases run the whole game through HostRun, steered by a script, and judge it by its log,
// its dumps and the store it leaves. The in-process fixture is therefore not needed.
class HostItemShop : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostItemShop, TheGrantOfAnEmptyCrossesOfferIsStored)
{
    const HostCase c = GetParam();
    HostRun host(std::string("map_prop_test-") + c.name);
    const std::string db = host.path("store.db");
    ASSERT_NO_FATAL_FAILURE(noCrosses(db, 100));

    // A killed run cannot dump anything afterwards, so that ending has no after.json and the check
    // on it is made only for the run that quits normally.
    const std::string ending = c.kill ? "wait 0.03\nkill\n" : "wait 0.5\ndump " + host.path("after.json") + "\nquit\n";
    const std::string script = "at 15\n"
                               "tap 270 178\nwait 0.5\n"
                               "dump " + host.path("open.json") + "\n"
                               "tapnode " + c.button + "\n" + ending;
    std::string out;
    const int rc =
        host.run({"--level", "2", "--script", host.file("shop.txt", script), "--log", host.path("run.log")}, &out);
    if (c.kill) {
        // A process ended by SIGKILL is reported either as -1 or, by the shell's convention, as
        // 128 + 9 = 137.
        EXPECT_TRUE(rc == -1 || rc == 128 + SIGKILL) << rc << "\n" << out;
    } else {
        EXPECT_EQ(rc, 0) << out;
        EXPECT_EQ(host.read("after.json").find("\"bgLeft\""), std::string::npos) << "the offer left at once";
    }
    EXPECT_FALSE(HostRun::sanitizerReport(out)) << out;
    EXPECT_NE(host.read("run.log").find("go to buy tools"), std::string::npos);
    // Proves that the offer was on screen before the button was tapped, so the missing "bgLeft" in
    // after.json means it left and not that it never opened.
    EXPECT_NE(host.read("open.json").find("\"bgLeft\""), std::string::npos);
    // Read from the database once the run is over, so only what was really written counts.
    EXPECT_EQ(storedInt(db, "coin"), c.coins);
    EXPECT_EQ(storedInt(db, "tool_1"), c.crosses);
}

// All cases start with 100 coins and no crosses. A purchase costs 35: 65 coins and 1 cross. The
// pack adds 150 coins and 7 crosses: 250 and 7.
INSTANTIATE_TEST_SUITE_P(Grants, HostItemShop,
                         ::testing::Values(HostCase{"buy", "btnItem", false, 65, 1},
                                           HostCase{"buyKilled", "btnItem", true, 65, 1},
                                           HostCase{"packKilled", "btnLibao", true, 250, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

// Short of coins with the switch on, the coin shop opens over the offer; its
// third pack (the one at the middle left) adds 25, kept through a kill one
// frame later.
TEST(HostCoinShop, APackBoughtOverTheItemShopSurvivesAKill)
{
    HostRun host("map_prop_test-coinshop");
    const std::string db = host.path("store.db");
    // 10 coins are too few for the cross at 35, so the tap on btnItem leads to the coin shop
    // instead of a purchase.
    ASSERT_NO_FATAL_FAILURE(noCrosses(db, 10));
    const std::string script = "at 15\n"
                               "tap 270 178\nwait 0.5\n"
                               "tapnode btnItem\nwait 1\n"
                               "dump " + host.path("shop.json") + "\n"
                               "tap 210 520\nwait 0.03\nkill\n";
    std::string out;
    const int rc =
        host.run({"--level", "2", "--script", host.file("shop.txt", script), "--log", host.path("run.log")}, &out);
    EXPECT_TRUE(rc == -1 || rc == 128 + SIGKILL) << rc << "\n" << out;
    EXPECT_FALSE(HostRun::sanitizerReport(out)) << out;
    EXPECT_NE(host.read("shop.json").find("\"Button_close\""), std::string::npos) << "the coin shop is open";
    // The log must hold the report of the new balance: 10 + 25 = 35.
    EXPECT_NE(host.read("run.log").find("[{\"propsId\":\"coin\",\"propsLeft\":35}]"), std::string::npos);
    EXPECT_EQ(storedInt(db, "coin"), 35);
    // 35 coins would now pay for the cross exactly, yet none is bought: the player would have to
    // tap the purchase again.
    EXPECT_EQ(storedInt(db, "tool_1"), 0);
}

// The free-coins video in the host: the 5 coins are saved when the result
// arrives, before the 2.2-s show, and the Java side's own later answer to the
// same video grants nothing more.
struct VideoCase {
    const char* name;
    // The rest of the script after the video button is tapped. It has to agree with `kill`, which
    // decides the exit status that is expected.
    const char* afterTap;
    bool kill;
};

void PrintTo(const VideoCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostFreeCoins : public ::testing::TestWithParam<VideoCase> {};

TEST_P(HostFreeCoins, FiveCoinsOnceAtTheResult)
{
    const VideoCase c = GetParam();
    HostRun host(std::string("map_prop_test-") + c.name);
    const std::string db = host.path("store.db");
    ASSERT_NO_FATAL_FAILURE(noCrosses(db, 10));
    const std::string script = std::string("at 15\n"
                                           "tap 270 178\nwait 0.5\n"
                                           "tapnode btnFreeCoins\n") +
                               c.afterTap;
    std::string out;
    const int rc =
        host.run({"--level", "2", "--script", host.file("video.txt", script), "--log", host.path("run.log")}, &out);
    if (c.kill) {
        EXPECT_TRUE(rc == -1 || rc == 128 + SIGKILL) << rc << "\n" << out;
    } else {
        EXPECT_EQ(rc, 0) << out;
    }
    EXPECT_FALSE(HostRun::sanitizerReport(out)) << out;
    // Output and log are searched together, so the complaint about a missing button is found
    // wherever it was written. Without this check a failure could not be told from a video that
    // was never offered.
    const std::string said = out + host.read("run.log");
    EXPECT_EQ(said.find("tapnode btnFreeCoins: no shown node"), std::string::npos) << "the video button was offered";
    // 10 + 5 = 15 in both cases. 10 would mean the reward was lost with the kill, 20 that a second
    // answer was paid as well.
    EXPECT_EQ(storedInt(db, "coin"), 15);
}

// The first case kills the game 0.03 s after the result, long before the show could end. The
// second leaves 3 s after its result for another answer to arrive and then quits normally.
INSTANTIATE_TEST_SUITE_P(Results, HostFreeCoins,
                         ::testing::Values(VideoCase{"killedAtTheResult", "wait 0.1\nvideo 1\nwait 0.03\nkill\n", true},
                                           VideoCase{"repeated", "wait 2\nvideo 1\nwait 3\nquit\n", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
