// The map's top bar: the lives panel's states, the coin roll, the countdowns,
// the wheel button's readiness, the two "+" buttons and the gift after the
// coin shop.
#include "support/MapBarFixture.h"

#include "app/BaseLayer.h"
#include "app/CoinCounter.h"
#include "app/TimeManager.h"
#include "engine/scene/GLView.h"
#include "map/LibaoLayer.h"
#include "map/LifeLayer.h"
#include "map/ShopLayer.h"
#include "map/EasterOffer.h"
#include "map/SuperLayer.h"
#include "map/WatchVideo.h"

#include <optional>

namespace {

using engine::Vec2;

// Lets the tests put the lives service into a chosen state and read back two results: whether the
// lives "+" is dead, and how often "pay_estimate" was asked. The tests drive the bar either by
// calling its tick methods directly or by waiting on the scheduler.
class TopBarTest : public MapBarTest {
protected:
    // The lives service's state as the panel reads it.
    static void livesState(bool normal, int timeNow, int timeOver = 0)
    {
        // Writes the singleton's fields directly, so no time has to pass. The panel shows the new
        // state on its next updata(), which is why tests call this first and tick afterwards.
        LifeSystem* l = LifeSystem::getInstance();
        l->isTimeOne = normal;
        l->timeNow = timeNow;
        l->timeOver = timeOver;
    }
    bool plusGrey() const
    {
        // Grey means both the grey picture and a button that takes no touches. False therefore
        // says that at least one of the two is missing, not that the button is fully live.
        auto* plus = dynamic_cast<engine::ui::Button*>(bar->lifePanel->getChildByName("add"));
        return plus && plus->getNormalRenderer()->getPictureName() == "level/add_hui.png" &&
               !bar->lifePlusButton->isTouchEnabled();
    }
    size_t payQuestions() const
    {
        size_t n = 0;
        // Each recorded "isOpen" call adds 0 or 1, from the comparison, so a call counts once
        // however often its text names the switch.
        for (const std::string& a : calls("isOpen")) {
            n += a.find("pay_estimate") != std::string::npos;
        }
        return n;
    }
};

// Each row builds a new map, sets the service and ticks the panel once. With normal refilling a
// life takes 1200 s, so timeNow 200 leaves 1000 s, shown as 16:40. In unlimited mode the rest is
// timeOver - timeNow: 7200 - 3601 = 3599 s, shown as 59:59. From a full hour up the text gains an
// hours part and the label shrinks to 0.95. An unlimited timeNow of 0 shows 00:00, not two hours.
TEST_F(TopBarTest, TheLivesPanelShowsFullRefillingAndUnlimited)
{
    struct Case {
        const char* what;
        int life;
        bool normal;
        int timeNow;
        int timeOver;
        // The label's text, not a number: six lives still read "5", and unlimited mode leaves it
        // empty.
        const char* count;
        const char* heart;
        bool fullMark;
        bool countdownShown;
        // Null where the countdown is hidden; its text is then left unchecked.
        const char* countdown;
        float countdownScale;
        bool grey;
    };
    const Case cases[] = {
        {"full", 5, true, 0, 0, "5", "level/aixin.png", true, false, nullptr, 1.0f, true},
        {"above full", 6, true, 0, 0, "5", "level/aixin.png", true, false, nullptr, 1.0f, true},
        {"refilling", 3, true, 200, 0, "3", "level/aixin.png", false, true, "16:40", 1.0f, false},
        {"refilling, last second", 0, true, 1199, 0, "0", "level/aixin.png", false, true, "00:01", 1.0f, false},
        {"unlimited, an hour left", 2, false, 3600, 7200, "", "level/aixin4.png", false, true, "01:00:00", 0.95f, true},
        {"unlimited, under an hour", 2, false, 3601, 7200, "", "level/aixin4.png", false, true, "59:59", 1.0f, true},
        {"unlimited, first second", 2, false, 0, 7200, "", "level/aixin4.png", false, true, "00:00", 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setLives(c.life);
        buildMap();
        livesState(c.normal, c.timeNow, c.timeOver);
        bar->updata(1);
        EXPECT_EQ(bar->lifeLabel->getString(), c.count);
        EXPECT_EQ(bar->heartSprite->getPictureName(), c.heart);
        EXPECT_EQ(bar->lifeFullSprite->isVisible(), c.fullMark);
        EXPECT_EQ(bar->lifeTimeLabel->isVisible(), c.countdownShown);
        // The guard also keeps a null pointer out of the string comparison.
        if (c.countdown) {
            EXPECT_EQ(bar->lifeTimeLabel->getString(), c.countdown);
        }
        EXPECT_FLOAT_EQ(bar->lifeTimeLabel->getScale(), c.countdownScale);
        EXPECT_EQ(plusGrey(), c.grey);
    }
}

// A counter at 0 with fewer than five lives is neither full nor refilling: the life count is
// updated, but the countdown keeps its last text and the full mark stays off.
TEST_F(TopBarTest, IdleLivesLeaveThePanelAsItWasAndGreyStaysForTheVisit)
{
    setLives(3);
    buildMap();
    livesState(true, 200);
    bar->updata(1);
    ASSERT_EQ(bar->lifeTimeLabel->getString(), "16:40");
    // A life just regained: the counter rests at 0 for a moment.
    setLives(4);
    livesState(true, 0);
    bar->updata(1);
    EXPECT_EQ(bar->lifeLabel->getString(), "4");
    EXPECT_EQ(bar->lifeTimeLabel->getString(), "16:40");
    EXPECT_FALSE(bar->lifeFullSprite->isVisible());

    // Full once: the "+" stays grey and dead even when a life is spent later.
    setLives(5);
    bar->updata(1);
    ASSERT_TRUE(plusGrey());
    setLives(4);
    // Four lives with a running counter is the state that left the "+" live in the refilling rows
    // above, so grey here can come only from having been full earlier on this same map.
    livesState(true, 10);
    bar->updata(1);
    EXPECT_TRUE(plusGrey());
    tap(bar->lifePlusButton);
    // The tap must leave no trace: neither a pop-up node nor the static flag that marks one as
    // open.
    EXPECT_EQ(map->getChildByTag(LevelScene::kTagLives), nullptr);
    EXPECT_FALSE(LevelScene::popLayer);
}

TEST_F(TopBarTest, TheCoinCounterStepsByTheGap)
{
    struct Step {
        int shown;
        int coins;
        int next;
    };
    // Rising, the step depends on the gap: over 1000 it is 200, over 500 it is 100, over 100 it is
    // 20, over 50 it is 5, over 5 it is 2, else 1. The pairs sit on both sides of each limit.
    // Falling takes 5 at once and may overshoot, even below zero, as 3 toward 0 gives -2; later
    // steps climb back.
    const Step steps[] = {
        {0, 1001, 200}, {0, 1000, 100}, {0, 501, 100}, {0, 500, 20}, {0, 101, 20}, {0, 100, 5}, {0, 51, 5},
        {0, 50, 2},     {0, 6, 2},      {0, 5, 1},     {0, 1, 1},    {7, 7, 7},    {12, 10, 7}, {3, 0, -2},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(coinCounterStep(s.shown, s.coins), s.next) << s.shown << " toward " << s.coins;
    }
    // Ticks to settle from 0.
    auto ticks = [](int shown, int coins) {
        int n = 0;
        // The cap of 1000 ends the loop if a step rule never settles, so the test fails instead of
        // hanging.
        for (; shown != coins && n < 1000; ++n) {
            shown = coinCounterStep(shown, coins);
        }
        return n;
    };
    // From 0 to 100: 10 steps of 5 reach 50, 23 steps of 2 reach 96 and 4 steps of 1 finish, 37 in
    // all.
    EXPECT_EQ(ticks(0, 100), 37);
    // The gap of 3000 shrinks by 10 steps of 200, 5 of 100 and 20 of 20 down to 100, then takes
    // the 37 steps above: 72.
    EXPECT_EQ(ticks(0, 3000), 72);
    // 12 falls to 7, then climbs 8, 9, 10.
    EXPECT_EQ(ticks(12, 10), 4);
}

TEST_F(TopBarTest, TheCoinLabelRollsTowardTheWalletEveryTwentiethOfASecond)
{
    setCoins(0);
    buildMap();
    ASSERT_EQ(bar->coinLabel->getString(), "0");
    // The wallet is changed behind the label's back; the label has to catch up through its ticks.
    PropSystem::getInstance()->coin = 100;
    std::vector<std::string> seen;
    for (int i = 0; i < 37; ++i) {
        bar->updataCoin(0.05f);
        seen.push_back(bar->coinLabel->getString());
    }
    // Entry i holds the text after i + 1 ticks, so seen[9] is the tenth step of 5 and seen[10] the
    // first step of 2.
    EXPECT_EQ(seen[0], "5");
    EXPECT_EQ(seen[9], "50");
    EXPECT_EQ(seen[10], "52");
    EXPECT_EQ(seen[33], "97");
    EXPECT_EQ(seen[36], "100");

    // Scheduled: 37 ticks of 0.05 s after a fall of the wallet back to 10.
    PropSystem::getInstance()->coin = 12;
    // Puts the rolled counter level with the wallet, so the roll starts at 12 and not at the 100
    // reached above.
    bar->shownCoins = 12;
    PropSystem::getInstance()->coin = 10;
    // Just over one interval, so a single tick runs: 12 to 7. The next 0.15 s brings the three
    // steps 8, 9 and 10.
    wait(0.051);
    EXPECT_EQ(bar->coinLabel->getString(), "7");
    wait(0.15);
    EXPECT_EQ(bar->coinLabel->getString(), "10");
}

TEST_F(TopBarTest, TheWeekendCountdownFollowsTheWallClock)
{
    buildMap();
    // The test supplies the label and the seconds itself, so the countdown runs whether or not the
    // built map has a weekend offer.
    bar->weekTimeLabel = engine::Label::createWithTTF("", "fonts/jianti.TTF", 26);
    bar->addChild(bar->weekTimeLabel);
    bar->weekSecondsLeft = 3661;
    bar->updata(1);
    // The clock has not been moved, yet a second is taken: a tick costs at least one. After a jump
    // it costs the clock's difference, 3660 - 100 = 3560, with no extra second on top.
    EXPECT_EQ(bar->weekSecondsLeft, 3660);
    EXPECT_EQ(bar->weekTimeLabel->getString(), "01:01:00");

    // Away for 100 s: the next tick takes them all.
    platform::Clock::setNow(platform::Clock::now() + 100);
    bar->updata(1);
    EXPECT_EQ(bar->weekSecondsLeft, 3560);
    // A clock set back never adds time.
    platform::Clock::setNow(platform::Clock::now() - 5000);
    bar->updata(1);
    EXPECT_EQ(bar->weekSecondsLeft, 3559);
    // Never below zero; at zero the label keeps 00:00:00.
    platform::Clock::setNow(platform::Clock::now() + 9000);
    bar->updata(1);
    EXPECT_EQ(bar->weekSecondsLeft, 0);
    EXPECT_EQ(bar->weekTimeLabel->getString(), "00:00:00");
    // A marker text: if the tick at zero still wrote to the label, "x" would be replaced.
    bar->weekTimeLabel->setString("x");
    bar->updata(1);
    EXPECT_EQ(bar->weekTimeLabel->getString(), "x");
}

TEST_F(TopBarTest, TheVideoSpinIsReadyAfter3000Seconds)
{
    // Records today's spin day, so the new-day rule, which makes both spins ready, stays out of
    // this test.
    TimeManager::instance->saveSpinDay();
    buildMap();
    engine::Node* badge = bar->spinButton->getChildByName("spintishi");
    engine::Node* strip = bar->spinCountdownLabel->getParent();
    int now = TimeManager::instance->getCurrentTime();

    bar->freeSpinReady = false;
    bar->videoSpinReady = false;
    // Exactly 3000 s have passed, so nothing is left to wait, but the spin is not ready yet: it
    // takes one second more.
    bar->spinTime = now - 3000;
    bar->updateSpinTime(1);
    EXPECT_EQ(bar->spinCountdownLabel->getString(), "00:00");
    EXPECT_TRUE(strip->isVisible());
    EXPECT_FALSE(badge->isVisible());
    EXPECT_FALSE(bar->videoSpinReady);

    platform::Clock::setNow(platform::Clock::now() + 1);
    bar->updateSpinTime(1);
    EXPECT_TRUE(bar->videoSpinReady);
    EXPECT_FALSE(strip->isVisible());
    // The badge lags by one tick. The call that makes the spin ready still leaves it hidden, and
    // the next call shows it.
    EXPECT_FALSE(badge->isVisible());
    bar->updateSpinTime(1);
    EXPECT_TRUE(badge->isVisible());

    // Mid-wait, and a "SpinTime" ahead of the clock: at most 50:00 to wait.
    now = TimeManager::instance->getCurrentTime();
    for (auto [taken, shown] : {std::pair{now - 61, "48:59"}, std::pair{now + 500, "50:00"}}) {
        bar->videoSpinReady = false;
        bar->spinTime = taken;
        bar->updateSpinTime(1);
        EXPECT_EQ(bar->spinCountdownLabel->getString(), shown);
    }
}

TEST_F(TopBarTest, ANewDayMakesBothSpinsReadyAndTheBadgeFollows)
{
    TimeManager::instance->saveSpinDay();
    buildMap();
    engine::Node* badge = bar->spinButton->getChildByName("spintishi");
    bar->freeSpinReady = false;
    bar->videoSpinReady = false;
    // A spin taken right now leaves the whole wait ahead, so the first tick can find nothing
    // ready.
    bar->spinTime = TimeManager::instance->getCurrentTime();
    bar->updateSpinTime(1);
    ASSERT_FALSE(badge->isVisible());

    platform::Clock::setNow(platform::Clock::parse("2026-03-03 00:00:01"));
    // The scheduler runs the tick here, which also proves that updateSpinTime() is scheduled. The
    // second wait is for the badge, one tick behind the flags.
    wait(1.0);
    EXPECT_TRUE(bar->freeSpinReady);
    EXPECT_TRUE(bar->videoSpinReady);
    wait(1.0);
    EXPECT_TRUE(badge->isVisible());
}

// With the height fixed at 1280, a 540 wide frame gives a 540 wide design area, so the panels
// scale by 540 / 720 = 0.75. The 10 unit gaps to the edges do not scale with them. A notch lowers
// the panels by 60, from a top edge of 1270 to 1210.
TEST_F(TopBarTest, PanelsKeepTheirGapsOnNarrowAndNotchedScreens)
{
    struct Case {
        float width;
        bool notch;
        float scale;
    };
    for (const Case c : {Case{720, false, 1.0f}, Case{540, false, 0.75f}, Case{540, true, 0.75f}}) {
        SCOPED_TRACE(testing::Message() << c.width << (c.notch ? " notched" : ""));
        auto* view = engine::GLView::createWithFrameSize("test", engine::Size(c.width, 1280));
        view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FIXED_HEIGHT);
        // The view and the notch have to be in place before buildMap(), as the layout is checked
        // with no tick in between.
        director()->setOpenGLView(view);
        configure([&](platform::JavaSideConfig& j) { j.notch = c.notch; });
        buildMap();
        const float lowered = c.notch ? 60.0f : 0.0f;
        EXPECT_FLOAT_EQ(bar->lifePanel->getScale(), c.scale);
        EXPECT_FLOAT_EQ(bar->coinPanel->getScale(), c.scale);

        // Outer edges in world space: the coin "+" on the right, the heart on the left.
        const engine::Rect plus = bar->coinPlusButton->getBoundingBox();
        // The button's box is in the panel's own space; converting to world space brings in the
        // panel's position and scale.
        const Vec2 plusRight = bar->coinPanel->convertToWorldSpace(Vec2(plus.getMaxX(), 0));
        EXPECT_NEAR(plusRight.x, c.width - 10, 0.01);
        const engine::Rect coinBox = bar->coinPanel->getBoundingBox();
        EXPECT_NEAR(coinBox.getMaxY(), 1280 - 10 - lowered, 0.01);
        const engine::Rect lifeBox = bar->lifePanel->getBoundingBox();
        const Vec2 heartLeft = bar->lifePanel->convertToWorldSpace(bar->heartSprite->getBoundingBox().origin);
        EXPECT_NEAR(heartLeft.x, 10, 0.01);
        EXPECT_NEAR(lifeBox.getMaxY(), 1280 - 10 - lowered, 0.01);
    }
    // Drops the last case's view, so its narrow size does not stay with the director.
    director()->setOpenGLView(nullptr);
}

TEST_F(TopBarTest, ThePlusButtonsOpenTheLivesPopupAndTheShop)
{
    setLives(2);
    buildMap();
    livesState(true, 100);
    tap(bar->lifePlusButton);
    EXPECT_NE(dynamic_cast<LifeLayer*>(map->getChildByTag(LevelScene::kTagLives)), nullptr);
    EXPECT_TRUE(LevelScene::popLayer);
    // With lives left, the "+" opens the pop-up without asking about "pay_estimate", so the count
    // stays at the two questions from building the map.
    EXPECT_EQ(payQuestions(), 2u); // the column's and the bar's only

    // While it is up the coin "+" does nothing; then it opens the shop.
    tap(bar->coinPlusButton);
    EXPECT_EQ(map->getChildByTag(LevelScene::kTagShop), nullptr);
    map->removeChildByTag(LevelScene::kTagLives);
    // The test closes the pop-up by hand, so it clears the flag along with the node before trying
    // the coin "+" again.
    LevelScene::popLayer = false;
    tap(bar->coinPlusButton);
    EXPECT_NE(dynamic_cast<ShopLayer*>(map->getChildByTag(LevelScene::kTagShop)), nullptr);
    EXPECT_TRUE(LevelScene::popLayer);
}

TEST_F(TopBarTest, WithNoLifeThePlusWaitsForPayEstimateAtOnceLaterOrNever)
{
    // AtOnce answers inside the tap, Later holds the answer until answer() is called, and Never
    // has no value for the switch, so even answer() brings no result.
    enum class When { AtOnce, Later, Never };
    struct Case {
        When when;
        int answer;
        bool pack; // the life pack, else the lives pop-up
    };
    const Case cases[] = {{When::AtOnce, 1, true}, {When::AtOnce, 0, false}, {When::Later, 1, true},
                          {When::Later, 0, false}, {When::Never, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.when) << " answering " << c.answer);
        // The flag is static and earlier cases end with it set, so it would carry over into this
        // map.
        LevelScene::popLayer = false;
        configure([&](platform::JavaSideConfig& j) {
            j.delivery = c.when == When::AtOnce ? platform::DeliveryMode::Immediate : platform::DeliveryMode::Manual;
            j.switches["pay_estimate"] = c.when == When::Never ? std::nullopt : std::optional<int>(c.answer);
        });
        // Having no life is what makes the "+" ask "pay_estimate" before it opens anything.
        setLives(0);
        buildMap(10);
        livesState(true, 100);
        // Delivers the questions from the build first, so that the later answer() concerns the
        // tap's question alone.
        answer(); // the column's and the bar's questions
        tap(bar->lifePlusButton);
        if (c.when != When::AtOnce) {
            // Waiting: the map's buttons stay usable and a second tap asks nothing.
            EXPECT_FALSE(LevelScene::popLayer);
            EXPECT_EQ(map->getChildByTag(LevelScene::kTagLives), nullptr);
            tap(bar->lifePlusButton);
            // Two questions from the build and one from the first tap; a fourth would mean the
            // second tap had asked again.
            EXPECT_EQ(payQuestions(), 3u);
            EXPECT_EQ(bar->pendingSwitchAction, LevelScene::kPayLives);
            answer();
        }
        // The pack and the lives pop-up share this tag, so the type check below is what tells them
        // apart.
        engine::Node* opened = map->getChildByTag(LevelScene::kTagLives);
        if (c.when == When::Never) {
            EXPECT_EQ(opened, nullptr);
            EXPECT_FALSE(LevelScene::popLayer);
            // An unanswered question must not lock the map: the coin "+" still opens the shop.
            tap(bar->coinPlusButton);
            EXPECT_NE(map->getChildByTag(LevelScene::kTagShop), nullptr);
            continue;
        }
        EXPECT_EQ(bar->pendingSwitchAction, LevelScene::kPayNone);
        EXPECT_TRUE(LevelScene::popLayer);
        if (c.pack) {
            EXPECT_NE(dynamic_cast<LibaoLayer*>(opened), nullptr);
        } else {
            EXPECT_NE(dynamic_cast<LifeLayer*>(opened), nullptr);
            // An answer of 0 also hides both pack buttons on the map, not just the life pack.
            EXPECT_FALSE(child("super_btn")->isVisible());
            EXPECT_FALSE(child("special_btn")->isVisible());
        }
    }
}

// Another pop-up is recognised in two ways, by the flag and by a node under a pop-up tag, and
// either one must be enough to discard the late answer. The two halves test one each.
TEST_F(TopBarTest, ALateAnswerOpensNothingOverAPopupOpenedMeanwhile)
{
    setLives(0);
    buildMap(10);
    livesState(true, 100);
    answer();
    tap(bar->lifePlusButton);
    // The daily reward opens while the answer is on its way.
    LevelScene::popLayer = true;
    map->addChild(BaseLayer::create(), LevelScene::kPopupZ, LevelScene::kTagDaily);
    // Has to exist before answer(), since the message is logged while the answer is handled.
    platform::LogCapture log;
    answer();
    EXPECT_EQ(map->getChildByTag(LevelScene::kTagLives), nullptr);
    EXPECT_TRUE(log.contains("after another pop-up opened"));
    // The video gift opens without the flag: it counts too.
    map->removeChildByTag(LevelScene::kTagDaily);
    LevelScene::popLayer = false;
    tap(bar->lifePlusButton);
    // The flag stays false here, so the node alone has to stop the life pack. The flag must also
    // still be false afterwards, as nothing was opened.
    map->addChild(BaseLayer::create(), LevelScene::kPopupZ, LevelScene::kTagShop);
    answer();
    EXPECT_EQ(map->getChildByTag(LevelScene::kTagLives), nullptr);
    EXPECT_FALSE(LevelScene::popLayer);
    // Answered, the "+" asks again once the gift is gone.
    map->removeChildByTag(LevelScene::kTagShop);
    // From here the answer arrives within the tap, so the pack can be checked right after it.
    answerAtOnce();
    tap(bar->lifePlusButton);
    EXPECT_NE(dynamic_cast<LibaoLayer*>(map->getChildByTag(LevelScene::kTagLives)), nullptr);
}

TEST_F(TopBarTest, PayEstimateOffHidesTheCoinPlusAndThePacksButNotTheCoinPanel)
{
    // At once, the answer arrives while the map is still being built; later, it reaches a finished
    // map. Both must end in the same look.
    for (bool atOnce : {true, false}) {
        SCOPED_TRACE(atOnce ? "at once" : "later");
        configure([&](platform::JavaSideConfig& j) {
            j.delivery = atOnce ? platform::DeliveryMode::Immediate : platform::DeliveryMode::Manual;
            j.switches["pay_estimate"] = 0;
        });
        buildMap(10);
        answer();
        EXPECT_FALSE(bar->coinPlusButton->isVisible());
        EXPECT_TRUE(bar->coinPanel->isVisible());
        EXPECT_FALSE(child("super_btn")->isVisible());
        EXPECT_FALSE(child("special_btn")->isVisible());
        // The questions asked while building carry no action to run, so none may be left waiting.
        EXPECT_EQ(bar->pendingSwitchAction, LevelScene::kPayNone);
    }
    // Answered 1, everything stays.
    answerAtOnce();
    // The loop left the switch at 0, so it is turned on again before the next map is built.
    setSwitch("pay_estimate", 1);
    buildMap(10);
    EXPECT_TRUE(bar->coinPlusButton->isVisible());
    EXPECT_TRUE(child("super_btn")->isVisible());
}

// The video gift comes first: it needs fewer than 100 coins and a video left, opens even over a
// pop-up and leaves the flag as it was. Otherwise a pack is offered, only with no pop-up up, and
// it sets the flag: SuperLayer, or SpecialOffer once super is bought. At level 5 neither opens,
// despite few coins and five videos.
TEST_F(TopBarTest, AfterTheShopTheMapOffersTheVideoGiftOrAPackOnce)
{
    struct Case {
        const char* what;
        int level;
        int videos;
        int coins;
        bool superBought;
        bool popupUp;
        int tag; // 0: nothing opens
        bool popFlag;
    };
    const Case cases[] = {
        {"poor, a video left", 22, 1, 99, false, false, LevelScene::kTagShop, false},
        {"poor, a pop-up up: the video gift still", 22, 1, 99, false, true, LevelScene::kTagShop, true},
        {"100 coins", 22, 1, 100, false, false, LevelScene::kTagOffer, true},
        {"no video left", 22, 0, 10, false, false, LevelScene::kTagOffer, true},
        {"super bought", 22, 0, 10, true, false, LevelScene::kTagOffer, true},
        {"a pop-up up", 22, 0, 10, false, true, 0, true},
        {"level 5", 5, 5, 10, false, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& store = engine::PlayerStore::getInstance();
        store.setBoolForKey("super_offer", c.superBought);
        buildMap(c.level);
        // Videos, coins and the flag are set after the build and before the gift is raised, so the
        // tick that handles it meets this row's values.
        store.setIntegerForKey("Map_Video_Num", c.videos);
        PropSystem::getInstance()->coin = c.coins;
        LevelScene::popLayer = c.popupUp;
        SDKUtil::getInstance()->giftPending = true;
        // Long enough for one tick of 0.05 s. The pending mark must be gone afterwards even when
        // nothing opens, or the offer would come again on a later tick.
        wait(0.06);
        EXPECT_FALSE(SDKUtil::getInstance()->giftPending);
        engine::Node* opened = c.tag ? map->getChildByTag(c.tag) : nullptr;
        if (c.tag == LevelScene::kTagShop) {
            EXPECT_NE(dynamic_cast<WatchVideo*>(opened), nullptr);
        } else if (c.tag == LevelScene::kTagOffer) {
            EXPECT_TRUE(c.superBought ? dynamic_cast<SpecialOffer*>(opened) != nullptr
                                      : dynamic_cast<SuperLayer*>(opened) != nullptr);
        } else {
            EXPECT_EQ(map->getChildByTag(LevelScene::kTagShop), nullptr);
            EXPECT_EQ(map->getChildByTag(LevelScene::kTagOffer), nullptr);
        }
        EXPECT_EQ(LevelScene::popLayer, c.popFlag);
        // Static, so a pack's flag would otherwise still be set while the next map is built.
        LevelScene::popLayer = false;
    }
}

} // namespace
