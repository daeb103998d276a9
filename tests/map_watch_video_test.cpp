// The video gift on the map: the day's five videos and their prizes (each
// saved with the day's count in one flush at the end of its show), the new
// day's reset, the gift marks and their previews, the video offer, and the
// taps and results that must pay nothing.
#include "support/MapPopupFixture.h"

#include "app/LifeSystem.h"
#include "app/TimeRecorder.h"
#include "engine/scene/NotificationCenter.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "map/WatchVideo.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using platform::JavaSide;
using Strings = std::vector<std::string>;

// Each test opens the pop-up through open(), which leaves it ready to tap, and most then play a
// video with watch() or with their own taps and waits. setToday() must run before open(), since
// the pop-up reads the stored count as it is built. A test that looks at a pop-up after its close
// holds it in a RefPtr, because leaving the map may free it.
class WatchVideoTest : public MapPopupTest {
protected:
    // The unlimited lives started by the fifth video live in the shared LifeSystem, so it is reset
    // on both sides of a test and cannot leak into the next one.
    void SetUp() override
    {
        MapPopupTest::SetUp();
        LifeSystem::resetForTests();
    }
    void TearDown() override
    {
        LifeSystem::resetForTests();
        MapPopupTest::TearDown();
    }

    // As the map's video button opens it, with the switch answered.
    WatchVideo* open()
    {
        // create() gives null when the layout lacks a node. The EXPECT only records that, so the
        // check below keeps a null away from addChild and the caller decides whether to stop.
        WatchVideo* w = WatchVideo::create();
        EXPECT_NE(w, nullptr);
        if (w) {
            map->addChild(w, 500, 10001);
        }
        // The switch's answer waits in Java's queue until it is handed over here; before that the
        // video button takes no touches.
        answer();
        wait(0.3); // past the pop-in
        return w;
    }
    // Today's count as a saved game holds it.
    static void setToday(int left)
    {
        // The date has to go in with the count: a count without today's stamp is taken for an
        // earlier day's and replaced by 5.
        TimeRecorder::recordCurrentDate("Map_Video_Last_Date");
        engine::PlayerStore::getInstance().setIntegerForKey("Map_Video_Num", left);
        flush();
    }
    // One whole video on an open pop-up: the tap, the result, the show and the close.
    void watch(WatchVideo* w)
    {
        tap(w->btnVideo);
        answer();
        // Long enough for the whole show and the close, even for the three prizes of the fifth
        // video. The pop-up has left the map afterwards, so w is usable only if the caller holds
        // it.
        wait(3.5);
    }
    // The wallet reports, in order, as "id=left reason".
    static Strings reports()
    {
        // Covers the journal since its last clearing, so a test clears it right before the step
        // whose payments it wants. Only the first item of each report is read.
        Strings out;
        for (const platform::JournalEntry& e : JavaSide::journal()) {
            if (e.name != "UMSaveProps") {
                continue;
            }
            const nlohmann::json props = nlohmann::json::parse(e.text(0), nullptr, false);
            out.push_back(props[0].value("propsId", "") + "=" + std::to_string(props[0].value("propsLeft", 0)) + " " +
                          e.text(1));
        }
        return out;
    }
    static std::string picture(engine::ui::Button* b) { return b->getNormalRenderer()->getPictureName(); }
    // The children a gift button carries besides its own pictures.
    static std::vector<engine::Node*> extras(engine::ui::Button* b)
    {
        // A button's own pictures are children too, so they are filtered out; what remains is what
        // the pop-up added, such as a gift's preview.
        std::vector<engine::Node*> out;
        for (engine::Node* c : b->getChildren()) {
            if (!b->isRenderer(c)) {
                out.push_back(c);
            }
        }
        return out;
    }
    // Looks at the map's children only: a pop-up that a test still holds but that has closed is
    // not listed.
    std::vector<WatchVideo*> open_() const { return childrenOf<WatchVideo>(map); }
};

// ---------------------------------------------------------------- the day's count

TEST_F(WatchVideoTest, OpeningShowsTheDaysProgressAndTheGiftsStillToCome)
{
    struct Case {
        bool today;        // the stored count is today's
        int stored;        // "Map_Video_Num"
        int left;          // videos left shown
        float percent;     // the bar
        bool gift1Ahead;
        bool gift2Ahead;
        bool offered;      // the video question is asked
    };
    // The bar is 20 for each video watched: 3 left means 2 watched, so 40. The first gift counts
    // as taken from 3 left downwards, the second only at 0.
    const Case cases[] = {
        {false, 0, 5, 0, true, true, true},  // a new day resets the count
        {true, 5, 5, 0, true, true, true},
        {true, 4, 4, 20, true, true, true},
        {true, 3, 3, 40, false, true, true}, // the first gift taken
        {true, 1, 1, 80, false, true, true},
        {true, 0, 0, 100, false, false, false},
        {true, 9, 5, 0, true, true, true},   // out of range: clamped
        {true, -2, 0, 100, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + (c.today ? " today" : " yesterday"));
        if (c.today) {
            setToday(c.stored);
        } else {
            // A stamp one below today's makes the stored 0 an earlier day's, so the player gets
            // five videos again instead of none.
            engine::PlayerStore::getInstance().setIntegerForKey("Map_Video_Last_Date", TimeRecorder::getCurrentStamp() - 1);
            engine::PlayerStore::getInstance().setIntegerForKey("Map_Video_Num", c.stored);
        }
        // The count of switch questions below must cover this opening alone.
        JavaSide::clearJournal();
        WatchVideo* w = open();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->videosLeft, c.left);
        // Clamping touches the shown number only: a stored 9 shows 5 and stays 9 in the store, and
        // -2 shows 0 and stays -2. Only a new day writes, and it writes 5.
        EXPECT_EQ(engine::PlayerStore::getInstance().getIntegerForKey("Map_Video_Num", -1), c.today ? c.stored : 5);
        EXPECT_FLOAT_EQ(w->progress->getPercentage(), c.percent);
        EXPECT_EQ(picture(w->gift1), c.gift1Ahead ? "watch a video/gift1.png" : "watch a video/gift1over.png");
        EXPECT_EQ(picture(w->gift2), c.gift2Ahead ? "watch a video/gift2.png" : "watch a video/gift2over.png");
        // A taken gift stops taking touches, which is what keeps its preview from appearing.
        EXPECT_EQ(w->gift1->isTouchEnabled(), c.gift1Ahead);
        EXPECT_EQ(w->gift2->isTouchEnabled(), c.gift2Ahead);
        // With no video left the switch is not even asked, so no late answer can turn the button
        // on.
        EXPECT_EQ(calls("isOpen").size(), c.offered ? 1u : 0u);
        EXPECT_EQ(w->btnVideo->isTakingTouches(), c.offered);
        w->removeFromParent();
    }
}

// The five passes share one store, so the wallet and the day's count carry over from each pop-up
// to the next, as they would for a player opening it five times.
TEST_F(WatchVideoTest, FiveVideosADayPayTheirPrizesThenNoneUntilTheNextDay)
{
    struct Prize {
        int coins;
        int outTool1;
        int outTool2;
        Strings reported;
    };
    // These are balances after each video, not amounts. The coins paid are 5, 0, 5, 5 and 10,
    // which add up to 25; outTool1 stays at 1 after the second video.
    const Prize prizes[] = {
        {5, 0, 0, {"coin=5 reward"}},
        {5, 1, 0, {"outTool1=1 reward"}},
        {10, 1, 0, {"coin=10 reward"}},
        {15, 1, 0, {"coin=15 reward"}},
        {25, 1, 1, {"outTool2=1 reward", "coin=25 reward"}},
    };
    setCoins(0);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i + 1);
        WatchVideo* w = open();
        ASSERT_NE(w, nullptr);
        // Cleared after the opening, so reports() holds just what this video pays.
        JavaSide::clearJournal();
        watch(w);
        EXPECT_TRUE(open_().empty()) << "each prize closes the pop-up";
        EXPECT_EQ(reports(), prizes[i].reported);
        EXPECT_EQ(saved("coin"), prizes[i].coins);
        EXPECT_EQ(saved("out_tool_1"), prizes[i].outTool1);
        EXPECT_EQ(saved("out_tool_2"), prizes[i].outTool2);
        // The first pass leaves 4 and the fifth leaves 0.
        EXPECT_EQ(saved("Map_Video_Num"), 4 - i);
        EXPECT_FALSE(LevelScene::rewarding);
    }
    // The flag reads false while the unlimited lives run, and their time is already in the save
    // along with the other prizes.
    EXPECT_FALSE(LifeSystem::getInstance()->isTimeOne) << "the fifth video starts unlimited lives";
    EXPECT_EQ(saved("timeOver"), 1800);

    // A sixth opening on the same day: the pop-up still comes up, but its disabled button lets no
    // tap through to the video call.
    JavaSide::clearJournal();
    WatchVideo* spent = open();
    EXPECT_TRUE(calls("isOpen").empty());
    EXPECT_FALSE(spent->btnVideo->isEnabled());
    tap(spent->btnVideo);
    EXPECT_TRUE(calls("showExcitation").empty());
    spent->removeFromParent();

    // Once the date changes, the next opening finds an old stamp and starts a new count. The
    // pop-up reads the date when it is built, so the clock moves first.
    platform::Clock::setNow(platform::Clock::parse("2026-03-03 08:00:00"));
    WatchVideo* next = open();
    EXPECT_EQ(next->videosLeft, 5);
    EXPECT_FLOAT_EQ(next->progress->getPercentage(), 0);
    watch(next);
    // The wallet is not reset with the day: 25 from the day before plus the first video's 5.
    EXPECT_EQ(saved("coin"), 30);
    EXPECT_EQ(saved("Map_Video_Num"), 4);
}

// The video is counted in memory as soon as its result arrives, but count and prize reach the save
// together near the end of the show. A save taken in between can therefore not hold one without
// the other.
TEST_F(WatchVideoTest, TheCountIsSavedWithThePrizeAtTheEndOfTheShow)
{
    setToday(3);
    setCoins(7);
    flush();
    WatchVideo* w = open();
    // Keeps the pop-up readable for the last check, made after it has closed.
    engine::RefPtr<WatchVideo> held(w);
    tap(w->btnVideo);
    JavaSide::clearJournal();
    answer();
    EXPECT_EQ(w->videosLeft, 2);
    EXPECT_TRUE(LevelScene::rewarding);
    EXPECT_EQ(sounds("music/get_coin.mp3"), 1u);
    wait(0.25);
    // From 2 videos watched to 3 the bar goes from 40 to 60, so halfway is 50; the margin of 3
    // allows for frame steps.
    EXPECT_NEAR(w->progress->getPercentage(), 50, 3) << "the bar moves over 0.5 s";
    wait(0.3);
    EXPECT_FLOAT_EQ(w->progress->getPercentage(), 60);

    wait(2.0); // 2.55 s: the show runs, nothing paid yet
    // The save still says 3 although videosLeft has been 2 since the result.
    EXPECT_EQ(saved("Map_Video_Num"), 3);
    EXPECT_EQ(saved("coin"), 7);
    EXPECT_TRUE(reports().empty());
    wait(0.2); // 2.75 s: the grant
    EXPECT_EQ(saved("Map_Video_Num"), 2);
    EXPECT_EQ(saved("coin"), 12);
    EXPECT_EQ(reports(), Strings{"coin=12 reward"});
    // The flag outlives the grant and drops only by the time the pop-up closes, so other rewards
    // stay held back until the show is over.
    EXPECT_TRUE(LevelScene::rewarding);
    wait(0.3);
    EXPECT_FALSE(LevelScene::rewarding);
    EXPECT_EQ(w->getParent(), nullptr);
}

TEST_F(WatchVideoTest, TheFifthVideoShowsItsThreePrizesSideBySide)
{
    // One video left makes the next one the fifth, the only one with several prizes.
    setToday(1);
    WatchVideo* w = open();
    engine::RefPtr<WatchVideo> held(w);
    tap(w->btnVideo);
    answer();
    // Late enough for the prizes to be up and well before the grant, after which the pop-up
    // leaves.
    wait(0.7);
    std::vector<std::string> shown;
    std::vector<float> xs;
    for (engine::Sprite* s : childrenOf<engine::Sprite>(w)) {
        // The prizes sit one level above the show's panel at 520, which tells them from the
        // pop-up's other sprites.
        if (s->getLocalZOrder() == 521) {
            shown.push_back(s->getPictureName());
            xs.push_back(s->getPositionX());
        }
    }
    EXPECT_EQ(shown, (Strings{"PuzzleLayer/zhashu1.png", "PuzzleLayer/zuan10.png", "PuzzleLayer/life30.png"}));
    ASSERT_EQ(xs.size(), 3u);
    EXPECT_FLOAT_EQ(xs[1] - xs[0], 200);
    EXPECT_FLOAT_EQ(xs[2] - xs[1], 200);
    // A single half-clear panel lies behind all three prizes, not one for each.
    auto panels = childrenOf<engine::ui::Layout>(w);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0]->getLocalZOrder(), 520);
    EXPECT_EQ(panels[0]->getBackGroundColorOpacity(), 100);
}

// ---------------------------------------------------------------- gift marks

TEST_F(WatchVideoTest, HoldingAGiftShowsItsPreviewAtItsTopRightUntilReleased)
{
    WatchVideo* w = open();
    struct Case {
        engine::ui::Button* gift;
        const char* preview;
    };
    for (const Case& c : {Case{w->gift1, "watch a video/reward1.png"}, Case{w->gift2, "watch a video/reward2.png"}}) {
        SCOPED_TRACE(c.preview);
        const engine::Size s = c.gift->getContentSize();
        // Touches are queued in world coordinates, so the gift's own centre has to be converted
        // first.
        const engine::Vec2 p = c.gift->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
        // The press and the release are queued apart, since a tap would end before the preview
        // could be looked at. Each takes effect at the following step().
        director()->queueTouchBegan(1, p);
        step();
        auto shown = extras(c.gift);
        ASSERT_EQ(shown.size(), 1u);
        auto* sprite = dynamic_cast<engine::Sprite*>(shown[0]);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getPictureName(), c.preview);
        // Anchor (1, 0) put at the gift's top right corner makes the preview's bottom right corner
        // meet it, so the picture grows up and to the left.
        EXPECT_EQ(sprite->getAnchorPoint(), engine::Vec2(1, 0));
        EXPECT_EQ(sprite->getPosition(), engine::Vec2(s.width, s.height));
        // One frame after the press the preview is still small; it reaches full size within the
        // next quarter second.
        EXPECT_LT(sprite->getScale(), 0.6f);
        wait(0.25);
        EXPECT_FLOAT_EQ(sprite->getScale(), 1.0f);
        director()->queueTouchEnded(1, p);
        step();
        EXPECT_TRUE(extras(c.gift).empty());
    }
}

TEST_F(WatchVideoTest, ATakenGiftShowsNoPreview)
{
    // With 2 left the first gift is already taken. A tap and then a held touch are both tried, and
    // neither may add a child.
    setToday(2);
    WatchVideo* w = open();
    tap(w->gift1);
    const engine::Size s = w->gift1->getContentSize();
    director()->queueTouchBegan(1, w->gift1->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2)));
    step();
    EXPECT_TRUE(extras(w->gift1).empty());
}

// ---------------------------------------------------------------- the offer

TEST_F(WatchVideoTest, TheOfferStandsOnlyWithAdsTheSwitchOnAndAVideoReady)
{
    struct Case {
        const char* what;
        bool includeAd;
        int incentive;
        bool ready;
        bool offered;
    };
    // The first row has every condition met and each later row takes away just one, so each
    // condition is shown to be needed by itself.
    const Case cases[] = {
        {"all on", true, 1, true, true},
        {"switch off", true, 0, true, false},
        {"no video ready", true, 1, false, false},
        {"no ads in the app", false, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The set-up has to come before open(), because the switch is asked and answered there.
        configure([&](platform::JavaSideConfig& j) {
            j.includeAd = c.includeAd;
            j.switches["incentive_ad"] = c.incentive;
            j.video.ready = c.ready;
        });
        WatchVideo* w = open();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->btnVideo->isTakingTouches(), c.offered);
        EXPECT_EQ(w->btnVideo->getChildByName("guang")->isVisible(), c.offered);
        EXPECT_EQ(w->btnVideo->getChildByName("video")->isVisible(), c.offered);
        // The glow's animation must stop with the offer, not just be hidden: no action may be left
        // running on it.
        EXPECT_EQ(w->btnVideo->getChildByName("guang")->getNumberOfRunningActions(), c.offered ? 1u : 0u);
        w->removeFromParent();
    }
}

TEST_F(WatchVideoTest, TheOfferWaitsForTheSwitchWhenEverItAnswers)
{
    struct Case {
        const char* what;
        platform::DeliveryMode delivery;
        bool answers;
        bool offeredBeforeRelease; // Java's queued answers not yet handed over
        bool offeredAfter;
    };
    // An immediate answer comes back before the asking call returns, while the pop-up is still
    // being built or added. A queued one leaves the button off until it is handed over, and a
    // missing one leaves it off for good.
    const Case cases[] = {
        {"at once, inside the question", platform::DeliveryMode::Immediate, true, true, true},
        {"later", platform::DeliveryMode::Manual, true, false, true},
        {"never", platform::DeliveryMode::Manual, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        configure([&](platform::JavaSideConfig& j) {
            j.delivery = c.delivery;
            j.switches["incentive_ad"] = c.answers ? std::optional<int>(1) : std::nullopt;
        });
        // open() is not used here because it hands the answers over itself, and the button has to
        // be seen before that.
        WatchVideo* w = WatchVideo::create();
        engine::RefPtr<WatchVideo> held(w); // still readable once it has left
        map->addChild(w, 500, 10001);
        wait(0.3);
        EXPECT_EQ(w->btnVideo->isTakingTouches(), c.offeredBeforeRelease);
        answer();
        EXPECT_EQ(w->btnVideo->isTakingTouches(), c.offeredAfter);
        JavaSide::clearJournal();
        tap(w->btnVideo);
        EXPECT_EQ(calls("showExcitation").size(), c.offeredAfter ? 1u : 0u);
        // In the rows with an offer this lets the show play out; without one nothing happens and
        // the pop-up is still there to be closed by hand.
        wait(3.5);
        // A watched video's prize closes the pop-up by itself; otherwise close does.
        if (w->getParent()) {
            tap(w->btnClose);
        }
        wait(0.3);
        EXPECT_EQ(w->getParent(), nullptr) << "the close works with or without an answer";
        // Empties the queue once the pop-up has left, so no answer of this case reaches the next
        // one.
        JavaSide::deliverPending();
    }
}

TEST_F(WatchVideoTest, AVideoThatFailsCountsNothingAndLeavesTheOfferOff)
{
    // A result of 0 is a video that was not completed. The pop-up then stays open with its count
    // untouched and its button disabled, and the reward flag is not left set.
    configure([](platform::JavaSideConfig& j) { j.video.result = 0; });
    WatchVideo* w = open();
    tap(w->btnVideo);
    answer();
    wait(3.5);
    EXPECT_EQ(w->videosLeft, 5);
    EXPECT_FALSE(w->btnVideo->isEnabled());
    EXPECT_EQ(w->getParent(), map);
    EXPECT_FALSE(LevelScene::rewarding);
}

// ---------------------------------------------------------------- what pays nothing

TEST_F(WatchVideoTest, AVideoResultItDidNotAskForPaysNothing)
{
    struct Case {
        const char* what;
        SDKUtil::VideoType current;
        bool asked; // this pop-up started a video first
    };
    // A result counts only if this pop-up started a video and the current place is the map's. Each
    // row breaks one of the two conditions and keeps the other.
    const Case cases[] = {
        {"another pop-up's video", SDKUtil::videoLife, true},
        {"a map video it did not start", SDKUtil::videoMap, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setCoins(0);
        WatchVideo* w = open();
        engine::RefPtr<WatchVideo> held(w);
        if (c.asked) {
            tap(w->btnVideo);
        }
        // Set after the tap, so this is the place in force when the notification arrives.
        SDKUtil::getInstance()->videoType = c.current;
        engine::NotificationCenter::getInstance()->postNotification("VideoCallBack", nullptr);
        wait(3.5);
        EXPECT_EQ(w->videosLeft, 5);
        EXPECT_EQ(coins(), 0);
        EXPECT_EQ(w->getParent(), map);
        w->removeFromParent();
        // In the first row the real answer to the tap is still queued; it is handed over only
        // after the pop-up has left the map.
        JavaSide::deliverPending();
    }
}

TEST_F(WatchVideoTest, DoubleTapsStartOneVideoAndPayOnce)
{
    setCoins(0);
    WatchVideo* w = open();
    engine::RefPtr<WatchVideo> held(w);
    JavaSide::clearJournal();
    // The second tap must find the button already spent, or two videos would be started.
    doubleTap(w->btnVideo);
    EXPECT_EQ(calls("showExcitation").size(), 1u);
    answer();
    // The same result again, as if the place were still current.
    SDKUtil::getInstance()->videoType = SDKUtil::videoMap;
    // The place is right again, so only the pop-up's own record of having been answered can turn
    // this second result away. Counting it would give 10 coins and leave 3.
    engine::NotificationCenter::getInstance()->postNotification("VideoCallBack", nullptr);
    wait(3.5);
    EXPECT_EQ(coins(), 5);
    EXPECT_EQ(saved("Map_Video_Num"), 4);
}

TEST_F(WatchVideoTest, CloseWaitsForTheShowRunsOnceAndLeavesThePopUpFlagAlone)
{
    // Both values are tried because a close that wrote the flag would agree with one of them by
    // chance.
    for (bool flag : {false, true}) {
        SCOPED_TRACE(flag);
        LevelScene::popLayer = flag;
        WatchVideo* w = open();
        engine::RefPtr<WatchVideo> held(w);
        tap(w->btnVideo);
        wait(3.1); // the curtain has gone before the result arrives
        answer();
        wait(0.2);
        // This tap comes while the result is being counted. Closing now would cut the show short,
        // so it is ignored and the pop-up leaves by itself at the end.
        tap(w->btnClose);
        EXPECT_EQ(w->getParent(), map) << "no close while the video is counted";
        wait(3.5);
        EXPECT_EQ(w->getParent(), nullptr);
        EXPECT_EQ(LevelScene::popLayer, flag);

        WatchVideo* again = open();
        engine::RefPtr<WatchVideo> keep(again);
        doubleTap(again->btnClose);
        // A third request after the two taps. Only the first may start the pop-out, or several
        // would run on the same root.
        again->close();
        EXPECT_EQ(again->root->getNumberOfRunningActions(), 1u) << "one pop-out";
        wait(0.3);
        EXPECT_EQ(again->getParent(), nullptr);
        EXPECT_EQ(LevelScene::popLayer, flag);
    }
}

TEST_F(WatchVideoTest, TakenAwayMidShowItStillPaysTheCountedVideoOnce)
{
    setCoins(0);
    WatchVideo* w = open();
    engine::RefPtr<WatchVideo> held(w);
    tap(w->btnVideo);
    answer();
    wait(1.0);
    // At 1.0 s the grant is still well ahead. Leaving the map pays at once, prize and count
    // together, since the video has already been watched.
    map->removeChildByTag(10001);
    EXPECT_EQ(saved("coin"), 5);
    EXPECT_EQ(saved("Map_Video_Num"), 4);
    EXPECT_FALSE(LevelScene::rewarding);
    // Runs past the time the grant was due, with the pop-up still held, to show that the payment
    // made on leaving is not repeated.
    wait(3.0);
    EXPECT_EQ(coins(), 5);
}

// ---------------------------------------------------------------- bad layouts

TEST_F(WatchVideoTest, ALayoutWithoutANodeItNeedsMakesNoPopUp)
{
    const std::string pack = PRALINOR_SOURCE_DIR "/assets";
    std::ifstream in(pack + "/csb/watch_layer.csb");
    const nlohmann::json full = nlohmann::json::parse(in);
    // The cut layouts go into a pack of their own beside the test's store, so the real assets are
    // only read.
    const std::filesystem::path dir = std::filesystem::path(storePath).parent_path() / "pack";
    std::filesystem::create_directories(dir / "csb");
    struct Case {
        const char* node;
        const char* logged;
    };
    const Case cases[] = {
        {"btnClose", "\"btnClose\""},
        {"btnVideo", "\"btnVideo\""},
        {"bg_1", "\"bg_1\""},
        {"guang", "\"guang\""},
        {"", "cannot load csb/watch_layer.csb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        nlohmann::json cut = full;
        std::function<void(nlohmann::json&)> drop = [&](nlohmann::json& n) {
            if (!n.contains("children")) {
                return;
            }
            auto& kids = n["children"];
            // erase() returns the node after the removed one, so the iterator moves on by itself
            // only when a node is kept. A dropped node takes its whole subtree with it.
            for (auto it = kids.begin(); it != kids.end();) {
                if ((*it).value("name", "") == c.node) {
                    it = kids.erase(it);
                } else {
                    drop(*it);
                    ++it;
                }
            }
        };
        drop(cut["root"]);
        // Removes the previous case's file, so a row without a node name really meets a missing
        // layout.
        std::filesystem::remove(dir / "csb/watch_layer.csb");
        if (*c.node) {
            // The temporary stream closes at the end of the statement, so the whole text is on
            // disk before create() reads it.
            std::ofstream(dir / "csb/watch_layer.csb") << cut.dump();
        }
        engine::FileUtils::getInstance().setAssetRoot(dir.string());
        platform::LogCapture log;
        EXPECT_EQ(WatchVideo::create(), nullptr);
        EXPECT_TRUE(log.contains(c.logged)) << c.logged;
        EXPECT_TRUE(log.contains("csb/watch_layer.csb"));
    }
}

} // namespace
