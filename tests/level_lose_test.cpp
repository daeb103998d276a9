// The lose pop-up: its three roads (each taken once, the loss counted and
// flushed before the cover), the video-retry rule, and the lives bar's texts.
#include "support/EndingFixture.h"

#include "app/SDKUtil.h"
#include "app/TimeRecorder.h"
#include "carnival/Carnival.h"
#include "engine/assets/FileUtils.h"
#include "engine/scene/Director.h"
#include "level/LoseLayer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::JavaSide;

// The pop-up-in of the panel and the cover's 0.7 s.
constexpr double kPopIn = 0.3;
// Set 0.1 s longer than the cover, so that a wait of this length ends with the next scene already
// running.
constexpr double kCover = 0.8;

// Each test builds the layer on the fixture's board, presses a road or sends a video result, and
// then reads what was stored, called and shown. Tests driven by a table call restart() for each
// row.
class LoseTest : public EndingTest {
protected:
    // Builds the pop-up above the board's other children. The check on null does not stop the
    // test, so a caller has to assert the result before using it.
    LoseLayer* lose()
    {
        LoseLayer* l = LoseLayer::create();
        EXPECT_NE(l, nullptr);
        if (l) {
            board->addChild(l, 100);
        }
        return l;
    }
    // Runs the fixture's own tear-down and set-up in the middle of a test, so that a table row
    // does not inherit the last one's state. Pointers taken before the call, such as the previous
    // layer, must not be used after it.
    void restart()
    {
        TearDown();
        SetUp();
    }
    // The running scene is the carnival hub.
    static bool hubShown()
    {
        engine::Scene* s = director()->getRunningScene();
        if (!s) {
            return false;
        }
        // Only the scene's direct children are looked at, so a hub nested deeper would not be
        // found.
        for (engine::Node* c : s->getChildren()) {
            if (dynamic_cast<Carnival*>(c)) {
                return true;
            }
        }
        return false;
    }
};

// ---------------------------------------------------------------- the roads

TEST_F(LoseTest, ContinueAndBackCountTheLossAndLeaveOnce)
{
    struct Row {
        const char* what;
        int sceneType;
        bool viaContinue;
        int maxLevel;
        bool hub;          // the carnival hub, else the map
        bool mapFlags;     // tryPopDaily, tryPopSpin and gameLose set
        bool interstitial; // asked on the map
    };
    // The first two rows sit on either side of the interstitial's limit: maxlevel 14 asks for one,
    // 13 does not. The back rows also have 14 and expect none, which ties the request to the
    // continue road.
    const Row rows[] = {
        {"continue, maxlevel 14", 0, true, 14, false, true, true},
        {"continue, maxlevel 13", 0, true, 13, false, true, false},
        {"continue on the carnival board", 1, true, 14, true, false, false},
        {"back to the map", 0, false, 14, false, false, false},
        {"back to the map from the carnival board", 1, false, 14, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        restart();
        // These statics have to be in place before lose(), because the fail report is sent while
        // the layer is being built. The two level numbers differ, 4 and 37, so the report shows
        // which one was read.
        GameScene::g_sceneType = r.sceneType;
        Carnival::g_curLevel = 4;
        LevelScene::curLevel = 37;
        // Raised on purpose, so that finding it false after lose() proves the constructor path
        // cleared it.
        LevelScene::gameLose = true;
        stored("maxlevel", r.maxLevel);
        stored("failTimes", 2);
        // The daily reward was seen today: only the after-loss offer brings it back.
        TimeRecorder::recordCurrentDate("Daily_Open_Last_Date");
        // Static flags outlive a scene, so they are lowered by hand; otherwise an offer left from
        // an earlier row could pass for one made by this road.
        LevelScene::tryPopDaily = false;
        LevelScene::tryPopSpin = false;
        LevelScene::popDaily = false;
        LevelScene::popSpin = false;
        LoseLayer* l = lose();
        ASSERT_NE(l, nullptr);
        EXPECT_FALSE(LevelScene::gameLose) << "cleared when the pop-up is built";
        const auto fails = calls("UMFailLevel");
        ASSERT_EQ(fails.size(), 1u);
        // The first argument names the kind of level and the second gives its number. The
        // comparison is letter for letter, so the text here must stay equal to what the layer
        // sends.
        EXPECT_EQ(fails[0].text(0), r.sceneType ? "cainival" : "normal");
        EXPECT_EQ(fails[0].integer(1), r.sceneType ? 4 : 37);
        wait(kPopIn);

        engine::ui::Button* road = r.viaContinue ? l->btnContinue : l->btnBack;
        engine::ui::Button* other = r.viaContinue ? l->btnBack : l->btnContinue;
        tap(road);
        // Read from disk with no wait after the tap: 2 stored losses must already be 3 there,
        // while the old scene is still up.
        EXPECT_EQ(onDiskInt("failTimes"), 3) << "flushed before the cover closes";
        // Both later taps fall while the cover is closing. Neither may start a second change of
        // scene or add another loss, which the single cover sound and the count still at 3
        // confirm.
        tap(other);
        tap(road);
        EXPECT_EQ(sounds("music/guochang.mp3"), 1) << "one road, once";
        wait(kCover);
        EXPECT_EQ(onDiskInt("failTimes"), 3);
        EXPECT_EQ(hubShown(), r.hub);
        EXPECT_EQ(mapShown(), !r.hub);
        // The new map took both after-loss offers: the daily reward opened
        // and the wheel waits in the queue behind it.
        wait(0.2);
        EXPECT_FALSE(LevelScene::tryPopDaily);
        EXPECT_FALSE(LevelScene::tryPopSpin);
        // Stays null when the hub is shown, so the lookup by tag below is skipped and gives false,
        // as the hub row expects.
        LevelScene* map = mapShown() ? LevelScene::myLevelScene : nullptr;
        EXPECT_EQ(map && map->getChildByTag(LevelScene::kTagDaily), r.mapFlags);
        EXPECT_EQ(LevelScene::popSpin, r.mapFlags);
        // Follows the destination and not the road: the back rows also reach the map with the flag
        // raised, though they bring no offers.
        EXPECT_EQ(LevelScene::gameLose, !r.hub);
        EXPECT_EQ(calls("showInterstitial").size(), r.interstitial ? 1u : 0u);
        EXPECT_EQ(LevelScene::freeBoots, 0);
    }
}

// ---------------------------------------------------------------- the video retry

TEST_F(LoseTest, TheRetryIsOfferedWithALifeOrUnlimitedLivesAdsAndAVideo)
{
    struct Row {
        const char* what;
        int life;
        bool unlimited;
        bool includeAd;
        int switchValue;
        bool videoReady;
        bool asked;
        bool offered;
    };
    // Life and the ads build are tested before the platform is asked, so those refusals leave
    // isOpen uncalled. The switch and the video's readiness come after it: there the question is
    // asked and the retry still withheld.
    const Row rows[] = {
        {"a life left", 3, false, true, 1, true, true, true},
        {"no life, lives limited", 0, false, true, 1, true, false, false},
        {"a negative count read as none", -2, false, true, 1, true, false, false},
        {"no life in an unlimited period", 0, true, true, 1, true, true, true},
        {"a build without ads", 3, false, false, 1, true, false, false},
        {"switch off", 3, false, true, 0, true, true, false},
        {"no video ready", 3, false, true, 1, false, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        restart();
        // The row's configuration goes in after restart() and before lose(), so the layer meets it
        // from its first question on.
        platform::JavaSideConfig config;
        config.includeAd = r.includeAd;
        config.switches["incentive_ad"] = r.switchValue;
        config.video.ready = r.videoReady;
        JavaSide::setConfig(config);
        stored("life", r.life);
        if (r.unlimited) {
            LifeSystem::getInstance()->setTwoHour(3600);
        }
        LoseLayer* l = lose();
        ASSERT_NE(l, nullptr);
        answer();
        EXPECT_EQ(calls("isOpen").size(), r.asked ? 1u : 0u);
        EXPECT_EQ(live(l->btnVideo), r.offered);
        // With the retry beside it the back button stands at x 160; alone it moves to 300.
        EXPECT_FLOAT_EQ(l->btnBack->getPositionX(), r.offered ? 160 : 300) << "centred without the retry";
        EXPECT_EQ(l->videoGlow->getNumberOfRunningActions(), r.offered ? 1u : 0u) << "the glow turns";
    }
}

// Follows one retry from the press through the video's result to the restarted level, with a
// second result sent in between.
TEST_F(LoseTest, AWatchedRetryRestartsTheLevelWithTwoFreeSpecialsOnce)
{
    // The stored counts are not zero, so a wrongly spent life (2 to 1) or a counted loss (5 to 6)
    // would show at the end.
    stored("life", 2);
    stored("failTimes", 5);
    stored("maxlevel", 9);
    LevelScene::curLevel = 7;
    LoseLayer* l = lose();
    ASSERT_NE(l, nullptr);
    answer();
    wait(kPopIn);
    ASSERT_TRUE(live(l->btnVideo));
    tap(l->btnVideo);
    EXPECT_FALSE(l->btnVideo->isVisible()) << "withdrawn when pressed";
    EXPECT_FLOAT_EQ(l->btnBack->getPositionX(), 300);
    ASSERT_EQ(calls("showExcitation").size(), 1u);
    EXPECT_EQ(calls("showExcitation")[0].text(0), "videoFailRetry");

    answer(1.0);
    EXPECT_EQ(LevelScene::freeBoots, 1) << "set right after the cover is asked";
    EXPECT_FALSE(l->btnContinue->isTouchEnabled()) << "the other roads are off";
    EXPECT_FALSE(l->btnBack->isTouchEnabled());
    // Sends a second successful result by hand while the cover is closing. The cover sound must
    // still have been played once.
    JavaSide::schedule("VideoCallBack", nlohmann::json::array({1, 0}));
    answer();
    EXPECT_EQ(sounds("music/guochang.mp3"), 1) << "a repeated result changes no scene";
    wait(kCover);
    EXPECT_TRUE(levelStarted());
    EXPECT_EQ(LevelScene::curLevel, 7);
    EXPECT_FALSE(LevelScene::gameLose);
    EXPECT_EQ(onDiskInt("failTimes"), 5) << "a retry is not a loss";
    EXPECT_EQ(onDiskInt("life"), 2) << "no life spent";
    // The restarted level is not reported as a new start either.
    EXPECT_TRUE(calls("UMStartLevel").empty());
}

// Here the video ends with result 0. The layer must then stay as it was, in contrast to the
// watched retry, which turns the other roads off.
TEST_F(LoseTest, AFailedVideoLeavesTheTwoRoadsWorking)
{
    platform::JavaSideConfig config;
    config.video.result = 0;
    JavaSide::setConfig(config);
    stored("life", 2);
    LoseLayer* l = lose();
    ASSERT_NE(l, nullptr);
    answer();
    wait(kPopIn);
    tap(l->btnVideo);
    answer(1.0);
    // Leaves time for a late change of scene to happen, so that the comparison of the running
    // scene means something.
    wait(3.1);
    EXPECT_EQ(LevelScene::freeBoots, 0);
    EXPECT_EQ(director()->getRunningScene(), scene);
    tap(l->btnBack);
    wait(kCover);
    EXPECT_TRUE(mapShown());
}

// An empty asset folder makes the layout fail to load, so the layer has no buttons and must leave
// by itself.
TEST_F(LoseTest, WithoutItsButtonsThePopUpCountsTheLossAndLeavesForTheMap)
{
    const std::filesystem::path empty = m_dir / "no_pack";
    std::filesystem::create_directories(empty);
    engine::FileUtils::getInstance().setAssetRoot(empty.string());
    stored("failTimes", 1);
    // Has to exist before lose(), since both messages are logged while the layer is built.
    platform::LogCapture cap;
    LoseLayer* l = lose();
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(cap.contains("cannot load csb/lose_layer.csb"));
    EXPECT_TRUE(cap.contains("no way on"));
    // Brackets the automatic exit: the loss is still uncounted at 1.9 s and counted at 2.1 s, so
    // the delay lies between the two.
    wait(1.9);
    EXPECT_EQ(onDiskInt("failTimes"), 1);
    wait(0.2);
    EXPECT_EQ(onDiskInt("failTimes"), 2);
    wait(kCover);
    EXPECT_TRUE(mapShown());
    EXPECT_TRUE(LevelScene::gameLose);
}

// ---------------------------------------------------------------- the lives bar

TEST_F(LoseTest, TheLivesBarShowsCountTimerAndFullMarkInEveryForm)
{
    struct Row {
        const char* what;
        int life;
        bool unlimited;
        int timeNow, timeOver;
        // expected
        const char* count;
        const char* timer; // nullptr: hidden
        const char* heart;
        bool full;
        float timerScaleX, timerScaleY;
    };
    // With limited lives the timer shows the interval less timeNow: 1200 - 400 = 800 s, or 13:20.
    // In an unlimited period it shows timeOver less timeNow: 7200 - 1800 = 5400 s, or 01:30:00,
    // drawn smaller to fit the hours. A timeNow of 0 there gives 00:00 and not the full 10:00. The
    // count is held between 0 and 5.
    const Row rows[] = {
        {"3 lives, 400 s counted", 3, false, 400, 0, "3", "13:20", LoseLayer::kHeart, false, 1, 1},
        {"full lives", 5, false, 0, 0, "5", nullptr, LoseLayer::kHeart, true, 1, 1},
        {"above full", 6, false, 0, 0, "5", nullptr, LoseLayer::kHeart, true, 1, 1},
        {"a negative count", -4, false, 10, 0, "0", "19:50", LoseLayer::kHeart, false, 1, 1},
        {"unlimited, an hour and a half left", 0, true, 1800, 7200, "", "01:30:00", LoseLayer::kUnlimitedHeart,
         false, 0.7f, 0.75f},
        {"unlimited, 59 s left", 2, true, 541, 600, "", "00:59", LoseLayer::kUnlimitedHeart, false, 1, 1},
        {"unlimited, just started", 2, true, 0, 600, "", "00:00", LoseLayer::kUnlimitedHeart, false, 1, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        restart();
        stored("life", r.life);
        LoseLayer* l = lose();
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->livesBar->getParent(), l);
        EXPECT_EQ(l->livesBar->getLocalZOrder(), LoseLayer::kBarZ);
        EXPECT_EQ(l->livesBar->getPosition(), engine::Vec2(170, 1280 - 60));
        LifeSystem* lives = LifeSystem::getInstance();
        // The clock fields are written after the layer is built, and updata(0) is then called by
        // hand, so the texts come from exactly these numbers.
        lives->isTimeOne = !r.unlimited;
        lives->timeNow = r.timeNow;
        lives->timeOver = r.timeOver;
        lives->lifeInterval = 1200;
        l->updata(0);
        EXPECT_EQ(l->lifeCount->getString(), r.count);
        EXPECT_EQ(l->heartIcon->getPictureName(), r.heart);
        EXPECT_EQ(l->fullMark->isVisible(), r.full);
        EXPECT_EQ(l->lifeTimer->isVisible(), r.timer != nullptr);
        if (r.timer) {
            EXPECT_EQ(l->lifeTimer->getString(), r.timer);
            EXPECT_FLOAT_EQ(l->lifeTimer->getScaleX(), r.timerScaleX);
            EXPECT_FLOAT_EQ(l->lifeTimer->getScaleY(), r.timerScaleY);
        }
    }
}

TEST_F(LoseTest, TheLivesBarCountsDownEverySecondUntilARoadIsTaken)
{
    stored("life", 3);
    LoseLayer* l = lose();
    ASSERT_NE(l, nullptr);
    LifeSystem* lives = LifeSystem::getInstance();
    lives->isTimeOne = true;
    lives->timeNow = 400;
    l->updata(0);
    ASSERT_EQ(l->lifeTimer->getString(), "13:20");
    // Ten ticks take timeNow from 400 to 410, leaving 790 s, or 13:10. The value 13:11 is accepted
    // too, in case the last tick falls just after the wait.
    wait(10.01);
    const std::string after = l->lifeTimer->getString();
    EXPECT_TRUE(after == "13:10" || after == "13:11") << after;
    EXPECT_TRUE(l->isScheduled(&LoseLayer::updata));
    tap(l->btnBack);
    // Checked straight after the tap, with no wait: the timer stops when the road is taken and not
    // when the scene goes.
    EXPECT_FALSE(l->isScheduled(&LoseLayer::updata)) << "stopped with the road";
}

} // namespace
