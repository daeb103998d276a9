// The map's pop-up queue: the order of a visit's pop-ups with their 0.1 s
// waits, the wheel's and the rate prompt's switch answers (at once, later,
// never), quiet levels, rate levels asked once, the weekend challenge's start
// and goals, the level-6 guide, the locked-Play spotlight, and never two
// openings at once.
#include "support/MapSceneFixture.h"

#include "app/TimeManager.h"
#include "engine/scene/ClippingNode.h"
#include "engine/ui/Button.h"

#include <ostream>

namespace {

using Queue = MapSceneTest;

// The map adds its pop-ups under these tags, and popup() and popups() look them up by tag. kDaily
// is 10003, as the log line expected below for a taken tag shows.
constexpr int kPlay = LevelScene::kTagPlay;
constexpr int kDaily = LevelScene::kTagDaily;
constexpr int kSpin = LevelScene::kTagSpin;
constexpr int kWeek = LevelScene::kTagOffer;
constexpr int kRate = LevelScene::kTagRate;

// ---------------------------------------------------------------- order

TEST_F(Queue, AVisitShowsDailyThenWheelThenThePreLevelPopUp)
{
    // The true leaves the daily reward due; openAt(9) without it goes on to the pre-level pop-up.
    // Level 8 is also where the wheel is new, so this one visit has three pop-ups to put in order.
    openAt(8, true);
    // Decided at once, opened 0.1 s later; nothing opens in between.
    EXPECT_TRUE(LevelScene::popLayer);
    EXPECT_EQ(popup(kDaily), nullptr);
    // 0.08 s falls just short of the 0.1 s wait, and the 0.03 s after it brings the total to 0.11
    // s, just past it. The two checks pin the delay from both sides.
    wait(0.08);
    EXPECT_EQ(popup(kDaily), nullptr);
    wait(0.03);
    ASSERT_NE(popup(kDaily), nullptr);
    EXPECT_EQ(popup(kDaily)->getLocalZOrder(), 500);
    EXPECT_TRUE(LevelScene::popSpin);

    // init asked "littlegame" for the button; the queue asks again for the wheel.
    EXPECT_EQ(asked("littlegame"), 1u);
    closeQueued(kDaily);
    EXPECT_EQ(asked("littlegame"), 2u);
    EXPECT_EQ(popup(kSpin), nullptr);
    // Closing the daily reward sent the second question, but the wheel stays shut until the reply
    // is delivered here, and after that it still has its own 0.1 s to wait.
    answer();
    // The answer claims the map and uses up the wheel's flag before the wheel exists, so nothing
    // else can open during the 0.1 s in between.
    EXPECT_TRUE(LevelScene::popLayer);
    EXPECT_FALSE(LevelScene::popSpin);
    wait(0.11);
    ASSERT_NE(popup(kSpin), nullptr);
    EXPECT_EQ(popup(kPlay), nullptr);

    // The step after the wheel asks Java nothing, so no answer() is needed here: the wait alone
    // brings the pre-level pop-up.
    closeQueued(kSpin);
    EXPECT_EQ(popup(kPlay), nullptr);
    wait(0.11);
    ASSERT_NE(popup(kPlay), nullptr);
    EXPECT_TRUE(LevelScene::popLayer);
}

// popLayer is set when the opening is decided, not when the pop-up appears. Both taps land inside
// the 0.1 s wait and must do nothing, or the map would end up with two pop-ups.
TEST_F(Queue, ADueOpeningKeepsTheButtonsIdleThroughItsWait)
{
    openAt(9, true);
    tap(map->dailyButton);
    tap(map->playButton);
    wait(0.2);
    EXPECT_EQ(popups(kDaily), 1u);
    EXPECT_EQ(popup(kPlay), nullptr);
}

TEST_F(Queue, AnOpeningWhoseTagIsTakenOpensNothing)
{
    openAt(9, true);
    engine::Node* there = engine::Node::create();
    // A plain node takes the daily tag after the decision but before the wait ends, so the tag has
    // to be checked at the moment of opening.
    map->addChild(there, 500, kDaily);
    platform::LogCapture log;
    wait(0.2);
    EXPECT_EQ(popups(kDaily), 1u);
    // Compares the node itself, since a count of one would also hold if the daily reward had
    // replaced it.
    EXPECT_EQ(popup(kDaily), there);
    EXPECT_TRUE(log.contains("a pop-up with tag 10003 is already on the map"));
    EXPECT_EQ(popup(kPlay), nullptr);
}

TEST_F(Queue, TheAutomaticPreLevelPopUpWaitsForAnOpenPopUp)
{
    openAt(9);
    // Something opened just before the wait ends: the pre-level pop-up stays shut.
    wait(0.05);
    // Setting the flag by hand stands in for a pop-up opened by another path 0.05 s into the wait.
    // The pre-level opening must therefore look at popLayer when its wait ends, not just when it
    // is scheduled.
    LevelScene::popLayer = true;
    wait(0.2);
    EXPECT_EQ(popup(kPlay), nullptr);
}

// ---------------------------------------------------------------- wheel answers

struct WheelCase {
    const char* name;
    platform::DeliveryMode delivery;
    // 1 is on, 0 is off, and an empty value means that no answer ever comes.
    std::optional<int> littlegame;
    bool wheel;      // the wheel opens after the daily reward
    // Whether the map's wheel button is still visible at the end. An answer of 0 hides it; silence
    // leaves it as it was.
    bool buttonShown;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WheelCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const WheelCase& c, std::ostream* os)
{
    *os << c.name;
}

class WheelAnswers : public Queue, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(WheelAnswers, TheQueueWaitsForItsOwnQuestion)
{
    const WheelCase& c = GetParam();
    configure([&](platform::JavaSideConfig& j) {
        j.delivery = c.delivery;
        j.switches["littlegame"] = c.littlegame;
    });
    openAt(8, true);
    answer();
    wait(0.11);
    // The answer to init's question never opens the wheel over the daily reward.
    EXPECT_EQ(popup(kSpin), nullptr);
    ASSERT_NE(popup(kDaily), nullptr);
    // Closing the daily reward starts the run that asks for the wheel. The answer() after it
    // delivers that reply in the Manual cases.
    closeQueued(kDaily);
    answer();
    wait(0.11);
    EXPECT_EQ(popup(kSpin) != nullptr, c.wheel);
    EXPECT_EQ(map->spinButton->isVisible(), c.buttonShown);
    // Without a wheel the map must be free again, even when no answer came. A popLayer left set
    // would keep the buttons idle, which the tap on the daily button below would show.
    EXPECT_EQ(LevelScene::popLayer, c.wheel);
    if (!c.wheel) {
        // The run ends there: no pre-level pop-up, and the buttons work.
        wait(0.5);
        EXPECT_EQ(popup(kPlay), nullptr);
        tap(map->dailyButton);
        EXPECT_NE(popup(kDaily), nullptr);
    }
    // An unanswered question leaves the flag for the next run.
    EXPECT_EQ(LevelScene::popSpin, !c.littlegame.has_value());
}

// The last argument names the tests after the cases. GoogleTest accepts only letters, digits and
// underscores there, and the names must differ, so a new case needs a name such as OffLater.
INSTANTIATE_TEST_SUITE_P(
    Deliveries, WheelAnswers,
    ::testing::Values(WheelCase{"AtOnce", platform::DeliveryMode::Immediate, 1, true, true},
                      WheelCase{"Later", platform::DeliveryMode::Manual, 1, true, true},
                      WheelCase{"OffAtOnce", platform::DeliveryMode::Immediate, 0, false, false},
                      WheelCase{"OffLater", platform::DeliveryMode::Manual, 0, false, false},
                      WheelCase{"Never", platform::DeliveryMode::Manual, std::nullopt, false, true}),
    [](const ::testing::TestParamInfo<WheelCase>& i) { return std::string(i.param.name); });

TEST_F(Queue, InitsAnswerOfOffHidesTheWheelBeforeItsTurn)
{
    openAt(8, true);
    ASSERT_TRUE(LevelScene::popSpin);
    // Answers come back in asking order: this one is init's.
    platform::JavaSide::clearJournal();
    // Calls the answer handler directly instead of going through answer(), while the daily reward
    // is still in its wait. The journal was cleared just before, so the count checked at the end
    // holds only questions asked from here on.
    map->switchWork("littlegame", 0);
    EXPECT_FALSE(LevelScene::popSpin);
    EXPECT_FALSE(map->spinButton->isVisible());
    wait(0.11);
    closeQueued(kDaily);
    wait(0.11);
    // No wheel question is asked; the run goes on to the pre-level pop-up.
    EXPECT_EQ(asked("littlegame"), 0u);
    EXPECT_NE(popup(kPlay), nullptr);
}

// ---------------------------------------------------------------- quiet levels

TEST_F(Queue, QuietLevelsShowNothingOnTheFirstRunUnlessALevelWasLost)
{
    // Each level is opened twice, first without and then with a lost level. The loss lifts the
    // quiet, so the daily reward appears in the first run.
    for (int level : {81, 160, 295, 401, 501, 600}) {
        for (bool lost : {false, true}) {
            LevelScene::gameLose = lost;
            openAt(level, true);
            wait(0.3);
            const bool shown = popup(kDaily) != nullptr;
            EXPECT_EQ(shown, lost) << level << (lost ? " after a loss" : "");
            EXPECT_EQ(LevelScene::popLayer, lost) << level;
            // The quiet covers one run: firstQueuePass has turned false, so calling initPopLayer()
            // by hand now shows the daily reward that the first run held back.
            if (!lost) {
                EXPECT_FALSE(map->firstQueuePass) << level;
                // The next run shows what is due.
                map->initPopLayer();
                wait(0.11);
                EXPECT_NE(popup(kDaily), nullptr) << level;
            }
            // The flag is static and outlives the scene, so it is cleared to keep one opening from
            // deciding the next.
            LevelScene::popDaily = false;
        }
    }
    LevelScene::gameLose = false;
}

// ---------------------------------------------------------------- rate prompt

TEST_F(Queue, EachRateLevelIsAskedOnceShownOrNot)
{
    // The level at index i goes with the key NeedPopRate followed by i + 2: level 22 at index 0
    // uses NeedPopRate2, and level 402 at index 6 uses NeedPopRate8.
    const int levels[] = {22, 62, 102, 161, 221, 296, 402};
    for (int i = 0; i < 7; ++i) {
        const std::string key = "NeedPopRate" + std::to_string(i + 2);
        platform::JavaSide::clearJournal();
        // The switch is on for even indexes and off for odd ones, so 22, 102, 221 and 402 show the
        // prompt while 62, 161 and 296 do not.
        setSwitch("showMarket", i % 2 == 0 ? 1 : 0);
        openAt(levels[i]);
        // The mark is stored as the question goes out, before any answer. A level whose answer is
        // off is therefore used up just like one whose prompt was shown.
        EXPECT_TRUE(store().getBoolForKey(key, false)) << levels[i];
        EXPECT_TRUE(LevelScene::popRate) << levels[i];
        EXPECT_EQ(asked("showMarket"), 1u) << levels[i];
        answer();
        EXPECT_FALSE(LevelScene::popRate) << levels[i];
        wait(0.11);
        EXPECT_EQ(popup(kRate) != nullptr, i % 2 == 0) << levels[i];
        EXPECT_EQ(popup(kPlay), nullptr) << levels[i];

        // The second visit finds the level's key set, so popRate stays false whatever the switch
        // said the first time.
        openAt(levels[i]);
        EXPECT_FALSE(LevelScene::popRate) << levels[i] << " again";
    }
    // Rated: never asked.
    store().setBoolForKey("has_aready_rate", true);
    // The key is put back to false so that the rated mark alone can hold the prompt back. It must
    // still be false afterwards, because a rated player's visit does not use the level up.
    store().setBoolForKey("NeedPopRate2", false);
    openAt(22);
    EXPECT_FALSE(LevelScene::popRate);
    EXPECT_FALSE(store().getBoolForKey("NeedPopRate2", false));
}

TEST_F(Queue, ALateRateAnswerOpensOnlyWhileTheRateIsStillDue)
{
    openAt(22);
    ASSERT_TRUE(LevelScene::popRate);
    // A second run asks again before the first answer.
    map->initPopLayer();
    EXPECT_EQ(asked("showMarket"), 2u);
    // Delivers both replies. The first takes popRate and schedules the prompt; the second finds
    // the flag cleared and must schedule nothing, either now or after the prompt closes.
    answer();
    wait(0.11);
    EXPECT_EQ(popups(kRate), 1u);
    closeQueued(kRate);
    wait(0.11);
    EXPECT_EQ(popups(kRate), 0u);
    EXPECT_NE(popup(kPlay), nullptr);
}

// ---------------------------------------------------------------- weekend challenge

TEST_F(Queue, AWeekendStartsAChallengeAndAWeekdayDoesNot)
{
    // In March 2026 the 7th is a Saturday, the 8th a Sunday, the 2nd a Monday and the 6th a
    // Friday. Levels 22 and 582 are the ends of the range that starts a challenge; 21 and 583 lie
    // just outside it.
    struct Case {
        const char* day;
        int level;
        bool starts;
    } cases[] = {{"2026-03-07 09:15:00", 30, true},  {"2026-03-08 23:59:00", 22, true},
                 {"2026-03-08 12:00:00", 582, true}, {"2026-03-02 10:00:00", 30, false},
                 {"2026-03-06 23:59:59", 30, false}, {"2026-03-07 09:15:00", 21, false},
                 {"2026-03-07 09:15:00", 583, false}};
    // Rated already, so level 22 asks nothing before the challenge.
    store().setBoolForKey("has_aready_rate", true);
    for (const Case& c : cases) {
        // Leaving stores the challenge's time, so the old map has to go before the keys are reset,
        // or it would write its own values over them.
        leave();
        resetMapFlags();
        store().setIntegerForKey("week-level", 0);
        store().setIntegerForKey("week-time", 0);
        store().deleteValueForKey("WeekRecordDate");
        // Planted as taken, so the false expected after a start proves that the start clears it.
        // The reads below default to true, so a missing key would fail as well.
        store().setBoolForKey("week-reward1", true);
        setClock(c.day);
        openAt(c.level);
        EXPECT_EQ(LevelScene::popLayer, c.starts) << c.day;
        EXPECT_EQ(store().getIntegerForKey("week-level", 0), c.starts ? c.level : 0) << c.day;
        if (c.starts) {
            // 172800 s is 48 hours. The full time is given whatever the hour, even to a start at
            // 23:59 on Sunday.
            EXPECT_EQ(map->weekSecondsLeft, 172800) << c.day;
            EXPECT_EQ(store().getIntegerForKey("week-time", 0), 172800) << c.day;
            EXPECT_FALSE(store().getBoolForKey("week-reward1", true)) << c.day;
            EXPECT_FALSE(store().getBoolForKey("week-reward2", true)) << c.day;
            // The start's date and time are kept at once, not only on leaving.
            EXPECT_EQ(store().getIntegerForKey("WeekRecordDate", 0), TimeRecorder::getCurrentStamp()) << c.day;
            EXPECT_EQ(store().getIntegerForKey("WeekRecordTime", -1), TimeRecorder::getCurTime()) << c.day;
            EXPECT_EQ(popup(kWeek), nullptr) << c.day;
            wait(0.11);
            EXPECT_NE(popup(kWeek), nullptr) << c.day;
            EXPECT_EQ(popup(kPlay), nullptr) << c.day;
        } else {
            EXPECT_EQ(map->weekSecondsLeft, 0) << c.day;
        }
    }
}

TEST_F(Queue, ARunningChallengeCountsDownAndIsNotRestarted)
{
    setClock("2026-03-07 10:00:00");
    openAt(30);
    ASSERT_EQ(store().getIntegerForKey("week-level", 0), 30);
    // Left on Saturday, back on Sunday at the same time: a day has gone.
    leave();
    setClock("2026-03-08 10:00:00");
    // Cleared so that a true seen after the next opening could come from that visit alone.
    LevelScene::popWeek = false;
    openAt(33);
    EXPECT_EQ(store().getIntegerForKey("week-level", 0), 30);
    // 172800 s less the 86400 s of one day leaves 86400. The 2 s allow for a clock that moves on
    // during the test. The starting level stays 30 although the player is now at 33.
    EXPECT_NEAR(map->weekSecondsLeft, 86400, 2);
    EXPECT_FALSE(LevelScene::popWeek);
    // Two days on, it has run out; a weekday starts nothing.
    leave();
    // 25 hours, or 90000 s, have passed since the last visit, more than the 86400 s that were
    // left. The remainder must stop at 0 and not go negative.
    setClock("2026-03-09 11:00:00");
    openAt(33);
    EXPECT_EQ(map->weekSecondsLeft, 0);
    EXPECT_FALSE(LevelScene::popWeek);
}

// One visit during a challenge that began at level 30. The taken fields are the stored week-reward
// marks, due is the popWeek flag expected, and buttonShown tells whether the week button survives
// the decision.
struct GoalCase {
    int level;
    bool goal1Taken, goal2Taken;
    bool due;
    bool buttonShown;
};

void PrintTo(const GoalCase& c, std::ostream* os)
{
    *os << "level " << c.level << (c.goal1Taken ? " goal1 taken" : "") << (c.goal2Taken ? " goal2 taken" : "");
}

class WeekGoals : public Queue, public ::testing::WithParamInterface<GoalCase> {};

TEST_P(WeekGoals, AnOpenGoalQueuesTheChallenge)
{
    const GoalCase& c = GetParam();
    // The map goes first, because leaving it would store its own challenge time over the values
    // planted below.
    leave();
    // A challenge from level 30, started a day ago (Monday now).
    store().setIntegerForKey("week-level", 30);
    store().setIntegerForKey("week-time", 172800);
    // The stamp counts days, so one less is yesterday. With the time of day unchanged, exactly
    // 86400 of the 172800 s are gone, which gives the 86400 expected below.
    store().setIntegerForKey("WeekRecordDate", TimeRecorder::getCurrentStamp() - 1);
    store().setIntegerForKey("WeekRecordTime", TimeRecorder::getCurTime());
    store().setBoolForKey("week-reward1", c.goal1Taken);
    store().setBoolForKey("week-reward2", c.goal2Taken);
    openAt(c.level);
    // The week button decides whether a goal can be offered.
    auto* button = engine::ui::Button::create("level/btn_daily.png");
    map->addChild(button);
    map->weekButton = button;
    // Drops what openAt's own run decided, so the value read next comes from this checkPopLayer()
    // call.
    LevelScene::popWeek = false;
    map->checkPopLayer();
    EXPECT_EQ(LevelScene::popWeek, c.due);
    EXPECT_EQ(button->isVisible(), c.buttonShown);
    EXPECT_EQ(map->weekSecondsLeft, 86400);
    // The stars behind the button.
    bool stars = false;
    // The stars are known by kind, by the order -1 that puts them behind the button, and by their
    // scale. The scale is compared exactly, which holds while it is set from the same float value.
    for (engine::Node* child : button->getChildren()) {
        stars = stars || (std::string(child->getKind()) == "ParticleSystemQuad" && child->getLocalZOrder() == -1 &&
                          child->getScale() == 1.12f);
    }
    EXPECT_TRUE(stars);
}

// From level 30 the first goal opens at 36, six levels on, and the second at 47, seventeen on; 35
// and 46 are the last levels before them. Once the second is taken the button goes and nothing is
// due, even with the first still untaken.
INSTANTIATE_TEST_SUITE_P(Goals, WeekGoals,
                         ::testing::Values(GoalCase{35, false, false, false, true},
                                           GoalCase{36, false, false, true, true},
                                           GoalCase{36, true, false, false, true},
                                           GoalCase{46, true, false, false, true},
                                           GoalCase{47, true, false, true, true},
                                           GoalCase{47, false, true, false, false},
                                           GoalCase{47, true, true, false, false}));

// ---------------------------------------------------------------- level-6 guide

TEST_F(Queue, LevelSixPointsAtPlayOnceInsteadOfOpeningIt)
{
    openAt(6);
    wait(0.11);
    engine::Node* arrow = named("arrow");
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->getLocalZOrder(), 9999);
    // Play's anchor point is taken to world space and back into the map's space, so it can be
    // compared with the arrow's position whatever node Play sits in.
    const engine::Vec2 play = map->convertToNodeSpace(map->playButton->convertToWorldSpaceAR(engine::Vec2::ZERO));
    // Placed 200 above Play, and already bobbing down.
    EXPECT_FLOAT_EQ(arrow->getPositionX(), play.x);
    EXPECT_NEAR(arrow->getPositionY(), play.y + 200, 10);
    EXPECT_EQ(popup(kPlay), nullptr);
    // Read with a default of true, so the check fails if the guide stored nothing.
    EXPECT_FALSE(store().getBoolForKey("firstGuidePlayLayer", true));
    // Set by hand so that the false expected after 3 s shows the guide's end clearing it.
    LevelScene::popLayer = true;
    wait(3.0);
    EXPECT_EQ(named("arrow"), nullptr);
    EXPECT_FALSE(LevelScene::popLayer);

    // Shown once: the next visit opens the pre-level pop-up.
    openAt(6);
    wait(0.11);
    EXPECT_EQ(named("arrow"), nullptr);
    EXPECT_NE(popup(kPlay), nullptr);
}

TEST_F(Queue, APlayTapDuringTheGuideKeepsItsPopUpsFlag)
{
    openAt(6);
    wait(1.0);
    ASSERT_NE(named("arrow"), nullptr);
    tap(map->playButton);
    EXPECT_EQ(named("arrow"), nullptr);
    ASSERT_NE(popup(kPlay), nullptr);
    // 3.5 s after the opening the guide's own end is past. Had the tap not cancelled it, it would
    // clear popLayer while the pre-level pop-up is still open.
    wait(2.5);
    EXPECT_TRUE(LevelScene::popLayer);
    EXPECT_NE(popup(kPlay), nullptr);
}

// ---------------------------------------------------------------- locked Play

TEST_F(Queue, TheLockedPlaySpotlightShowsOnceEver)
{
    openAt(12);
    wait(0.2);
    ASSERT_NE(popup(kPlay), nullptr);
    // Removed directly instead of through closeQueued(), so that no new queue run starts before
    // Play is locked. Nothing else frees the map then, hence the flag cleared by hand.
    popup(kPlay)->removeFromParent();
    LevelScene::popLayer = false;
    map->lockPlay();

    map->initPopLayer();
    EXPECT_TRUE(LevelScene::popLayer);
    // Stored as the spotlight starts, not when it ends, so one that is cut short still counts as
    // shown.
    EXPECT_TRUE(store().getBoolForKey("firstShowUnlockTip", false));
    auto* clip = dynamic_cast<engine::ClippingNode*>(named("grade_clip"));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getLocalZOrder(), 100);
    // An inverted clip draws its content outside the stencil, so the stencil is the hole in the
    // shade. It shrinks from scale 16 to 1 within the next 0.65 s.
    EXPECT_TRUE(clip->isInverted());
    EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), 0.5f);
    ASSERT_NE(clip->getStencil(), nullptr);
    EXPECT_FLOAT_EQ(clip->getStencil()->getScale(), 16);
    wait(0.65);
    EXPECT_NEAR(clip->getStencil()->getScale(), 1, 1e-4);
    EXPECT_EQ(named("unlockTip"), nullptr);

    // 2.35 s in, the shade has given way to the tip and the arrow. popLayer stays set across the
    // change and is released when those two go.
    wait(1.7);
    EXPECT_EQ(named("grade_clip"), nullptr);
    EXPECT_NE(named("unlockTip"), nullptr);
    EXPECT_NE(named("arrow"), nullptr);
    EXPECT_TRUE(LevelScene::popLayer);
    wait(3.0);
    EXPECT_EQ(named("unlockTip"), nullptr);
    EXPECT_EQ(named("arrow"), nullptr);
    EXPECT_FALSE(LevelScene::popLayer);

    // Later runs show nothing at all.
    map->initPopLayer();
    wait(0.5);
    EXPECT_EQ(named("grade_clip"), nullptr);
    EXPECT_EQ(popup(kPlay), nullptr);
    EXPECT_FALSE(LevelScene::popLayer);
}

// ---------------------------------------------------------------- decisions

TEST_F(Queue, DailyAndWheelDecisions)
{
    // The first five flags are the state before the visit, the last four the result. A try flag is
    // used up when its pop-up becomes due and is kept otherwise: level 9 claimed after a loss
    // opens no daily reward and leaves tryPopDaily true.
    struct Case {
        const char* name;
        int level;
        bool openedToday, claimedToday, tryDaily, trySpin, spunToday;
        bool daily, spin, tryDailyAfter, trySpinAfter;
    } cases[] = {
        {"first visit of the day", 6, false, false, false, false, false, true, false, false, false},
        {"below the daily", 5, false, false, true, false, false, false, false, true, false},
        {"seen today", 9, true, false, false, false, false, false, false, false, false},
        {"seen, not claimed, after a loss", 9, true, false, true, false, false, true, false, false, false},
        {"claimed, after a loss", 9, true, true, true, false, false, false, false, true, false},
        {"wheel is new at 8", 8, true, true, false, false, true, false, true, false, false},
        {"spin ready after a loss", 9, true, true, false, true, false, false, true, false, false},
        {"no spin ready after a loss", 9, true, true, false, true, true, false, false, false, true},
        {"spin after a loss below 9", 7, true, true, false, true, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        store().deleteValueForKey("Daily_Open_Last_Date");
        store().deleteValueForKey("Daily_Reward_Last_Date");
        store().deleteValueForKey("SpinDay");
        store().deleteValueForKey("SpinDate");
        if (c.openedToday) {
            TimeRecorder::recordCurrentDate("Daily_Open_Last_Date");
        }
        if (c.claimedToday) {
            TimeRecorder::recordCurrentDate("Daily_Reward_Last_Date");
        }
        if (c.spunToday) {
            TimeManager::instance->saveSpinDay();
            TimeManager::instance->saveSpinTime();
        }
        resetMapFlags();
        LevelScene::tryPopDaily = c.tryDaily;
        LevelScene::tryPopSpin = c.trySpin;
        // Asked for the decisions only: no run takes the flags.
        configure([](platform::JavaSideConfig& j) { j.switches["littlegame"] = std::nullopt; });
        store().setIntegerForKey("maxlevel", c.level);
        director()->replaceScene(engine::Scene::create());
        step();
        LevelScene* fresh = LevelScene::create();
        ASSERT_NE(fresh, nullptr);
        // create() hands back an autoreleased scene that is not running here; this reference keeps
        // it alive while the case is checked.
        engine::RefPtr<LevelScene> hold(fresh);
        // The queue consumed the daily flag if it was set; the wheel's waits for its answer.
        EXPECT_EQ(LevelScene::popSpin, c.spin) << c.name;
        EXPECT_EQ(LevelScene::tryPopDaily, c.tryDailyAfter) << c.name;
        EXPECT_EQ(LevelScene::tryPopSpin, c.trySpinAfter) << c.name;
        // popDaily is already consumed by now, so the claimed map is the trace of a due daily
        // reward. A due wheel leaves popLayer false because its question is unanswered.
        EXPECT_EQ(LevelScene::popLayer, c.daily) << c.name;
    }
}

} // namespace
