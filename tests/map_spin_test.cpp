// The prize wheel on the map: the draw's thresholds and segments, the wheel
// art under the pointer, the free, coin and video spins with their one save
// at the stop, short of coins, the readiness and countdown of the video
// spin, the day change, the prize panel and its claim, and the close.
#include "support/MapPopupFixture.h"

#include "app/LifeSystem.h"
#include "app/TimeManager.h"
#include "engine/readers/SpriteFrameCache.h"
#include "engine/scene/NotificationCenter.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "map/PoorLayer.h"
#include "map/ShopLayer.h"
#include "map/SpinLayer.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>

namespace {

using platform::JavaSide;

// 2 March 2026, the fixture's day: day 60 of the year counted from 0.
constexpr int kToday = 60;
// The year times 1000 plus the day of the year counted from 1. January and February 2026 have 59
// days, so 2 March is day 61 here, while kToday counts the same day from 0 as 60.
constexpr int kTodayStamp = 2026061;
// 10:00 as seconds since midnight, the time the fixture's clock shows.
constexpr int kTen = 10 * 3600;
// Seconds to wait for a spin to end: after this the wheel has stopped, its prize is saved and the
// prize panel is up.
constexpr double kTurn = 3.05;

// Puts the wheel over an idle map and makes a spin predictable. The helpers fix the clock, the
// stored marks of earlier spins, the answers of the switches and the seed of lrand48. A test sets
// these, opens the wheel, taps, waits for the turn, and then compares memory, the saved file and
// the journal of Java calls.
class SpinTest : public MapPopupTest {
protected:
    void SetUp() override
    {
        MapPopupTest::SetUp();
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("plist/spin.plist");
        engine::PlayerStore::getInstance().setIntegerForKey("maxlevel", 10);
        // Called for its side effect: the lives system is created now, from this test's store.
        // TearDown drops it again, so no lives period reaches the next test.
        LifeSystem::getInstance();
    }
    void TearDown() override
    {
        LifeSystem::resetForTests();
        MapPopupTest::TearDown();
    }

    // As the map's button or queue opens it: z 500, tag 10004, the map's buttons idle.
    SpinLayer* open()
    {
        LevelScene::popLayer = true;
        SpinLayer* wheel = SpinLayer::create();
        EXPECT_NE(wheel, nullptr);
        if (wheel) {
            map->addChild(wheel, 500, LevelScene::kTagSpin);
        }
        // One frame, so the wheel is running in the scene before it is used.
        step();
        return wheel;
    }
    // Today's spin already taken, the last video spin at timeOfDay.
    static void spunToday(int timeOfDay)
    {
        auto& s = engine::PlayerStore::getInstance();
        s.setIntegerForKey("SpinDay", kToday);
        s.setIntegerForKey("SpinTime", timeOfDay);
    }
    // Moves the wall clock only. An open wheel notices at its next tick, so tests wait a second
    // after calling this.
    static void at(const char* when) { platform::Clock::setNow(platform::Clock::parse(when)); }
    // An empty value stands for a switch that never answers, which is different from the answer 0.
    static void setSwitch(const std::string& name, std::optional<int> value)
    {
        configure([&](platform::JavaSideConfig& c) { c.switches[name] = value; });
    }
    // Seeds lrand48 so that the next spin stops on segment.
    static void seedFor(int segment)
    {
        // Tries seeds in turn until the first draw falls on the segment, then seeds again, because
        // the trial used that draw up. Nothing else may draw between this call and the tap on the
        // start button.
        for (long seed = 1; seed < 100000; ++seed) {
            srand48(seed);
            if (SpinLayer::segmentOf(lrand48(), kWeights) == segment) {
                srand48(seed);
                return;
            }
        }
        FAIL() << "no seed found for segment " << segment;
    }
    // Accepts null, so a node that was never found counts as not on the scene.
    static bool onScene(engine::Node* n) { return n && n->isRunning(); }
    // A UMSaveProps call as the journal holds it.
    static std::string report(const std::string& id, int left)
    {
        // The inner list is JSON kept as a string inside the outer array, hence the escaped
        // quotes. report("coin", 0) gives ["[{\"propsId\":\"coin\",\"propsLeft\":0}]","other",""].
        return R"(["[{\"propsId\":\")" + id + R"(\",\"propsLeft\":)" + std::to_string(left) + R"(}]","other",""])";
    }
    static std::vector<std::string> reports() { return calls("UMSaveProps"); }
    // The sprites of the prize (burst excluded) lying over the wheel.
    static std::vector<std::string> prizeIcons(SpinLayer* wheel)
    {
        std::vector<std::string> out;
        for (engine::Sprite* s : childrenOf<engine::Sprite>(wheel)) {
            // The prize's icon is told from the wheel's other sprites by its z order alone.
            if (s->getLocalZOrder() == 21) {
                out.push_back(s->getPictureName());
            }
        }
        return out;
    }

    // Must match the wheel's own weights, since seedFor predicts with these while the spin uses
    // the wheel's. They add up to 1. In 80ths, rounded down, they are 24, 8, 2, 16, 8, 4, 1 and
    // 16, whose running sums are the thresholds up to 79.
    static constexpr float kWeights[8] = {0.3f, 0.1f, 0.03f, 0.2f, 0.1f, 0.05f, 0.02f, 0.2f};
};

// ---------------------------------------------------------------- the draw

struct DrawCase {
    // A raw lrand48 value, from 0 to 2147483647.
    long draw;
    int segment;
};

TEST_F(SpinTest, DrawsFallOnTheSegmentsOfTheirThresholds)
{
    // 80r against the thresholds 24, 32, 34, 50, 58, 62, 63, 79.
    auto at80 = [](double x) { return static_cast<long>(x / 80.0 * 2147483648.0); };
    // The pairs lie 0.01 on either side of a threshold. at80(24.01) is a draw with r of about
    // 0.3001, so 80r is just over 24 and the segment moves from 0 to 1.
    const DrawCase cases[] = {
        {0, 0},
        {at80(23.99), 0},
        {at80(24.01), 1},
        {at80(31.99), 1},
        {at80(32.01), 2},
        {at80(33.99), 2},
        {at80(34.01), 3},
        {at80(49.99), 3},
        {at80(50.01), 4},
        {at80(57.99), 4},
        {at80(58.01), 5},
        {at80(61.99), 5},
        {at80(62.01), 6},
        {at80(62.99), 6},
        {at80(63.01), 7},
        {at80(78.99), 7},
        {at80(79.01), 7},  // the last threshold passed: still the last segment
        {2147483647L, 7},  // rounds to 1.0 in single precision
    };
    // Opened so that the draws are tested with the wheel's real weights and not with the copy in
    // the fixture.
    SpinLayer* wheel = open();
    ASSERT_NE(wheel, nullptr);
    for (const DrawCase& c : cases) {
        EXPECT_EQ(SpinLayer::segmentOf(c.draw, wheel->weights), c.segment) << c.draw;
    }

    // One draw in the middle of each 80th: the chances are 24, 8, 2, 16, 8, 4, 1 and 17 in 80.
    int counts[8] = {};
    // The points run from 0.5 to 79.5. Rounding down leaves one 80th over, and the last point,
    // past the threshold 79, falls to segment 7, which therefore counts 17 instead of 16.
    for (int i = 0; i < 80; ++i) {
        ++counts[SpinLayer::segmentOf(at80(i + 0.5), wheel->weights)];
    }
    EXPECT_EQ(std::vector<int>(counts, counts + 8), (std::vector<int>{24, 8, 2, 16, 8, 4, 1, 17}));
}

TEST_F(SpinTest, TheWheelTurnsTenTimesAndStopsOnTheDrawnSegment)
{
    // The draws are read ahead and the seed is set again, so the wheel repeats them. A spin uses
    // two: the first picks the segment and the second shifts the stopping angle. The first spin
    // takes draws 0 and 1, the second takes 2 and 3.
    srand48(4242);
    long draws[4];
    for (long& d : draws) {
        d = lrand48();
    }
    srand48(4242);
    // The first spin is free and the second costs 30.
    setCoins(100);
    SpinLayer* wheel = open();
    ASSERT_NE(wheel, nullptr);
    // Half a segment, as eight segments of 45 degrees make up the wheel.
    EXPECT_FLOAT_EQ(wheel->wheel->getRotation(), 22.5f);
    for (int spin = 0; spin < 2; ++spin) {
        SCOPED_TRACE(spin);
        tap(wheel->btnStart);
        const int segment = SpinLayer::segmentOf(draws[2 * spin], wheel->weights);
        wait(kTurn);
        // Every spin starts from 22.5 degrees, so the second does not add to the first.
        const float turned = wheel->wheel->getRotation() - 22.5f;
        EXPECT_NEAR(turned, SpinLayer::turnOf(segment, draws[2 * spin + 1]), 1e-3);
        // Ten full turns, 45 degrees for each segment and up to 10 degrees either way. Segment 3
        // stops between 3725 and 3745 degrees, well inside its own 45.
        EXPECT_GE(turned, 3600 + 45 * segment - 10);
        EXPECT_LE(turned, 3600 + 45 * segment + 10);
        EXPECT_EQ(prizeIcons(wheel), std::vector<std::string>{SpinLayer::kPrizes[static_cast<size_t>(segment)].icon});
        // The prize panel has to be claimed and faded out before the start button can be tapped
        // again.
        tap(wheel->getChildByName("spin_claim"));
        wait(0.25);
    }
}

// Ties the wheel's picture to the table of prizes. For each segment the wheel is put straight to
// its stopping angle, without the random shift, and the icon nearest the pointer must be the one
// kPrizes lists. If the art or the table were reordered alone, the player would see one prize and
// get another.
TEST_F(SpinTest, EachSegmentsIconComesUnderThePointer)
{
    SpinLayer* wheel = open();
    ASSERT_NE(wheel, nullptr);
    engine::Node* pointer = wheel->root->getChildByName("bg")->getChildByName("pointer");
    ASSERT_NE(pointer, nullptr);
    // The pointer's local origin, in world coordinates so that it can be compared with icons on
    // the turned wheel.
    const engine::Vec2 tip = pointer->convertToWorldSpace(engine::Vec2::ZERO);
    for (int k = 0; k < SpinLayer::kSegments; ++k) {
        wheel->wheel->setRotation(3600 + 22.5f + 45.0f * k);
        std::string nearest;
        float best = 1e9f;
        for (engine::Sprite* icon : childrenOf<engine::Sprite>(wheel->wheel)) {
            const engine::Size s = icon->getContentSize();
            // The centre of the icon, taken through the wheel's rotation.
            const engine::Vec2 p = icon->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
            if (p.distance(tip) < best) {
                best = p.distance(tip);
                nearest = icon->getPictureName();
            }
        }
        EXPECT_EQ(nearest, SpinLayer::kPrizes[static_cast<size_t>(k)].icon) << "segment " << k;
    }
}

// ---------------------------------------------------------------- prizes

struct PrizeCase {
    // Which of the eight prizes the spin is steered to.
    int segment;
    const char* counter; // reported id; null for the lives
    const char* key;     // its store key
    int balance;         // after the prize, from 100 coins and no items
};

void PrintTo(const PrizeCase& c, std::ostream* os)
{
    *os << "segment " << c.segment;
}

// Runs the prize test once for each of the wheel's eight segments.
class SpinPrizeTest : public SpinTest, public ::testing::WithParamInterface<PrizeCase> {};

TEST_P(SpinPrizeTest, TheStopGrantsTheSegmentsPrizeInOneSave)
{
    const PrizeCase c = GetParam();
    setCoins(100);
    SpinLayer* wheel = open();
    ASSERT_NE(wheel, nullptr);
    // Seeded after the wheel is open, so no draw made by the opening can shift the result.
    seedFor(c.segment);
    JavaSide::clearJournal();
    tap(wheel->btnStart);
    wait(kTurn);

    // Seven of the prizes are counters, which are reported and saved under different names.
    // Segment 0 gives unlimited lives instead: nothing is reported, and 1800 seconds are stored.
    if (c.counter) {
        EXPECT_EQ(reports(), std::vector<std::string>{report(c.counter, c.balance)});
        EXPECT_EQ(saved(c.key), c.balance);
    } else {
        EXPECT_TRUE(reports().empty());
        EXPECT_FALSE(LifeSystem::getInstance()->isTimeOne) << "an unlimited-lives period runs";
        EXPECT_EQ(LifeSystem::getInstance()->timeOver, 1800);
        EXPECT_EQ(saved("timeOver"), 1800);
    }
    EXPECT_EQ(saved("SpinDay"), kToday) << "the marks ride on the prize's save";
    EXPECT_EQ(prizeIcons(wheel), std::vector<std::string>{SpinLayer::kPrizes[static_cast<size_t>(c.segment)].icon});
}

// Coin prizes add to the starting 100, so segment 3 gives 130 and segment 5 gives 150. Items start
// from none and end at 1.
INSTANTIATE_TEST_SUITE_P(Segments, SpinPrizeTest,
                         ::testing::Values(PrizeCase{0, nullptr, nullptr, 0}, PrizeCase{1, "outTool2", "out_tool_2", 1},
                                           PrizeCase{2, "tool1", "tool_0", 1}, PrizeCase{3, "coin", "coin", 130},
                                           PrizeCase{4, "outTool3", "out_tool_3", 1}, PrizeCase{5, "coin", "coin", 150},
                                           PrizeCase{6, "tool2", "tool_1", 1}, PrizeCase{7, "outTool1", "out_tool_1", 1}));

// ---------------------------------------------------------------- the free spin

TEST_F(SpinTest, TheFirstOpeningOffersTheFreeSpinThenTheVideoAtOnce)
{
    // Raised on the map as well, to show that the stop of a free spin clears the map's free flag
    // and leaves the video one.
    map->freeSpinReady = true;
    map->videoSpinReady = true;
    SpinLayer* wheel = open();
    engine::RefPtr<SpinLayer> held(wheel); // still readable once it has left
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(sounds("music/spin_1.mp3"), 1u);
    // Opening on a new day stores 0 as the last video time. The default of -1 tells a stored 0
    // from a missing key.
    EXPECT_EQ(engine::PlayerStore::getInstance().getIntegerForKey("SpinTime", -1), 0);
    EXPECT_TRUE(wheel->freeSpinReady);
    EXPECT_FLOAT_EQ(wheel->btnStart->getPositionX(), 0);
    EXPECT_EQ(wheel->btnStart->getNormalRenderer()->getPictureName(), "spin/btnStart.png");
    EXPECT_FALSE(wheel->btnVideo->isVisible());
    // Frames 25 to 55 run while the wheel waits, and frames 0 to 15 while it turns.
    EXPECT_EQ(wheel->timeline()->getStartFrame(), 25);
    EXPECT_EQ(wheel->timeline()->getEndFrame(), 55);
    // While the free spin is offered the video button is hidden, so the ad switch is not asked
    // until the stop.
    EXPECT_TRUE(calls("isOpen").empty());

    JavaSide::clearJournal();
    tap(wheel->btnStart);
    EXPECT_TRUE(LevelScene::rewarding);
    EXPECT_FALSE(wheel->btnStart->isTouchEnabled());
    EXPECT_FALSE(wheel->btnVideo->isTouchEnabled());
    EXPECT_EQ(sounds("music/spin.mp3"), 1u);
    EXPECT_EQ(wheel->timeline()->getStartFrame(), 0);
    EXPECT_EQ(wheel->timeline()->getEndFrame(), 15);
    EXPECT_EQ(coins(), 0) << "the free spin costs nothing";

    // The close does nothing while the wheel turns.
    tap(wheel->btnClose);
    wait(1.0);
    EXPECT_TRUE(onScene(wheel));
    // -1000 is what saved() gives for a key that the saved file does not hold.
    EXPECT_EQ(saved("SpinDay"), -1000) << "nothing is saved before the stop";

    wait(kTurn - 1.0);
    EXPECT_FALSE(wheel->spinning());
    EXPECT_EQ(saved("SpinDay"), kToday);
    EXPECT_EQ(saved("SpinDate"), kTodayStamp);
    // Still 0, and at 10:00 that is 36000 seconds ago, more than the 3000 needed. That is why the
    // video is offered straight after the free spin.
    EXPECT_EQ(saved("SpinTime"), 0) << "the free spin leaves the video's time";
    EXPECT_FALSE(wheel->freeSpinReady);
    EXPECT_FALSE(map->freeSpinReady);
    EXPECT_TRUE(map->videoSpinReady);
    EXPECT_EQ(wheel->timeline()->getStartFrame(), 25);
    // Re-armed under the prize: the coin spin and, at once, the video offer.
    EXPECT_FLOAT_EQ(wheel->btnStart->getPositionX(), -170);
    EXPECT_EQ(wheel->btnStart->getNormalRenderer()->getPictureName(), "spin/start30.png");
    EXPECT_TRUE(wheel->btnVideo->isVisible());
    EXPECT_EQ(calls("isOpen"), std::vector<std::string>{R"(["incentive_ad"])"});
    // The button is visible before this but can be used only once the switch has answered.
    answer();
    EXPECT_TRUE(wheel->btnVideo->isEnabled());
    EXPECT_TRUE(wheel->glow->isVisible());
    EXPECT_TRUE(wheel->videoMark->isVisible());
    EXPECT_EQ(wheel->countdown->getString(), "");

    // The prize panel holds the map until the claim.
    EXPECT_TRUE(LevelScene::rewarding);
    engine::Node* claim = wheel->getChildByName("spin_claim");
    ASSERT_NE(claim, nullptr);
    EXPECT_EQ(claim->getLocalZOrder(), 26);
    // Two quick taps count as one claim: the map is released and a single interstitial is shown.
    doubleTap(claim);
    EXPECT_FALSE(LevelScene::rewarding);
    EXPECT_EQ(calls("showInterstitial").size(), 1u) << "one interstitial for one claim";
    // Time for the prize panel to fade out, after which its nodes are gone from the wheel.
    wait(0.25);
    EXPECT_EQ(wheel->getChildByName("spin_claim"), nullptr);
    EXPECT_EQ(wheel->getChildByName("spin_prize_panel"), nullptr);
    EXPECT_TRUE(prizeIcons(wheel).empty());

    // Two taps on the close must run the map's queue once, not twice.
    doubleTap(wheel->btnClose);
    wait(0.5);
    EXPECT_FALSE(onScene(wheel));
    // The close runs the map's queue once: its next opening holds the map.
    EXPECT_EQ(preLevelPopups(), 1u);
    EXPECT_TRUE(LevelScene::popLayer);
}

TEST_F(SpinTest, ADoubleTapSpinsOnce)
{
    // Enough for two coin spins, so a second tap that got through would show up as 30 coins
    // missing.
    setCoins(60);
    SpinLayer* wheel = open();
    ASSERT_NE(wheel, nullptr);
    seedFor(1);
    doubleTap(wheel->btnStart);
    wait(kTurn);
    EXPECT_EQ(sounds("music/spin.mp3"), 1u);
    EXPECT_EQ(coins(), 60) << "the second tap did not become a coin spin";

    tap(wheel->getChildByName("spin_claim"));
    wait(0.25); // the prize panel fades out
    // The free spin is used up, so this double tap pays once: 60 becomes 30 and not 0.
    doubleTap(wheel->btnStart);
    EXPECT_EQ(coins(), 30);
    EXPECT_EQ(sounds("music/spin.mp3"), 2u);
}

// ---------------------------------------------------------------- the coin spin

TEST_F(SpinTest, ACoinSpinIsSavedWithItsPrizeAtTheStop)
{
    spunToday(kTen - 100);
    setCoins(30);
    // Writes the 30 coins to the saved file, so the check in mid-turn has a value to compare with.
    flush();
    SpinLayer* wheel = open();
    ASSERT_NE(wheel, nullptr);
    EXPECT_FALSE(wheel->freeSpinReady);
    // 3000 seconds less the 100 already past leaves 2900, which is 48 minutes and 20 seconds.
    EXPECT_EQ(wheel->countdown->getString(), "48:20");
    seedFor(1);
    JavaSide::clearJournal();
    tap(wheel->btnStart);
    EXPECT_EQ(coins(), 0) << "exactly 30 coins allow the spin";
    // The price leaves the balance in memory and is reported at once, while the file keeps the old
    // amount until the stop.
    EXPECT_EQ(reports(), std::vector<std::string>{report("coin", 0)}) << "taken and reported at the tap";

    // Killed while the wheel turns: nothing spent, nothing won.
    wait(1.5);
    EXPECT_EQ(saved("coin"), 30);
    EXPECT_EQ(saved("out_tool_2"), -1000);

    wait(kTurn - 1.5);
    // The payment and the prize reach the file together at the stop, so no saved state holds one
    // without the other.
    EXPECT_EQ(saved("coin"), 0);
    EXPECT_EQ(saved("out_tool_2"), 1);
    EXPECT_EQ(saved("SpinDay"), kToday);
    EXPECT_EQ(saved("SpinTime"), kTen - 100) << "a coin spin moves no clock";
    EXPECT_FALSE(wheel->videoSpinReady);
}

// One answer to the question asked when coins run short, and whether it comes inside the asking
// call or later.
struct ShortCase {
    int payEstimate;
    bool shop;
    bool atOnce; // answered inside the question
};

void PrintTo(const ShortCase& c, std::ostream* os)
{
    *os << "pay_estimate " << c.payEstimate << (c.atOnce ? " at once" : " later");
}

class SpinShortTest : public SpinTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(SpinShortTest, ShortOfCoinsTheShopOrNoticeOpensAboveTheWheel)
{
    const ShortCase c = GetParam();
    spunToday(kTen - 100);
    // One coin below the price of a spin.
    setCoins(29);
    setSwitch("pay_estimate", c.payEstimate);
    if (c.atOnce) {
        // The answer then arrives before the call that asked has returned, so the tap's handler is
        // still running when the shop opens.
        configure([](platform::JavaSideConfig& j) { j.delivery = platform::DeliveryMode::Immediate; });
    }
    SpinLayer* wheel = open();
    ASSERT_NE(wheel, nullptr);
    JavaSide::clearJournal();
    tap(wheel->btnStart);
    const std::vector<std::string> asked = calls("isOpen");
    ASSERT_FALSE(asked.empty());
    // Only the first question is compared, because a shop that opens inside the answer asks about
    // its own switch.
    EXPECT_EQ(asked[0], R"(["pay_estimate"])");
    answer();
    EXPECT_EQ(coins(), 29) << "nothing is taken";
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(sounds("music/spin.mp3"), 0u);
    EXPECT_TRUE(wheel->btnStart->isTouchEnabled());

    engine::Node* opened = map->getChildByTag(10001);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->getLocalZOrder(), 501);
    // The two checks together leave exactly one of the two layers possible for a given answer.
    EXPECT_EQ(dynamic_cast<ShopLayer*>(opened) != nullptr, c.shop);
    EXPECT_EQ(dynamic_cast<PoorLayer*>(opened) != nullptr, !c.shop);
    if (c.shop) {
        // The shop knows the wheel as its asker, yet the wheel stays visible beneath it.
        EXPECT_EQ(static_cast<ShopLayer*>(opened)->asker(), wheel);
    }
    EXPECT_TRUE(wheel->isVisible() && onScene(wheel));

    // A repeated answer opens nothing more.
    SDKUtil::getInstance()->onSwitchAnswer("pay_estimate", c.payEstimate);
    step();
    // The wheel and the one layer above it. A repeated answer that opened another would make
    // three.
    EXPECT_EQ(childrenOf<BaseLayer>(map).size(), 2u);
}

// Only 1 opens the shop. The answer 2 is there to show that any other number than 1 is not taken
// as a yes.
INSTANTIATE_TEST_SUITE_P(Answers, SpinShortTest,
                         ::testing::Values(ShortCase{1, true, false}, ShortCase{0, false, false},
                                           ShortCase{2, false, false}, ShortCase{1, true, true}));

// ---------------------------------------------------------------- the video spin

TEST_F(SpinTest, AVideoSpinRestartsTheWait)
{
    // The last video spin was at 9:10, exactly 3000 seconds ago, which is enough when the wheel
    // opens.
    spunToday(kTen - 3000);
    SpinLayer* wheel = open();
    ASSERT_NE(wheel, nullptr);
    EXPECT_TRUE(wheel->videoSpinReady) << "3000 s after the last video spin";
    answer();
    ASSERT_TRUE(wheel->btnVideo->isEnabled());

    // Not asked for here, or another place's: nothing.
    SDKUtil::getInstance()->videoType = SDKUtil::videoSpin;
    // A result for the wheel's own place is ignored until the video button has been tapped.
    SDKUtil::getInstance()->getVideoResult();
    EXPECT_FALSE(wheel->spinning());

    tap(wheel->btnVideo);
    EXPECT_EQ(calls("showExcitation").size(), 1u);
    SDKUtil::getInstance()->videoType = SDKUtil::videoLife;
    // The wheel is waiting for a video now, but this result belongs to the place for lives, so it
    // must not spin. The right result still works afterwards.
    engine::NotificationCenter::getInstance()->postNotification("VideoCallBack", nullptr);
    EXPECT_FALSE(wheel->spinning());
    SDKUtil::getInstance()->videoType = SDKUtil::videoSpin;
    answer();
    EXPECT_TRUE(wheel->spinning());
    // Remembers until the stop that a video paid for this spin, so that the stop sets SpinTime,
    // which free and coin spins leave alone.
    EXPECT_TRUE(wheel->videoSpinPending);
    EXPECT_FALSE(wheel->btnStart->isTouchEnabled());
    EXPECT_FALSE(wheel->btnVideo->isTouchEnabled());

    // Raised so that the stop can be seen to lower it on the map too.
    map->videoSpinReady = true;
    wait(kTurn);
    EXPECT_TRUE(LevelScene::rewarding) << "the prize panel holds the map past the video's curtain";
    // Still exactly 10:00, because wait() runs frames and does not move the wall clock.
    EXPECT_EQ(saved("SpinTime"), kTen);
    EXPECT_FALSE(wheel->videoSpinPending);
    EXPECT_FALSE(wheel->videoSpinReady);
    EXPECT_FALSE(map->videoSpinReady);
    EXPECT_EQ(map->spinTime, kTen);
    EXPECT_FALSE(wheel->btnVideo->isEnabled());
    EXPECT_FALSE(wheel->glow->isVisible());

    // The clock is moved by hand, and the wait then lets the wheel's tick see it: 2999 seconds are
    // left, shown as 49:59.
    platform::Clock::advance(1);
    wait(1.0);
    EXPECT_EQ(wheel->countdown->getString(), "49:59");
}

// An open wheel needs more than 3000 seconds, while an opening is content with exactly 3000. At
// 10:50:00 the countdown therefore reads 00:00 with no offer yet, and the offer returns at
// 10:50:01.
TEST_F(SpinTest, TheCountdownEndsAfter3000SecondsAndTheOfferReturnsASecondLater)
{
    spunToday(kTen);
    at("2026-03-02 10:00:01");
    SpinLayer* wheel = open();
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->countdown->getString(), "49:59");
    EXPECT_FALSE(wheel->btnVideo->isEnabled());

    at("2026-03-02 10:50:00");
    wait(1.0);
    EXPECT_EQ(wheel->countdown->getString(), "00:00");
    EXPECT_FALSE(wheel->videoSpinReady) << "a running tick waits one second more than the opening";

    // Cleared so that the list below holds only the question asked when the wait ends.
    JavaSide::clearJournal();
    at("2026-03-02 10:50:01");
    wait(1.0);
    EXPECT_TRUE(wheel->videoSpinReady);
    EXPECT_EQ(calls("isOpen"), std::vector<std::string>{R"(["incentive_ad"])"});
    answer();
    EXPECT_TRUE(wheel->btnVideo->isEnabled());
    EXPECT_EQ(wheel->countdown->getString(), "");
}

// The three conditions of the video offer, and what follows from them: whether the switch is asked
// at all, and whether the button can be used.
struct OfferCase {
    const char* name;
    bool includeAd;
    std::optional<int> incentiveAd; // nullopt: never answered
    bool videoReady; // for the wheel's place
    bool asked, offered;
};

void PrintTo(const OfferCase& c, std::ostream* os)
{
    *os << c.name;
}

class SpinOfferTest : public SpinTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(SpinOfferTest, TheVideoSpinIsOfferedOnlyWithAdsTheSwitchAndAVideo)
{
    const OfferCase c = GetParam();
    spunToday(kTen - 3000);
    // Set before the wheel opens, since the opening already asks the switch.
    configure([&](platform::JavaSideConfig& j) {
        j.includeAd = c.includeAd;
        j.switches["incentive_ad"] = c.incentiveAd;
        j.video.places[SDKUtil::videoPlace(SDKUtil::videoSpin)] = c.videoReady;
    });
    SpinLayer* wheel = open();
    ASSERT_NE(wheel, nullptr);
    // An app without ads does not ask. In the other cases there is one question, even if it is
    // never answered.
    EXPECT_EQ(calls("isOpen").size(), c.asked ? 1u : 0u);
    answer();
    EXPECT_TRUE(wheel->btnVideo->isVisible());
    EXPECT_EQ(wheel->btnVideo->isEnabled(), c.offered);
    EXPECT_EQ(wheel->glow->isVisible(), c.offered);
    EXPECT_EQ(wheel->videoMark->isVisible(), c.offered);
    // The wait is over in all the cases, so no time is shown even where the video cannot be
    // offered.
    EXPECT_EQ(wheel->countdown->getString(), "");

    // Whatever the answer, the coin spin works.
    setCoins(30);
    tap(wheel->btnStart);
    EXPECT_TRUE(wheel->spinning());
}

// The first case meets all the conditions and each of the others breaks one, so a condition that
// was dropped would make a case fail.
INSTANTIATE_TEST_SUITE_P(Cases, SpinOfferTest,
                         ::testing::Values(OfferCase{"offered", true, 1, true, true, true},
                                           OfferCase{"switch off", true, 0, true, true, false},
                                           OfferCase{"no video ready", true, 1, false, true, false},
                                           OfferCase{"no ads in the app", false, 1, true, false, false},
                                           OfferCase{"never answered", true, std::nullopt, true, true, false}));

// The answer may come more than once. A second turning action on the glow would add to the first,
// so exactly one may run, and a refusal must end it as well as hide the glow.
TEST_F(SpinTest, OfferedTwiceTheGlowKeepsOneTurn)
{
    SpinLayer* wheel = open();
    ASSERT_NE(wheel, nullptr);
    wheel->hasVideo(1);
    wheel->hasVideo(1);
    EXPECT_EQ(wheel->glow->getNumberOfRunningActions(), 1u);
    wheel->hasVideo(0);
    EXPECT_EQ(wheel->glow->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(wheel->glow->isVisible());
}

// ---------------------------------------------------------------- readiness

struct ReadyCase {
    const char* name;
    // Marks left by the last spin. An empty one is not written at all, so the key is missing from
    // the store.
    std::optional<int> spinDay, spinDate, spinTime;
    const char* now;
    bool free, video;
    const char* countdown;
};

void PrintTo(const ReadyCase& c, std::ostream* os)
{
    *os << c.name;
}

class SpinReadyTest : public SpinTest, public ::testing::WithParamInterface<ReadyCase> {};

// Writes the marks of the last spin, sets the clock and then opens the wheel, so the result comes
// from the opening's own decision and not from a later tick.
TEST_P(SpinReadyTest, TheOpeningDecidesWhichSpinIsReady)
{
    const ReadyCase c = GetParam();
    auto& s = engine::PlayerStore::getInstance();
    if (c.spinDay) {
        s.setIntegerForKey("SpinDay", *c.spinDay);
    }
    if (c.spinDate) {
        s.setIntegerForKey("SpinDate", *c.spinDate);
    }
    if (c.spinTime) {
        s.setIntegerForKey("SpinTime", *c.spinTime);
    }
    at(c.now);
    SpinLayer* wheel = open();
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->freeSpinReady, c.free);
    EXPECT_EQ(wheel->videoSpinReady, c.video);
    EXPECT_EQ(wheel->countdown->getString(), c.countdown);
    // A new day's free spin also clears the last video time, which is why the video is ready along
    // with it.
    if (c.free) {
        EXPECT_EQ(s.getIntegerForKey("SpinTime", -1), 0);
    }
}

// The wait is 3000 seconds less the time since SpinTime. At 10:49:59 that is 2999 past 10:00,
// leaving 00:01, and at 00:20:00 it is 1200 past midnight, leaving 30:00. A time or day still
// ahead of the clock gives the full 50:00. A mark up to 30 days ahead refuses the free spin, but
// 31 days ahead counts as a new day. The same day of the year in another year is not taken as a
// new day.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpinReadyTest,
    ::testing::Values(
        ReadyCase{"first ever", {}, {}, {}, "2026-03-02 10:00:00", true, true, ""},
        ReadyCase{"yesterday", 59, 2026060, 36000, "2026-03-02 10:00:00", true, true, ""},
        ReadyCase{"3000 s after a video spin", 60, 2026061, 36000, "2026-03-02 10:50:00", false, true, ""},
        ReadyCase{"one second short", 60, 2026061, 36000, "2026-03-02 10:49:59", false, false, "00:01"},
        ReadyCase{"after the free spin, no video since", 60, 2026061, 0, "2026-03-02 00:20:00", false, false, "30:00"},
        ReadyCase{"clock set back within the day", 60, 2026061, 39600, "2026-03-02 10:00:00", false, false, "50:00"},
        ReadyCase{"same day of the year a year back", 60, 2025061, 0, "2027-03-02 12:00:00", false, true, ""},
        ReadyCase{"clock set back a day", 61, 2026062, 36000, "2026-03-02 10:00:00", false, false, "50:00"},
        ReadyCase{"clock set back 30 days", 90, 2026091, 36000, "2026-03-02 10:00:00", false, false, "50:00"},
        ReadyCase{"spin stamped 31 days ahead", 91, 2026092, 36000, "2026-03-02 10:00:00", true, true, ""}));

// The tick after midnight must do what an opening would: offer the free spin in the middle, hide
// the video button and mark the video as ready, although the time of day has dropped from 10:00 to
// 0.
TEST_F(SpinTest, ANewDayWhileTheWheelIsOpenOffersTheFreeSpin)
{
    spunToday(kTen);
    SpinLayer* wheel = open();
    ASSERT_NE(wheel, nullptr);
    EXPECT_FALSE(wheel->freeSpinReady);
    at("2026-03-03 00:00:00");
    wait(1.0);
    EXPECT_TRUE(wheel->freeSpinReady);
    EXPECT_TRUE(wheel->videoSpinReady);
    EXPECT_FLOAT_EQ(wheel->btnStart->getPositionX(), 0);
    EXPECT_FALSE(wheel->btnVideo->isVisible());
}

TEST_F(SpinTest, ANewDayDuringACoinSpinWaitsForTheStop)
{
    spunToday(kTen);
    setCoins(30);
    SpinLayer* wheel = open();
    ASSERT_NE(wheel, nullptr);
    tap(wheel->btnStart);
    at("2026-03-03 00:00:00");
    wait(1.0);
    // The tick sees midnight while the wheel turns and raises the flag, but the buttons stay
    // locked until the stop.
    EXPECT_TRUE(wheel->freeSpinReady);
    EXPECT_FALSE(wheel->btnStart->isTouchEnabled()) << "no second spin while the wheel turns";
    wait(kTurn - 1.0);
    // The stop must know which kind of spin ended. If it went by the flag alone, a paid spin would
    // use up the free one.
    EXPECT_TRUE(wheel->freeSpinReady) << "the coin spin does not use the new day's free spin";
    EXPECT_TRUE(wheel->btnStart->isTouchEnabled());
}

// ---------------------------------------------------------------- bad layout

TEST_F(SpinTest, AMissingNodeOrLayoutOpensNoWheel)
{
    std::ifstream in(PRALINOR_SOURCE_DIR "/assets/csb/SpinLayer.csb");
    nlohmann::json layout = nlohmann::json::parse(in);
    for (nlohmann::json& n : layout["root"]["children"]) {
        if (n.value("name", "") == "btnVideo") {
            // Drops the last child of the video button, which is the countdown label, as the log
            // line checked below shows.
            n["children"].erase(n["children"].end() - 1);
        }
    }
    const std::filesystem::path dir = makeTempDir("spin-layout");
    std::filesystem::create_directories(dir / "csb");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the wheel reads it.
    std::ofstream(dir / "csb/SpinLayer.csb") << layout.dump();
    engine::FileUtils::getInstance().setAssetRoot(dir.string());
    {
        // Each capture has its own block, so messages from the first creation cannot satisfy the
        // checks on the second.
        platform::LogCapture log;
        EXPECT_EQ(SpinLayer::create(), nullptr);
        EXPECT_TRUE(log.contains("SpinLayer: csb/SpinLayer.csb has no node \"countdown\""));
    }
    // The same asset root now has no layout file, which turns the case from a missing node into a
    // failed load.
    std::filesystem::remove(dir / "csb/SpinLayer.csb");
    {
        platform::LogCapture log;
        EXPECT_EQ(SpinLayer::create(), nullptr);
        EXPECT_TRUE(log.contains("SpinLayer: cannot load csb/SpinLayer.csb"));
    }
    std::filesystem::remove_all(dir);
}

} // namespace
