// The win pop-up: what a win records (stars, coins, piece, unlock, all on
// disk after its one flush), when its buttons wake, the double video, and the
// roads on (story, next level, map), each taken once.
#include "support/EndingFixture.h"

#include "app/MyUtils.h"
#include "app/SDKUtil.h"
#include "engine/assets/FileUtils.h"
#include "engine/layout/Timeline.h"
#include "engine/scene/Sprite.h"
#include "level/WinLayer.h"
#include "puzzle/StoryLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using platform::JavaSide;

// One character per puzzle piece, sixteen in all. '0' is a piece still to be won, and a win that
// brings one turns a '0' into '1'.
constexpr const char* kAllMissing = "0000000000000000";
// The opening ends at frame 85 of 60 a second.
constexpr double kOpening = 85.0 / 60;

// The tests put the pop-up of a won level on a board scene and compare what it leaves in the
// store, the wallet, the Java journal and the scene. Stored values have to be written before
// win(), because setData() inside it records the win at once. Buttons come later: they need the
// opening to end, and the double also needs the switch answer. Table tests call restart() at the
// head of each case so that no record carries over.
class WinTest : public EndingTest {
protected:
    // The pop-up of a won `level` on the board at z 500, with setData(stars).
    WinLayer* win(int level, int stars)
    {
        // The level has to be set before the pop-up exists, since setData() is given only the
        // stars and the score and takes the level from here.
        LevelScene::curLevel = level;
        WinLayer* w = WinLayer::create();
        EXPECT_NE(w, nullptr);
        if (w) {
            board->addChild(w, 500);
            w->setData(stars, 12345);
        }
        return w;
    }
    // A fresh store, wallet, scene and Java side for the next case of a table.
    void restart()
    {
        // Runs the fixture's own end and start again. Pointers from the previous case are no
        // longer good, and stored values and the Java configuration have to be set after this
        // call.
        TearDown();
        SetUp();
    }
    static int countOf(const std::string& s, char c) { return static_cast<int>(std::count(s.begin(), s.end(), c)); }
    // The balance in memory. Tests compare it with onDiskInt("coin") to tell a paid coin from a
    // saved one.
    static int coins() { return PropSystem::getInstance()->coin; }
};

// ---------------------------------------------------------------- records

TEST_F(WinTest, SetDataRecordsTheWinAndFlushesItOnce)
{
    struct Row {
        const char* what;
        // The state before the win: the level played, its stored best stars and the stored highest
        // level.
        int level, best, maxLevel;
        const char* pieces;
        int stars;
        // expected
        int storedStars; // -1000: the key was never written
        int reward;      // the label "x%d" and the coins paid; -1: "x0" and no coins report
        bool piece;
        int maxAfter, curAfter; // "maxlevel" on disk, LevelScene::curLevel
        bool asked;             // "incentive_ad" asked
    };
    // The reward is the gain over the stored best, so 3 stars over a best of 2 pay 1. A best of 7
    // counts as 3, so three stars then gain 0 rather than falling short, yet the stored 7 is left
    // alone. Winning at or above the highest level unlocks the next one; the pieces come with such
    // first wins of levels 6 and 16, not with the replay of 16.
    const Row rows[] = {
        {"first win of 6, three stars", 6, 0, 6, kAllMissing, 3, 3, 3, true, 7, 7, true},
        {"first win of 6, no piece left", 6, 0, 6, "1212121212121212", 3, 3, 3, false, 7, 7, true},
        {"best 2 raised to 3", 10, 2, 11, kAllMissing, 3, 3, 1, false, 11, 10, true},
        {"fewer stars than the best", 8, 3, 9, kAllMissing, 1, 3, -1, false, 9, 8, false},
        {"as many stars as the best", 8, 2, 9, kAllMissing, 2, 2, 0, false, 9, 8, true},
        {"0 stars, never won, piece level", 16, 0, 16, kAllMissing, 0, -1000, 0, true, 17, 17, true},
        {"0 stars again on a level passed before", 16, 0, 20, kAllMissing, 0, -1000, 0, false, 20, 16, true},
        {"600 as the highest", 600, 0, 600, kAllMissing, 2, 2, 2, false, 601, 601, true},
        {"stored best and maxlevel out of range", 5, 7, 900, kAllMissing, 3, 7, 0, false, 900, 5, true},
        {"negative maxlevel read as 1", 9, 0, -3, kAllMissing, 1, 1, 1, false, 10, 10, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        restart();
        // A best of 0 is not written, so the key is truly absent and the -1000 rows can show that
        // a win without stars does not create it.
        if (r.best) {
            stored("lv-star-" + std::to_string(r.level), r.best);
        }
        stored("maxlevel", r.maxLevel);
        stored("PiecesInf", r.pieces);
        stored("failTimes", 4);
        stored("rescueTimes", 2);
        stored("coin", 100);
        stored("life", 3);
        // The wallet is dropped after the store is filled, so the next use reads the 100 coins and
        // 3 lives from there. The journal is cleared last, leaving only the win's own calls.
        PropSystem::resetInstance();
        JavaSide::clearJournal();
        platform::LogCapture cap;

        WinLayer* w = win(r.level, r.stars);
        ASSERT_NE(w, nullptr);
        const std::string key = "lv-star-" + std::to_string(r.level);
        // Everything is on disk with no further flush.
        EXPECT_EQ(onDiskInt(key), r.storedStars);
        EXPECT_EQ(onDiskInt("failTimes"), 0);
        EXPECT_EQ(onDiskInt("rescueTimes"), 0);
        EXPECT_EQ(onDiskInt("life"), 4) << "the life Play took comes back";
        // The -1 marks a win below the best; it pays nothing, hence the max with 0.
        EXPECT_EQ(onDiskInt("coin"), 100 + std::max(r.reward, 0));
        EXPECT_EQ(coins(), 100 + std::max(r.reward, 0));
        EXPECT_EQ(w->rewardNum->getString(), "x" + std::to_string(std::max(r.reward, 0)));
        // A gain of 0 still reports the balance once; only a win below the best sends no report.
        EXPECT_EQ(calls("UMSaveProps").size(), r.reward >= 0 ? 1u : 0u);
        if (r.reward >= 0) {
            EXPECT_EQ(calls("UMSaveProps")[0].text(0),
                      "[{\"propsId\":\"coin\",\"propsLeft\":" + std::to_string(100 + r.reward) + "}]");
            EXPECT_EQ(calls("UMSaveProps")[0].text(1), "stage");
        }

        const std::string pieces = onDisk("PiecesInf");
        // Compares the number of '1' before and after, because a row may start with pieces already
        // held: "1212121212121212" has eight of them and no '0' left to win.
        EXPECT_EQ(countOf(pieces, '1') - countOf(r.pieces, '1'), r.piece ? 1 : 0) << pieces;
        EXPECT_EQ(LevelScene::popPuzzle, r.piece);
        EXPECT_EQ(LevelScene::playNext, r.piece);
        if (r.piece) {
            // The index of the new piece counts from 1, so its character in the string is at index
            // - 1. Without a new piece it is -1.
            ASSERT_GE(LevelScene::newPiecesIndex, 1);
            ASSERT_LE(LevelScene::newPiecesIndex, 16);
            EXPECT_EQ(pieces[LevelScene::newPiecesIndex - 1], '1');
        } else {
            EXPECT_EQ(LevelScene::newPiecesIndex, -1);
        }

        // Unlocking moves curLevel on to the new level, so a changed curLevel marks it: 6 becomes
        // 7, while a replay of 10 stays 10.
        const bool unlocked = r.curAfter != r.level;
        EXPECT_EQ(onDiskInt("maxlevel"), r.maxAfter);
        EXPECT_EQ(LevelScene::curLevel, r.curAfter);
        EXPECT_EQ(LevelScene::unlockNew, unlocked);
        const auto unlocks = calls("UnlockStage");
        ASSERT_EQ(unlocks.size(), unlocked ? 1u : 0u) << "reported only when a level is unlocked";
        if (unlocked) {
            EXPECT_EQ(unlocks[0].integer(1), r.curAfter) << "with the level unlocked";
        }
        ASSERT_EQ(calls("UMFinishLevel").size(), 1u);
        EXPECT_EQ(calls("UMFinishLevel")[0].text(0), "normal");
        EXPECT_EQ(calls("UMFinishLevel")[0].integer(1), r.level);
        EXPECT_EQ(calls("isOpen").size(), r.asked ? 1u : 0u);
        EXPECT_FALSE(w->btnDouble->isVisible()) << "hidden until a video is offered";
        // The warning is expected by the wording of the row's name, "range" or "negative".
        // Renaming a row, or adding one with these words, changes what is checked here.
        EXPECT_EQ(cap.contains("out of range"), std::string(r.what).find("range") != std::string::npos ||
                                                    std::string(r.what).find("negative") != std::string::npos);
    }
}

TEST_F(WinTest, ASecondSetDataRecordsNothingMore)
{
    stored("maxlevel", 6);
    WinLayer* w = win(6, 3);
    ASSERT_NE(w, nullptr);
    // Kept after the first call; a second record would turn another '0' into '1' and show up in
    // the comparison.
    const std::string pieces = onDisk("PiecesInf");
    platform::LogCapture cap;
    w->setData(3, 0);
    // Three stars on a level never won before paid 3; a second payment would make it 6.
    EXPECT_EQ(coins(), 3);
    EXPECT_EQ(onDiskInt("maxlevel"), 7);
    EXPECT_EQ(onDisk("PiecesInf"), pieces);
    EXPECT_TRUE(cap.contains("recorded already"));
}

TEST_F(WinTest, TheWinAndItsUnlockAreReportedBeforeItsCoins)
{
    // The highest level won unlocks the next; a replay unlocks nothing.
    for (const int maxLevel : {12, 20}) {
        SCOPED_TRACE(maxLevel);
        restart();
        stored("maxlevel", maxLevel);
        // Cleared before the win, so the order read below starts with the win's first report.
        JavaSide::clearJournal();
        ASSERT_NE(win(12, 2), nullptr);
        std::vector<std::string> order;
        for (const platform::JournalEntry& e : JavaSide::journal()) {
            // Entries marked as deliveries are left out and only the four calls of interest are
            // kept, so other calls in between do not disturb the comparison.
            if (!e.delivery && (e.name == "UMFinishLevel" || e.name == "UnlockStage" || e.name == "UMSaveProps" ||
                                e.name == "isOpen")) {
                order.push_back(e.name);
            }
        }
        if (maxLevel == 12) {
            EXPECT_EQ(order, (std::vector<std::string>{"UMFinishLevel", "UnlockStage", "UMSaveProps", "isOpen"}));
            ASSERT_EQ(calls("UnlockStage").size(), 1u);
            // The unlock names the new level, 12 + 1, not the one just won.
            EXPECT_EQ(calls("UnlockStage")[0].integer(1), 13);
        } else {
            EXPECT_EQ(order, (std::vector<std::string>{"UMFinishLevel", "UMSaveProps", "isOpen"}));
        }
    }
}

// ---------------------------------------------------------------- buttons and the double

TEST_F(WinTest, NextWakesAtTheOpeningsEndAndDoubleOnlyWhenAVideoIsThere)
{
    struct Row {
        const char* what;
        bool includeAd;
        int switchValue;
        bool videoReady;
        bool lateAnswer; // the switch answers after the opening
        bool offered;
    };
    const Row rows[] = {
        {"switch on, video ready, answer during the opening", true, 1, true, false, true},
        {"switch on, video ready, answer after the opening", true, 1, true, true, true},
        {"switch off", true, 0, true, false, false},
        {"no video ready", true, 1, false, false, false},
        {"a build without ads", false, 1, true, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        restart();
        // Set after restart(), which starts the Java side afresh, and before win(), which already
        // asks the switch.
        platform::JavaSideConfig config;
        config.includeAd = r.includeAd;
        config.switches["incentive_ad"] = r.switchValue;
        config.video.ready = r.videoReady;
        JavaSide::setConfig(config);
        stored("maxlevel", 30);
        // A replay without stars: it pays nothing and unlocks nothing, yet the double is still
        // asked for, so only the ad settings decide between the rows.
        WinLayer* w = win(20, 0);
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->btnNext->isTouchEnabled());
        EXPECT_FALSE(w->btnDouble->isVisible());
        if (!r.lateAnswer) {
            answer();
            // The answer can show the button early, but the button does not take taps until the
            // opening ends, like Next.
            EXPECT_EQ(w->btnDouble->isVisible(), r.offered);
            EXPECT_FALSE(w->btnDouble->isTouchEnabled()) << "not before the opening's end";
        }
        // The opening lasts 85 / 60, about 1.417 s. The checks at 1.3 s and 1.5 s lie on either
        // side of it.
        wait(1.3);
        EXPECT_FALSE(w->btnNext->isTouchEnabled()) << "not before frame 85";
        wait(0.2);
        EXPECT_TRUE(w->btnNext->isTouchEnabled());
        if (r.lateAnswer) {
            EXPECT_FALSE(w->btnDouble->isVisible());
            // With the opening over, a late answer has to show the button and wake it in one go.
            answer();
        }
        EXPECT_EQ(live(w->btnDouble), r.offered);
        // A build without ads does not even ask; the other rows ask once, whatever the answer
        // turns out to be.
        EXPECT_EQ(calls("isOpen").size(), r.includeAd ? 1u : 0u);
    }
}

TEST_F(WinTest, ALateSecondSwitchAnswerChangesNothing)
{
    stored("lv-star-8", 1);
    stored("maxlevel", 9);
    WinLayer* w = win(8, 1);
    ASSERT_NE(w, nullptr);
    // This answer uses up the pop-up's one question, so the next one finds nobody waiting for it.
    answer(); // on
    ASSERT_TRUE(w->btnDouble->isVisible());
    platform::LogCapture cap;
    JavaSide::schedule("isOpenCallBack", nlohmann::json::array({"incentive_ad", 0}));
    answer(); // "off" for the question already answered
    EXPECT_TRUE(w->btnDouble->isVisible());
    EXPECT_TRUE(cap.contains("switch answer incentive_ad=0 has no receiver; dropped"));
}

TEST_F(WinTest, TheDoublePaysTwiceTheRewardOnceAndFliesTheCoinsIn)
{
    stored("maxlevel", 30);
    stored("coin", 50);
    PropSystem::resetInstance();
    WinLayer* w = win(20, 3);
    ASSERT_NE(w, nullptr);
    answer();
    wait(kOpening + 0.1);
    ASSERT_TRUE(live(w->btnDouble));
    // The win itself paid its three stars: 50 + 3.
    EXPECT_EQ(coins(), 53);

    tap(w->btnDouble);
    EXPECT_FALSE(w->btnDouble->isVisible()) << "one offer per pop-up";
    // The second tap lands on a button already hidden and must not ask for a second video.
    tap(w->btnDouble);
    ASSERT_EQ(calls("showExcitation").size(), 1u);
    EXPECT_EQ(calls("showExcitation")[0].text(0), "videoWin");

    // Drops the win's own coin report, so the one found below belongs to the video.
    JavaSide::clearJournal();
    answer(1.0); // the video's result
    // Twice the reward of 3 is added to the win's coins: 53 + 6 = 59.
    EXPECT_EQ(coins(), 59) << "two times the reward at once";
    EXPECT_EQ(onDiskInt("coin"), 59) << "flushed at the result";
    ASSERT_EQ(calls("UMSaveProps").size(), 1u);
    EXPECT_EQ(calls("UMSaveProps")[0].text(1), "reward");
    EXPECT_EQ(sounds("music/get_coin.mp3"), 1);
    int flying = 0;
    for (engine::Node* c : w->root->getChildren()) {
        auto* s = dynamic_cast<engine::Sprite*>(c);
        flying += s && s->getPictureName() == WinLayer::kCoin;
    }
    // One sprite for each of the six coins paid.
    EXPECT_EQ(flying, 6);
    // The label trails the wallet: all six coins are already paid and saved, but the number rises
    // only as each sprite lands.
    EXPECT_EQ(w->rewardNum->getString(), "x3");
    // The first coin sets off after 0.1 s and flies for 1.0 s; 0.05 s is margin. The other five
    // follow 0.3 s apart, which takes the label from x4 to x9.
    wait(0.1 + 1.0 + 0.05);
    EXPECT_EQ(w->rewardNum->getString(), "x4") << "the first coin has landed";
    wait(0.3 * 5);
    EXPECT_EQ(w->rewardNum->getString(), "x9");

    JavaSide::schedule("VideoCallBack", nlohmann::json::array({1, 0}));
    answer();
    // The first repeat arrives as it is. For the second the shared type is set to the win's place
    // again, so the pop-up has to refuse it from its own state.
    SDKUtil::getInstance()->videoType = SDKUtil::videoWin; // as if another screen asked the same place
    JavaSide::schedule("VideoCallBack", nlohmann::json::array({1, 0}));
    answer();
    EXPECT_EQ(coins(), 59) << "a repeated result pays nothing";
}

TEST_F(WinTest, TheDoubleOfANothingRewardPaysNothingAndFliesNoCoins)
{
    // The stored best equals the stars about to be won, so the reward is 0 and its double is 0
    // too.
    stored("lv-star-20", 2);
    stored("maxlevel", 30);
    stored("coin", 50);
    PropSystem::resetInstance();
    WinLayer* w = win(20, 2);
    ASSERT_NE(w, nullptr);
    answer();
    wait(kOpening + 0.1);
    ASSERT_TRUE(live(w->btnDouble)) << "offered with the same stars as the best";
    // Counted before the tap, so a single coin sprite added by the result would show.
    const size_t children = w->root->getChildrenCount();
    tap(w->btnDouble);
    JavaSide::clearJournal();
    answer(1.0);
    EXPECT_EQ(coins(), 50);
    ASSERT_EQ(calls("UMSaveProps").size(), 1u) << "the balance is still reported";
    EXPECT_EQ(calls("UMSaveProps")[0].text(1), "reward");
    EXPECT_EQ(w->root->getChildrenCount(), children);
    EXPECT_EQ(w->rewardNum->getString(), "x0");
}

TEST_F(WinTest, AVideoResultForTheWinPlaceThatThisPopUpNeverAskedPaysNothing)
{
    stored("maxlevel", 30);
    WinLayer* w = win(20, 2);
    ASSERT_NE(w, nullptr);
    // Requests the win's place without going through the Double button. The place matches, but
    // this pop-up is not waiting for a result.
    SDKUtil::playVideo(SDKUtil::videoWin);
    answer(1.0);
    // Only the two coins of the win itself are there.
    EXPECT_EQ(coins(), 2);
}

// ---------------------------------------------------------------- roads on

TEST_F(WinTest, NextLeadsToTheNextLevelAmongTheFirstFiveElseToTheMap)
{
    struct Row {
        const char* what;
        int level, maxLevel;
        bool levelStarts;
        // The level expected to start, 0 where the road leads to the map.
        int startedLevel;
    };
    // Next starts whatever curLevel holds after the win. Winning 4 for the first time has moved it
    // to 5, which starts; winning 5 has moved it to 6, which is past the first five and leads to
    // the map. A replay leaves it alone, so 3 starts again.
    const Row rows[] = {
        {"first win of 4", 4, 4, true, 5},
        {"first win of 5", 5, 5, false, 0},
        {"replay of 3 below the highest 5", 3, 5, true, 3},
        {"replay of 2 with the highest 4: no story", 2, 4, true, 2},
        {"600 won as the highest", 600, 600, false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        restart();
        stored("maxlevel", r.maxLevel);
        WinLayer* w = win(r.level, 3);
        ASSERT_NE(w, nullptr);
        wait(kOpening + 0.1);
        platform::LogCapture cap;
        tap(w->btnNext);
        // A second tap straight after the first, which must not begin a second change of scene.
        tap(w->btnNext);
        // The sound is counted halfway through the change and the new scene is checked after a
        // full second.
        wait(0.5);
        EXPECT_EQ(sounds("music/guochang.mp3"), 1) << "one cover: Next acts once";
        wait(0.5);
        EXPECT_EQ(levelStarted(), r.levelStarts);
        EXPECT_EQ(mapShown(), !r.levelStarts);
        const auto starts = calls("UMStartLevel");
        ASSERT_EQ(starts.size(), r.levelStarts ? 1u : 0u);
        if (r.levelStarts) {
            EXPECT_EQ(starts[0].integer(1), r.startedLevel);
            EXPECT_EQ(LevelScene::curLevel, r.startedLevel);
        }
        // Winning 600 sets curLevel to 601, and no level may be started with that number.
        EXPECT_FALSE(cap.contains("Start Level:normal-601"));
    }
}

TEST_F(WinTest, TheFirstWinOfLevel1PlaysTheFirstStoryThenLevel2)
{
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skip" : "continue to the end");
        restart();
        // Nothing is stored beforehand, so this is a first win and curLevel moves from 1 to 2
        // before the story begins.
        WinLayer* w = win(1, 2);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(LevelScene::curLevel, 2);
        wait(kOpening + 0.1);
        tap(w->btnNext);
        StoryLayer* story = nullptr;
        for (engine::Node* c : w->getChildren()) {
            // Keeps the first story layer found; the children after it do not replace it.
            story = story ? story : dynamic_cast<StoryLayer*>(c);
        }
        ASSERT_NE(story, nullptr);
        EXPECT_EQ(story->getLocalZOrder(), WinLayer::kStoryZ);
        EXPECT_FALSE(story->piece->isVisible()) << "no piece icon on the first lines";
        wait(0.2);
        for (const char* key : {"first_1", "first_2", "first_3"}) {
            // The texts of the first story have to exist in the plot file, as an empty string here
            // would mean a line with nothing to read.
            EXPECT_FALSE(MyUtils::getChinese("PLOT.xml", key).empty()) << key;
        }
        if (skip) {
            tap(story->btnSkip);
            // Tapping Continue after Skip tries to leave a second time; the single UMStartLevel
            // call below shows that it has no effect.
            tap(story->btnContinue);
        } else {
            for (int i = 0; i < 2; ++i) {
                tap(story->btnContinue);
                wait(1.0);
                // Between lines the cover plays over the same scene; only the last Continue leaves
                // it.
                EXPECT_EQ(director()->getRunningScene(), scene) << "the cover comes and goes, no scene change";
            }
            EXPECT_TRUE(story->piece->isVisible()) << "the cat's line shows the piece";
            tap(story->btnContinue);
            // Two more taps after the leaving one, on both buttons, to show that the story has
            // already let go.
            tap(story->btnContinue);
            tap(story->btnSkip);
        }
        const long covers = sounds("music/guochang.mp3");
        wait(1.0);
        EXPECT_TRUE(levelStarted());
        EXPECT_EQ(LevelScene::curLevel, 2);
        ASSERT_EQ(calls("UMStartLevel").size(), 1u) << "the story leaves once";
        EXPECT_EQ(calls("UMStartLevel")[0].integer(1), 2);
        // Skip plays the cover once, for leaving. Reading on plays it after each of the first two
        // lines and once more for leaving, which makes 3.
        EXPECT_EQ(covers, skip ? 1 : 3);
    }
}

TEST_F(WinTest, WithoutItsLayoutThePopUpStillRecordsTheWinAndLeavesForTheMap)
{
    // An empty folder becomes the asset root, so the layout cannot be found while the pop-up
    // itself is still created.
    const std::filesystem::path empty = m_dir / "no_pack";
    std::filesystem::create_directories(empty);
    engine::FileUtils::getInstance().setAssetRoot(empty.string());
    stored("maxlevel", 4);
    platform::LogCapture cap;
    WinLayer* w = win(4, 2);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(cap.contains("cannot load csb/win_layer.csb"));
    // The records do not depend on the layout: unlock, stars and coins are on disk although
    // nothing could be drawn.
    EXPECT_EQ(onDiskInt("maxlevel"), 5);
    EXPECT_EQ(onDiskInt("lv-star-4"), 2);
    EXPECT_EQ(onDiskInt("coin"), 2);
    // With no Next button to tap, the pop-up leaves by itself. It is still there at 1.9 s, and the
    // map has taken over by 2.9 s.
    wait(1.9);
    EXPECT_EQ(director()->getRunningScene(), scene);
    wait(1.0);
    // With its layout, the same win of level 4 would lead on to level 5; without it the road goes
    // to the map.
    EXPECT_TRUE(mapShown()) << "the map, also among the first five levels";
    EXPECT_TRUE(calls("UMStartLevel").empty());
}

TEST_F(WinTest, ShakeBurstsTwiceOnTheLayout)
{
    stored("maxlevel", 30);
    WinLayer* w = win(20, 1);
    ASSERT_NE(w, nullptr);
    // Taken after the pop-up is built, so the difference is made by the bursts alone.
    const size_t before = w->root->getChildrenCount();
    w->shake(engine::Vec2(10, 20));
    // Both bursts are attached to the layout at once, within the call and before any frame runs.
    EXPECT_EQ(w->root->getChildrenCount(), before + 2);
    wait(3);
    EXPECT_EQ(w->root->getChildrenCount(), before) << "each burst removes itself";
}

} // namespace
