// The carnival's pop-ups: the mission-won pop-up (what it records when it is
// built, its opening gating both buttons, the double video and Next), the quit
// confirmation (its slide in, quit and stay) and the locked notice, on narrow
// and wide windows and with broken layouts.
#include "support/CarnivalPopupFixture.h"

#include "app/SDKUtil.h"
#include "carnival/CarnivalExitLayer.h"
#include "carnival/CarnivalUnlock.h"
#include "carnival/CarnivalWinLayer.h"
#include "engine/scene/Sprite.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using platform::JavaSide;

// The opening ends at frame 140 of 60 a second.
constexpr double kOpening = 140.0 / 60;

// A win is recorded while the pop-up is built, so these tests set the mission first, build through
// win(), and then read the store and the journal of Java calls. answer() lets the Java side's
// replies in and wait() runs the opening. Taps count once the opening has reached frame 140.
class CarnivalWinTest : public CarnivalPopupTest {
protected:
    // The pop-up of won mission `mission` on the board at z 500.
    CarnivalWinLayer* win(int mission)
    {
        // The mission has to be set before create(), because the coins, the path and the finish
        // report are made during the build from this value.
        Carnival::g_curLevel = mission;
        CarnivalWinLayer* w = CarnivalWinLayer::create();
        // A broken layout makes create() give null. The null is passed on unadded, so that a test
        // can check for it.
        if (w) {
            board->addChild(w, 500);
        }
        return w;
    }
    // This is the count in memory. Tests compare it with onDiskInt("coin"), which shows whether
    // the same count has also been flushed.
    static int coins() { return PropSystem::getInstance()->coin; }
    // The Java calls among `names`, in order.
    static std::vector<std::string> order(const std::vector<std::string>& names)
    {
        std::vector<std::string> out;
        for (const platform::JournalEntry& e : JavaSide::journal()) {
            // Entries flagged as deliveries are left out, so a reply sharing a name with a call
            // does not disturb the order.
            if (!e.delivery && std::find(names.begin(), names.end(), e.name) != names.end()) {
                out.push_back(e.name);
            }
        }
        return out;
    }
    static int diamonds(CarnivalWinLayer* w)
    {
        int n = 0;
        // Looks at the root's direct children. A child that is not a sprite casts to null and the
        // && stops there, adding 0; a sprite with the diamond picture adds 1.
        for (engine::Node* c : w->root->getChildren()) {
            auto* s = dynamic_cast<engine::Sprite*>(c);
            n += s && s->getPictureName() == CarnivalWinLayer::kDiamond;
        }
        return n;
    }
    // The shared layout with its timeline at `fps` a second over `duration`
    // frames, or without a timeline when duration is negative.
    static std::string winLayoutWith(int fps, int duration)
    {
        // Starting from the pack's own layout keeps all its nodes, so the pop-up still finds its
        // buttons and just the timeline differs.
        nlohmann::json layout = nlohmann::json::parse(packFile("csb/win_layer.csb"));
        if (duration < 0) {
            layout.erase("timeline");
        } else {
            layout["timeline"]["fps"] = fps;
            layout["timeline"]["duration"] = duration;
            // With tracks and events emptied, the moment the buttons wake can depend on nothing in
            // the timeline but its rate and its length.
            layout["timeline"]["tracks"] = nlohmann::json::array();
            layout["timeline"]["events"] = nlohmann::json::array();
        }
        return layout.dump();
    }
};

// ---------------------------------------------------------------- records at build

TEST_F(CarnivalWinTest, TheWinPaysTwoCoinsAndMovesThePathOnInOneFlush)
{
    // Mission 8 moves the path to 9: all eight passed.
    for (const int mission : {1, 4, 8}) {
        SCOPED_TRACE(mission);
        restart();
        stored("coin", 10);
        stored("carnival-level", mission);
        // The instance is dropped after the store is written, so that the next one starts from the
        // 10 coins just stored and not from an older count.
        PropSystem::resetInstance();
        // Cleared last in the set-up, so the counts below cover the build of the pop-up alone.
        JavaSide::clearJournal();
        CarnivalWinLayer* w = win(mission);
        ASSERT_NE(w, nullptr);
        // Both are on disk with no further flush.
        EXPECT_EQ(onDiskInt("coin"), 12);
        EXPECT_EQ(onDiskInt("carnival-level"), mission + 1);
        EXPECT_EQ(coins(), 12);
        EXPECT_TRUE(Carnival::m_playNext) << "the next start is free";
        EXPECT_TRUE(Carnival::m_isPlay);
        EXPECT_EQ(w->rewardNum->getString(), "x2");

        // Asserted rather than expected, because the next lines read element 0 and an empty list
        // must stop the test first.
        ASSERT_EQ(calls("UMSaveProps").size(), 1u);
        EXPECT_EQ(calls("UMSaveProps")[0].text(0), "[{\"propsId\":\"coin\",\"propsLeft\":12}]");
        EXPECT_EQ(calls("UMSaveProps")[0].text(1), "stage");
        ASSERT_EQ(calls("UMFinishLevel").size(), 1u);
        EXPECT_EQ(calls("UMFinishLevel")[0].text(0), "carnival");
        EXPECT_EQ(calls("UMFinishLevel")[0].integer(1), mission);
        // The coins are reported first, then the switch for the double is asked, and the finished
        // level comes last.
        EXPECT_EQ(order({"UMSaveProps", "isOpen", "UMFinishLevel"}),
                  (std::vector<std::string>{"UMSaveProps", "isOpen", "UMFinishLevel"}));
        // A pop-up of the board, not of the map: no tag, no pop-in.
        EXPECT_EQ(w->getTag(), engine::Node::INVALID_TAG);
        EXPECT_FALSE(LevelScene::popLayer);
        EXPECT_FLOAT_EQ(w->root->getScale(), 1);
        EXPECT_EQ(w->root->getOpacity(), 255);
    }
}

// The records come before the layout is loaded, so a broken layout costs the player nothing: with
// 30 coins and mission 6, the store holds 32 and path value 7 although create() gives null.
TEST_F(CarnivalWinTest, WithoutItsLayoutOrNextThePopUpStillRecordsTheWinAndGivesNull)
{
    nlohmann::json noNext = nlohmann::json::parse(packFile("csb/win_layer.csb"));
    auto& children = noNext["root"]["children"];
    for (auto it = children.begin(); it != children.end(); ++it) {
        if ((*it)["name"] == "btnNext") {
            // erase() invalidates the iterator, so the loop has to end here and not step on.
            children.erase(it);
            break;
        }
    }
    struct Row {
        const char* what;
        std::map<std::string, std::string> pack;
        const char* logged;
    };
    const Row rows[] = {
        {"no layout", {}, "cannot load csb/win_layer.csb"},
        {"no Next", {{"csb/win_layer.csb", noNext.dump()}}, "has no node \"btnNext\""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        restart();
        stored("coin", 30);
        PropSystem::resetInstance();
        // The pack is swapped before win(), since the layout is read during create(). An empty map
        // leaves no layout to load.
        usePack(r.pack);
        JavaSide::clearJournal();
        platform::LogCapture cap;
        EXPECT_EQ(win(6), nullptr);
        EXPECT_TRUE(cap.contains(r.logged));
        EXPECT_EQ(onDiskInt("coin"), 32);
        EXPECT_EQ(onDiskInt("carnival-level"), 7);
        EXPECT_TRUE(Carnival::m_playNext);
        ASSERT_EQ(calls("UMFinishLevel").size(), 1u);
        EXPECT_EQ(calls("UMFinishLevel")[0].integer(1), 6);
        EXPECT_TRUE(calls("isOpen").empty()) << "no double without a pop-up";
    }
}

// Mission 12 would put 13 on the path. The stored value is 9 instead, the same as after mission 8,
// and the pop-up is still built.
TEST_F(CarnivalWinTest, AMissionOffThePathStoresAPathValueAndSaysSo)
{
    platform::LogCapture cap;
    ASSERT_NE(win(12), nullptr);
    EXPECT_EQ(onDiskInt("carnival-level"), 9);
    EXPECT_TRUE(cap.contains("mission 12 is off the path"));
}

TEST_F(CarnivalWinTest, TheRootIsCentredAndScaledDownOnANarrowWindowOnly)
{
    for (const float width : {600.f, 720.f, 900.f}) {
        SCOPED_TRACE(width);
        restart();
        useWidth(width);
        CarnivalWinLayer* w = win(2);
        ASSERT_NE(w, nullptr);
        EXPECT_FLOAT_EQ(window().width, width);
        // The layout is 720 wide. A window of 600 scales it by 600 / 720, about 0.83, while 900
        // keeps scale 1 and just moves the centre to 450.
        EXPECT_FLOAT_EQ(w->root->getScale(), width < 720 ? width / 720 : 1);
        EXPECT_EQ(w->root->getPosition(), windowOrigin() + engine::Vec2(width / 2, 640));
    }
}

// ---------------------------------------------------------------- the opening

TEST_F(CarnivalWinTest, NeitherButtonTakesATapBeforeFrame140)
{
    CarnivalWinLayer* w = win(3);
    ASSERT_NE(w, nullptr);
    answer(); // the double is offered at once
    ASSERT_TRUE(w->btnDouble->isVisible());
    // Each tap takes two frames.
    wait(kOpening - 0.25);
    // Shown but not yet awake: a tap that got through would ask for a video, and one on Next would
    // play the cover's sound.
    tap(w->btnDouble);
    tap(w->btnNext);
    EXPECT_TRUE(calls("showExcitation").empty());
    EXPECT_EQ(sounds("music/guochang.mp3"), 0);
    EXPECT_FALSE(w->btnNext->isTouchEnabled());
    EXPECT_FALSE(w->btnDouble->isTouchEnabled());
    // The first wait ends at about 2.08 s and this one adds 0.2, which is 2.28 and still short of
    // 2.33. The four frames of the two taps carry the time past the opening, so removing a tap
    // would need a longer wait here.
    wait(0.2);
    EXPECT_TRUE(live(w->btnNext));
    EXPECT_TRUE(live(w->btnDouble));
}

// The wake comes at frame 140 divided by the layout's rate, so 30 a second gives 4.67 s. An
// opening that stops sooner wakes the buttons at its own end, 85 / 60 = 1.42 s, and without any
// length they are awake from the start. Otherwise a short layout would leave the player stuck.
TEST_F(CarnivalWinTest, TheButtonsWakeAtFrame140AtTheLayoutsRateOrWhenAShorterOpeningEnds)
{
    struct Row {
        const char* what;
        int fps, duration; // duration -1: no timeline at all
        double wakesAt;    // seconds
        bool logged;
    };
    const Row rows[] = {
        {"the pack's layout, 60 a second", 60, 140, 140.0 / 60, false},
        {"a longer opening still wakes them at 140", 60, 200, 140.0 / 60, false},
        {"30 a second", 30, 140, 140.0 / 30, false},
        {"an opening that stops at 85", 60, 85, 85.0 / 60, true},
        {"a timeline of frame 0 only", 60, 0, 0, true},
        {"no timeline", 60, -1, 0, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        restart();
        usePack({{"csb/win_layer.csb", winLayoutWith(r.fps, r.duration)}});
        platform::LogCapture cap;
        CarnivalWinLayer* w = win(3);
        ASSERT_NE(w, nullptr);
        answer();
        // With a wake time of 0 there is no earlier moment to check, so these rows go straight to
        // the live buttons.
        if (r.wakesAt > 0) {
            // The two waits bracket the wake: asleep 0.05 s before it and awake 0.05 s after it.
            wait(r.wakesAt - 0.05);
            EXPECT_FALSE(w->btnNext->isTouchEnabled());
            EXPECT_FALSE(w->btnDouble->isTouchEnabled());
            wait(0.1);
        }
        EXPECT_TRUE(live(w->btnNext));
        EXPECT_TRUE(live(w->btnDouble));
        // The line is logged when the opening ends before frame 140, and must be absent when it
        // reaches that frame, as with 140 and 200.
        EXPECT_EQ(cap.contains("the buttons wake there"), r.logged);
    }
}

// ---------------------------------------------------------------- the double

TEST_F(CarnivalWinTest, TheDoublePaysFourCoinsOnceAndTheDiamondsCountToSix)
{
    // The coins go 10, then 12 with the win, then 16 with the video. The label counts this
    // mission's reward apart from that, from x2 to x6.
    stored("coin", 10);
    PropSystem::resetInstance();
    CarnivalWinLayer* w = win(5);
    ASSERT_NE(w, nullptr);
    answer();
    wait(kOpening + 0.1);
    ASSERT_TRUE(live(w->btnDouble));

    tap(w->btnDouble);
    EXPECT_FALSE(w->btnDouble->isVisible()) << "the offer is taken once";
    // Tapping the hidden button must not ask for a second video, which the single showExcitation
    // call below confirms.
    tap(w->btnDouble);
    ASSERT_EQ(calls("showExcitation").size(), 1u);
    EXPECT_EQ(calls("showExcitation")[0].text(0), "videoCarnivalWin");
    // Asking for the video pays nothing; the four coins wait for its result.
    EXPECT_EQ(coins(), 12);

    // Drops the win's own UMSaveProps call, so the one counted below belongs to the video's
    // result.
    JavaSide::clearJournal();
    answer(1.0); // the video's result
    EXPECT_EQ(coins(), 16);
    EXPECT_EQ(onDiskInt("coin"), 16) << "flushed at the result";
    EXPECT_EQ(onDiskInt("carnival-level"), 6);
    ASSERT_EQ(calls("UMSaveProps").size(), 1u);
    EXPECT_EQ(calls("UMSaveProps")[0].text(0), "[{\"propsId\":\"coin\",\"propsLeft\":16}]");
    // The video's coins are reported as "reward", whereas those of the win itself went out as
    // "stage".
    EXPECT_EQ(calls("UMSaveProps")[0].text(1), "reward");
    EXPECT_EQ(sounds("music/get_coin.mp3"), 1);
    EXPECT_EQ(diamonds(w), 4);
    // The coins are paid in full at once, but the label stays at x2 and rises by one for each
    // diamond that lands. Leaving before the last one lands therefore loses no coins.
    EXPECT_EQ(w->shownCount, 2);
    EXPECT_EQ(w->rewardNum->getString(), "x2");

    // Diamond i lands 0.1 + 0.3 i + 1.0 s after the result.
    wait(1.1 + 0.05);
    EXPECT_EQ(w->rewardNum->getString(), "x3");
    EXPECT_EQ(diamonds(w), 3) << "a landed diamond goes";
    // Diamonds 1 to 3 land at 1.4, 1.7 and 2.0 s, and the checks fall 0.05 s after each.
    for (const char* shown : {"x4", "x5", "x6"}) {
        wait(0.3);
        EXPECT_EQ(w->rewardNum->getString(), shown);
    }
    EXPECT_EQ(diamonds(w), 0);
    // One more second shows that no further step follows the fourth diamond.
    wait(1.0);
    EXPECT_EQ(w->rewardNum->getString(), "x6");
    EXPECT_EQ(coins(), 16);
}

// A result pays when this pop-up asked for the video itself and has not been paid yet. A matching
// place is not enough, as the requests made here directly through SDKUtil show.
TEST_F(CarnivalWinTest, ForeignAndRepeatedVideoResultsPayNothing)
{
    CarnivalWinLayer* w = win(2);
    ASSERT_NE(w, nullptr);
    answer();
    // Another screen's video, and this place's video asked by someone else.
    SDKUtil::playVideo(SDKUtil::videoCarnivalRetry);
    answer(1.0);
    SDKUtil::playVideo(SDKUtil::videoCarnivalWin);
    answer(1.0);
    // These 2 coins are the win's own, so neither of the two results has added anything.
    EXPECT_EQ(coins(), 2);

    wait(kOpening + 3.1); // past the curtains too
    tap(w->btnDouble);
    answer(1.0);
    EXPECT_EQ(coins(), 6);
    // The same result again, and again with the place as if asked anew.
    JavaSide::schedule("VideoCallBack", nlohmann::json::array({1, 0}));
    answer();
    // Setting the place by hand makes the late result look like a fresh one for this pop-up. It
    // still pays nothing, since the pop-up's own request is already used up.
    SDKUtil::getInstance()->videoType = SDKUtil::videoCarnivalWin;
    JavaSide::schedule("VideoCallBack", nlohmann::json::array({1, 0}));
    answer();
    EXPECT_EQ(coins(), 6);
    EXPECT_EQ(onDiskInt("coin"), 6);
    EXPECT_EQ(sounds("music/get_coin.mp3"), 1);
}

// The double needs a build with ads, the switch on and a video ready. Each row takes one of them
// away. Without ads the switch is not even asked for, hence 0 calls; the other rows ask once.
TEST_F(CarnivalWinTest, TheDoubleIsHiddenWithoutAdsSwitchOrVideo)
{
    struct Row {
        const char* what;
        bool includeAd;
        int switchValue;
        bool videoReady;
        size_t asked;
    };
    const Row rows[] = {
        {"a build without ads", false, 1, true, 0},
        {"the switch off", true, 0, true, 1},
        {"no video ready", true, 1, false, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        restart();
        platform::JavaSideConfig config;
        config.includeAd = r.includeAd;
        config.switches["incentive_ad"] = r.switchValue;
        config.video.ready = r.videoReady;
        // The configuration has to be in place before win(), because the switch is asked for
        // during the build.
        JavaSide::setConfig(config);
        CarnivalWinLayer* w = win(4);
        ASSERT_NE(w, nullptr);
        answer();
        wait(kOpening + 0.1);
        EXPECT_FALSE(w->btnDouble->isVisible());
        // Next must not depend on the double, or a player without ads could not leave the pop-up.
        EXPECT_TRUE(live(w->btnNext));
        EXPECT_EQ(calls("isOpen").size(), r.asked);
        EXPECT_EQ(coins(), 2) << "the mission's coins stand";
    }
}

// switchWork() returns true when it takes an answer. It refuses another switch's name, and also a
// second answer to a question already settled.
TEST_F(CarnivalWinTest, OtherSwitchesAndUnaskedAnswersChangeNothing)
{
    platform::JavaSideConfig config;
    // With no reply from the Java side the question stays open, so the test can give the answers
    // itself by calling switchWork().
    config.switches["incentive_ad"] = std::nullopt; // never answered
    JavaSide::setConfig(config);
    CarnivalWinLayer* w = win(4);
    ASSERT_NE(w, nullptr);
    answer();
    ASSERT_TRUE(w->btnDouble->isVisible()) << "laid out visible, waiting for the answer";
    EXPECT_FALSE(w->switchWork("pay_estimate", 1));
    EXPECT_TRUE(w->btnDouble->isVisible());
    EXPECT_TRUE(w->switchWork("incentive_ad", 0));
    EXPECT_FALSE(w->btnDouble->isVisible());
    platform::LogCapture cap;
    // A late "on" must not bring back a double that has been hidden.
    EXPECT_FALSE(w->switchWork("incentive_ad", 1)) << "answered already";
    EXPECT_FALSE(w->btnDouble->isVisible());
    EXPECT_TRUE(cap.contains("not asked for"));
}

// ---------------------------------------------------------------- Next

TEST_F(CarnivalWinTest, NextLeavesOnceForANewHubWithTheWinsInterstitial)
{
    stored("maxlevel", 10);
    CarnivalWinLayer* w = win(3);
    ASSERT_NE(w, nullptr);
    answer();
    wait(kOpening + 0.1);
    tap(w->btnNext);
    EXPECT_FALSE(w->btnNext->isTouchEnabled()) << "off at the first tap";
    // The first tap on Next also turns the double off, so no video can be asked for while the
    // scene is leaving.
    EXPECT_FALSE(w->btnDouble->isTouchEnabled());
    tap(w->btnNext);
    EXPECT_EQ(sounds("music/guochang.mp3"), 1) << "one cover";
    EXPECT_EQ(sounds("music/click.mp3"), 2) << "the button's click and the leave's";
    EXPECT_TRUE(calls("showInterstitial").empty()) << "asked once the cover has closed";
    // Long enough for the cover to close, which is when the scene changes and the interstitial is
    // asked for.
    wait(1.0);
    EXPECT_TRUE(running<Carnival>());
    EXPECT_EQ(calls("showInterstitial").size(), 1u);
    // Next leads to the hub and starts no mission by itself.
    EXPECT_TRUE(calls("UMStartLevel").empty());
    // Mission 3 already moved the path to 4 at the build; leaving must not move it a second time.
    EXPECT_EQ(onDiskInt("carnival-level"), 4);
}

// ---------------------------------------------------------------- quit confirmation

class CarnivalExitTest : public CarnivalPopupTest {
protected:
    // Gives null when the layout is broken, and then adds nothing to the board.
    CarnivalExitLayer* open()
    {
        CarnivalExitLayer* e = CarnivalExitLayer::create();
        if (e) {
            board->addChild(e, 100);
        }
        return e;
    }
    // Where the slide puts the frame's x, t seconds in: the two moves
    // (width + 30 in 0.3 s, -30 in 0.1 s) under one ease out of rate 1.5.
    static float slideX(float rest, float width, double t)
    {
        // The ease bends the time of both moves together: the elapsed share is raised to 1 / 1.5
        // and scaled back to 0.4 s. At t = 0.3 the share 0.75 becomes about 0.83, so inner is
        // about 0.33. The min() holds the frame at rest after 0.4 s.
        const double inner = 0.4 * std::pow(std::min(t / 0.4, 1.0), 1 / 1.5);
        // The first move carries the frame 30 past its rest and the second brings it back. At
        // inner 0.33 the first is complete and the second has undone about 9, leaving the frame
        // about 21 right of rest.
        const double first = std::min(inner, 0.3) / 0.3 * (width + 30);
        const double back = std::max(inner - 0.3, 0.0) / 0.1 * 30;
        return static_cast<float>(rest - width + first - back);
    }
};

// Rest x is half of what the window has beyond 720, so 900 gives 90, and the slide starts one
// window width left of that, at -810. At 600 the frame is scaled instead and rests at x 0, y 720 -
// 600 = 120.
TEST_F(CarnivalExitTest, TheFrameSlidesInFromTheLeftUnderOneEase)
{
    struct Row {
        float width;
        float restX, restY, scale;
    };
    // A narrow window keeps the frame at y = 720 - width.
    const Row rows[] = {{600, 0, 120, 600.f / 720}, {720, 0, 0, 1}, {900, 90, 0, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.width);
        restart();
        useWidth(r.width);
        // Frames of 0.01 s make the 0.01 s margins of the checks below one frame on either side.
        director()->setAnimationInterval(0.01);
        CarnivalExitLayer* e = open();
        ASSERT_NE(e, nullptr);
        EXPECT_FLOAT_EQ(e->root->getScale(), r.scale);
        EXPECT_FLOAT_EQ(e->root->getPositionY(), r.restY);
        EXPECT_FLOAT_EQ(e->root->getPositionX(), r.restX - r.width);
        // 0.3 s in, the eased time is past the first move: on the way back.
        wait(0.3);
        const float x = e->root->getPositionX();
        // On the way back x falls as time passes, so the later time, 0.31, gives the lower bound
        // and 0.29 the upper one.
        EXPECT_GE(x, slideX(r.restX, r.width, 0.31) - 0.5f);
        EXPECT_LE(x, slideX(r.restX, r.width, 0.29) + 0.5f);
        // If each move had an ease of its own, the frame would stand at the full overshoot of 30
        // at this moment. Under the shared ease it is already near 21.
        EXPECT_LT(x, r.restX + 28) << "not at the top of the overshoot";
        wait(0.2);
        EXPECT_FLOAT_EQ(e->root->getPositionX(), r.restX);
        EXPECT_FLOAT_EQ(e->root->getPositionY(), r.restY);
    }
}

TEST_F(CarnivalExitTest, QuitTurnsItselfOffAndLeavesOnceForTheMap)
{
    CarnivalExitLayer* e = open();
    ASSERT_NE(e, nullptr);
    // The slide takes 0.4 s, so the taps meet a frame at rest.
    wait(0.5);
    tap(e->quitButton);
    EXPECT_FALSE(e->quitButton->isTouchEnabled());
    // The button went off at the first tap, so this one must add neither a click nor a second
    // cover.
    tap(e->quitButton);
    EXPECT_EQ(sounds("music/click.mp3"), 1);
    EXPECT_EQ(sounds("music/guochang.mp3"), 1);
    // The old scene keeps running under the cover and is replaced later, during the wait below.
    EXPECT_EQ(director()->getRunningScene(), scene);
    wait(1.0);
    EXPECT_TRUE(mapShown());
    EXPECT_EQ(GameScene::g_sceneType, 0) << "the map's set-up ends the run";
}

TEST_F(CarnivalExitTest, StayRemovesThePopUpAtOnceAndTheHubGoesOn)
{
    CarnivalExitLayer* e = open();
    ASSERT_NE(e, nullptr);
    wait(0.5);
    tap(e->stayButton);
    // The pop-up goes within the tap itself, with no slide out. From here on the test looks at the
    // board and no longer at the removed pop-up.
    EXPECT_TRUE(board->getChildren().empty());
    EXPECT_EQ(sounds("music/click.mp3"), 1);
    wait(1.0);
    // No cover's sound even after a second: staying must not start a leave.
    EXPECT_EQ(sounds("music/guochang.mp3"), 0);
    EXPECT_EQ(director()->getRunningScene(), scene);
    EXPECT_TRUE(Carnival::m_isPlay);
    // Opened again, it works again.
    ASSERT_NE(open(), nullptr);
}

TEST_F(CarnivalExitTest, WithoutItsLayoutOrAButtonThereIsNoPopUp)
{
    // Read before the loop, because usePack() replaces the pack that this text comes from.
    const std::string full = packFile(CarnivalExitLayer::kLayout);
    auto without = [&full](const std::string& name) {
        nlohmann::json layout = nlohmann::json::parse(full);
        auto& children = layout["root"]["children"];
        for (auto it = children.begin(); it != children.end(); ++it) {
            // The whole name has to match. "Button_1" is also the beginning of "Button_1_0", so a
            // prefix test could remove the wrong button.
            if ((*it)["name"] == name) {
                children.erase(it);
                break;
            }
        }
        return layout.dump();
    };
    struct Row {
        const char* what;
        std::map<std::string, std::string> pack;
        const char* logged;
    };
    const Row rows[] = {
        {"no layout", {}, "cannot load jiannianhua/tuichu.csb"},
        {"no quit", {{CarnivalExitLayer::kLayout, without("Button_1_0")}}, "has no node \"Button_1_0\""},
        {"no stay", {{CarnivalExitLayer::kLayout, without("Button_1")}}, "has no node \"Button_1\""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        restart();
        usePack(r.pack);
        platform::LogCapture cap;
        EXPECT_EQ(open(), nullptr);
        // The closing quote in the expected text tells the two buttons apart: a message about
        // "Button_1_0" does not contain "Button_1" followed by a quote.
        EXPECT_TRUE(cap.contains(r.logged));
        EXPECT_TRUE(board->getChildren().empty());
    }
}

// ---------------------------------------------------------------- locked notice

class CarnivalUnlockTest : public CarnivalPopupTest {};

// The card stands 50 above the centre line at 640 and shrinks with windows narrower than 720. The
// close button is placed in the card's own unscaled coordinates, so a card of 400 x 320 would put
// it at (350, 200) at any window width.
TEST_F(CarnivalUnlockTest, TheCardSitsAboveTheCentreWithItsCloseAtSevenEighthsAndFiveEighths)
{
    for (const float width : {600.f, 720.f, 900.f}) {
        SCOPED_TRACE(width);
        restart();
        useWidth(width);
        CarnivalUnlock* n = CarnivalUnlock::create();
        ASSERT_NE(n, nullptr);
        board->addChild(n, 500);
        engine::Node* card = n->closeButton->getParent();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->getPosition(), engine::Vec2(width / 2, 690));
        EXPECT_FLOAT_EQ(card->getScale(), width < 720 ? width / 720 : 1);
        const engine::Size size = card->getContentSize();
        // With an empty card the expected position below would be (0, 0), and the comparison would
        // prove nothing about the fractions.
        EXPECT_GT(size.width, 0);
        EXPECT_EQ(n->closeButton->getPosition(), engine::Vec2(size.width * 7 / 8, size.height * 5 / 8));
        // Tapped without a wait, as the notice has no opening to sit through. The tap also shows
        // that the button is reached at each of the three scales and positions.
        tap(n->closeButton);
        EXPECT_TRUE(board->getChildren().empty());
        EXPECT_EQ(sounds("music/click.mp3"), 1);
    }
}

} // namespace
