// The lives refill pop-up on the map: the daily video count, the video
// question, the refill and the video life (each saved in one flush), the coin
// shop or notice when coins are short, the close and the carnival suggestion.
#include "support/MapPopupFixture.h"

#include <algorithm>

#include "app/TimeRecorder.h"
#include "carnival/Carnival.h"
#include "engine/layout/CSLoader.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "level/PlayLayer.h"
#include "map/LifeLayer.h"
#include "map/PoorLayer.h"
#include "map/ShopLayer.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <ostream>

namespace {

using platform::JavaSide;

// Shared helpers for putting the pop-up on screen in its two places, straight on the map or inside
// a PlayLayer. Both raise LevelScene::popLayer first and run one step after adding the layer, so a
// test starts from a pop-up that is up but has no answer to its video question yet. Tests that
// need the settled state go through openAnswered(). The pop-up's effects are then read from the
// lives and coins in memory, from the saved file and from the journal of calls to JavaSide.
class LivesTest : public MapPopupTest {
protected:
    // As the map's lives button opens it: z 500, tag 10002, the map's buttons idle.
    LifeLayer* openOnMap()
    {
        // Raised by hand because the test adds the layer itself. The close tests later check
        // whether this flag was dropped or kept.
        LevelScene::popLayer = true;
        LifeLayer* layer = LifeLayer::create();
        EXPECT_NE(layer, nullptr);
        // An ASSERT cannot be used in a function that returns a value, so a null layer is recorded
        // as a failure, skipped here and handed back for the caller to check.
        if (layer) {
            map->addChild(layer, 500, 10002);
        }
        step();
        return layer;
    }
    // As the pre-level pop-up opens it with no life left: inside that pop-up.
    LifeLayer* openInPlay(PlayLayer** play)
    {
        // One flag covers both pop-ups. Closing the inner one must therefore leave it raised,
        // which ClosingInsideThePreLevelPopUpLeavesTheMapIdle checks.
        LevelScene::popLayer = true;
        *play = PlayLayer::create();
        map->addChild(*play, 500, 10000);
        // The layer has the same tag and z-order as on the map, but its parent is the PlayLayer,
        // so map->getChildByTag(10002) does not find it.
        LifeLayer* layer = LifeLayer::create();
        (*play)->addChild(layer, 500, 10002);
        step();
        return layer;
    }
    // Opened with the video question answered.
    LifeLayer* openAnswered()
    {
        LifeLayer* layer = openOnMap();
        answer();
        return layer;
    }
    // Null counts as not on the scene. A node that is merely held by a RefPtr after its removal is
    // no longer running, so it gives false too.
    static bool onScene(engine::Node* n)
    {
        return n && n->isRunning();
    }
};

// ---------------------------------------------------------------- daily count

struct DailyCase {
    const char* name;
    int dateOffset;  // the stored day stamp, in days before today; -1: never stored
    int storedCount; // "Life_Video_Num"; INT_MIN: never stored
    // What the open pop-up works with. It can differ from countAfter: a stored -4 is read as 0
    // while the store keeps -4.
    int videoLeft;
    int countAfter;  // "Life_Video_Num" after the opening
};

// GoogleTest finds this overload by the argument's type and prints the case name in its messages
// instead of the struct's raw bytes.
void PrintTo(const DailyCase& c, std::ostream* os)
{
    *os << c.name;
}

class LivesDailyTest : public LivesTest, public ::testing::WithParamInterface<DailyCase> {};

// A stamp from today keeps the stored count, while an older or absent stamp starts again at three.
// With yesterday's stamp and a count of 0, the opening gives videoLeft 3 and writes 3 back; with
// today's stamp and a count of 2, both stay 2.
TEST_P(LivesDailyTest, ReadsTodaysCountOrStartsANewDayWithThree)
{
    const DailyCase c = GetParam();
    auto& store = engine::PlayerStore::getInstance();
    // The write is skipped for -1 so that the key is really absent, which is a different state
    // from a stored zero.
    if (c.dateOffset >= 0) {
        store.setIntegerForKey("Life_Video_Last_Date", TimeRecorder::getCurrentStamp() - c.dateOffset);
    }
    if (c.storedCount != INT_MIN) {
        store.setIntegerForKey("Life_Video_Num", c.storedCount);
    }
    platform::LogCapture log;
    LifeLayer* layer = openOnMap();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->videoLeft, c.videoLeft);
    // The default of -100 matches no case, so a key that was never written cannot pass for a
    // count.
    EXPECT_EQ(store.getIntegerForKey("Life_Video_Num", -100), c.countAfter);
    EXPECT_TRUE(TimeRecorder::isSameDate("Life_Video_Last_Date"));
    // INT_MIN is negative as well but means that nothing was stored, so it has to be excluded.
    // Only today_negative gets through to the log check.
    if (c.storedCount < 0 && c.storedCount != INT_MIN && c.dateOffset == 0) {
        EXPECT_TRUE(log.contains("stored Life_Video_Num " + std::to_string(c.storedCount) + " read as 0"));
    }
    // Only the grants flush: the new day's reset waits for the next one.
    EXPECT_EQ(saved("Life_Video_Num"), -1000);
}

// The lambda turns each case name into the end of the test's name, so the names must be unique and
// hold nothing but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Days, LivesDailyTest,
    ::testing::Values(DailyCase{"first_opening", -1, INT_MIN, 3, 3}, DailyCase{"today_two_left", 0, 2, 2, 2},
                      DailyCase{"today_none_left", 0, 0, 0, 0}, DailyCase{"today_negative", 0, -4, 0, -4},
                      DailyCase{"yesterday_none_left", 1, 0, 3, 3}, DailyCase{"last_week", 7, 1, 3, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LivesTest, NextCalendarDayGivesThreeVideosAgain)
{
    engine::PlayerStore::getInstance().setIntegerForKey("Life_Video_Last_Date", TimeRecorder::getCurrentStamp());
    engine::PlayerStore::getInstance().setIntegerForKey("Life_Video_Num", 0);
    // The layer is never added to the map: the count is already settled when create() returns.
    EXPECT_EQ(LifeLayer::create()->videoLeft, 0);
    // One second past midnight is enough, since the reset goes by the calendar date and not by the
    // hours gone by.
    platform::Clock::setNow(platform::Clock::parse("2026-03-03 00:00:01"));
    EXPECT_EQ(LifeLayer::create()->videoLeft, 3);
}

// ---------------------------------------------------------------- video offer

struct OfferCase {
    const char* name;
    bool includeAd;
    int videosLeft;
    int switchValue;
    bool videoReady;
    bool asked;   // "incentive_ad" asked
    bool offered; // the video button shows
};

void PrintTo(const OfferCase& c, std::ostream* os)
{
    *os << c.name;
}

class LivesOfferTest : public LivesTest, public ::testing::WithParamInterface<OfferCase> {};

// The conditions act at two moments. A build without ads or a count of 0 stops the question from
// being asked at all, while a switch at 0 or a video that is not ready still lets it be asked and
// only keeps the button hidden afterwards.
TEST_P(LivesOfferTest, ShowsTheVideoOnlyWhenEverythingSaysSo)
{
    const OfferCase c = GetParam();
    configure([&](platform::JavaSideConfig& cfg) {
        cfg.includeAd = c.includeAd;
        cfg.switches["incentive_ad"] = c.switchValue;
        cfg.video.ready = c.videoReady;
    });
    // Without today's stamp the opening would start a new day and replace the case's count with 3,
    // so none_left_today would be offered a video.
    engine::PlayerStore::getInstance().setIntegerForKey("Life_Video_Last_Date", TimeRecorder::getCurrentStamp());
    engine::PlayerStore::getInstance().setIntegerForKey("Life_Video_Num", c.videosLeft);
    LifeLayer* layer = openOnMap();
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->btnVideo, nullptr);
    // Taken before the answer, because the panel keeps its layout height only while the video is
    // offered and otherwise moves to 0.
    const float panelY = layer->refillPanel->getPositionY();
    EXPECT_FALSE(layer->btnVideo->isVisible()) << "hidden until the answer";
    answer();

    EXPECT_EQ(calls("isOpen").size(), c.asked ? 1u : 0u);
    EXPECT_EQ(layer->btnVideo->isVisible(), c.offered);
    EXPECT_FLOAT_EQ(layer->refillPanel->getPositionY(), c.offered ? panelY : 0.0f);
    if (c.offered) {
        // A full turn in 2 s is 180 degrees a second, so half a second gives 90. The tolerance of
        // 1 allows for time advancing in frames.
        const float before = layer->shine->getRotation();
        wait(0.5);
        EXPECT_NEAR(layer->shine->getRotation() - before, 90, 1) << "a turn every 2 s";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LivesOfferTest,
    ::testing::Values(OfferCase{"offered", true, 3, 1, true, true, true},
                      OfferCase{"last_video_today", true, 1, 1, true, true, true},
                      OfferCase{"switch_off", true, 3, 0, true, true, false},
                      OfferCase{"no_video_ready", true, 3, 1, false, true, false},
                      OfferCase{"none_left_today", true, 0, 1, true, false, false},
                      OfferCase{"build_without_ads", false, 3, 1, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LivesTest, SwitchAnswersCountOnlyForAQuestionAskedAndOnlyOnce)
{
    // The first answer is 0, so a second answer of 1 would show itself by making the button
    // appear.
    configure([](platform::JavaSideConfig& cfg) { cfg.switches["incentive_ad"] = 0; });
    LifeLayer* layer = openAnswered();
    EXPECT_FALSE(layer->btnVideo->isVisible());
    platform::LogCapture log;
    // A late second answer that would offer the video, and an unasked shop answer.
    JavaSide::schedule("isOpenCallBack", nlohmann::json::array({"incentive_ad", 1}));
    // The pop-up asks pay_estimate only after a press of the refill without enough coins. No press
    // happened here, so a shop at tag 10001 would mean it listened too early.
    JavaSide::schedule("isOpenCallBack", nlohmann::json::array({"pay_estimate", 1}));
    answer();
    EXPECT_FALSE(layer->btnVideo->isVisible());
    EXPECT_EQ(map->getChildByTag(10001), nullptr);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_TRUE(log.contains("switch answer incentive_ad=1 has no receiver; dropped"));
    EXPECT_TRUE(log.contains("switch answer pay_estimate=1 has no receiver; dropped"));
}

// ---------------------------------------------------------------- refill

struct RefillCase {
    int coins;
    int lives;
};

void PrintTo(const RefillCase& c, std::ostream* os)
{
    *os << c.coins << " coins, " << c.lives << " lives";
}

class LivesRefillTest : public LivesTest, public ::testing::WithParamInterface<RefillCase> {};

// Lives are set to five and not added: 100 coins and 2 lives become 73 coins and 5 lives, not 7.
TEST_P(LivesRefillTest, CostsTwentySevenAndSetsFiveLivesInOneFlush)
{
    const RefillCase c = GetParam();
    setCoins(c.coins);
    setLives(c.lives);
    // Puts the starting wallet in the file, so the saved values checked after the tap show the
    // refill's own write over known old ones.
    flush();
    LifeLayer* layer = openAnswered();
    // Drops the calls made while opening, so what the journal holds later belongs to the tap.
    JavaSide::clearJournal();
    tap(layer->btnRefill);

    EXPECT_EQ(coins(), c.coins - 27);
    EXPECT_EQ(lives(), 5);
    // On disk at once, both keys: a kill now keeps the whole refill.
    EXPECT_EQ(saved("coin"), c.coins - 27);
    EXPECT_EQ(saved("life"), 5);
    // The first argument is itself JSON text inside a JSON array, hence the escaped quotes.
    // Starting from 27 coins, it reports propsLeft 0.
    EXPECT_EQ(calls("UMSaveProps"),
              std::vector<std::string>{R"(["[{\"propsId\":\"coin\",\"propsLeft\":)" + std::to_string(c.coins - 27) +
                                       R"(}]","other",""])"});
    EXPECT_EQ(sounds("music/get_life.mp3"), 1u);
    EXPECT_TRUE(layer->isVisible() && onScene(layer)) << "the pop-up stays open";
    // The refill has its reward show too, but unlike a gift pack's it does not raise this flag.
    EXPECT_FALSE(LevelScene::rewarding);
    wait(0.1);
    EXPECT_EQ(sounds("music/get_prop.mp3"), 1u) << "the reward show";
}

// 27 is the smallest wallet that pays, and it ends at exactly 0. One coin less is covered by
// LivesShortTest.
INSTANTIATE_TEST_SUITE_P(Wallets, LivesRefillTest,
                         ::testing::Values(RefillCase{27, 0}, RefillCase{100, 2},
                                           // At full lives a refill still costs 27; six lives go back to five.
                                           RefillCase{27, 5}, RefillCase{60, 6}));

// A TEST_F on a parameterized fixture runs once, outside the wallets, and must not call
// GetParam(). The coins go 100, 73, 46: three taps but two refills.
TEST_F(LivesRefillTest, RepeatsOncePerPress)
{
    setCoins(100);
    setLives(0);
    LifeLayer* layer = openAnswered();
    tap(layer->btnRefill);
    tap(layer->btnRefill); // under the reward show's shade: not a press
    EXPECT_EQ(coins(), 73);
    // Long enough for the reward show and its shade to be gone, so that the next tap reaches the
    // button again.
    wait(3.5);
    tap(layer->btnRefill);
    EXPECT_EQ(coins(), 46);
    EXPECT_EQ(saved("coin"), 46);
}

// The pay_estimate answer picks what a player short of coins sees: 1 opens the ShopLayer and 0 the
// PoorLayer.
struct ShortCase {
    const char* name;
    int payEstimate;
    bool shop; // else the notice
};

void PrintTo(const ShortCase& c, std::ostream* os)
{
    *os << c.name;
}

class LivesShortTest : public LivesTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(LivesShortTest, ShortOfCoinsOpensTheShopOrTheNoticeAndTakesNothing)
{
    const ShortCase c = GetParam();
    configure([&](platform::JavaSideConfig& cfg) { cfg.switches["pay_estimate"] = c.payEstimate; });
    // One coin below the price of 27, the largest wallet that cannot pay.
    setCoins(26);
    setLives(0);
    flush();
    LifeLayer* layer = openAnswered();
    JavaSide::clearJournal();
    tap(layer->btnRefill);
    // The press only asks the question. Shop or notice is decided when the answer comes, which is
    // why nothing is at tag 10001 before answer().
    EXPECT_EQ(calls("isOpen"), std::vector<std::string>{R"(["pay_estimate"])"});
    EXPECT_EQ(map->getChildByTag(10001), nullptr) << "nothing before the answer";
    answer();

    EXPECT_EQ(coins(), 26);
    EXPECT_EQ(lives(), 0);
    EXPECT_EQ(saved("coin"), 26);
    EXPECT_TRUE(calls("UMSaveProps").empty());
    // Shop and notice use the same tag and z-order, so only the casts below tell which of them
    // opened.
    engine::Node* opened = map->getChildByTag(10001);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->getLocalZOrder(), 500);
    EXPECT_EQ(dynamic_cast<ShopLayer*>(opened) != nullptr, c.shop);
    EXPECT_EQ(dynamic_cast<PoorLayer*>(opened) != nullptr, !c.shop);
    EXPECT_EQ(layer->isVisible(), !c.shop) << "the shop hides its asker, the notice does not";

    // The same answer once more opens no second one.
    JavaSide::schedule("isOpenCallBack", nlohmann::json::array({"pay_estimate", c.payEstimate}));
    answer();
    // Counted by type and not looked up by tag, since a lookup gives back a single child and would
    // not reveal a second one.
    EXPECT_EQ(childrenOf<ShopLayer>(map).size() + childrenOf<PoorLayer>(map).size(), 1u);

    // The asker must come back when the opened layer goes, however it goes; here it is simply
    // removed from its parent. The notice never hid it, so in that case it just stays visible.
    opened->removeFromParent();
    step();
    EXPECT_TRUE(layer->isVisible()) << "back when the shop leaves";
    EXPECT_TRUE(onScene(layer));
}

INSTANTIATE_TEST_SUITE_P(Answers, LivesShortTest,
                         ::testing::Values(ShortCase{"shop", 1, true}, ShortCase{"notice", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing covers the button while an answer is awaited, so both presses count and both ask. The
// pop-up has to open the shop for one answer and leave it at that for the other.
TEST_F(LivesTest, TwoShortPressesBeforeTheAnswerOpenOneShop)
{
    setCoins(0);
    LifeLayer* layer = openAnswered();
    platform::LogCapture log;
    tap(layer->btnRefill);
    tap(layer->btnRefill);
    answer();
    EXPECT_EQ(childrenOf<ShopLayer>(map).size(), 1u);
    std::vector<std::string> asked = calls("isOpen");
    // The video question and the two presses; the shop asks its own question.
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(),
                            [](const std::string& a) { return a.find("removead") == std::string::npos; }),
              3);
}

TEST_F(LivesTest, AnAnswerArrivingAfterTheCloseOpensNothing)
{
    setCoins(0);
    LifeLayer* layer = openAnswered();
    tap(layer->btnRefill);
    // The close comes between the question and its answer. The layer may still be on the scene for
    // its pop-out when the answer arrives, so it has to remember that it is closing and not rely
    // on being gone.
    tap(layer->btnClose);
    platform::LogCapture log;
    answer();
    EXPECT_EQ(map->getChildByTag(10001), nullptr);
    EXPECT_TRUE(log.contains("answer pay_estimate=1 after the close, ignored"));
    wait(0.25);
    EXPECT_TRUE(childrenOf<LifeLayer>(map).empty());
}

// ---------------------------------------------------------------- video life

TEST_F(LivesTest, VideoLifeAddsOneWithoutCapAndSavesIt)
{
    // Five is what a refill sets, so ending at six shows that the video life adds to the count
    // with no such ceiling.
    setLives(5);
    flush();
    LifeLayer* layer = openAnswered();
    ASSERT_TRUE(layer->btnVideo->isVisible());
    const float panelY = layer->refillPanel->getPositionY();
    // If the panel already stood at 0, the later check that it moved there would prove nothing.
    ASSERT_NE(panelY, 0);
    tap(layer->btnVideo);
    EXPECT_EQ(calls("showExcitation"), std::vector<std::string>{R"(["videoLife"])"});
    EXPECT_FALSE(layer->btnVideo->isVisible()) << "gone for this opening";
    EXPECT_FLOAT_EQ(layer->refillPanel->getPositionY(), 0);
    EXPECT_EQ(lives(), 5) << "nothing before the result";

    // The result comes from JavaSide a second after the request, and the step lets the game take
    // it in. Until then neither the lives nor the video count may change.
    JavaSide::advance(1.0); // the video's result
    step();
    EXPECT_EQ(lives(), 6);
    EXPECT_EQ(layer->videoLeft, 2);
    // Life and count must both be in the file after the grant. With only one of them saved, a
    // restart could lose the life or give the video back.
    EXPECT_EQ(saved("life"), 6);
    EXPECT_EQ(saved("Life_Video_Num"), 2);

    // The same result again grants nothing.
    JavaSide::schedule("VideoCallBack", nlohmann::json::array({1, 0}));
    // The first result used up the request, so this repeat finds none open and is ignored.
    answer();
    EXPECT_EQ(lives(), 6);
    EXPECT_EQ(layer->videoLeft, 2);
}

// A result counts only if its type is videoLife and this pop-up started the video. The first call
// fails the first condition; the second has the right type, but the button was never pressed.
TEST_F(LivesTest, VideoResultsOfOtherPlacesOrUnaskedGrantNothing)
{
    setLives(2);
    LifeLayer* layer = openAnswered();
    platform::LogCapture log;
    SDKUtil::getInstance()->videoType = SDKUtil::videoSpin; // another pop-up's video
    SDKUtil::getInstance()->getVideoResult();
    SDKUtil::getInstance()->videoType = SDKUtil::videoLife; // a life video this pop-up never asked for
    SDKUtil::getInstance()->getVideoResult();
    EXPECT_EQ(lives(), 2);
    EXPECT_EQ(layer->videoLeft, 3);
    EXPECT_TRUE(log.contains("a life video this pop-up did not ask for"));
}

TEST_F(LivesTest, NegativeStoredLivesCountFromZero)
{
    // A negative count is raised to 0 before the grant: -3 gives 1 and not -2.
    setLives(-3);
    LifeLayer* layer = openAnswered();
    tap(layer->btnVideo);
    JavaSide::advance(1.0);
    step();
    EXPECT_EQ(lives(), 1);
}

// ---------------------------------------------------------------- close

TEST_F(LivesTest, CloseGoesAfterItsPopOutAndFreesTheMap)
{
    LifeLayer* layer = openAnswered();
    // The close removes the layer from its parent, so this reference keeps it alive for the checks
    // that follow.
    engine::RefPtr<LifeLayer> held(layer);
    // The second tap arrives while the layer is still popping out. The close must disable both
    // buttons at once and not wait until the layer has left.
    doubleTap(layer->btnClose);
    EXPECT_FALSE(layer->btnClose->isTouchEnabled()) << "acts once";
    EXPECT_FALSE(layer->btnRefill->isTouchEnabled());
    EXPECT_TRUE(onScene(layer));
    wait(0.25); // 0.1 s up, 0.1 s down and out, 0.01 s wait
    EXPECT_EQ(layer->getParent(), nullptr);
    EXPECT_FALSE(LevelScene::popLayer);
    EXPECT_EQ(map->getChildByTag(10002), nullptr);
}

// The inner pop-up goes but the PlayLayer stays, so popLayer must remain raised. Dropping it here
// would make the map's buttons live again beneath an open pop-up.
TEST_F(LivesTest, ClosingInsideThePreLevelPopUpLeavesTheMapIdle)
{
    PlayLayer* play = nullptr;
    LifeLayer* layer = openInPlay(&play);
    engine::RefPtr<LifeLayer> held(layer);
    answer();
    tap(layer->btnClose);
    wait(0.25);
    EXPECT_EQ(layer->getParent(), nullptr);
    EXPECT_TRUE(onScene(play));
    EXPECT_TRUE(LevelScene::popLayer) << "the pre-level pop-up is still up";
}

// ---------------------------------------------------------------- carnival suggestion

struct SuggestCase {
    const char* name;
    int level;
    bool refused;
    int lives;
    bool suggested;
};

void PrintTo(const SuggestCase& c, std::ostream* os)
{
    *os << c.name;
}

class LivesSuggestTest : public LivesTest, public ::testing::WithParamInterface<SuggestCase> {};

// All three conditions have to hold when the pop-up closes: a level of at least 50, refuseLife
// raised and no life left. Each case that gets no suggestion breaks exactly one of them.
TEST_P(LivesSuggestTest, SuggestsTheCarnivalOnlyPastLevelFortyNineWithThePackRefusedAndNoLife)
{
    const SuggestCase c = GetParam();
    LevelScene::curLevel = c.level;
    LevelScene::refuseLife = c.refused;
    setLives(c.lives);
    PlayLayer* play = PlayLayer::create();
    map->addChild(play, 500, 10000);
    LifeLayer* layer = openOnMap();
    engine::RefPtr<LifeLayer> held(layer);
    answer();
    // The suggestion goes on the scene and not on the map, as two nodes, a shade and a card. The
    // count before the tap shows whether they were added.
    const size_t before = scene->getChildrenCount();
    platform::LogCapture log;
    tap(layer->btnClose);

    EXPECT_EQ(scene->getChildrenCount(), before + (c.suggested ? 2u : 0u));
    EXPECT_EQ(map->getChildByTag(10000) != nullptr, !c.suggested);
    // Making the suggestion uses the refusal up. In level_49 nothing is suggested, so the flag
    // stays raised.
    EXPECT_EQ(LevelScene::refuseLife, c.refused && !c.suggested);
    // The line with the card's size is logged only when the card is built, so it must be absent in
    // the other cases.
    EXPECT_EQ(log.contains("width:560.000000,height:640.000000"), c.suggested);
    wait(0.25);
    EXPECT_EQ(layer->getParent(), nullptr) << "the lives pop-up closes either way";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LivesSuggestTest,
    ::testing::Values(SuggestCase{"level_50", 50, true, 0, true}, SuggestCase{"level_49", 49, true, 0, false},
                      SuggestCase{"pack_not_refused", 50, false, 0, false},
                      SuggestCase{"one_life_left", 120, true, 1, false},
                      SuggestCase{"negative_lives_are_none", 50, true, -2, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ASSERT needs a function returning void, so suggestFromPlay() hands its results over in the
// fields below. They are plain pointers that own nothing: a test that takes the nodes off the
// scene has to hold a RefPtr to any it reads afterwards.
class LivesCarnivalTest : public LivesTest {
protected:
    // The suggestion as the lives pop-up inside the pre-level pop-up puts it up.
    void suggestFromPlay()
    {
        LevelScene::curLevel = 80;
        LevelScene::refuseLife = true;
        setLives(0);
        PlayLayer* play = nullptr;
        LifeLayer* layer = openInPlay(&play);
        answer();
        // Fetched before the tap, since the tap takes away the layer and the PlayLayer around it.
        // Neither pointer may be used after that.
        engine::ui::Button* close = layer->btnClose;
        const size_t before = scene->getChildrenCount();
        tap(close); // takes both pop-ups away while its own handler runs
        ASSERT_EQ(scene->getChildrenCount(), before + 2);
        // Both new nodes have z-order 500, so they keep the order in which they were added: the
        // shade at index before, the card right after it.
        shade = dynamic_cast<engine::ui::Layout*>(scene->getChildren()[before]);
        card = dynamic_cast<engine::Sprite*>(scene->getChildren()[before + 1]);
        ASSERT_NE(shade, nullptr);
        ASSERT_NE(card, nullptr);
        auto buttons = childrenOf<engine::ui::Button>(card);
        ASSERT_EQ(buttons.size(), 2u);
        // The buttons are told apart only by their order among the card's children, first the one
        // that goes to the carnival, then the close.
        go = buttons[0];
        cardClose = buttons[1];
    }
    engine::ui::Layout* shade = nullptr;
    engine::Sprite* card = nullptr;
    engine::ui::Button* go = nullptr;
    engine::ui::Button* cardClose = nullptr;
};

TEST_F(LivesCarnivalTest, SuggestionReplacesBothPopUpsAndLaysOutTheCard)
{
    suggestFromPlay();
    EXPECT_EQ(map->getChildByTag(10000), nullptr);
    EXPECT_TRUE(childrenOf<LifeLayer>(map).empty());
    EXPECT_FALSE(LevelScene::popLayer) << "no map pop-up is left";
    EXPECT_FALSE(LevelScene::refuseLife);

    EXPECT_EQ(shade->getLocalZOrder(), 500);
    EXPECT_EQ(shade->getBackGroundColorOpacity(), 150);
    EXPECT_EQ(shade->getContentSize(), director()->getVisibleSize());
    EXPECT_TRUE(shade->isTouchEnabled());
    EXPECT_EQ(card->getLocalZOrder(), 500);
    EXPECT_EQ(card->getPosition(), engine::Vec2(360, 740));
    EXPECT_EQ(go->getPosition(), engine::Vec2(280, 0));
    // On the card of 560 by 640 this is the point (476, 435.2). The go button above sits at half
    // the width, 280, on the bottom edge.
    EXPECT_EQ(cardClose->getPosition(), engine::Vec2(560 * 0.85f, 640 * 0.68f));
    wait(0.3);
    EXPECT_FLOAT_EQ(card->getScale(), 1) << "popped in";
}

TEST_F(LivesCarnivalTest, GoLeavesForTheCarnivalOnce)
{
    suggestFromPlay();
    wait(0.3);
    // The second tap must not start another scene change, hence the check that the sound played
    // once.
    doubleTap(go);
    EXPECT_FALSE(go->isTouchEnabled());
    EXPECT_FALSE(cardClose->isTouchEnabled());
    EXPECT_EQ(sounds("music/guochang.mp3"), 1u);
    wait(1.0);
    engine::Scene* now = director()->getRunningScene();
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, scene);
    ASSERT_EQ(now->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<Carnival*>(now->getChildren()[0]), nullptr);
}

TEST_F(LivesCarnivalTest, CardCloseTakesTheSuggestionAway)
{
    suggestFromPlay();
    wait(0.3);
    engine::RefPtr<engine::ui::Layout> heldShade(shade);
    tap(cardClose);
    EXPECT_EQ(shade->getParent(), nullptr);
    // The card is not held and may be gone by now, so the scene's sprites are counted and the card
    // pointer is left alone.
    EXPECT_TRUE(childrenOf<engine::Sprite>(scene).empty());
    EXPECT_EQ(director()->getRunningScene(), scene);
}

// ---------------------------------------------------------------- bad layout

TEST_F(LivesTest, MissingNodesAreNamedAndThePopUpStillOpens)
{
    std::ifstream in(PRALINOR_SOURCE_DIR "/assets/csb/life_layer.csb");
    nlohmann::json layout = nlohmann::json::parse(in);
    // Has to be a reference, so that the erase changes the layout that is dumped to the file
    // below.
    auto& kids = layout["root"]["children"];
    kids.erase(std::remove_if(kids.begin(), kids.end(),
                              [](const nlohmann::json& n) { return n.value("name", "") == "Button_2"; }),
               kids.end());
    const std::filesystem::path dir = makeTempDir("life-layout");
    std::filesystem::create_directories(dir / "csb");
    std::ofstream(dir / "csb/life_layer.csb") << layout.dump();
    // From here on assets come from the temporary folder, which holds nothing but the edited
    // layout.
    engine::FileUtils::getInstance().setAssetRoot(dir.string());

    setCoins(30);
    platform::LogCapture log;
    LifeLayer* layer = openAnswered();
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(log.contains("LifeLayer: csb/life_layer.csb has no node \"Button_2\""));
    EXPECT_FLOAT_EQ(layer->refillPanel->getPositionY(), 0) << "no video: the refill panel takes the middle";
    // The refill must work without the video button: 30 coins less 27 leaves 3.
    tap(layer->btnRefill);
    EXPECT_EQ(coins(), 3);
    std::filesystem::remove_all(dir);
}

// Even with no layout, create() gives a layer, one with no button to close it. It therefore has to
// leave by itself and drop popLayer, or the map would stay idle.
TEST_F(LivesTest, WithoutItsLayoutThePopUpClosesItselfAfterTwoSeconds)
{
    const std::filesystem::path dir = makeTempDir("life-nolayout");
    engine::FileUtils::getInstance().setAssetRoot(dir.string());
    platform::LogCapture log;
    LifeLayer* layer = openOnMap();
    ASSERT_NE(layer, nullptr);
    engine::RefPtr<LifeLayer> held(layer);
    EXPECT_TRUE(log.contains("LifeLayer: cannot load csb/life_layer.csb"));
    // The two waits stand on either side of the two seconds: still there at 1.9 s, gone by 2.1 s.
    wait(1.9);
    EXPECT_TRUE(onScene(layer));
    wait(0.2);
    EXPECT_EQ(layer->getParent(), nullptr);
    EXPECT_FALSE(LevelScene::popLayer);
    std::filesystem::remove_all(dir);
}

} // namespace
