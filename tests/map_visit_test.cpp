// A whole visit of the map with its real pop-ups: on a day where everything
// is due, the daily reward, the wheel, the piece reveal and the puzzle
// screen, the rate prompt, the weekend challenge and the pre-level pop-up
// follow one another, each close running the queue once and never two of
// them up at once; after a lost level, the daily and the wheel come back
// only while their prize is still to take.
#include "support/MapSceneFixture.h"

#include "app/SpinAnimation.h"
#include "app/TimeManager.h"
#include "engine/readers/SpriteFrameCache.h"
#include "map/DailyLayer.h"
#include "map/RateLayer.h"
#include "map/SpinLayer.h"
#include "map/WeekReward.h"
#include "puzzle/PuzzleLayer.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kQueueTags[] = {LevelScene::kTagDaily, LevelScene::kTagSpin,   LevelScene::kTagPuzzle,
                              LevelScene::kTagRate,  LevelScene::kTagOffer,  LevelScene::kTagPlay};

class MapVisit : public MapSceneTest {
protected:
    void SetUp() override
    {
        MapSceneTest::SetUp();
        for (const char* atlas : {"plist/game.plist", "plist/daily.plist", "plist/spin.plist"}) {
            engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(atlas);
        }
        SpinAnimation::getInstance()->addSkeletonData("dedaojuguang", "ani/dedaojuguang/dedaojuguang.atlas",
                                                      "ani/dedaojuguang/dedaojuguang.json");
        const std::string effect = "ani/suipian1/suipian1";
        engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(effect + "0.png", effect + "0.plist",
                                                                        effect + ".ExportJson");
        setSwitch("littlegame", 1);
        setSwitch("showMarket", 1);
    }
    void TearDown() override
    {
        SpinAnimation::destroy();
        MapSceneTest::TearDown();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    }

    // The queue's pop-ups on the map, as "tag" once each: at most one may be up.
    std::vector<int> queueUp() const
    {
        std::vector<int> out;
        for (int tag : kQueueTags) {
            for (size_t i = 0; i < popups(tag); ++i) {
                out.push_back(tag);
            }
        }
        return out;
    }
    // Frames (answers delivered) until the queue's next pop-up is up alone;
    // never two queue pop-ups at once on the way.
    void expectNext(int tag)
    {
        size_t most = 0;
        for (int i = 0; i < 300 && queueUp() != std::vector<int>{tag}; ++i) {
            answer();
            most = std::max(most, queueUp().size());
        }
        EXPECT_LE(most, 1u) << "two queue pop-ups at once before " << tag;
        EXPECT_EQ(queueUp(), std::vector<int>{tag});
        EXPECT_TRUE(LevelScene::popLayer);
    }
};

TEST_F(MapVisit, ADayWithEverythingDueShowsEachPopUpOnceInOrder)
{
    setClock("2026-03-07 10:00:00"); // a Saturday: a weekend challenge starts
    LevelScene::tryPopSpin = true;   // the level before was lost, with a spin ready
    LevelScene::popPuzzle = true;    // and a piece won before that
    LevelScene::newPiecesIndex = 3;
    setCoins(0);
    openAt(22, true);

    // The daily reward: the claim, then its display's claim, which closes it.
    expectNext(LevelScene::kTagDaily);
    auto* daily = dynamic_cast<DailyLayer*>(popup(LevelScene::kTagDaily));
    ASSERT_NE(daily, nullptr);
    wait(0.5);
    tap(daily->okButton);
    wait(1.0);
    EXPECT_GT(coins(), 0);
    ASSERT_NE(daily->displayClaimButton.get(), nullptr);
    doubleTap(daily->displayClaimButton.get());

    // The wheel after the loss: close it unspun.
    expectNext(LevelScene::kTagSpin);
    auto* wheel = dynamic_cast<SpinLayer*>(popup(LevelScene::kTagSpin));
    ASSERT_NE(wheel, nullptr);
    wait(0.5);
    doubleTap(wheel->btnClose);

    // The piece reveal, then the puzzle screen.
    for (int i = 0; i < 40 && !map->claimButton; ++i) {
        wait(0.05);
    }
    ASSERT_NE(map->claimButton, nullptr);
    EXPECT_TRUE(queueUp().empty());
    EXPECT_TRUE(LevelScene::popLayer);
    wait(0.5);
    tap(map->claimButton);
    expectNext(LevelScene::kTagPuzzle);
    auto* puzzle = dynamic_cast<PuzzleLayer*>(popup(LevelScene::kTagPuzzle));
    ASSERT_NE(puzzle, nullptr);
    puzzle->close();

    // The rate prompt of level 22, closed.
    expectNext(LevelScene::kTagRate);
    auto* rate = dynamic_cast<RateLayer*>(popup(LevelScene::kTagRate));
    ASSERT_NE(rate, nullptr);
    // Each question once: the wheel's by the queue (init asks its own), the rate prompt's.
    EXPECT_EQ(asked("littlegame"), 2u);
    EXPECT_EQ(asked("showMarket"), 1u);
    wait(0.5);
    doubleTap(rate->closeButton);

    // The weekend challenge just started: nothing to claim, its button goes on.
    expectNext(LevelScene::kTagOffer);
    auto* week = dynamic_cast<WeekReward*>(popup(LevelScene::kTagOffer));
    ASSERT_NE(week, nullptr);
    wait(0.8);
    doubleTap(week->btnGet);

    // The queue ends with the pre-level pop-up, and stays there.
    expectNext(LevelScene::kTagPlay);
    wait(2.0);
    EXPECT_EQ(queueUp(), std::vector<int>{LevelScene::kTagPlay});
    EXPECT_FALSE(LevelScene::popDaily || LevelScene::popSpin || LevelScene::popPuzzle || LevelScene::popRate ||
                 LevelScene::popWeek);
}

TEST_F(MapVisit, AfterALossTheDailyAndTheWheelComeBackOnlyWhileTheirPrizeWaits)
{
    struct Case {
        const char* name;
        bool claimedToday, spunToday;
        std::vector<int> shown; // the queue's pop-ups, in order, closed one by one
    };
    const Case cases[] = {
        {"both still to take", false, false,
         {LevelScene::kTagDaily, LevelScene::kTagSpin, LevelScene::kTagPlay}},
        {"daily taken", true, false, {LevelScene::kTagSpin, LevelScene::kTagPlay}},
        {"both taken", true, true, {LevelScene::kTagPlay}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        leave();
        resetMapFlags();
        store().deleteValueForKey("Daily_Reward_Last_Date");
        store().deleteValueForKey("SpinDay");
        store().deleteValueForKey("SpinDate");
        if (c.claimedToday) {
            TimeRecorder::recordCurrentDate("Daily_Reward_Last_Date");
        }
        if (c.spunToday) {
            TimeManager::instance->saveSpinDay();
            TimeManager::instance->saveSpinTime();
        }
        // A lost level: the level screens set these before the map is built.
        LevelScene::tryPopDaily = true;
        LevelScene::tryPopSpin = true;
        openAt(12); // the daily was seen today
        for (size_t i = 0; i < c.shown.size(); ++i) {
            expectNext(c.shown[i]);
            if (i + 1 < c.shown.size()) {
                wait(0.5);
                closeQueued(c.shown[i]);
            }
        }
        // A flag not taken waits for a later visit; a taken one is spent.
        EXPECT_EQ(LevelScene::tryPopDaily, c.claimedToday);
        EXPECT_EQ(LevelScene::tryPopSpin, c.spunToday);
    }
}

TEST_F(MapVisit, TheBackKeyClosesQueuePopUpsWithoutRunningTheQueueAndButtonsTakeTheirFlags)
{
    openAt(8, true); // the daily is due and the wheel is new
    expectNext(LevelScene::kTagDaily);
    EXPECT_TRUE(LevelScene::popSpin);
    wait(0.5);
    backKey();
    wait(0.5);
    EXPECT_TRUE(queueUp().empty()) << "a pop-up closed by the back key starts no queue run";
    EXPECT_FALSE(LevelScene::popLayer);

    // The wheel opened by its button takes the queue's flag: its close runs the
    // queue, which goes on to the pre-level pop-up, not to a second wheel.
    tap(map->spinButton);
    ASSERT_NE(dynamic_cast<SpinLayer*>(popup(LevelScene::kTagSpin)), nullptr);
    EXPECT_FALSE(LevelScene::popSpin);
    wait(0.5);
    doubleTap(static_cast<SpinLayer*>(popup(LevelScene::kTagSpin))->btnClose);
    expectNext(LevelScene::kTagPlay);
    wait(1.0);
    EXPECT_EQ(queueUp(), std::vector<int>{LevelScene::kTagPlay});

    // The daily by its button over nothing due; the back key takes the pre-level pop-up first.
    backKey();
    EXPECT_TRUE(queueUp().empty());
    tap(map->dailyButton);
    ASSERT_NE(dynamic_cast<DailyLayer*>(popup(LevelScene::kTagDaily)), nullptr);
    EXPECT_FALSE(LevelScene::popDaily);
    backKey();
    wait(0.5);
    EXPECT_TRUE(queueUp().empty());
    EXPECT_FALSE(LevelScene::popLayer);
}

} // namespace
