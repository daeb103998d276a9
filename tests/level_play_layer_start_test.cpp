// The pre-level pop-up's ways into a level and out of it: Play with counted
// and unlimited lives and with none (the life pack or the lives pop-up), the
// level past the last, the video start, close and the rate reward; each acts
// once, and answers nobody asked for are ignored.
#include "support/PlayLayerFixture.h"
#include "support/StoreFile.h"

#include "app/LifeSystem.h"
#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "map/LibaoLayer.h"
#include "map/LifeLayer.h"
#include "platform/JavaSide.h"
#include "platform/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <ostream>
#include <string>

namespace {

using engine::Vec2;
using platform::JavaSide;
using platform::JavaSideConfig;

// ---------------------------------------------------------------- Play

TEST_F(PlayLayerTest, PlaySpendsOneLifeOnDiskBeforeTheCoverAndStartsTheLevelOnce)
{
    // Puts the store on a real file. storedInt() reads that file and not the store in memory, so
    // the checks below show what would survive a kill at that moment.
    const std::string file = useStoreFile();
    store().setIntegerForKey("life", 3);
    setGrades(true, true, true);
    PlayLayer* layer = open(20);
    ASSERT_NE(layer, nullptr);
    settle();
    tap(layer->playButton);
    // The second tap arrives while the start is already under way. It must cost nothing: 3 lives
    // become 2, not 1, and the start is reported once.
    tap(layer->playButton);
    EXPECT_EQ(storedInt(file, "life"), 2);
    // A start paid with a life clears playNext. The starts with unlimited lives and the refused
    // ones in this file leave it true.
    EXPECT_FALSE(LevelScene::playNext);
    const auto starts = calls("UMStartLevel");
    // An assertion that stops the test, because the next lines index starts[0].
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].text(0), "normal");
    EXPECT_EQ(starts[0].integer(1), 20);
    EXPECT_FALSE(layer->closeButton->isTouchEnabled());
    // The button no longer takes touches, so this tap must not close the pop-up under a level that
    // is starting; popLayer staying true shows it.
    tap(layer->closeButton);
    EXPECT_TRUE(LevelScene::popLayer);
    // gameLose is true from the moment the life is spent until the level scene is up, where it
    // turns false. Both ends are checked, here and after untilInLevel().
    EXPECT_TRUE(LevelScene::gameLose);
    ASSERT_TRUE(untilInLevel(1));
    EXPECT_FALSE(LevelScene::gameLose);
    // Still 2: entering the level does not spend a second life.
    EXPECT_EQ(storedInt(file, "life"), 2);
}

// The life count is 0 on purpose. If the unlimited time were not looked at first, Play would ask
// about an offer instead of starting, so the count must still be 0 after the start and
// "pay_estimate" must not have been asked.
TEST_F(PlayLayerTest, UnlimitedLivesStartWithoutSpending)
{
    store().setIntegerForKey("life", 0);
    LifeSystem::getInstance()->setTwoHour(3600);
    // Checks the setup before the test relies on it: without running unlimited time the life count
    // of 0 would lead to the no-life offers.
    ASSERT_FALSE(LifeSystem::getInstance()->isTimeOne);
    setGrades(true, true, true);
    PlayLayer* layer = open(20);
    ASSERT_NE(layer, nullptr);
    settle();
    tap(layer->playButton);
    EXPECT_TRUE(calls("UMStartLevel").empty()); // reported once the level scene is there
    EXPECT_EQ(asked("pay_estimate"), 0u);
    EXPECT_TRUE(untilInLevel(1));
    EXPECT_EQ(calls("UMStartLevel").size(), 1u);
    EXPECT_EQ(store().getIntegerForKey("life", -1), 0);
    EXPECT_TRUE(LevelScene::playNext);
    EXPECT_FALSE(LevelScene::gameLose);
}

// With no life, Play asks "pay_estimate" and its answer picks the offer.
struct NoLifeCase {
    // Also the last part of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* name;
    // The count written to the store before the opening. It may be negative: -3 must act as no
    // life and read back as max(-3, 0) = 0.
    int life;
    int payEstimate;
    bool pack; // the life pack on the map, else the lives pop-up on this
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// failures; without it the struct would be shown as raw bytes.
void PrintTo(const NoLifeCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlayLayerNoLifeTest : public PlayLayerTest, public ::testing::WithParamInterface<NoLifeCase> {};

// Runs the same double press of Play for each case and checks four things: the right pop-up on the
// right parent, one offer in all, an unchanged life count, and no level started.
TEST_P(PlayLayerNoLifeTest, OffersLivesAndSpendsNothing)
{
    const NoLifeCase& c = GetParam();
    configure([&](JavaSideConfig& j) { j.switches["pay_estimate"] = c.payEstimate; });
    store().setIntegerForKey("life", c.life);
    // A saved game with that count: the lives service starts over it.
    LifeSystem::resetForTests();
    setGrades(true, true, true);
    PlayLayer* layer = open(20);
    ASSERT_NE(layer, nullptr);
    settle();
    // Clears the replies to the opening's questions first, so that the answer() after the taps
    // brings the one Play asked for.
    answer();
    tap(layer->playButton);
    // Pressed again before the answer is in, the moment when a second question or a second offer
    // could slip through.
    tap(layer->playButton);
    answer();
    if (c.pack) {
        ASSERT_NE(dynamic_cast<LibaoLayer*>(map->getChildByTag(10005)), nullptr);
        EXPECT_EQ(map->getChildByTag(10005)->getLocalZOrder(), 500);
        EXPECT_EQ(layer->getChildByTag(10002), nullptr);
    } else {
        ASSERT_NE(dynamic_cast<LifeLayer*>(layer->getChildByTag(10002)), nullptr);
        EXPECT_EQ(layer->getChildByTag(10002)->getLocalZOrder(), 500);
        EXPECT_EQ(map->getChildByTag(10005), nullptr);
    }
    // One offer although Play was pressed twice.
    size_t offers = 0;
    // Counts by type and not by tag, because getChildByTag() returns a single node and would hide
    // a duplicate. Packs are counted on the map and lives pop-ups on the layer, the two places
    // checked above; the sum must be 1.
    for (engine::Node* n : map->getChildren()) {
        offers += dynamic_cast<LibaoLayer*>(n) ? 1 : 0;
    }
    for (engine::Node* n : layer->getChildren()) {
        offers += dynamic_cast<LifeLayer*>(n) ? 1 : 0;
    }
    EXPECT_EQ(offers, 1u);
    EXPECT_EQ(store().getIntegerForKey("life", -1), std::max(c.life, 0)); // the lives service keeps it at 0 or more
    EXPECT_TRUE(calls("UMStartLevel").empty());
    // Gives a wrongly begun start time to reach the level scene before its absence is checked.
    wait(1);
    EXPECT_FALSE(inLevel());
    EXPECT_TRUE(LevelScene::playNext);
}

// One case for each value of the switch with a life count of 0, and one with a negative count. The
// last differs from the second only in the count and so must bring the same offer.
INSTANTIATE_TEST_SUITE_P(Answers, PlayLayerNoLifeTest,
                         ::testing::Values(NoLifeCase{"packWhenOn", 0, 1, true},
                                           NoLifeCase{"livesWhenOff", 0, 0, false},
                                           NoLifeCase{"negativeLifeIsNone", -3, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Sends two switch answers after the opening's own question has been answered. Each must be logged
// as dropped, and neither may change the pop-up: no pack appears and the rate button keeps its
// state.
TEST_F(PlayLayerTest, AnswersNobodyAskedForAreIgnored)
{
    setGrades(true, true, true);
    PlayLayer* layer = open(20);
    ASSERT_NE(layer, nullptr);
    // Uses up the opening's own question, so that no receiver is left for the two answers sent
    // below. Without this call the first showMarket reply would find a taker.
    answer();
    platform::LogCapture log;
    JavaSide::schedule("isOpenCallBack", nlohmann::json::array({"pay_estimate", 1}));
    JavaSide::schedule("isOpenCallBack", nlohmann::json::array({"showMarket", 0}));
    answer();
    EXPECT_EQ(map->getChildByTag(10005), nullptr);
    EXPECT_TRUE(layer->rateButton->isVisible()); // answered 1 before; the late 0 is not ours
    EXPECT_TRUE(log.contains("switch answer pay_estimate=1 has no receiver; dropped"));
    EXPECT_TRUE(log.contains("switch answer showMarket=0 has no receiver; dropped"));
}

// Level 601 has no level behind it. Play must log the refusal, close the pop-up and give the map
// back, all before a life is spent or a start is reported: the count stays at 5.
TEST_F(PlayLayerTest, LevelPastTheLastIsRefusedAndTheMapStays)
{
    store().setIntegerForKey("life", 5);
    setGrades(true, true, true);
    PlayLayer* layer = open(601);
    ASSERT_NE(layer, nullptr);
    settle();
    platform::LogCapture log;
    tap(layer->playButton);
    EXPECT_TRUE(log.contains("level 601 cannot be played"));
    wait(1);
    EXPECT_FALSE(inLevel());
    EXPECT_EQ(map->getChildByTag(PlayLayer::kTag), nullptr);
    EXPECT_FALSE(LevelScene::popLayer);
    EXPECT_EQ(store().getIntegerForKey("life", 0), 5);
    EXPECT_TRUE(calls("UMStartLevel").empty());
}

// ---------------------------------------------------------------- video start

struct VideoOfferCase {
    const char* name;
    // The level being opened. The highest level reached is passed separately and stays at 1.
    int level;
    bool includeAd;
    // The reply to the "incentive_ad" switch, 1 for on.
    int incentive;
    bool ready;
    // The expected outcome, true only when the level, the ad flag, the switch and a ready video
    // all allow it.
    bool shown;
};

void PrintTo(const VideoOfferCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlayLayerVideoOfferTest : public PlayLayerTest, public ::testing::WithParamInterface<VideoOfferCase> {};

// Checks both layouts of the lower row. Before the answer the video button is hidden and Play
// stands where the layout put it. If the offer comes, Play keeps that place and takes the smaller
// picture; if not, Play moves to x = 0 and keeps its own picture.
TEST_P(PlayLayerVideoOfferTest, OffersTheVideoStartOnlyWhenEverythingSaysSo)
{
    const VideoOfferCase& c = GetParam();
    configure([&](JavaSideConfig& j) {
        j.includeAd = c.includeAd;
        j.switches["incentive_ad"] = c.incentive;
        j.video.ready = c.ready;
    });
    // A highest level of 1 is below the first unlock at 18, so no unlock show can mix with the
    // video offer.
    PlayLayer* layer = open(c.level, 1);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->videoButton, nullptr);
    // Taken before the answer, because the answer decides whether Play stays here or moves to the
    // middle.
    const float playX = layer->playButton->getPositionX();
    EXPECT_FALSE(layer->videoButton->isVisible()); // nothing offered before the answer
    answer();
    EXPECT_EQ(layer->videoButton->isVisible(), c.shown);
    EXPECT_EQ(layer->videoButton->isTouchEnabled(), c.shown);
    if (c.shown) {
        EXPECT_EQ(picture(layer->playButton), "play/play.png");
        EXPECT_EQ(layer->playButton->getContentSize(), engine::Size(220, 110));
        EXPECT_FLOAT_EQ(layer->playButton->getPositionX(), playX);
        engine::Node* glow = layer->videoButton->getChildByName("boom013_12");
        ASSERT_NE(glow, nullptr);
        // At 360 degrees in 7 s, 3.5 s gives 180; the tolerance of 3 degrees allows for whole
        // frames.
        wait(3.5);
        EXPECT_NEAR(glow->getRotation(), 180, 3); // half of its 7-s turn
    } else {
        EXPECT_FLOAT_EQ(layer->playButton->getPositionX(), 0);
        EXPECT_EQ(picture(layer->playButton), "play/btn_play.png");
    }
}

// Levels 11 and 12 stand on both sides of the first level with an offer. The last three cases each
// turn one other condition off at a level high enough, so a failure points at that condition.
INSTANTIATE_TEST_SUITE_P(Offers, PlayLayerVideoOfferTest,
                         ::testing::Values(VideoOfferCase{"level11", 11, true, 1, true, false},
                                           VideoOfferCase{"level12", 12, true, 1, true, true},
                                           VideoOfferCase{"noAds", 12, false, 1, true, false},
                                           VideoOfferCase{"switchOff", 30, true, 0, true, false},
                                           VideoOfferCase{"noVideoReady", 30, true, 1, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// With a life count of 0 the level can start only through the video. The test follows the tap, the
// request, the result and the cover, and repeats the result and a Play tap on the way to show that
// the start happens once and the count stays at 0.
TEST_F(PlayLayerTest, VideoStartPlaysWithoutALifeAndActsOnce)
{
    store().setIntegerForKey("life", 0);
    setGrades(true, true, true);
    PlayLayer* layer = open(30, 30);
    ASSERT_NE(layer, nullptr);
    answer();
    settle();
    ASSERT_TRUE(layer->videoButton->isVisible());
    tap(layer->videoButton);
    EXPECT_FALSE(layer->videoButton->isVisible());
    EXPECT_FLOAT_EQ(layer->playButton->getPositionX(), 0);
    ASSERT_EQ(calls("showExcitation").size(), 1u);
    EXPECT_EQ(SDKUtil::getInstance()->videoType, SDKUtil::videoPlay);

    platform::LogCapture log;
    // Moves the Java side's clock past the video; the frame after it lets the game take the
    // result.
    JavaSide::advance(1.0);
    director()->stepFrame();
    EXPECT_TRUE(log.contains("videoresult"));
    // A repeated result and a Play tap during the cover do nothing more.
    JavaSide::schedule("VideoCallBack", nlohmann::json::array({1, 0}));
    answer();
    tap(layer->playButton);
    EXPECT_EQ(log.count("videoresult"), 1u);
    ASSERT_TRUE(untilInLevel(1));
    EXPECT_TRUE(LevelScene::videoToos); // the board's opening spends it
    EXPECT_FALSE(LevelScene::gameLose);
    EXPECT_FALSE(LevelScene::rewarding);
    EXPECT_EQ(store().getIntegerForKey("life", -1), 0);
    EXPECT_TRUE(calls("UMStartLevel").empty());
    EXPECT_EQ(asked("pay_estimate"), 0u);
}

// The result is matched against videoType, which names the place that asked last. Changing it
// between the tap and the result makes the result someone else's, so the pop-up must stay on the
// map and start nothing.
TEST_F(PlayLayerTest, VideoResultOfAnotherPlaceIsIgnored)
{
    setGrades(true, true, true);
    PlayLayer* layer = open(30, 30);
    ASSERT_NE(layer, nullptr);
    answer();
    settle();
    tap(layer->videoButton);
    SDKUtil::getInstance()->videoType = SDKUtil::videoLife; // another screen asked meanwhile
    JavaSide::advance(1.0);
    director()->stepFrame();
    wait(1);
    EXPECT_FALSE(inLevel());
    EXPECT_EQ(layer->getParent(), map);
}

// ---------------------------------------------------------------- close and rate

TEST_F(PlayLayerTest, CloseHidesThePopUpOnceAndFreesTheMap)
{
    PlayLayer* layer = open(5);
    ASSERT_NE(layer, nullptr);
    settle();
    tap(layer->closeButton);
    tap(layer->closeButton);
    // Play is tapped while the pop-up is closing. It must neither report a start nor take a life,
    // so the count stays at 5.
    tap(layer->playButton);
    EXPECT_TRUE(calls("UMStartLevel").empty());
    EXPECT_EQ(store().getIntegerForKey("life", 0), 5);
    // The flag falls when the closing animation is over, not at the tap; until then the map still
    // counts as covered.
    EXPECT_TRUE(LevelScene::popLayer);
    wait(0.5);
    EXPECT_FALSE(LevelScene::popLayer);
    EXPECT_EQ(map->getChildByTag(PlayLayer::kTag), nullptr);
    wait(1);
    EXPECT_FALSE(inLevel());
}

// Goes through the four pairs of rate key and switch. The button shows for one of them, 0/1: not
// yet rated and the market switch on.
TEST_F(PlayLayerTest, RateButtonFollowsTheSwitchAndTheRateKey)
{
    for (int rated = 0; rated <= 1; ++rated) {
        for (int market = 0; market <= 1; ++market) {
            SCOPED_TRACE(std::to_string(rated) + "/" + std::to_string(market));
            store().setBoolForKey("has_aready_rate", rated == 1);
            configure([&](JavaSideConfig& j) { j.switches["showMarket"] = market; });
            PlayLayer* layer = open(5);
            ASSERT_NE(layer, nullptr);
            answer();
            EXPECT_EQ(layer->rateButton->isVisible(), rated == 0 && market == 1);
            // Clears the map before the next pass, so that the four pop-ups do not pile up under
            // one tag.
            layer->removeFromParent();
        }
    }
}

// Two taps open the store page twice, and both answers arrive together. The first one pays 5
// coins, 10 + 5 = 15, and sets the rate key; the second must find the reward already given, or the
// total would be 20.
TEST_F(PlayLayerTest, RateRewardIsOnDiskWhenTheStorePageAnswersAndPaysOnce)
{
    const std::string file = useStoreFile();
    PropSystem::getInstance()->coin = 10;
    PlayLayer* layer = open(5);
    ASSERT_NE(layer, nullptr);
    answer();
    settle();
    tap(layer->rateButton);
    tap(layer->rateButton);
    ASSERT_EQ(calls("gotoMarket").size(), 2u);
    JavaSide::deliverPending(); // both store pages answer
    // Read from the file before any further frame runs: coins and rate key must both be stored
    // while the answer is being handled, not when the show ends.
    EXPECT_EQ(storedInt(file, "coin"), 15);
    EXPECT_EQ(storedValue(file, "has_aready_rate"), "true");
    EXPECT_EQ(PropSystem::getInstance()->coin, 15);
    const auto reports = calls("UMSaveProps");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].text(0), "[{\"propsId\":\"coin\",\"propsLeft\":15}]");
    EXPECT_EQ(reports[0].text(1), "reward");
    // The pointer is cleared at once, while the node itself is looked for only after the next
    // frame.
    EXPECT_EQ(layer->rateButton, nullptr);
    director()->stepFrame();
    EXPECT_EQ(layer->rootNode->getChildByName("btnRate"), nullptr);

    // The show keeps its timing: 2.4 s of touch-taking shade, rewarding until 2.5 s.
    EXPECT_TRUE(LevelScene::rewarding);
    // The shade takes this tap. The pop-up still being on the map two seconds later shows that
    // close did not receive it.
    tap(layer->closeButton);
    wait(2.0);
    EXPECT_TRUE(LevelScene::rewarding);
    EXPECT_EQ(layer->getParent(), map);
    // 2.0 s and 0.6 s make 2.6 s, just past the 2.5 s at which rewarding ends.
    wait(0.6);
    EXPECT_FALSE(LevelScene::rewarding);
    EXPECT_EQ(PropSystem::getInstance()->coin, 15);

    // Another opening offers no rate at all.
    layer->removeFromParent();
    PlayLayer* again = open(5);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->rateButton->isVisible());
}

// A Java side that answers inside the call: the store page's answer comes
// while the rate button's tap is being handled, the video's inside its tap.
TEST_F(PlayLayerTest, AnswersInsideTheTapsAreHandledWhole)
{
    // Replies now come before the call that asked for them returns, so no answer() is needed below
    // and the buttons are already in their final state after settle().
    configure([](JavaSideConfig& j) { j.delivery = platform::DeliveryMode::Immediate; });
    setGrades(true, true, true);
    PlayLayer* layer = open(30, 30);
    ASSERT_NE(layer, nullptr);
    settle();
    ASSERT_TRUE(layer->rateButton && layer->rateButton->isVisible());
    ASSERT_TRUE(layer->videoButton->isVisible());
    const int coins = PropSystem::getInstance()->coin;
    tap(layer->rateButton);
    EXPECT_EQ(PropSystem::getInstance()->coin, coins + 5);
    // The coins are paid inside the tap, but the button's node is checked a frame later, once the
    // handling of its own tap is over.
    director()->stepFrame();
    EXPECT_EQ(layer->rootNode->getChildByName("btnRate"), nullptr);
    settle();
    // Without a delay the video's result arrives inside the tap too, before the tap's handler has
    // finished.
    configure([](JavaSideConfig& j) { j.video.delay = 0; });
    tap(layer->videoButton);
    EXPECT_TRUE(untilInLevel(1));
    // The video start leaves the 5 lives alone, also when its result comes this early.
    EXPECT_EQ(store().getIntegerForKey("life", -1), 5);
}

} // namespace
