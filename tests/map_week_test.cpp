// The weekend challenge pop-up on the map: the goals counted from the start
// level, the countdown with the wall clock, each goal paid once at its claim
// (prize and taken mark in one flush), the ticks after the show, and the
// closes: by the close button, by itself after goal 2, by the go-on (which
// alone runs the map's queue), none of them during a payment.
#include "support/MapPopupFixture.h"

#include "app/TimeRecorder.h"
#include "engine/layout/Timeline.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Text.h"
#include "map/WeekReward.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using platform::JavaSide;
using Strings = std::vector<std::string>;

// seed() writes the challenge's start level, the level reached and the taken marks, and open()
// then builds the pop-up from them, so seed() comes first. The other helpers read back what is
// shown, reported or saved. Prizes are paid at the tap and only shown afterwards, so most tests
// check the save at once and the ticks and flags later.
class WeekTest : public MapPopupTest {
protected:
    // A challenge started at week-level `start`, the player at `reached`.
    static void seed(int start, int reached, bool taken1 = false, bool taken2 = false)
    {
        auto& s = engine::PlayerStore::getInstance();
        s.setIntegerForKey("week-level", start);
        s.setIntegerForKey("maxlevel", reached);
        s.setBoolForKey("week-reward1", taken1);
        s.setBoolForKey("week-reward2", taken2);
        // Puts the marks in the file as well, so a goal that was not claimed can be checked there
        // as "false".
        flush();
    }
    // As the map opens it, with `left` seconds on the map's countdown, past its opening frames.
    WeekReward* open(int left = 86400)
    {
        // The pop-up takes its time from the map while it is being created, so this must be set
        // before create().
        map->weekSecondsLeft = left;
        // The flag stands as it does when the map has a pop-up up; the tests of the closes check
        // when it is cleared.
        LevelScene::popLayer = true;
        WeekReward* w = WeekReward::create();
        EXPECT_NE(w, nullptr);
        if (w) {
            map->addChild(w, 500, 10005);
        }
        step();
        // Frames 0 to 40 at 60 a second take about 0.67 s, so the opening has just ended.
        wait(0.7);
        return w;
    }
    static engine::Node* node(WeekReward* w, const std::string& name)
    {
        return w->root->getChildByName("bg_1")->getChildByName(name);
    }
    static std::string text(WeekReward* w, const std::string& name)
    {
        return dynamic_cast<engine::ui::Text*>(node(w, name))->getString();
    }
    static std::string picture(WeekReward* w, const std::string& name)
    {
        return dynamic_cast<engine::Sprite*>(node(w, name))->getPictureName();
    }
    // One button both claims and goes on, and its picture tells which of the two a tap will do.
    static std::string button(WeekReward* w) { return w->btnGet->getNormalRenderer()->getPictureName(); }
    static std::vector<bool> ticksShown(WeekReward* w)
    {
        // The first two ticks belong to goal 1's two prizes, the last three to goal 2's.
        std::vector<bool> out;
        for (engine::Node* t : w->ticks) {
            out.push_back(t->isVisible());
        }
        return out;
    }
    static Strings reports()
    {
        Strings out;
        for (const platform::JournalEntry& e : JavaSide::journal()) {
            if (e.name == "UMSaveProps") {
                const nlohmann::json props = nlohmann::json::parse(e.text(0), nullptr, false);
                out.push_back(props[0].value("propsId", "") + "=" + std::to_string(props[0].value("propsLeft", 0)) +
                              " " + e.text(1));
            }
        }
        return out;
    }
    std::string savedText(const std::string& key) const { return storedValue(storePath, key); }
};

// ---------------------------------------------------------------- the goals

TEST_F(WeekTest, GoalsCountFromTheStartLevelAndShowTheirPrizesOnceReached)
{
    struct Case {
        int reached;
        bool taken1, taken2;
        bool ready1, ready2;
        std::vector<bool> ticks;
        const char* button;
    };
    const char* claim = "bonus/btnget.png";
    const char* go = "bonus/btngo.png";
    // From start level 30 the goals are 35 and 46, and each needs a level above it: 35 is not
    // enough, 36 is. A goal is ready when reached and not yet taken, and the button claims while
    // either is ready.
    const Case cases[] = {
        {35, false, false, false, false, {false, false, false, false, false}, go},
        {36, false, false, true, false, {false, false, false, false, false}, claim},
        {36, true, false, false, false, {true, true, false, false, false}, go},
        {47, false, false, true, true, {false, false, false, false, false}, claim},
        {47, true, false, false, true, {true, true, false, false, false}, claim},
        {47, true, true, false, false, {true, true, true, true, true}, go},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.reached) + (c.taken1 ? " taken1" : "") + (c.taken2 ? " taken2" : ""));
        seed(30, c.reached, c.taken1, c.taken2);
        WeekReward* w = open();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(text(w, "Text_1_0"), "35");
        EXPECT_EQ(text(w, "Text_1_1"), "46");
        EXPECT_EQ(w->goal1Ready, c.ready1);
        EXPECT_EQ(w->goal2Ready, c.ready2);
        EXPECT_EQ(ticksShown(w), c.ticks);
        EXPECT_EQ(button(w), c.button);
        const bool reached1 = c.reached > 35;
        const bool reached2 = c.reached > 46;
        // The prize pictures follow the level alone; a goal already taken keeps showing them, with
        // its ticks on top.
        EXPECT_EQ(picture(w, "item11") == "bonus/jiandao1.png", reached1);
        EXPECT_EQ(picture(w, "item12") == "bonus/zuanshi50.png", reached1);
        EXPECT_EQ(picture(w, "item21") == "bonus/jiandao1.png", reached2);
        EXPECT_EQ(picture(w, "item22") == "bonus/yanhua.png", reached2);
        EXPECT_EQ(picture(w, "item23") == "bonus/zuanshi2.png", reached2);
        w->removeFromParent();
    }
}

TEST_F(WeekTest, BothGoalsPayOneTapEachThenThePopUpLeavesWithTheWeekButton)
{
    // Level 47 reaches both goals, yet a tap pays only one, the lower first.
    seed(30, 47);
    setCoins(10);
    // A plain node under the name by which the pop-up finds the map's week button.
    auto* weekButton = engine::Node::create();
    weekButton->setName("libao");
    map->addChild(weekButton);
    WeekReward* w = open();
    engine::RefPtr<WeekReward> held(w);
    JavaSide::clearJournal();

    tap(w->btnGet);
    // 10 + 5, saved at the tap itself. The show that follows pays nothing, so breaking it off
    // loses nothing.
    EXPECT_EQ(saved("coin"), 15);
    EXPECT_EQ(saved("tool_0"), 1);
    EXPECT_EQ(savedText("week-reward1"), "true") << "the mark goes with the prize";
    EXPECT_EQ(savedText("week-reward2"), "false");
    // The reports number the tools from 1 while the save numbers them from 0: tool_0 is reported
    // as tool1.
    EXPECT_EQ(reports(), (Strings{"coin=15 activity", "tool1=1 activity"}));
    EXPECT_TRUE(LevelScene::rewarding);
    EXPECT_EQ(sounds("music/get_prop.mp3"), 1u);
    // The prizes are shown one after the other, the second starting about 1.5 s after the first.
    // No tick appears until the last of them has ended.
    wait(1.55);
    EXPECT_EQ(sounds("music/get_prop.mp3"), 2u);
    EXPECT_EQ(ticksShown(w), (std::vector<bool>(5, false)));
    wait(1.3); // 2.85 s: the second prize's end step
    EXPECT_FALSE(LevelScene::rewarding);
    EXPECT_EQ(ticksShown(w), (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(button(w), "bonus/btnget.png") << "goal 2 still to claim";
    wait(1.0);
    EXPECT_EQ(w->getParent(), map) << "the pop-up stays after goal 1";
    // The ticks fade in, so their opacity is checked a second after they become visible.
    EXPECT_EQ(w->ticks[0]->getOpacity(), 255);

    JavaSide::clearJournal();
    tap(w->btnGet);
    // 15 + 20. The button is the same one, having kept its claim picture for goal 2.
    EXPECT_EQ(saved("coin"), 35);
    EXPECT_EQ(saved("tool_0"), 2);
    EXPECT_EQ(saved("tool_1"), 1);
    EXPECT_EQ(savedText("week-reward2"), "true");
    EXPECT_EQ(reports(), (Strings{"coin=35 activity", "tool1=2 activity", "tool2=1 activity"}));
    // The week button goes at the claim, not at the close: with both goals paid there is nothing
    // left to open it for.
    EXPECT_FALSE(weekButton->isVisible());
    wait(4.0);
    EXPECT_TRUE(LevelScene::rewarding);
    // Three prizes end about 1.5 s later than two did: 2.85 s becomes 4.35 s.
    wait(0.35); // 4.35 s: the third prize's end step
    EXPECT_FALSE(LevelScene::rewarding);
    EXPECT_EQ(ticksShown(w), (std::vector<bool>(5, true)));
    EXPECT_EQ(button(w), "bonus/btngo.png");
    EXPECT_EQ(w->getParent(), map) << "the closing frames play first";
    // Begun before the closing frames end, so a queue run made at the close would be caught.
    platform::LogCapture log;
    wait(0.6);
    EXPECT_EQ(w->getParent(), nullptr);
    EXPECT_FALSE(LevelScene::popLayer);
    EXPECT_FALSE(log.contains("queue goes on")) << "goal 2's close does not run the queue";
    EXPECT_EQ(saved("coin"), 35);
}

TEST_F(WeekTest, EachGoalPaysOncePerChallenge)
{
    seed(30, 36);
    setCoins(0);
    WeekReward* w = open();
    engine::RefPtr<WeekReward> held(w);
    // The second tap falls within the show and must not pay the goal again.
    doubleTap(w->btnGet);
    wait(3.5); // the show's panel takes touches until 3.4 s
    EXPECT_EQ(coins(), 5);
    tap(w->btnClose);
    wait(1.0);
    EXPECT_EQ(w->getParent(), nullptr);

    // A new pop-up knows only the stored marks, so this shows that the once-only rule outlives the
    // first one.
    WeekReward* again = open();
    engine::RefPtr<WeekReward> heldAgain(again);
    EXPECT_FALSE(again->goal1Ready);
    EXPECT_EQ(ticksShown(again), (std::vector<bool>{true, true, false, false, false}));
    tap(again->btnGet);
    wait(1.0);
    EXPECT_EQ(coins(), 5);
    EXPECT_EQ(again->getParent(), nullptr) << "nothing to claim: the button goes on";
}

TEST_F(WeekTest, DuringAPaymentNeitherButtonActs)
{
    seed(30, 47);
    setCoins(0);
    WeekReward* w = open();
    engine::RefPtr<WeekReward> held(w);
    tap(w->btnGet);
    wait(0.5);
    // Goal 2 is already reached, so a tap that got through here would add its 20 coins.
    tap(w->btnGet);
    tap(w->btnClose);
    // 3.0 s after the claim goal 1's show is over; the ignored taps were dropped, not kept for
    // later.
    wait(2.5);
    EXPECT_EQ(coins(), 5) << "goal 2 waits for the end of goal 1's show";
    EXPECT_EQ(w->getParent(), map);
}

TEST_F(WeekTest, WhileARewardIsShownElsewhereClaimAndCloseDoNothing)
{
    seed(30, 36);
    setCoins(0);
    WeekReward* w = open();
    // The flag is shared with the other reward shows. While one of them holds it, both buttons
    // refuse.
    LevelScene::rewarding = true;
    tap(w->btnGet);
    tap(w->btnClose);
    wait(1.0);
    EXPECT_EQ(coins(), 0);
    EXPECT_EQ(w->getParent(), map);
    LevelScene::rewarding = false;
    // The refused taps have used nothing up: once the flag is free the goal still pays in full.
    tap(w->btnGet);
    EXPECT_EQ(coins(), 5);
}

TEST_F(WeekTest, TakenAwayMidShowTheGoalStaysPaidAndTheFlagIsFreed)
{
    seed(30, 36);
    setCoins(0);
    WeekReward* w = open();
    engine::RefPtr<WeekReward> held(w);
    tap(w->btnGet);
    wait(1.0);
    // The goal was paid at the tap, so leaving early has only the flag to free. If it stayed set,
    // later claims and closes would be refused.
    map->removeChildByTag(10005); // as the back key does
    EXPECT_FALSE(LevelScene::rewarding);
    EXPECT_EQ(saved("coin"), 5);
    EXPECT_EQ(savedText("week-reward1"), "true");
}

// ---------------------------------------------------------------- the closes

TEST_F(WeekTest, OnlyTheGoOnRunsTheQueueAndEachCloseRunsOnce)
{
    struct Case {
        const char* what;
        bool goOn;
    };
    for (const Case& c : {Case{"go on", true}, Case{"close button", false}}) {
        SCOPED_TRACE(c.what);
        // At level 35 nothing is ready, so the get button goes on instead of claiming.
        seed(30, 35);
        WeekReward* w = open();
        engine::RefPtr<WeekReward> held(w);
        platform::LogCapture log;
        doubleTap(c.goOn ? w->btnGet : w->btnClose);
        // A third request after the double tap. The closing must not start over, and its queue run
        // must not happen twice.
        w->close();
        EXPECT_EQ(w->timeline->getStartFrame(), 55);
        EXPECT_EQ(w->timeline->getEndFrame(), 85);
        wait(0.4);
        EXPECT_EQ(w->getParent(), map) << "frames 55 to 85 take half a second";
        // The flag holds until the pop-up has really left, so the map counts as occupied during
        // the closing frames.
        EXPECT_TRUE(LevelScene::popLayer);
        wait(0.2);
        EXPECT_EQ(w->getParent(), nullptr);
        EXPECT_EQ(log.count("queue goes on"), c.goOn ? 1u : 0u);
        // The go-on's run opens the queue's next pop-up, once; the close leaves the map free.
        wait(0.15);
        EXPECT_EQ(preLevelPopups(), c.goOn ? 1u : 0u);
        EXPECT_EQ(LevelScene::popLayer, c.goOn);
        // The go-on has left the pre-level pop-up on the map; it is cleared, with the flag, before
        // the next case opens.
        map->removeChildByTag(LevelScene::kTagPlay);
        LevelScene::popLayer = false;
    }
}

TEST_F(WeekTest, OpeningPlaysFramesZeroToForty)
{
    seed(30, 35);
    map->weekSecondsLeft = 100;
    // Built by hand because open() would wait until the opening is over.
    WeekReward* w = WeekReward::create();
    map->addChild(w, 500, 10005);
    step();
    EXPECT_EQ(w->timeline->getStartFrame(), 0);
    EXPECT_EQ(w->timeline->getEndFrame(), 40);
    EXPECT_TRUE(w->timeline->isPlaying());
    wait(0.7);
    // The animation rests on its last frame and does not loop.
    EXPECT_EQ(w->timeline->getCurrentFrame(), 40);
    EXPECT_FALSE(w->timeline->isPlaying());
}

// ---------------------------------------------------------------- the countdown

TEST_F(WeekTest, TheCountdownTicksWithTheWallClock)
{
    seed(30, 35);
    map->weekSecondsLeft = 3600;
    WeekReward* w = WeekReward::create();
    map->addChild(w, 500, 10005);
    // 3600 less the tick made during creation is 3599.
    EXPECT_EQ(text(w, "Text_1"), "00:59:59") << "the first tick comes at once";
    wait(1.05);
    EXPECT_EQ(text(w, "Text_1"), "00:59:58");

    struct Move {
        double clock; // seconds the wall clock moves before the tick
        const char* shown;
    };
    // Traced in seconds from 3598: less 1 is 3597, less 600 is 2997, less 1 is 2996 and less 1
    // again is 2995; a whole day then stops at 0. A tick takes off the time the wall clock moved,
    // but at least one second.
    const Move moves[] = {
        {0.5, "00:59:57"},   // under a second: one
        {600, "00:49:57"},   // moved on: all of it
        {-7200, "00:49:56"}, // set back: one, never up
        {1.0, "00:49:55"},
        {86400, "00:00:00"}, // never below 0
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.shown);
        platform::Clock::advance(m.clock);
        // Waiting runs the frames that bring the tick without moving the wall clock, so each row
        // sees just its own move.
        wait(1.0);
        EXPECT_EQ(text(w, "Text_1"), m.shown);
    }
    EXPECT_EQ(w->secondsLeft, 0);
    // Further ticks at 0 neither go below it nor change the text.
    wait(2.0);
    EXPECT_EQ(w->secondsLeft, 0);
    EXPECT_EQ(text(w, "Text_1"), "00:00:00");
}

TEST_F(WeekTest, TheFirstTextUsesStarsOnlyWhenAtMostOneSecondIsLeft)
{
    struct Case {
        int left;
        const char* shown;
        int after;
    };
    // Starting from 2, the first tick leaves 1 and shows it with colons. Starting from 1, the text
    // still shows that second, in stars, while the count is already 0.
    const Case cases[] = {{3600, "00:59:59", 3599}, {2, "00:00:01", 1}, {1, "00*00*01", 0}, {0, "00*00*00", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        seed(30, 35);
        map->weekSecondsLeft = c.left;
        // Not added to the map: the first text and the first tick both belong to creation.
        WeekReward* w = WeekReward::create();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(text(w, "Text_1"), c.shown);
        EXPECT_EQ(w->secondsLeft, c.after);
    }
}

TEST_F(WeekTest, TimeRunningOutLeavesTheGoalsClaimableAndStoresZeroOnLeaving)
{
    seed(30, 36);
    setCoins(0);
    WeekReward* w = open(2);
    engine::RefPtr<WeekReward> held(w); // still readable once it has left
    EXPECT_EQ(text(w, "Text_1"), "00:00:01");
    wait(3.0);
    EXPECT_EQ(w->secondsLeft, 0);
    // A tick from one second left stops the count without writing, unlike a jump from further up,
    // which writes zeros.
    EXPECT_EQ(text(w, "Text_1"), "00:00:01") << "the last tick leaves the text";
    // Claiming looks at the goals and not at the countdown, so a player who has the pop-up open
    // when time runs out can still take the prize.
    tap(w->btnGet);
    EXPECT_EQ(coins(), 5);
    wait(3.5);
    tap(w->btnClose);
    wait(1.0);
    EXPECT_EQ(w->getParent(), nullptr);
    auto& s = engine::PlayerStore::getInstance();
    EXPECT_EQ(s.getIntegerForKey("week-time", -1), 0);
    EXPECT_TRUE(TimeRecorder::isSameDate("WeekRecordDate"));
    // The seconds since midnight: the test's clock stands at 10:00.
    EXPECT_EQ(s.getIntegerForKey("WeekRecordTime", -1), 10 * 3600);
}

TEST_F(WeekTest, LeavingStoresTheTimeLeftWithoutAFlush)
{
    seed(30, 35);
    WeekReward* w = open(5000);
    engine::RefPtr<WeekReward> held(w);
    wait(3.0);
    // Moves the wall clock between two ticks, so the next tick takes the 25 seconds off as well.
    platform::Clock::advance(25);
    tap(w->btnClose);
    wait(1.0);
    ASSERT_EQ(w->getParent(), nullptr);
    // A loose bound, so the exact number of ticks does not matter; the stored value is compared
    // with the pop-up's own count below.
    EXPECT_LT(w->secondsLeft, 4997);
    auto& s = engine::PlayerStore::getInstance();
    EXPECT_EQ(s.getIntegerForKey("week-time", -1), w->secondsLeft);
    EXPECT_EQ(s.getIntegerForKey("WeekRecordTime", -1), 10 * 3600 + 25);
    // The number saved() gives for a key not yet in the file: the time left is so far in memory
    // only.
    EXPECT_EQ(saved("week-time"), -1000) << "saved with the next flush";
}

// ---------------------------------------------------------------- bad input

TEST_F(WeekTest, ALayoutWithoutANodeItNeedsMakesNoPopUp)
{
    std::ifstream in(PRALINOR_SOURCE_DIR "/assets/csb/bonus.csb");
    const nlohmann::json full = nlohmann::json::parse(in);
    const std::filesystem::path dir = std::filesystem::path(storePath).parent_path() / "pack";
    std::filesystem::create_directories(dir / "csb");
    // One node of each sort the pop-up looks up: the background, both buttons, texts, a prize
    // picture and the last tick.
    for (const char* cut : {"bg_1", "Button_close", "Button_2", "Text_1", "Text_1_1", "item23", "gou5"}) {
        SCOPED_TRACE(cut);
        nlohmann::json tree = full;
        std::function<void(nlohmann::json&)> drop = [&](nlohmann::json& n) {
            if (!n.contains("children")) {
                return;
            }
            auto& kids = n["children"];
            // A node that is removed takes its children along; the others are searched in turn, so
            // the name is found at any depth.
            for (auto it = kids.begin(); it != kids.end();) {
                if ((*it).value("name", "") == cut) {
                    it = kids.erase(it);
                } else {
                    drop(*it);
                    ++it;
                }
            }
        };
        drop(tree["root"]);
        // Each pass overwrites the file before, and the stream closes here, so create() reads a
        // complete layout with one name cut.
        std::ofstream(dir / "csb/bonus.csb") << tree.dump();
        engine::FileUtils::getInstance().setAssetRoot(dir.string());
        platform::LogCapture log;
        EXPECT_EQ(WeekReward::create(), nullptr);
        // The log has to name the node that was cut, so a broken layout can be found from the log
        // alone.
        EXPECT_TRUE(log.contains("csb/bonus.csb has no node \"" + std::string(cut) + "\""));
    }
}

TEST_F(WeekTest, AStartLevelOutOfRangeReachesNoGoal)
{
    // Adding 16 to this level passes the largest int, 2147483647. A sum that wrapped to a negative
    // number would put the goal below level 600 and hand out its prize.
    seed(2147483640, 600);
    WeekReward* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->goal1Ready);
    EXPECT_FALSE(w->goal2Ready);
}

} // namespace
