// The daily sign-in reward on the map: the streak across days, the calendar
// and its hand guide, the claim (its marks and prize in one flush), both
// doubles by video, the coin videos, the close that hands the map back to its
// queue, and bad stored values or a bad layout.
#include "support/MapPopupFixture.h"

#include "app/TimeRecorder.h"
#include "engine/readers/SpriteFrameCache.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "map/DailyLayer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <fstream>
#include <optional>
#include <ostream>

namespace {

using platform::JavaSide;

// The streak is kept as two values: the day last claimed, 0 to 7, and the date stamp of that
// claim. Opening reads both, since the number alone does not tell whether the streak still runs.
constexpr const char* kSerial = "Daily_Reward_Serial_Day";
constexpr const char* kLastClaim = "Daily_Reward_Last_Date";
constexpr const char* kVideoNum = "Daily_Video_Num";
constexpr const char* kVideoDate = "Daily_Video_Last_Date";
constexpr const char* kDouble = "videoDouble";
// The close writes this line once per closing, so the tests count it to show that two taps or two
// ways out do not run the map's queue twice.
constexpr const char* kClosedLine = "DailyLayer: closed; the map's queue runs";

// The prize's settle (0.2 s + 0.1 s) and a frame or two more.
constexpr double kPrizeSettled = 0.35;
// The curtain of a video, longer than any result the tests wait for.
constexpr double kCurtain = 3.05;

// One UMSaveProps call as the journal shows it.
std::string report(const char* prop, int left, const char* reason)
{
    // The first argument of the call is itself JSON text, so its quotes stand escaped inside the
    // outer array; the raw strings keep those backslashes as they are. The third argument is
    // expected to be empty.
    return std::string(R"(["[{\"propsId\":\")") + prop + R"(\",\"propsLeft\":)" + std::to_string(left) +
           R"(}]",")" + reason + R"(",""])";
}

// Runs the real pop-up on a map and checks three places: its members, the store in memory, and the
// save file through saved(). The difference between the last two shows what a kill of the game at
// that moment would lose.
class DailyTest : public MapPopupTest {
protected:
    void SetUp() override
    {
        MapPopupTest::SetUp();
        // Many checks compare picture names, and the daily/ pictures come from this sheet, so it
        // is loaded before a pop-up is made.
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("plist/daily.plist");
        // Level 10 is below 30, so in most tests the hand guide sits on the claim button as well.
        // The hand tests set their own level.
        setInt("maxlevel", 10);
    }
    void TearDown() override
    {
        MapPopupTest::TearDown();
        // The frame cache is one object for the whole program, so the sheet would otherwise stay
        // loaded for the next test.
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    }

    static engine::PlayerStore& store() { return engine::PlayerStore::getInstance(); }
    static void setInt(const char* key, int value) { store().setIntegerForKey(key, value); }
    static int today() { return TimeRecorder::getCurrentStamp(); }
    // The streak as a saved game holds it: `serial` days, the last claimed `daysAgo` days ago.
    static void seedStreak(int serial, int daysAgo)
    {
        setInt(kSerial, serial);
        // The days are taken straight off the stamp, so a negative daysAgo puts the last claim in
        // the future.
        setInt(kLastClaim, today() - daysAgo);
    }
    static void setDay(const char* when) { platform::Clock::setNow(platform::Clock::parse(when)); }

    // As the map's daily button opens it: z 500, tag 10003, the map's buttons idle.
    DailyLayer* open()
    {
        LevelScene::popLayer = true;
        DailyLayer* layer = DailyLayer::create();
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns a pointer. Hence the null check before the layer is added.
        EXPECT_NE(layer, nullptr);
        if (layer) {
            map->addChild(layer, 500, 10003);
        }
        step();
        return layer;
    }
    // Opened, the switch answered, the pop-in over.
    DailyLayer* openAnswered()
    {
        DailyLayer* layer = open();
        // The answer is handed over before the pop-in is waited out, so the claim button already
        // has its offer, if there is one, when the test goes on.
        answer();
        wait(0.3);
        return layer;
    }
    // The claim tapped and its prize settled.
    static void claim(DailyLayer* layer)
    {
        tap(layer->okButton);
        wait(kPrizeSettled);
    }
    // The display's claim button tapped, the fade and the pop-out run.
    static void endDisplay(DailyLayer* layer)
    {
        tap(layer->displayClaimButton.get());
        // Covers two stages: the display fades and lets go of the map, then the pop-up shrinks and
        // leaves. Tests that look between the two wait in smaller steps.
        wait(0.8);
    }
    // The video asked for last, delivered after its curtain has gone.
    static void watch()
    {
        // Two clocks are moved here: wait runs the game's frames, advance moves the platform side
        // on, and the last step lets the game act on the result.
        wait(kCurtain);
        JavaSide::advance(1.0);
        step();
    }
    static std::string face(engine::ui::Button* b) { return b->getNormalRenderer()->getPictureName(); }
    static std::string frame(engine::Sprite* s) { return s->getPictureName(); }
    // Reads the node, so a layer that may already have left the map must be held by a RefPtr for
    // this to be called on it.
    static bool onScene(engine::Node* n) { return n && n->isRunning(); }
};

// ---------------------------------------------------------------- streak

struct StreakCase {
    const char* name;
    int storedSerial; // INT_MIN: never stored
    int daysAgo;      // last claim (negative: ahead); INT_MIN: never
    int serial;       // after opening
    int claimable;    // today's cell, 0: none
};

void PrintTo(const StreakCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each case starts from a stored streak and a last claim, opens the pop-up once and checks what it
// reads, shows and stores.
class DailyStreakTest : public DailyTest, public ::testing::WithParamInterface<StreakCase> {};

TEST_P(DailyStreakTest, OpeningReadsTheStreakAndOffersTheNextDay)
{
    const StreakCase c = GetParam();
    // INT_MIN leaves the key out altogether, since a first start has no value at all, which is not
    // the same as a stored 0.
    if (c.storedSerial != INT_MIN) {
        setInt(kSerial, c.storedSerial);
    }
    if (c.daysAgo != INT_MIN) {
        setInt(kLastClaim, today() - c.daysAgo);
    }
    DailyLayer* layer = openAnswered();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->serial, c.serial);
    // The default of -1 tells a stored 0 from no value: the opening writes the streak it has
    // worked out, also when that is 0.
    EXPECT_EQ(store().getIntegerForKey(kSerial, -1), c.serial);
    EXPECT_EQ(layer->claimedToday, c.claimable == 0);
    EXPECT_TRUE(TimeRecorder::isSameDate("Daily_Open_Last_Date"));
    for (int i = 1; i <= 7; ++i) {
        SCOPED_TRACE(i);
        // With a streak of 3, days 1 to 3 are ticked on the claimed picture and days 4 to 7 are
        // not. Day 7 has a pair of pictures of its own.
        const bool claimed = i <= c.serial;
        EXPECT_EQ(layer->dayTicks[i - 1]->isVisible(), claimed);
        EXPECT_EQ(frame(layer->dayCells[i - 1]),
                  claimed ? (i == 7 ? "daily/7wei.png" : "daily/bg13.png") : (i == 7 ? "daily/7bg.png" : "daily/bg11.png"));
    }
    if (c.claimable > 0) {
        // Today's cell is the one after the streak: a streak of 3 offers day 4, which is index 3.
        EXPECT_EQ(layer->todayCell, layer->dayCells[c.claimable - 1]);
        EXPECT_EQ(layer->todayGift->getChildrenCount(), 1u) << "the shine behind today's gift";
        EXPECT_EQ(face(layer->okButton), "daily/btn_get.png");
    } else {
        EXPECT_EQ(layer->todayCell, nullptr);
        EXPECT_EQ(face(layer->okButton), "daily/dou.png") << "claimed today: the double is offered";
    }
    // Opening flushes nothing: only pay-outs do.
    EXPECT_EQ(saved("Daily_Open_Last_Date"), -1000);
}

// The streak lives on only when the last claim was today or yesterday. After yesterday's day 7 it
// starts over at 0, so day 1 is offered; after today's day 7 it stays 7 with nothing to claim. A
// count outside 0 to 7 or a claim dated ahead also gives 0.
INSTANTIATE_TEST_SUITE_P(
    Streaks, DailyStreakTest,
    ::testing::Values(StreakCase{"first_opening", INT_MIN, INT_MIN, 0, 1}, StreakCase{"yesterday_day_3", 3, 1, 3, 4},
                      StreakCase{"two_days_ago_day_5", 5, 2, 0, 1}, StreakCase{"yesterday_day_7", 7, 1, 0, 1},
                      StreakCase{"today_day_7", 7, 0, 7, 0}, StreakCase{"today_day_2", 2, 0, 2, 0},
                      StreakCase{"stored_streak_of_9", 9, 1, 0, 1}, StreakCase{"stored_streak_of_minus_1", -1, 1, 0, 1},
                      StreakCase{"a_month_ahead", 3, -31, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A tool that the day does not pay is expected in the file as -1, not 0, while a paid one counts
// up from 0: day 5 pays two and the file then holds 2.
struct PrizeCase {
    int day;
    int coins, tool1, tool2, tool3;
    std::vector<std::string> reports;
};

class DailyPrizeTest : public DailyTest, public ::testing::WithParamInterface<PrizeCase> {};

TEST_P(DailyPrizeTest, ClaimPaysTheDaysPrizeWithItsMarksInOneFlush)
{
    const PrizeCase c = GetParam();
    // To be offered a day, the streak has to stand one lower with its last claim yesterday. For
    // day 1 that is a stored 0.
    seedStreak(c.day - 1, 1);
    // Puts the old streak into the file, so that the checks before the prize settles can tell "not
    // yet saved" from "not there".
    flush();
    DailyLayer* layer = openAnswered();
    // Drops what the opening wrote to the journal, so the sounds and reports counted below come
    // from the claim.
    JavaSide::clearJournal();
    tap(layer->okButton);
    EXPECT_TRUE(LevelScene::rewarding);
    EXPECT_EQ(sounds("music/get_coin.mp3"), 1u);
    EXPECT_EQ(frame(layer->todayGift), "daily/day" + std::to_string(c.day) + "-liwu.png");
    EXPECT_TRUE(layer->todayTick->isVisible());
    EXPECT_EQ(frame(layer->todayTop), "daily/xuanzhongday1.png");
    EXPECT_EQ(frame(layer->todayCell), c.day == 7 ? "daily/7wei.png" : "daily/bg13.png");
    // Until the prize settles nothing is taken: a kill now leaves the claim to do again.
    wait(0.2);
    EXPECT_EQ(saved(kSerial), c.day - 1);
    EXPECT_EQ(saved(kLastClaim), today() - 1);
    EXPECT_TRUE(calls("UMSaveProps").empty());
    wait(0.15);

    // Streak, date and prize reach the file together. If the prize went first, a kill in between
    // would let the same day be claimed again; if the marks went first, the prize would be lost.
    EXPECT_EQ(saved(kSerial), c.day);
    EXPECT_EQ(saved(kLastClaim), today());
    EXPECT_EQ(saved("coin"), c.coins);
    EXPECT_EQ(saved("tool_0"), c.tool1);
    EXPECT_EQ(saved("tool_1"), c.tool2);
    EXPECT_EQ(saved("tool_2"), c.tool3);
    EXPECT_EQ(calls("UMSaveProps"), c.reports);
    EXPECT_EQ(layer->serial, c.day - 1) << "the member keeps the streak it opened with";
    EXPECT_EQ(frame(layer->prizePicture.get()), "daily/day" + std::to_string(c.day) + "-liwu.png");
}

// The order of the reports counts as well: on day 7 the tools are reported before the coins.
INSTANTIATE_TEST_SUITE_P(
    Days, DailyPrizeTest,
    ::testing::Values(PrizeCase{1, 5, -1, -1, -1, {report("coin", 5, "sign")}},
                      PrizeCase{2, 10, -1, -1, -1, {report("coin", 10, "sign")}},
                      PrizeCase{3, 0, -1, -1, 1, {report("tool3", 1, "sign")}},
                      PrizeCase{4, 0, -1, 1, -1, {report("tool2", 1, "sign")}},
                      PrizeCase{5, 0, 2, -1, -1, {report("tool1", 2, "sign")}},
                      PrizeCase{6, 0, -1, -1, 2, {report("tool3", 2, "sign")}},
                      PrizeCase{7, 20, 2, -1, 1,
                                {report("tool1", 2, "sign"), report("tool3", 1, "sign"), report("coin", 20, "sign")}}),
    [](const auto& info) { return "day_" + std::to_string(info.param.day); });

TEST_F(DailyTest, StreakRunsAWeekRestartsAfterItAndAfterAMissedDay)
{
    // Day by day: 1..7 on consecutive days, day 1 again after the week, then a gap.
    const char* days[] = {"2026-03-02 09:00:00", "2026-03-03 23:59:00", "2026-03-04 00:00:05", "2026-03-05 12:00:00",
                          "2026-03-06 12:00:00", "2026-03-07 12:00:00", "2026-03-08 12:00:00", "2026-03-09 12:00:00",
                          "2026-03-10 12:00:00", "2026-03-12 12:00:00"};
    // The claims of 3 and 4 March lie 65 seconds apart across midnight and still count as two
    // days. 9 March follows a full week and starts again at 1; 12 March comes after a missed day
    // and falls back from 2 to 1.
    const int expected[] = {1, 2, 3, 4, 5, 6, 7, 1, 2, 1};
    for (size_t i = 0; i < std::size(days); ++i) {
        SCOPED_TRACE(days[i]);
        setDay(days[i]);
        DailyLayer* layer = openAnswered();
        ASSERT_NE(layer, nullptr);
        // An ASSERT, because a day already claimed would turn the next tap into the double's and
        // make the later rounds mean nothing.
        ASSERT_FALSE(layer->claimedToday);
        claim(layer);
        EXPECT_EQ(saved(kSerial), expected[i]);
        EXPECT_EQ(layer->displayDay, expected[i]);
        endDisplay(layer);
        EXPECT_TRUE(childrenOf<DailyLayer>(map).empty());
        // The same day again: nothing to claim.
        DailyLayer* again = openAnswered();
        EXPECT_TRUE(again->claimedToday);
        // Taken off without a claim, so that the next round starts with no pop-up on the map.
        again->removeFromParent();
    }
    // Coins of days 1, 2, 7, 1, 2, 1: 5 + 10 + 20 + 5 + 10 + 5.
    EXPECT_EQ(saved("coin"), 55);
}

// ---------------------------------------------------------------- claim

TEST_F(DailyTest, DoubleTapClaimsOnce)
{
    DailyLayer* layer = openAnswered();
    JavaSide::clearJournal();
    // The second tap comes before the prize has settled, and the one further down after it, so
    // both moments are tried for a second payment.
    doubleTap(layer->okButton);
    wait(kPrizeSettled);
    tap(layer->okButton); // under the display's shade
    wait(kPrizeSettled);
    EXPECT_EQ(coins(), 5);
    EXPECT_EQ(calls("UMSaveProps").size(), 1u);
    EXPECT_EQ(sounds("music/get_coin.mp3"), 1u);
    // The display is a Layout directly on the pop-up, so a second claim that got through would
    // leave two of them.
    EXPECT_EQ(childrenOf<engine::ui::Layout>(layer).size(), 1u) << "one prize display";
}

TEST_F(DailyTest, PlainClaimEndsWithTheInterstitialAndTheCloseRunsTheQueueOnce)
{
    DailyLayer* layer = openAnswered();
    // Keeps the layer alive after the map has let it go; its parent is read at the end.
    engine::RefPtr<DailyLayer> held(layer);
    claim(layer);
    JavaSide::clearJournal();
    platform::LogCapture log;
    // Two taps on the display's button must still give one interstitial and one close.
    doubleTap(layer->displayClaimButton.get());
    // A moment between the two stages: the display has ended and freed the map, but the pop-up has
    // not yet left it.
    wait(0.45);
    EXPECT_FALSE(LevelScene::rewarding);
    EXPECT_EQ(calls("showInterstitial").size(), 1u);
    wait(0.5);
    EXPECT_EQ(layer->getParent(), nullptr);
    EXPECT_EQ(log.count(kClosedLine), 1u);
    EXPECT_EQ(coins(), 5);
}

TEST_F(DailyTest, TapBeforeThePrizeSettlesStillPaysOnce)
{
    DailyLayer* layer = openAnswered();
    // The two taps follow each other without the settling time, so the second one finds the prize
    // not yet paid and has to pay it itself.
    tap(layer->okButton);
    tap(layer->displayClaimButton.get());
    EXPECT_EQ(saved(kSerial), 1) << "paid at the tap, before the fade takes the picture";
    EXPECT_EQ(saved("coin"), 5);
    // Long enough for the claim's own settling step to have come due. The coins must still be 5,
    // not 10.
    wait(1.0);
    EXPECT_EQ(coins(), 5);
}

TEST_F(DailyTest, BothClosingPathsCloseOnce)
{
    seedStreak(2, 0);
    // With the video switch off and today already claimed, the claim button has nothing to offer
    // and becomes a second way to close.
    configure([](platform::JavaSideConfig& cfg) { cfg.switches["incentive_ad"] = 0; });
    DailyLayer* layer = openAnswered();
    ASSERT_EQ(face(layer->okButton), "daily/btn_ok.png");
    platform::LogCapture log;
    // Raw touches are given in world coordinates, so the middle of each button is converted from
    // its own space.
    auto centre = [](engine::Node* n) {
        const engine::Size s = n->getContentSize();
        return n->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
    };
    // Two fingers, with ids 1 and 2, are queued for the same frame, so the second button is hit
    // before the closing has run on. Both lead to the close, which must go through only once.
    director()->queueTouchBegan(1, centre(layer->closeButton));
    director()->queueTouchEnded(1, centre(layer->closeButton));
    director()->queueTouchBegan(2, centre(layer->okButton));
    director()->queueTouchEnded(2, centre(layer->okButton));
    step();
    wait(0.5);
    EXPECT_EQ(log.count(kClosedLine), 1u);
    EXPECT_TRUE(childrenOf<DailyLayer>(map).empty());
}

TEST_F(DailyTest, CloseDoesNothingDuringADisplay)
{
    DailyLayer* layer = openAnswered();
    engine::RefPtr<DailyLayer> held(layer); // still readable once it has left
    tap(layer->okButton);
    platform::LogCapture log;
    tap(layer->closeButton); // under the shade
    wait(1.0);
    EXPECT_TRUE(onScene(layer));
    // Nor with the shade gone while the display still holds the map.
    layer->dimPanel->removeFromParent();
    // Nothing covers the button any more, so only the rewarding flag can hold the close back.
    tap(layer->closeButton);
    tap(layer->okButton); // its action is the close by now
    wait(1.0);
    EXPECT_TRUE(onScene(layer));
    EXPECT_EQ(log.count(kClosedLine), 0u);
    // A refused tap must leave the button enabled, or the pop-up could not be closed once the
    // display is over.
    EXPECT_TRUE(layer->closeButton->isTouchEnabled());
    // Clearing the flag by hand stands for the end of the display, and the same button then
    // closes.
    LevelScene::rewarding = false;
    tap(layer->closeButton);
    wait(0.5);
    EXPECT_FALSE(onScene(layer));
    EXPECT_EQ(log.count(kClosedLine), 1u);
}

TEST_F(DailyTest, LeavingDuringADisplayFreesTheMap)
{
    DailyLayer* layer = openAnswered();
    tap(layer->okButton);
    ASSERT_TRUE(LevelScene::rewarding);
    layer->removeFromParent(); // the back key's way, or a scene change
    // The flag is static and outlives the layer. Left up, it would make the map act as if a reward
    // were still shown.
    EXPECT_FALSE(LevelScene::rewarding);
}

// ---------------------------------------------------------------- doubles

TEST_F(DailyTest, DoubleInTheDisplayPaysTheDayAgainAndCloses)
{
    // A streak of 3 claimed yesterday offers day 4, whose prize is one of the second tool.
    seedStreak(3, 1);
    DailyLayer* layer = openAnswered();
    engine::RefPtr<DailyLayer> held(layer);
    JavaSide::clearJournal();
    claim(layer);
    EXPECT_EQ(calls("isOpen"), std::vector<std::string>{R"(["incentive_ad"])"}) << "the display asks again";
    // The display's question is still open, so no double is offered yet; the button is made when
    // the answer comes.
    ASSERT_EQ(layer->doubleButton.get(), nullptr);
    answer();
    ASSERT_NE(layer->doubleButton.get(), nullptr);
    // The two buttons stand 150 to either side of 360, at 510 and 210.
    EXPECT_EQ(layer->doubleButton->getPositionX(), 360 + 150);
    EXPECT_EQ(layer->displayClaimButton->getPositionX(), 360 - 150);

    platform::LogCapture log;
    tap(layer->doubleButton.get());
    EXPECT_EQ(calls("showExcitation"), std::vector<std::string>{R"(["videoDailyDouble1"])"});
    watch();
    EXPECT_TRUE(log.contains("daily_video_double1"));
    // Both buttons go as soon as the double is paid, so neither can be tapped again while the
    // picture changes.
    EXPECT_FALSE(layer->doubleButton->isVisible());
    EXPECT_FALSE(layer->displayClaimButton->isVisible());
    // Saved as soon as the result is in, before the animation below starts, so a kill during the
    // show takes nothing away.
    EXPECT_EQ(saved("tool_1"), 2) << "day 4's cross, twice";
    EXPECT_EQ(storedValue(storePath, kDouble), "false");
    const std::vector<std::string> expected = {report("tool2", 1, "sign"), report("tool2", 2, "reward")};
    EXPECT_EQ(calls("UMSaveProps"), expected);

    // From here the stages pass one by one: the doubled picture, then the end of the display that
    // frees the map, then the pop-up's leaving.
    wait(1.05);
    EXPECT_EQ(layer->prizePicture->getPictureName(), "daily/day4-liwuDouble.png");
    wait(0.4);
    EXPECT_FALSE(layer->videoDouble);
    EXPECT_FALSE(LevelScene::rewarding);
    wait(0.35);
    EXPECT_EQ(layer->getParent(), nullptr);
    EXPECT_EQ(log.count(kClosedLine), 1u);
    EXPECT_TRUE(calls("showInterstitial").empty()) << "no interstitial after a double";

    // Reopened the same day: the double is used, the button closes.
    DailyLayer* again = openAnswered();
    EXPECT_EQ(face(again->okButton), "daily/btn_ok.png");
}

TEST_F(DailyTest, DoubleBeforeTheClaimSettlesPaysTheClaimFirst)
{
    // Answers and video results arrive inside the call that asks for them, so the whole double can
    // run before the claim has settled.
    configure([](platform::JavaSideConfig& cfg) { cfg.delivery = platform::DeliveryMode::Immediate; });
    seedStreak(1, 1);
    DailyLayer* layer = openAnswered();
    JavaSide::clearJournal();
    tap(layer->okButton);
    ASSERT_NE(layer->doubleButton.get(), nullptr) << "answered at once";
    tap(layer->doubleButton.get()); // its result comes at once too
    // The double has to settle the open claim first: day 2 pays 10, then the same 10 again. The
    // streak and the date must be saved with it, or the day could be claimed once more.
    EXPECT_EQ(saved(kSerial), 2);
    EXPECT_EQ(saved(kLastClaim), today());
    EXPECT_EQ(saved("coin"), 20);
    const std::vector<std::string> expected = {report("coin", 10, "sign"), report("coin", 20, "reward")};
    EXPECT_EQ(calls("UMSaveProps"), expected);
    wait(kPrizeSettled);
    EXPECT_EQ(coins(), 20) << "the claim's own step pays nothing more";
}

TEST_F(DailyTest, AnswersGoToTheirQuestionsInAskingOrder)
{
    DailyLayer* layer = open();
    wait(0.3);
    tap(layer->okButton); // the display asks while the opening's question still waits
    // One question waits after the opening and the display has added a second. Once both are
    // answered the member goes to -1.
    EXPECT_EQ(layer->pendingQuestion, 2);
    // Both answers come together and look the same, so only the order of asking tells which one
    // belongs to which question.
    answer();
    EXPECT_EQ(layer->pendingQuestion, -1);
    EXPECT_GT(layer->videoShine->getNumberOfRunningActions(), 0u) << "the first answer set up the coin video";
    EXPECT_NE(layer->doubleButton.get(), nullptr) << "the second the display's double";
}

TEST_F(DailyTest, ClaimHidesTheMapsDailyBadge)
{
    auto* button = engine::ui::Button::create();
    auto* badge = engine::Sprite::create();
    // The claim finds the badge by this name among the button's children, so the name has to
    // match.
    badge->setName("dailytishi");
    button->addChild(badge);
    map->addChild(button);
    map->dailyButton = button;
    DailyLayer* layer = openAnswered();
    tap(layer->okButton);
    // No wait before the check: the badge goes at the tap, not when the prize settles.
    EXPECT_FALSE(badge->isVisible());
}

TEST_F(DailyTest, DoubleOnReopeningPaysTheClaimedDayOnce)
{
    // Day 2 has been claimed today, so the claim button offers its double instead of the prize.
    seedStreak(2, 0);
    flush();
    DailyLayer* layer = openAnswered();
    ASSERT_EQ(face(layer->okButton), "daily/dou.png");
    const auto& kids = layer->okButton->getChildren();
    // A button's own state pictures are among its children too; isRenderer leaves them out of the
    // count.
    EXPECT_EQ(std::count_if(kids.begin(), kids.end(), [&](engine::Node* n) { return !layer->okButton->isRenderer(n); }),
              2)
        << "the free label and its shine";
    JavaSide::clearJournal();
    platform::LogCapture log;
    tap(layer->okButton);
    EXPECT_EQ(calls("showExcitation"), std::vector<std::string>{R"(["videoDailyDouble2"])"});
    watch();
    EXPECT_TRUE(log.contains("daily_video_double2"));
    EXPECT_FALSE(layer->videoDouble);
    EXPECT_EQ(face(layer->okButton), "daily/btn_ok.png");
    // saved gives -1000 for a key that is not in the file. This double starts a new display and
    // pays when its prize settles, while the one inside a display pays as soon as the result is
    // in.
    EXPECT_EQ(saved("coin"), -1000);
    wait(kPrizeSettled);
    EXPECT_EQ(saved("coin"), 10) << "day 2's prize again";
    EXPECT_EQ(storedValue(storePath, kDouble), "false");
    EXPECT_EQ(saved(kSerial), 2);
    // Reported as "sign", because it runs through the same display as a claim; the double inside a
    // display is reported as "reward".
    EXPECT_EQ(calls("UMSaveProps"), std::vector<std::string>{report("coin", 10, "sign")});
    EXPECT_TRUE(calls("isOpen").empty()) << "no double inside this display";
    endDisplay(layer);
    EXPECT_TRUE(childrenOf<DailyLayer>(map).empty());
    EXPECT_EQ(coins(), 10);
}

TEST_F(DailyTest, VideoResultsOfOtherPlacesOrUnaskedGrantNothing)
{
    seedStreak(2, 0);
    DailyLayer* layer = openAnswered();
    platform::LogCapture log;
    SDKUtil* sdk = SDKUtil::getInstance();
    // The results are set off by hand, without a tap that asked for them. The first belongs to
    // another place; the other two are this pop-up's own kinds, and it must still refuse them
    // because it did not ask.
    for (SDKUtil::VideoType t : {SDKUtil::videoSpin, SDKUtil::videoDailyDouble2, SDKUtil::videoDailySuccess}) {
        sdk->videoType = t;
        sdk->getVideoResult();
    }
    step();
    EXPECT_EQ(coins(), 0);
    EXPECT_EQ(layer->dimPanel.get(), nullptr) << "no display";
    // The double is not used up by a result that was refused.
    EXPECT_TRUE(layer->videoDouble);
    EXPECT_TRUE(log.contains("a videoDailyDouble2 video this pop-up did not ask for"));
    EXPECT_TRUE(log.contains("a videoDailySuccess video this pop-up did not ask for"));
    // Every result sets the claim button up again without its offer.
    EXPECT_EQ(face(layer->okButton), "daily/btn_ok.png");
}

TEST_F(DailyTest, ReopeningDoubleDuringARewardDisplayIsDropped)
{
    seedStreak(2, 0);
    DailyLayer* layer = openAnswered();
    tap(layer->okButton);
    wait(kCurtain);
    // Raised between the asking and the result, so the result meets a map that is already showing
    // a reward.
    LevelScene::rewarding = true; // another reward display runs
    JavaSide::advance(1.0);
    step();
    EXPECT_EQ(layer->dimPanel.get(), nullptr);
    EXPECT_EQ(face(layer->okButton), "daily/dou.png") << "left as it was";
    // The result pays nothing, but the double is not spent either.
    EXPECT_TRUE(layer->videoDouble);
    wait(1.0);
    EXPECT_EQ(coins(), 0);
}

// ---------------------------------------------------------------- coin videos

TEST_F(DailyTest, ThreeCoinVideosADayThenTheNextDayThreeAgain)
{
    // Each round opens the pop-up anew, plays one video and leaves. The count has to come through
    // the store, since the layer's own member goes with it.
    for (int left = 3; left >= 1; --left) {
        SCOPED_TRACE(left);
        DailyLayer* layer = openAnswered();
        ASSERT_TRUE(layer->videoButton->isEnabled());
        EXPECT_EQ(layer->videoNumText->getString(), std::to_string(left));
        tap(layer->videoButton);
        // Greyed at once, for the rest of this opening.
        EXPECT_FALSE(layer->videoButton->isEnabled());
        EXPECT_FALSE(layer->videoNumBG->isVisible());
        EXPECT_EQ(frame(layer->videoPanel), "daily/bg12.png");
        EXPECT_EQ(frame(layer->freeLabel), "daily/free_hui.png");
        watch();
        // The member counts down as soon as the result is in, while the file still holds the old
        // count.
        EXPECT_EQ(layer->videoLeft, left - 1);
        EXPECT_TRUE(LevelScene::rewarding);
        // In the first round the file has no count yet, which saved shows as -1000; after that it
        // holds the number this round started with. Storing the new count ahead of the coins would
        // cost a video if the game were killed in between.
        EXPECT_EQ(saved(kVideoNum), left == 3 ? -1000 : left) << "stored with its coins";
        wait(2.35);
        EXPECT_EQ(saved(kVideoNum), left - 1);
        // Five coins a video: with 3 left the total becomes 5, with 2 left 10, with 1 left 15.
        EXPECT_EQ(saved("coin"), 5 * (4 - left));
        EXPECT_FALSE(LevelScene::rewarding);
        layer->removeFromParent();
    }
    DailyLayer* spent = openAnswered();
    EXPECT_FALSE(spent->videoButton->isEnabled());
    EXPECT_FALSE(spent->videoNumBG->isVisible());
    EXPECT_FALSE(spent->videoShine->isVisible());
    spent->removeFromParent();

    setDay("2026-03-03 08:00:00");
    DailyLayer* fresh = openAnswered();
    EXPECT_TRUE(fresh->videoButton->isEnabled());
    EXPECT_EQ(fresh->videoNumText->getString(), "3");
    // The new day is written to the store at the opening, before a video has been played, and the
    // prize's double is allowed again with it.
    EXPECT_EQ(store().getIntegerForKey(kVideoNum, -1), 3);
    EXPECT_TRUE(store().getBoolForKey(kDouble, false));
}

struct VideoCountCase {
    int stored;
    int left;
};

class DailyVideoCountTest : public DailyTest, public ::testing::WithParamInterface<VideoCountCase> {};

TEST_P(DailyVideoCountTest, TodaysStoredCountIsClamped)
{
    const VideoCountCase c = GetParam();
    // The count holds only for the date stored with it. With another date the opening would reset
    // it to 3 and the stored value would not be tried.
    setInt(kVideoDate, today());
    setInt(kVideoNum, c.stored);
    DailyLayer* layer = openAnswered();
    EXPECT_EQ(layer->videoLeft, c.left);
    EXPECT_EQ(layer->videoButton->isEnabled(), c.left > 0);
}

// A stored 7 is cut to the day's three. A stored -2 becomes 0, which greys the button as if the
// videos were used up.
INSTANTIATE_TEST_SUITE_P(Counts, DailyVideoCountTest,
                         ::testing::Values(VideoCountCase{2, 2}, VideoCountCase{0, 0}, VideoCountCase{7, 3},
                                           VideoCountCase{-2, 0}));

// ---------------------------------------------------------------- hand guide, answers

struct HandCase {
    int level;
    bool claimed;
    bool hand;
};

class DailyHandTest : public DailyTest, public ::testing::WithParamInterface<HandCase> {};

TEST_P(DailyHandTest, HandGuidesTheClaimUpToLevel29)
{
    const HandCase c = GetParam();
    setInt("maxlevel", c.level);
    if (c.claimed) {
        seedStreak(1, 0);
        // Switches off the double's offer, so the claimed case shows a plain close button and the
        // hand would have nothing to point at.
        configure([](platform::JavaSideConfig& cfg) { cfg.switches["incentive_ad"] = 0; });
    }
    // Not openAnswered, whose wait of 0.3 s would already have carried the hand's animation past
    // its first picture.
    DailyLayer* layer = open();
    answer(); // the claim button keeps its children when the offer is set up
    auto* hand = dynamic_cast<engine::Sprite*>(layer->okButton->getChildByName("grade_hand"));
    ASSERT_EQ(hand != nullptr, c.hand);
    if (hand) {
        EXPECT_EQ(hand->getPosition(), engine::Vec2(150, 30));
        EXPECT_EQ(hand->getLocalZOrder(), 100);
        // The first picture still shows at about 0.25 s and the second at about 0.35 s, so the
        // change falls in between.
        wait(0.25);
        EXPECT_EQ(hand->getPictureName(), "ani/hand/hand001.png");
        wait(0.1);
        EXPECT_EQ(hand->getPictureName(), "ani/hand/hand002.png");
    }
}

// 29 and 30 stand on both sides of the limit. At level 12 the hand would show, but the day has
// already been claimed.
INSTANTIATE_TEST_SUITE_P(Levels, DailyHandTest,
                         ::testing::Values(HandCase{6, false, true}, HandCase{29, false, true},
                                           HandCase{30, false, false}, HandCase{12, true, false}));

struct AnswerCase {
    const char* name;
    platform::DeliveryMode delivery;
    std::optional<int> answer; // nullopt: never answered
    bool offered;              // the coin video takes taps
    int coins;                 // after the claim (and the coin video where it played)
};

void PrintTo(const AnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

class DailyAnswerTest : public DailyTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(DailyAnswerTest, ClaimWorksWhenTheSwitchAnswersAtOnceLaterOrNever)
{
    const AnswerCase c = GetParam();
    configure([&](platform::JavaSideConfig& cfg) {
        cfg.delivery = c.delivery;
        // An empty optional means that the platform side does not answer at all, which is not the
        // same as an answer of 0.
        cfg.switches["incentive_ad"] = c.answer;
    });
    DailyLayer* layer = open();
    answer();
    // Unanswered, the opening's one question goes on waiting; the claim below has to work in spite
    // of that.
    EXPECT_EQ(layer->pendingQuestion, c.answer ? -1 : 1);
    tap(layer->videoButton);
    EXPECT_EQ(calls("showExcitation").size(), c.offered ? 1u : 0u);
    // Only the game's frames run here and the platform side is not moved on, so with manual
    // delivery the coin video's result does not come in. Only the "at_once" case is paid for it: 5
    // and the claim's 5 make 10.
    wait(kCurtain);
    claim(layer);
    EXPECT_EQ(saved(kSerial), 1);
    EXPECT_EQ(saved("coin"), c.coins);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DailyAnswerTest,
    // At once, the video's result comes at once too and pays its coins.
    ::testing::Values(AnswerCase{"at_once", platform::DeliveryMode::Immediate, 1, true, 10},
                      AnswerCase{"later", platform::DeliveryMode::Manual, 1, true, 5},
                      AnswerCase{"switch_off", platform::DeliveryMode::Manual, 0, false, 5},
                      AnswerCase{"never", platform::DeliveryMode::Manual, std::nullopt, false, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DailyTest, WithoutAdsNothingIsAskedAndThePanelIsGreyed)
{
    configure([](platform::JavaSideConfig& cfg) { cfg.includeAd = false; });
    // The journal is emptied before the opening, so a single isOpen call from here on would show.
    JavaSide::clearJournal();
    DailyLayer* layer = openAnswered();
    EXPECT_TRUE(calls("isOpen").empty());
    EXPECT_FALSE(layer->videoButton->isEnabled());
    EXPECT_EQ(frame(layer->videoPanel), "daily/bg12.png");
    claim(layer);
    EXPECT_TRUE(calls("isOpen").empty()) << "the display asks nothing either";
    EXPECT_EQ(layer->doubleButton.get(), nullptr);
}

TEST_F(DailyTest, AnswerAfterTheCloseOpensNothing)
{
    DailyLayer* layer = open();
    // The answer arrives while the layer is closing, and its button is read after that, so it must
    // not be freed.
    engine::RefPtr<DailyLayer> held(layer);
    // Tapped before the answer, so the question is still open when the close begins.
    tap(layer->closeButton);
    platform::LogCapture log;
    answer();
    EXPECT_TRUE(log.contains("answer incentive_ad=1 after the close, ignored"));
    // The button keeps the picture it had before the answer, so nothing was set up on a pop-up
    // that is leaving.
    EXPECT_EQ(face(layer->okButton), "daily/btn_get.png");
}

// ---------------------------------------------------------------- bad input and the clock

TEST_F(DailyTest, PrizeDayOutsideTheTableGrantsNothing)
{
    // A streak of 9 stored with today's claim: read as a new streak, day 0 claimed.
    setInt(kSerial, 9);
    // With today's date the day counts as claimed, while the 9 is read as 0. The button therefore
    // offers to double day 0, which has no prize.
    setInt(kLastClaim, today());
    DailyLayer* layer = openAnswered();
    EXPECT_EQ(layer->serial, 0);
    platform::LogCapture log;
    tap(layer->okButton);
    watch();
    wait(kPrizeSettled);
    EXPECT_TRUE(log.contains("no prize on streak day 0"));
    // The lookup has to check the day before it reads the table, or day 0 would reach in front of
    // its first entry.
    EXPECT_EQ(coins(), 0);
    EXPECT_EQ(storedValue(storePath, kDouble), "false") << "the double is still used up";
}

TEST_F(DailyTest, ClockSetBackPaysNothingTheDateRuleHoldsAsToday)
{
    DailyLayer* layer = openAnswered();
    claim(layer);
    endDisplay(layer);
    const int claimedOn = today();
    ASSERT_EQ(saved(kLastClaim), claimedOn);

    setDay("2026-03-01 10:00:00");
    // The date rule itself is asked, and the expectations follow its answer, so the test holds
    // whichever way the rule treats a date that lies ahead.
    const bool heldAsToday = TimeRecorder::isSameDate(kLastClaim);
    DailyLayer* back = openAnswered();
    EXPECT_EQ(back->claimedToday, heldAsToday);
    tap(back->okButton);
    wait(kPrizeSettled);
    // Held as today, the tap only asks for the double's video, which is not delivered here, so the
    // 5 coins stay. Otherwise the claim dated ahead resets the streak, day 1 is paid again and the
    // total is 10.
    EXPECT_EQ(saved("coin"), heldAsToday ? 5 : 10);
    EXPECT_EQ(saved(kLastClaim), heldAsToday ? claimedOn : today());
}

// The layout with the node at `path` (names joined by '/') taken out, in an asset root of its own.
std::filesystem::path layoutWithout(const std::string& path)
{
    // Starts from the real layout file, so each case differs from what the game loads by exactly
    // one node.
    std::ifstream in(PRALINOR_SOURCE_DIR "/assets/csb/daily_layer.csb");
    nlohmann::json layout = nlohmann::json::parse(in);
    nlohmann::json* node = &layout["root"];
    std::string rest = path;
    // Goes down one name at a time. For "bg/day4/tick" it enters bg, then day4, and finds no
    // further slash at tick, which is the node to take out. Without a slash substr gets npos and
    // gives the whole rest.
    while (true) {
        const size_t slash = rest.find('/');
        const std::string name = rest.substr(0, slash);
        auto& kids = (*node)["children"];
        // A node without a name reads as an empty string, so it is passed over instead of
        // throwing.
        auto it = std::find_if(kids.begin(), kids.end(), [&](const nlohmann::json& n) { return n.value("name", "") == name; });
        if (it == kids.end()) {
            // ADD_FAILURE, because FAIL returns without a value and cannot be used in a function
            // that returns a path. A mistyped path thus fails the test instead of handing back an
            // untouched layout unnoticed.
            ADD_FAILURE() << "no node " << path;
            break;
        }
        if (slash == std::string::npos) {
            // Takes out the node with everything below it.
            kids.erase(it);
            break;
        }
        // Points into the parsed tree. That holds because nothing is added or erased until the
        // last name, and the loop ends right after the erase.
        node = &*it;
        rest = rest.substr(slash + 1);
    }
    // A folder of its own keeps the real assets unchanged. It holds only this one file, and the
    // caller has to remove it.
    const std::filesystem::path dir = makeTempDir("daily-layout");
    std::filesystem::create_directories(dir / "csb");
    std::ofstream(dir / "csb/daily_layer.csb") << layout.dump();
    return dir;
}

TEST_F(DailyTest, MissingLayoutOrNodeMakesNoPopUpAndTouchesNoKey)
{
    // The three nodes lie at different depths: in a day's cell, in the video panel and directly
    // under the background. The check has to reach all of them.
    for (const char* path : {"bg/day4/tick", "bg/video/videoNumBG/Text_1", "bg/ok"}) {
        SCOPED_TRACE(path);
        const std::filesystem::path dir = layoutWithout(path);
        engine::FileUtils::getInstance().setAssetRoot(dir.string());
        platform::LogCapture log;
        EXPECT_EQ(DailyLayer::create(), nullptr);
        // The log has to name the full path and not just the last name, since a name like "tick"
        // alone would not tell which day's cell is broken.
        EXPECT_TRUE(log.contains(std::string("DailyLayer: csb/daily_layer.csb has no node \"") + path + "\""));
        std::filesystem::remove_all(dir);
    }
    // An asset root without the file, so the loading itself fails before a node is looked for.
    const std::filesystem::path empty = makeTempDir("daily-nolayout");
    engine::FileUtils::getInstance().setAssetRoot(empty.string());
    platform::LogCapture log;
    EXPECT_EQ(DailyLayer::create(), nullptr);
    EXPECT_TRUE(log.contains("DailyLayer: cannot load csb/daily_layer.csb"));
    EXPECT_FALSE(store().getIntegerForKey("Daily_Open_Last_Date", 0) != 0) << "a pop-up that never opened marks nothing";
    std::filesystem::remove_all(empty);
}

} // namespace
