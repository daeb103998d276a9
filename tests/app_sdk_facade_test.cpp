// The platform facade: the video curtain, the "VideoCallBack" protocol, the
// switch questions and the answer slots (text, rate) with targets that may die
// first, the entry points' hand-over to the frame thread, and the analytics texts.
#include "app/SDKUtil.h"

#include "engine/scene/Director.h"
#include "engine/scene/NotificationCenter.h"
#include "engine/assets/PictureManifest.h"
#include "engine/store/PlayerStore.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "map/LevelScene.h"
#include "platform/Charset.h"
#include "platform/FrameQueue.h"
#include "platform/JavaSide.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>
#include <vector>

using platform::JavaSide;
using platform::JavaSideConfig;
using nlohmann::json;

namespace {

// A screen that asks the facade for answers and records what it gets.
class Screen : public engine::Ref {
public:
    // `mine` is the video place this screen grants for; the default no_video suits screens that do
    // not observe videos. A new Screen starts with one reference, so a single release destroys a
    // bare one.
    explicit Screen(SDKUtil::VideoType mine = SDKUtil::no_video) : mine(mine) {}
    // The observer's lambda captures `this`; left registered, it would be called on a destroyed
    // screen by a later video result.
    ~Screen() override { engine::NotificationCenter::getInstance()->removeAllObservers(this); }

    // Records name and value as one text, "removead=1" for example, so a test compares names,
    // values and order with one vector.
    bool switchWork(const std::string& name, int value)
    {
        switches.push_back(name + "=" + std::to_string(value));
        answerThread = std::this_thread::get_id();
        return value == 1;
    }
    void onText(const std::string& text) { texts.push_back(text); }
    void onRate() { ++rates; }

    // The screens' video protocol: grant only for the own place.
    void observeVideos()
    {
        engine::NotificationCenter::getInstance()->addObserver(
            this,
            [this](engine::Ref*) {
                answerThread = std::this_thread::get_id();
                // Each observing screen hears the result; the facade's current type decides whose
                // it is. The count rises before onGrant runs, because onGrant may start another
                // video and so change the type.
                if (SDKUtil::getInstance()->videoType == mine) {
                    ++grants;
                    if (onGrant) {
                        onGrant();
                    }
                }
            },
            "VideoCallBack");
    }

    SDKUtil::VideoType mine;
    std::vector<std::string> switches;
    std::vector<std::string> texts;
    int rates = 0;
    int grants = 0;
    std::function<void()> onGrant;
    // The thread of the latest switch or video answer; text and rate answers leave it alone.
    std::thread::id answerThread;
};

// A screen whose handlers are inherited.
class Popup : public Screen {};

class SdkFacadeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        director()->reset();
        // 48 frames make one second, so step(24) is half a second and the curtain's three seconds
        // are 144 frames.
        director()->setAnimationInterval(1.0 / 48);
        platform::FrameQueue::shared().clear();
        // The test's own thread plays the frame thread: answers given here can run at once, those
        // from another thread wait in the queue for a frame.
        platform::FrameQueue::shared().setFrameThread();
        JavaSide::reset();
        ASSERT_TRUE(SDKUtil::registerNatives(nullptr));
        SDKUtil::resetForTests();
        LevelScene::rewarding = false;
        // An in-memory store starts empty, so no level key from an earlier test is present.
        engine::PlayerStore::getInstance().open(":memory:");
        engine::PictureManifest::getInstance().loadFromString(R"({"pictures":{"loading.png":{"size":[64,64]}}})");
        scene = engine::Scene::create();
        director()->runWithScene(scene);
        // One frame runs so that the scene counts as running; playVideo needs a running scene for
        // its curtain.
        step();
        localsBefore = platform::Jvm::stats().localRefs;
    }
    void TearDown() override
    {
        JavaSide::reset();
        // Compared after the Java side is reset, against the count SetUp took once its own work
        // was done.
        EXPECT_EQ(platform::Jvm::stats().localRefs, localsBefore) << "an entry point leaked local references";
        director()->reset();
        platform::FrameQueue::shared().clear();
        engine::PictureManifest::getInstance().clear();
        SDKUtil::resetForTests();
        LevelScene::rewarding = false;
    }
    static engine::Director* director() { return engine::Director::getInstance(); }
    static void step(int frames = 1) { director()->stepFrames(frames); }
    static void configure(const std::function<void(JavaSideConfig&)>& edit)
    {
        JavaSideConfig c = JavaSide::config();
        edit(c);
        JavaSide::setConfig(c);
    }
    // Picks the entries of one Java method in journal order and returns their arguments as compact
    // JSON such as ["videoLife"]. The journal grows until it is cleared, so calls from earlier in
    // the test are included.
    static std::vector<std::string> calls(const std::string& method)
    {
        std::vector<std::string> out;
        for (const auto& e : JavaSide::journal()) {
            if (e.name == method) {
                out.push_back(e.args.dump());
            }
        }
        return out;
    }
    static SDKUtil* sdk() { return SDKUtil::getInstance(); }

    engine::Scene* scene = nullptr;
    size_t localsBefore = 0;
};

// ---- the curtain ---------------------------------------------------------------

TEST_F(SdkFacadeTest, CurtainCoversTheSceneForThreeSecondsAndSwallowsTouches)
{
    // A full-screen widget under the curtain counts the touches that reach it.
    auto* below = engine::ui::Layout::create();
    // It covers the whole visible area, so a touch at the centre reaches it whenever nothing above
    // takes it.
    below->setContentSize(director()->getVisibleSize());
    below->setTouchEnabled(true);
    int reached = 0;
    below->addTouchEventListener([&](engine::Ref*, engine::ui::Widget::TouchEventType t) {
        if (t == engine::ui::Widget::TouchEventType::BEGAN) {
            ++reached;
        }
    });
    scene->addChild(below, 0);

    SDKUtil::playVideo(SDKUtil::videoLife);
    auto* curtain = sdk()->curtain;
    ASSERT_NE(curtain, nullptr);
    EXPECT_EQ(curtain->getParent(), scene);
    EXPECT_EQ(curtain->getLocalZOrder(), 100);
    EXPECT_EQ(curtain->getContentSize().width, director()->getVisibleSize().width);
    EXPECT_EQ(curtain->getContentSize().height, director()->getVisibleSize().height);
    EXPECT_EQ(curtain->getBackGroundColorType(), engine::ui::Layout::BackGroundColorType::SOLID);
    EXPECT_EQ(curtain->getBackGroundColorOpacity(), 100);
    EXPECT_TRUE(curtain->isTouchEnabled());
    EXPECT_TRUE(LevelScene::rewarding);
    EXPECT_EQ(sdk()->videoType, SDKUtil::videoLife);
    EXPECT_EQ(calls("showExcitation"), std::vector<std::string>{R"(["videoLife"])"});

    engine::Sprite* spinner = nullptr;
    // The spinner is found by its picture name rather than by its position among the children, so
    // the curtain may hold other children too.
    for (auto* child : curtain->getChildren()) {
        auto* s = dynamic_cast<engine::Sprite*>(child);
        if (s && s->getPictureName() == "loading.png") {
            spinner = s;
        }
    }
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->getLocalZOrder(), 100);
    EXPECT_FLOAT_EQ(spinner->getPosition().x, 360.0f);
    EXPECT_FLOAT_EQ(spinner->getPosition().y, 1280.0f * 0.6f);
    // 24 frames are 0.5 s, a sixth of the three-second turn: 360 / 6 = 60 degrees.
    step(24);
    EXPECT_NEAR(spinner->getRotation(), 60.0f, 1.0f) << "a turn takes 3 s";

    director()->queueTouchBegan(1, {360, 640});
    director()->queueTouchEnded(1, {360, 640});
    step();
    EXPECT_EQ(reached, 0) << "the curtain swallows touches";

    // 25 frames have run so far. 3.0 - 26/48 s is 118 frames more, which makes 143 of 144: the
    // curtain must still be up. The two frames stepped after that pass the end.
    director()->stepSeconds(3.0 - 26.0 / 48); // just before the 3 s are up
    EXPECT_EQ(sdk()->curtain, curtain);
    EXPECT_TRUE(LevelScene::rewarding);
    step(2);
    EXPECT_EQ(sdk()->curtain, nullptr);
    EXPECT_FALSE(LevelScene::rewarding);
    EXPECT_EQ(scene->getChildrenCount(), 1u);

    // The same touch with the curtain gone proves that the widget could have counted the earlier
    // one.
    director()->queueTouchBegan(2, {360, 640});
    director()->queueTouchEnded(2, {360, 640});
    step();
    EXPECT_EQ(reached, 1);
}

TEST_F(SdkFacadeTest, SceneReplacedUnderTheCurtainEndsIt)
{
    SDKUtil::playVideo(SDKUtil::videoMap);
    director()->stepSeconds(1.0);
    ASSERT_TRUE(LevelScene::rewarding);
    // One of the three seconds has passed, so the flag must be cleared because the curtain leaves
    // with its scene, not because its time is up.
    director()->replaceScene(engine::Scene::create());
    step();
    EXPECT_EQ(sdk()->curtain, nullptr);
    EXPECT_FALSE(LevelScene::rewarding) << "the map's buttons would stay dead";
    // Three more seconds pass the old curtain's end, to show that nothing of it acts on the new
    // scene.
    director()->stepSeconds(3.0);
    EXPECT_FALSE(LevelScene::rewarding);

    SDKUtil::playVideo(SDKUtil::videoMap); // a new curtain on the new scene works as before
    ASSERT_NE(sdk()->curtain, nullptr);
    EXPECT_EQ(sdk()->curtain->getParent(), director()->getRunningScene());
    director()->stepSeconds(3.1);
    EXPECT_EQ(sdk()->curtain, nullptr);
    EXPECT_FALSE(LevelScene::rewarding);
}

TEST_F(SdkFacadeTest, CurtainHoldsTheRewardingFlagOnlyWhenItRaisedIt)
{
    // Seconds are counted from the first playVideo; the flag is read just
    // before and after the curtain's end (3 s) and long after.
    struct Case {
        const char* what;
        bool setBefore;      // a display already holds the flag
        int result;          // Java's VideoCallBack result
        double resultAt;     // seconds
        bool displayOnGrant; // the observer starts a prize display (sets the flag)
        double secondVideoAt; // < 0: one video only
        bool at2_9, at3_1, at8;
    };
    // In the last row a second curtain goes up at 1.0 s and ends at 4.0 s: the flag is still set
    // at 3.1 s and clear at 8 s. In the fourth the curtain clears the flag at 3 s, and the display
    // started by the result at 5 s sets it again.
    const Case cases[] = {
        {"no display: the curtain's end clears the flag", false, 0, 1.0, false, -1, true, false, false},
        {"a result releases the hold at once", false, 1, 1.0, false, -1, false, false, false},
        {"a display started by the result keeps the flag", false, 1, 1.0, true, -1, true, true, true},
        {"a result after the curtain's end", false, 1, 5.0, true, -1, true, false, true},
        {"the flag was set before: the curtain never clears it", true, 0, 1.0, false, -1, true, true, true},
        {"the flag was set before: nor does the result", true, 1, 1.0, false, -1, true, true, true},
        {"a second curtain takes the hold over", false, 0, 1.0, false, 1.0, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SDKUtil::resetForTests();
        LevelScene::rewarding = c.setBefore;
        configure([&](JavaSideConfig& cfg) {
            cfg.video.result = c.result;
            cfg.video.delay = c.resultAt;
        });
        // The RefPtr takes its own reference, so the one from `new` is released and the screen
        // dies with the pointer at the end of the pass.
        engine::RefPtr<Screen> screen(new Screen(SDKUtil::videoDailySuccess));
        screen->release();
        screen->observeVideos();
        screen->onGrant = [&] {
            // The hold has to end before the observers run. A display that sets the flag here
            // would otherwise have it cleared by the curtain when its three seconds end.
            EXPECT_FALSE(sdk()->curtainHoldsRewarding()) << "released before the observers run";
            if (c.displayOnGrant) {
                LevelScene::rewarding = true;
            }
        };
        SDKUtil::playVideo(SDKUtil::videoDailySuccess);
        EXPECT_TRUE(LevelScene::rewarding);
        // The curtain takes the hold only when the flag was clear; a flag raised by someone else
        // stays that owner's to clear.
        EXPECT_EQ(sdk()->curtainHoldsRewarding(), !c.setBefore);
        double t = 0;
        bool secondAsked = false;
        auto runTo = [&](double until) {
            // The small tolerance absorbs rounding in the sum of 1/48 steps, which could otherwise
            // add a frame. Up to 2.9 s this runs 140 frames, up to 3.1 s 149, on either side of
            // frame 144.
            while (t < until - 1e-9) {
                if (c.secondVideoAt >= 0 && !secondAsked && t >= c.secondVideoAt - 1e-9) {
                    secondAsked = true;
                    // A delay of 100 s puts the second result beyond the 8 s watched, so the
                    // second curtain ends by time alone.
                    configure([](JavaSideConfig& cfg) { cfg.video.delay = 100; });
                    SDKUtil::playVideo(SDKUtil::videoDailySuccess);
                }
                // The Director and the Java side keep separate clocks; both move by one frame so
                // that results arrive at their place between frames.
                step();
                JavaSide::advance(1.0 / 48);
                t += 1.0 / 48;
            }
        };
        runTo(2.9);
        EXPECT_EQ(LevelScene::rewarding, c.at2_9) << "at 2.9 s";
        runTo(3.1);
        EXPECT_EQ(LevelScene::rewarding, c.at3_1) << "at 3.1 s";
        runTo(8.0);
        EXPECT_EQ(LevelScene::rewarding, c.at8) << "at 8 s";
        EXPECT_EQ(sdk()->curtain, nullptr);
        EXPECT_FALSE(sdk()->curtainHoldsRewarding());
        // Drops results still outstanding, such as the one delayed by 100 s, before the next case.
        JavaSide::reset();
        LevelScene::rewarding = false;
    }
}

TEST_F(SdkFacadeTest, SceneReplacedUnderACurtainThatDoesNotHoldTheFlagLeavesIt)
{
    LevelScene::rewarding = true; // a display's
    SDKUtil::playVideo(SDKUtil::videoMap);
    director()->replaceScene(engine::Scene::create());
    // The flag was set before playVideo, so this curtain never took the hold, and its removal must
    // leave the display's flag alone.
    step();
    EXPECT_EQ(sdk()->curtain, nullptr);
    EXPECT_TRUE(LevelScene::rewarding);
}

TEST_F(SdkFacadeTest, NoRunningSceneMeansNoCurtainButTheVideoIsAsked)
{
    director()->reset();
    platform::LogCapture cap;
    SDKUtil::playVideo(SDKUtil::videoPlay);
    EXPECT_EQ(sdk()->curtain, nullptr);
    EXPECT_FALSE(LevelScene::rewarding) << "nothing would clear it again";
    EXPECT_TRUE(cap.contains("no running scene"));
    EXPECT_EQ(calls("showExcitation"), std::vector<std::string>{R"(["videoPlay"])"});
}

// ---- the video protocol --------------------------------------------------------

TEST_F(SdkFacadeTest, VideoResultGrantsOnlyTheAskingPlaceAndOnlyOnce)
{
    // Two screens observe the same notification with different places; the type set by playVideo
    // selects videoWin, so the board stays at 0.
    engine::RefPtr<Screen> board(new Screen(SDKUtil::videoGameStep1));
    engine::RefPtr<Screen> popup(new Screen(SDKUtil::videoWin));
    board->release();
    popup->release();
    board->observeVideos();
    popup->observeVideos();

    platform::LogCapture cap;
    SDKUtil::playVideo(SDKUtil::videoWin);
    JavaSide::advance(1.0); // the Java side's VideoCallBack(1, 0)
    EXPECT_EQ(popup->grants, 1);
    EXPECT_EQ(board->grants, 0);
    EXPECT_EQ(sdk()->videoType, SDKUtil::no_video);
    EXPECT_TRUE(cap.contains("--OnGetVideoResponse"));

    // The first result has reset the type to no_video, which matches neither screen, so the repeat
    // finds nobody to grant to.
    JavaSide::schedule("VideoCallBack", json::array({1, 0})); // the same result once more
    JavaSide::deliverPending();
    EXPECT_EQ(popup->grants, 1) << "a repeated result must not grant twice";
    EXPECT_EQ(board->grants, 0);
}

TEST_F(SdkFacadeTest, VideoResultCases)
{
    struct Case {
        const char* what;
        int result;
        double delay;
        int grants;
        bool failLogged;
    };
    const Case cases[] = {
        {"success while the curtain is up", 1, 1.0, 1, false},
        {"success after the curtain has gone", 1, 5.0, 1, false},
        {"failure", 0, 1.0, 0, true},
        {"other result", 2, 1.0, 0, true},
    };
    for (const auto& c : cases) {
        SDKUtil::resetForTests();
        configure([&](JavaSideConfig& cfg) {
            cfg.video.result = c.result;
            cfg.video.delay = c.delay;
        });
        engine::RefPtr<Screen> screen(new Screen(SDKUtil::videoLife));
        screen->release();
        screen->observeVideos();
        platform::LogCapture cap;
        SDKUtil::playVideo(SDKUtil::videoLife);
        // The frames run before the Java clock, so with a delay of 5 s the curtain is already gone
        // when the result arrives, and with 1 s it is still up.
        director()->stepSeconds(c.delay);
        JavaSide::advance(c.delay);
        EXPECT_EQ(screen->grants, c.grants) << c.what;
        EXPECT_EQ(cap.contains("fail"), c.failLogged) << c.what;
        director()->stepSeconds(3.1);
        EXPECT_FALSE(LevelScene::rewarding) << c.what;
    }
}

TEST_F(SdkFacadeTest, ObserverAskingForTheNextVideoKeepsItsPlace)
{
    engine::RefPtr<Screen> screen(new Screen(SDKUtil::videoGameFuhuo1));
    screen->release();
    screen->observeVideos();
    screen->onGrant = [] { SDKUtil::playVideo(SDKUtil::videoGameFuhuo2); }; // the second revive offer
    // Type and result are set by hand, without Java. The observer starts the next video while the
    // result is being reported, so clearing the type afterwards without a look at its new value
    // would lose videoGameFuhuo2.
    sdk()->videoType = SDKUtil::videoGameFuhuo1;
    sdk()->getVideoResult();
    EXPECT_EQ(screen->grants, 1);
    EXPECT_EQ(sdk()->videoType, SDKUtil::videoGameFuhuo2);
}

TEST_F(SdkFacadeTest, HasVideoAndAdQueries)
{
    configure([](JavaSideConfig& c) {
        c.video.ready = false;
        // A single place can be ready while the general answer is false: videoSpin has its own
        // entry, videoLife follows `ready`.
        c.video.places["videoSpin"] = true;
        c.notch = true;
        c.includeAd = false;
    });
    EXPECT_TRUE(SDKUtil::hasVideo(SDKUtil::videoSpin));
    EXPECT_FALSE(SDKUtil::hasVideo(SDKUtil::videoLife));
    EXPECT_TRUE(SDKUtil::isNotch());
    EXPECT_FALSE(SDKUtil::isIncludeAd());
    // The text passed in does not reach Java: the call further down shows that "homeIcon" is sent
    // instead, with the four numbers unchanged.
    SDKUtil::showNativeIconAd("ignored", 1, 2, 3, 4);
    EXPECT_TRUE(calls("showNativeIconAd").empty()) << "no icon ad in a build without ads";

    // With the methods gone the facade passes on the bridge's defaults: false for a video, true
    // for the three flags.
    configure([](JavaSideConfig& c) { c.removed = {"*"}; });
    EXPECT_FALSE(SDKUtil::hasVideo(SDKUtil::videoSpin)) << "no video offers without the Java method";
    EXPECT_TRUE(SDKUtil::isNotch());
    EXPECT_TRUE(SDKUtil::isIncludeAd());
    EXPECT_TRUE(SDKUtil::isTest());
    JavaSide::reset();
    SDKUtil::showNativeIconAd("ignored", 1, 2, 3, 4);
    EXPECT_EQ(calls("showNativeIconAd"), std::vector<std::string>{R"(["homeIcon",1,2,3,4])"});
}

TEST_F(SdkFacadeTest, PlaceTextsInTableOrder)
{
    EXPECT_STREQ(SDKUtil::videoPlace(SDKUtil::videoGameFree5), "videoGameFree5");
    EXPECT_STREQ(SDKUtil::videoPlace(SDKUtil::videoWin), "videoWin");
    EXPECT_STREQ(SDKUtil::videoPlace(SDKUtil::no_video), "no_video");
    EXPECT_STREQ(SDKUtil::interstitialPlace(SDKUtil::interstitialSpin), "interstitialSpin");
    EXPECT_STREQ(SDKUtil::interstitialPlace(SDKUtil::interstitialNone), "interstitialNone");
    // Pins a text to its index: an entry inserted ahead of it without a matching enum value would
    // shift the names that follow.
    EXPECT_STREQ(SDKUtil::placeNames[18], "interstitialSpin");
    // 40 lies outside the table, and the answer is an empty text rather than a read past its end.
    EXPECT_STREQ(SDKUtil::videoPlace(static_cast<SDKUtil::VideoType>(40)), "");
}

// ---- answer slots ----------------------------------------------------------------

TEST_F(SdkFacadeTest, SwitchAnswersGoToTheirAskersOneEachInAskingOrder)
{
    // A script of questions, deaths and answers for three screens; what each
    // screen got and how many answers found nobody waiting.
    struct Step {
        // `who` counts for Ask and Die. An Answer carries a name and a value but no receiver,
        // since finding the receiver is the facade's task.
        enum Op { Ask, Answer, Die } op;
        int who = 0; // screen 0-2 (Ask, Die)
        const char* name = "";
        int value = 0;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::vector<std::string>> got;
        // `dropped` counts log lines about answers without a receiver; `pending` counts questions
        // still open before the remaining screens are released.
        size_t dropped;
        size_t pending;
    };
    using S = Step;
    // In the row with a gone asker, screen 0 dies and its question goes too. The first answer then
    // reaches screen 1, the second finds no question and is dropped, hence one dropped and none
    // pending.
    const Case cases[] = {
        {"two askers of one name, in asking order",
            {{S::Ask, 0, "incentive_ad"}, {S::Ask, 1, "incentive_ad"}, {S::Answer, 0, "incentive_ad", 1},
                {S::Answer, 0, "incentive_ad", 0}},
            {{"incentive_ad=1"}, {"incentive_ad=0"}, {}}, 0, 0},
        {"each name to its own asker, whatever the answers' order",
            {{S::Ask, 0, "incentive_ad"}, {S::Ask, 1, "pay_estimate"}, {S::Ask, 2, "showMarket"},
                {S::Answer, 0, "showMarket", 0}, {S::Answer, 0, "pay_estimate", 1},
                {S::Answer, 0, "incentive_ad", 1}},
            {{"incentive_ad=1"}, {"pay_estimate=1"}, {"showMarket=0"}}, 0, 0},
        {"one answer per question: a second one is dropped",
            {{S::Ask, 0, "removead"}, {S::Answer, 0, "removead", 1}, {S::Answer, 0, "removead", 0}},
            {{"removead=1"}, {}, {}}, 1, 0},
        {"a screen asking twice gets two answers",
            {{S::Ask, 0, "pay_estimate"}, {S::Ask, 0, "pay_estimate"}, {S::Answer, 0, "pay_estimate", 1},
                {S::Answer, 0, "pay_estimate", 0}},
            {{"pay_estimate=1", "pay_estimate=0"}, {}, {}}, 0, 0},
        {"a gone asker is skipped",
            {{S::Ask, 0, "littlegame"}, {S::Ask, 1, "littlegame"}, {S::Die, 0}, {S::Answer, 0, "littlegame", 1},
                {S::Answer, 0, "littlegame", 1}},
            {{}, {"littlegame=1"}, {}}, 1, 0},
        {"the last asker gets no answer meant for an earlier one that is still waiting",
            {{S::Ask, 0, "incentive_ad"}, {S::Ask, 1, "incentive_ad"}, {S::Answer, 0, "incentive_ad", 0}},
            {{"incentive_ad=0"}, {}, {}}, 0, 1},
        {"an answer to a name nobody asked is dropped",
            {{S::Ask, 0, "incentive_ad"}, {S::Answer, 0, "showMarket", 1}},
            {{}, {}, {}}, 1, 1},
        {"answers before any question are dropped",
            {{S::Answer, 0, "pay_estimate", 1}, {S::Ask, 2, "pay_estimate"}},
            {{}, {}, {}}, 1, 1},
    };
    // With no value configured the Java side answers no question by itself, so the order of
    // answers is the script's alone.
    configure([](JavaSideConfig& c) {
        for (auto& [name, value] : c.switches) {
            value = std::nullopt; // every answer comes from the script
        }
        c.switchDefault = std::nullopt;
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Plain pointers, so that a Die step releases the last reference and destroys the screen
        // at that exact point of the script.
        Screen* screens[3];
        std::vector<std::vector<std::string>> got(3);
        for (auto*& screen : screens) {
            screen = new Screen;
        }
        JavaSide::clearJournal();
        platform::LogCapture cap;
        for (const Step& st : c.steps) {
            switch (st.op) {
            case Step::Ask:
                SDKUtil::isOpen(screens[st.who], &Screen::switchWork, st.name);
                break;
            case Step::Die:
                // Copied before the release, because the record is destroyed with the screen.
                got[st.who] = screens[st.who]->switches;
                screens[st.who]->release();
                screens[st.who] = nullptr;
                break;
            case Step::Answer:
                // The answer is scheduled and delivered within the step, so its place in the
                // script is its place in time.
                JavaSide::schedule("isOpenCallBack", json::array({st.name, st.value}));
                JavaSide::deliverPending();
                break;
            }
        }
        for (int i = 0; i < 3; ++i) {
            if (screens[i]) {
                got[i] = screens[i]->switches;
            }
        }
        EXPECT_EQ(got, c.got);
        EXPECT_EQ(cap.count("has no receiver; dropped"), c.dropped);
        EXPECT_EQ(sdk()->pendingSwitchQuestions(), c.pending);
        for (auto* screen : screens) {
            if (screen) {
                screen->release();
            }
        }
        // Releasing the screens must empty the list, which also leaves the next case without old
        // questions.
        EXPECT_EQ(sdk()->pendingSwitchQuestions(), 0u) << "a screen's questions go with it";
    }
}

TEST_F(SdkFacadeTest, SwitchAnswersArriveInsideTheQuestionLaterOrNever)
{
    struct Case {
        const char* what;
        platform::DeliveryMode delivery;
        std::optional<int> value; // nullopt: never answered
        bool answeredInside;
        std::vector<std::string> afterDelivery;
    };
    const Case cases[] = {
        {"at once, inside the question", platform::DeliveryMode::Immediate, 1, true, {"incentive_ad=1"}},
        {"later", platform::DeliveryMode::Manual, 0, false, {"incentive_ad=0"}},
        {"never", platform::DeliveryMode::Manual, std::nullopt, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        configure([&](JavaSideConfig& cfg) {
            cfg.delivery = c.delivery;
            cfg.switches["incentive_ad"] = c.value;
            // Half a second is less than the second advanced below, so a later answer is delivered
            // there; with immediate delivery it comes inside isOpen.
            cfg.switchDelay = 0.5;
        });
        engine::RefPtr<Screen> screen(new Screen);
        screen->release();
        SDKUtil::isOpen(screen.get(), &Screen::switchWork, "incentive_ad");
        EXPECT_EQ(screen->switches.size(), c.answeredInside ? 1u : 0u);
        JavaSide::advance(1.0);
        EXPECT_EQ(screen->switches, c.afterDelivery);
        EXPECT_EQ(sdk()->pendingSwitchQuestions("incentive_ad"), c.afterDelivery.empty() ? 1u : 0u);
        // The question still waiting takes an answer sent afterwards (a host's `switch`).
        JavaSide::schedule("isOpenCallBack", json::array({"incentive_ad", 1}));
        JavaSide::deliverPending();
        // One entry in each case: where the question was answered already, the extra answer finds
        // no receiver; where it was never answered, this is its first.
        EXPECT_EQ(screen->switches.size(), 1u);
        JavaSide::reset();
    }
}

TEST_F(SdkFacadeTest, AskerAskingAgainInsideItsHandlerGetsItsNextAnswer)
{
    // Answers inside the question: the second question is asked, and answered,
    // while the first answer is being handled.
    configure([](JavaSideConfig& c) { c.delivery = platform::DeliveryMode::Immediate; });
    struct Asker : Screen {
        // Asks again on its first answer only, which ends the nesting. The first isOpen brings
        // answer one, whose handler asks and receives answer two before it returns; the other
        // screen's question is the third Java call.
        bool again(const std::string& name, int value)
        {
            switchWork(name, value);
            if (switches.size() == 1) {
                SDKUtil::isOpen(this, &Asker::again, "littlegame");
            }
            return true;
        }
    };
    engine::RefPtr<Asker> screen(new Asker);
    screen->release();
    engine::RefPtr<Screen> other(new Screen);
    other->release();
    SDKUtil::isOpen(screen.get(), &Asker::again, "littlegame");
    SDKUtil::isOpen(other.get(), &Screen::switchWork, "littlegame");
    EXPECT_EQ(screen->switches, (std::vector<std::string>{"littlegame=1", "littlegame=1"}));
    EXPECT_EQ(other->switches, std::vector<std::string>{"littlegame=1"});
    EXPECT_EQ(sdk()->pendingSwitchQuestions(), 0u);
    EXPECT_EQ(calls("isOpen").size(), 3u);
}

TEST_F(SdkFacadeTest, UnansweredQuestionsAreBounded)
{
    configure([](JavaSideConfig& c) { c.switches["incentive_ad"] = std::nullopt; });
    engine::RefPtr<Screen> screen(new Screen);
    screen->release();
    platform::LogCapture cap;
    // Three questions beyond the limit push out the three oldest. The number pending stays at the
    // limit, and one answer still reaches the screen once.
    for (size_t i = 0; i < SDKUtil::kMaxSwitchQuestions + 3; ++i) {
        SDKUtil::isOpen(screen.get(), &Screen::switchWork, "incentive_ad");
    }
    EXPECT_EQ(sdk()->pendingSwitchQuestions(), SDKUtil::kMaxSwitchQuestions);
    EXPECT_EQ(cap.count("the oldest is forgotten"), 3u);
    JavaSide::schedule("isOpenCallBack", json::array({"incentive_ad", 1}));
    JavaSide::deliverPending();
    EXPECT_EQ(screen->switches, std::vector<std::string>{"incentive_ad=1"});
}

TEST_F(SdkFacadeTest, TextAnswerReachesItsReceiverOnce)
{
    engine::RefPtr<Screen> screen(new Screen);
    screen->release();
    configure([](JavaSideConfig& c) { c.version = "2.3.4"; c.nativeIconUrl = "/data/icon.png"; });
    platform::LogCapture cap;
    SDKUtil::getVersion(screen.get(), &Screen::onText);
    JavaSide::advance(0);
    // The first answer used up the registration, so a second one has no receiver although the
    // screen is alive.
    JavaSide::schedule("DataCallback", json::array({"late"}));
    JavaSide::advance(0);
    EXPECT_EQ(screen->texts, std::vector<std::string>{"2.3.4"});
    EXPECT_TRUE(cap.contains("text answer has no receiver"));

    // Version and icon address share one text slot, and here the same handler receives both. The
    // log line about success appears before the answer arrives.
    SDKUtil::getNativeIconAdUrl(screen.get(), &Screen::onText);
    EXPECT_TRUE(cap.contains("getNativeIconAdUrl success"));
    JavaSide::advance(0);
    EXPECT_EQ(screen->texts, (std::vector<std::string>{"2.3.4", "/data/icon.png"}));
    EXPECT_TRUE(cap.contains("back to c++"));
    EXPECT_TRUE(cap.contains("/data/icon.png"));
}

TEST_F(SdkFacadeTest, EmptyTextsRunNoCallback)
{
    engine::RefPtr<Screen> screen(new Screen);
    screen->release();
    SDKUtil::isOpen(screen.get(), &Screen::switchWork, "x");
    SDKUtil::getVersion(screen.get(), &Screen::onText);
    JavaSide::clearJournal();
    // Removes the answers that the two requests above set off; the facade's registrations stay.
    // What is scheduled from here on is thus the whole input.
    JavaSide::reset();
    for (const char* native : {"DataCallback", "getUrlCallback"}) {
        JavaSide::schedule(native, json::array({""}));
        JavaSide::schedule(native, json::array({nullptr}));
    }
    JavaSide::schedule("isOpenCallBack", json::array({"", 1}));
    JavaSide::schedule("isOpenCallBack", json::array({nullptr, 1}));
    JavaSide::deliverPending();
    EXPECT_TRUE(screen->texts.empty());
    EXPECT_TRUE(screen->switches.empty());
    // A text with content arriving on the same slot shows that the four empty ones before it
    // neither ran the handler nor used it up.
    JavaSide::schedule("DataCallback", json::array({"ok"}));
    JavaSide::deliverPending();
    EXPECT_EQ(screen->texts, std::vector<std::string>{"ok"}) << "an empty text leaves the registration in place";
}

TEST_F(SdkFacadeTest, RateAndHasAnswers)
{
    engine::RefPtr<Screen> screen(new Screen);
    screen->release();
    platform::LogCapture cap;
    SDKUtil::gotoRate(screen.get(), &Screen::onRate);
    JavaSide::advance(0);
    EXPECT_EQ(screen->rates, 1);
    EXPECT_TRUE(cap.contains("OnGotoMarket"));
    EXPECT_EQ(calls("gotoMarket").size(), 1u);

    JavaSide::schedule("HasCallBack", json::array({7, 2}));
    JavaSide::advance(0); // nothing registered: only the log lines
    EXPECT_TRUE(cap.contains("here here here"));
    EXPECT_TRUE(cap.contains("getHasResult : 7"));
    int got = 0;
    // The handler receives the first number alone: HasCallBack(9, 0) gives 9.
    sdk()->hasCallback = [&](int a) { got = a; };
    JavaSide::schedule("HasCallBack", json::array({9, 0}));
    JavaSide::advance(0);
    EXPECT_EQ(got, 9);
}

TEST_F(SdkFacadeTest, TargetDestroyedBeforeItsAnswerIsNeverCalled)
{
    struct Case {
        const char* what;
        std::function<void(Screen*)> ask;
        const char* native;
        json args;
        // Tells whether the facade has let go of the request: no open question for a switch, and
        // for text and rate neither handler nor target kept.
        std::function<bool()> slotEmpty;
    };
    const Case cases[] = {
        {"switch", [](Screen* s) { SDKUtil::isOpen(s, &Screen::switchWork, "incentive_ad"); }, "isOpenCallBack",
            json::array({"incentive_ad", 1}), [] { return sdk()->pendingSwitchQuestions() == 0; }},
        {"text", [](Screen* s) { SDKUtil::getVersion(s, &Screen::onText); }, "DataCallback", json::array({"1.0"}),
            [] { return !sdk()->textCallback && !sdk()->textTarget; }},
        {"icon url", [](Screen* s) { SDKUtil::getNativeIconAdUrl(s, &Screen::onText); }, "getUrlCallback",
            json::array({"/icon.png"}), [] { return !sdk()->textCallback && !sdk()->textTarget; }},
        {"rate", [](Screen* s) { SDKUtil::gotoRate(s, &Screen::onRate); }, "gotoMarketCallBack", json::array(),
            [] { return !sdk()->rateCallback && !sdk()->rateTarget; }},
    };
    for (const auto& c : cases) {
        // Java must stay silent on the switch and the rate question, so that the screen dies with
        // its request open.
        configure([](JavaSideConfig& cfg) { cfg.switches["incentive_ad"] = std::nullopt; cfg.marketAnswers = false; });
        auto* screen = new Screen;
        c.ask(screen);
        JavaSide::deliverPending();
        screen->release(); // the pop-up closes while the answer is pending
        EXPECT_TRUE(c.slotEmpty()) << c.what;
        platform::LogCapture cap;
        JavaSide::schedule(c.native, c.args);
        JavaSide::deliverPending(); // under ASan a call into the dead screen would be reported here
        EXPECT_TRUE(cap.contains("no receiver")) << c.what;
        JavaSide::reset();
    }

    // Another target's death leaves a live registration alone.
    engine::RefPtr<Screen> live(new Screen);
    live->release();
    SDKUtil::isOpen(live.get(), &Screen::switchWork, "incentive_ad");
    JavaSide::clearJournal();
    (new Screen)->release();
    JavaSide::deliverPending();
    EXPECT_EQ(live->switches, std::vector<std::string>{"incentive_ad=1"});
}

TEST_F(SdkFacadeTest, SwitchNamesArriveAsGb2312Bytes)
{
    engine::RefPtr<Screen> screen(new Screen);
    screen->release();
    SDKUtil::isOpen(screen.get(), &Screen::switchWork, "incentive_ad");
    JavaSide::deliverPending();
    // A name outside ASCII comes back as other bytes than the text asked; the
    // answer still finds its question.
    configure([](JavaSideConfig& c) { c.switchDefault = std::nullopt; c.switches.clear(); });
    const std::string names[] = {"开关", "removead", "ü"};
    for (const auto& name : names) {
        SDKUtil::isOpen(screen.get(), &Screen::switchWork, name);
    }
    // The lookup takes the name as it was asked, in UTF-8, though the answer will carry GB2312
    // bytes.
    EXPECT_EQ(sdk()->pendingSwitchQuestions("开关"), 1u);
    for (const auto& name : names) {
        JavaSide::schedule("isOpenCallBack", json::array({name, 1}));
    }
    JavaSide::deliverPending();
    EXPECT_EQ(sdk()->pendingSwitchQuestions(), 0u);
    // Four entries: incentive_ad from the start at index 0, then the three names at 1 to 3.
    ASSERT_EQ(screen->switches.size(), 4u);
    EXPECT_EQ(screen->switches[1], *platform::Charset::encode("开关", "GB2312") + "=1");
    EXPECT_NE(screen->switches[1], "开关=1");
    // ASCII characters have the same bytes in GB2312 and UTF-8, so this name comes back unchanged.
    EXPECT_EQ(screen->switches[2], "removead=1");
    EXPECT_EQ(screen->switches[3], *platform::Charset::encode("ü", "GB2312") + "=1");

    configure([](JavaSideConfig& c) { c.version = "版本 2"; });
    SDKUtil::getVersion(screen.get(), &Screen::onText);
    JavaSide::deliverPending();
    EXPECT_EQ(screen->texts.back(), "版本 2") << "texts stay UTF-8";
}

TEST_F(SdkFacadeTest, OutsideTextsAreNeverTakenAsFormats)
{
    engine::RefPtr<Screen> screen(new Screen);
    screen->release();
    SDKUtil::getNativeIconAdUrl(screen.get(), &Screen::onText);
    platform::LogCapture cap;
    // Texts from Java must be logged as data. Taken as a printf format, %s would read and %n would
    // write through arguments nobody passed.
    JavaSide::schedule("getUrlCallback", json::array({"/sd/%s%n%x.png"}));
    JavaSide::schedule("isOpenCallBack", json::array({"%n%s", 1}));
    JavaSide::deliverPending();
    EXPECT_TRUE(cap.contains("/sd/%s%n%x.png"));
    EXPECT_TRUE(cap.contains("%n%s=1"));
    EXPECT_EQ(screen->texts, std::vector<std::string>{"/sd/%s%n%x.png"});
}

// ---- threads ---------------------------------------------------------------------

TEST_F(SdkFacadeTest, AnswersFromAnotherThreadRunOnTheFrameThread)
{
    configure([](JavaSideConfig& c) {
        // Answers now come from a thread of the Java side, so the entry points run away from the
        // frame thread and must queue their work.
        c.delivery = platform::DeliveryMode::Thread;
        c.video.delay = 0;
        c.version = "9.9";
    });
    engine::RefPtr<Screen> screen(new Screen(SDKUtil::videoSpin));
    screen->release();
    screen->observeVideos();
    SDKUtil::isOpen(screen.get(), &Screen::switchWork, "littlegame");
    SDKUtil::getVersion(screen.get(), &Screen::onText);
    SDKUtil::gotoRate(screen.get(), &Screen::onRate);
    SDKUtil::playVideo(SDKUtil::videoSpin);
    // Waits until the Java thread has nothing left to do, so the checks below cannot come too
    // early and the zeros they find are meaningful.
    JavaSide::waitIdle();
    EXPECT_TRUE(screen->switches.empty()) << "nothing runs on the Java thread";
    EXPECT_TRUE(screen->texts.empty());
    EXPECT_EQ(screen->rates, 0);
    EXPECT_EQ(screen->grants, 0);
    // One entry each for the switch, text, rate and video answers.
    EXPECT_EQ(platform::FrameQueue::shared().pending(), 4u);

    step(); // the frame starts with the work handed over
    EXPECT_EQ(screen->switches, std::vector<std::string>{"littlegame=1"});
    EXPECT_EQ(screen->texts, std::vector<std::string>{"9.9"});
    EXPECT_EQ(screen->rates, 1);
    EXPECT_EQ(screen->grants, 1);
    EXPECT_EQ(screen->answerThread, std::this_thread::get_id());
    JavaSide::shutdown();
}

TEST_F(SdkFacadeTest, AnswerForATargetThatDiesBeforeTheFrameIsDropped)
{
    configure([](JavaSideConfig& c) { c.delivery = platform::DeliveryMode::Thread; });
    auto* screen = new Screen;
    SDKUtil::isOpen(screen, &Screen::switchWork, "incentive_ad");
    JavaSide::waitIdle();
    ASSERT_EQ(platform::FrameQueue::shared().pending(), 1u);
    // The answer is already queued when its screen dies. The queued work has to look for the
    // receiver when it runs, not hold on to the one it had when it was queued.
    screen->release();
    platform::LogCapture cap;
    step();
    EXPECT_TRUE(cap.contains("no receiver"));
    JavaSide::shutdown();
}

// ---- ads and analytics -------------------------------------------------------------

TEST_F(SdkFacadeTest, InterstitialOnlyFromLevelSix)
{
    struct Case {
        int maxlevel; // 0: key absent
        size_t shown;
    };
    // The rows stand on both sides of the limit: 5 shows nothing, 6 shows the ad; an absent key
    // counts as a level below it.
    const Case cases[] = {{0, 0}, {1, 0}, {5, 0}, {6, 1}, {40, 1}};
    for (const auto& c : cases) {
        // Reopening gives an empty store, so the key from an earlier row cannot linger.
        engine::PlayerStore::getInstance().open(":memory:");
        if (c.maxlevel) {
            engine::PlayerStore::getInstance().setIntegerForKey("maxlevel", c.maxlevel);
        }
        JavaSide::clearJournal();
        SDKUtil::addInterstitialEvent(SDKUtil::interstitialFail);
        EXPECT_EQ(calls("showInterstitial").size(), c.shown) << c.maxlevel;
        if (c.shown) {
            // The place passed in does not travel with this request: Java receives an empty text.
            EXPECT_EQ(calls("showInterstitial")[0], R"([""])");
        }
    }
}

TEST_F(SdkFacadeTest, SwitchWorkShowsTheInterstitialOfItsPlace)
{
    struct Case {
        const char* name;
        int value;
        bool shown;
        const char* log;
    };
    const Case cases[] = {
        {"incentive_ad", 1, true, "show inters success!"},
        {"incentive_ad", 0, false, "show inters fail!"},
        {"showMarket", 1, false, nullptr},
    };
    for (const auto& c : cases) {
        // Set by hand, since the answer's handler takes the place from this field. An incentive_ad
        // answer, yes or no, uses it up and resets it; another name leaves it in place and logs
        // nothing.
        sdk()->interstitialType = SDKUtil::interstitialDaily;
        JavaSide::clearJournal();
        platform::LogCapture cap;
        EXPECT_EQ(sdk()->switchWork(c.name, c.value), c.shown) << c.name << c.value;
        EXPECT_EQ(calls("showInterstitial"),
            c.shown ? std::vector<std::string>{R"(["interstitialDaily"])"} : std::vector<std::string>{});
        if (c.log) {
            EXPECT_TRUE(cap.contains("want to show inters!"));
            EXPECT_TRUE(cap.contains(c.log));
            EXPECT_EQ(sdk()->interstitialType, SDKUtil::interstitialNone);
        } else {
            EXPECT_TRUE(cap.lines().empty());
            EXPECT_EQ(sdk()->interstitialType, SDKUtil::interstitialDaily);
        }
    }
}

TEST_F(SdkFacadeTest, SmallRequestsReachTheirJavaMethods)
{
    platform::LogCapture cap;
    SDKUtil::addBannerEvent();
    SDKUtil::hideBanner();
    SDKUtil::addVideoEvent(SDKUtil::videoDailyDouble1);
    SDKUtil::hideNativeIconAd();
    SDKUtil::onNativeIconAdShow();
    SDKUtil::onNativeIconAdClick();
    SDKUtil::SavePlayerInfo(3, 4);
    SDKUtil::gameOut();
    std::vector<std::string> lines;
    for (const auto& e : JavaSide::journal()) {
        lines.push_back(e.line());
    }
    // The whole journal is compared, so an extra Java call or a changed order fails as well.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         R"({"method":"showBanner","args":[""]})",
                         R"({"method":"hideBanner","args":[0]})",
                         R"({"method":"showExcitation","args":["videoDailyDouble1"]})",
                         R"({"method":"hideNativeIconAd","args":[]})",
                         R"({"method":"onNativeIconAdShow","args":[]})",
                         R"({"method":"onNativeIconAdClick","args":[]})",
                         R"({"method":"UMSavePlayerInfo","args":[3,4]})",
                         R"({"method":"GameOut","args":[]})",
                     }));
    EXPECT_EQ(sdk()->curtain, nullptr) << "addVideoEvent raises no curtain";
    EXPECT_TRUE(cap.contains("onNativeIconAdShow"));
    EXPECT_EQ(JavaSide::gameOutRequests(), 1);
}

TEST_F(SdkFacadeTest, AnalyticsLogThenReport)
{
    struct Case {
        std::function<void()> call;
        const char* log;
        const char* line;
    };
    // Java gets the stage or level figures as separate arguments, but the item and its count as
    // one text: a JSON array whose quotes show up escaped in the journal line.
    const Case cases[] = {
        {[] { SDKUtil::UnlockStage("normal", 1); }, "Unlock Level:normal-1",
            R"({"method":"UnlockStage","args":["normal",1]})"},
        {[] { SDKUtil::startLevel("carnival", 4); }, "Start Level:carnival-4",
            R"({"method":"UMStartLevel","args":["carnival",4]})"},
        {[] { SDKUtil::finishLevel("normal", 12, 0); }, "Finish Level:normal-12 and Score Is 0",
            R"({"method":"UMFinishLevel","args":["normal",12,0]})"},
        {[] { SDKUtil::failLevel("normal", 9, 0); }, "Fail Level:normal-9 and Score Is 0",
            R"({"method":"UMFailLevel","args":["normal",9,0]})"},
        {[] { SDKUtil::UMExit("normal", 2, 0); }, "Exit Level:normal-2 and Score Is 0",
            R"({"method":"UMExit","args":["normal",2,0]})"},
        {[] { SDKUtil::UMSaveProps("coin", 120, "shop", ""); }, R"([{"propsId":"coin","propsLeft":120}])",
            R"({"method":"UMSaveProps","args":["[{\"propsId\":\"coin\",\"propsLeft\":120}]","shop",""]})"},
    };
    for (const auto& c : cases) {
        JavaSide::clearJournal();
        platform::LogCapture cap;
        c.call();
        EXPECT_EQ(cap.lines(), std::vector<std::string>{c.log});
        auto journal = JavaSide::journal();
        ASSERT_EQ(journal.size(), 1u) << c.log;
        EXPECT_EQ(journal[0].line(), c.line);
    }
}

TEST_F(SdkFacadeTest, ItemReportTooLongForItsBufferIsNotSent)
{
    // 29 bytes of frame + id + "0": a 69-byte id fills the 99 usable bytes exactly.
    const std::string fits(69, 'a');
    // One byte more: 29 + 70 + 1 = 100, and the report is held back entirely instead of being cut.
    const std::string tooLong(70, 'a');
    SDKUtil::UMSaveProps(fits, 0, "r", "");
    ASSERT_EQ(JavaSide::journal().size(), 1u);
    EXPECT_EQ(JavaSide::journal()[0].text(0), "[{\"propsId\":\"" + fits + "\",\"propsLeft\":0}]");

    platform::LogCapture cap;
    SDKUtil::UMSaveProps(tooLong, 0, "r", "");
    // The smallest int, written as a difference because 2147483648 does not fit an int. Its text
    // has 11 characters, the longest a 32-bit int needs, next to an id far beyond the buffer.
    SDKUtil::UMSaveProps(std::string(4000, 'x'), -2147483647 - 1, "r", "");
    // Still the single entry from the report that fitted; the journal was not cleared in between.
    EXPECT_EQ(JavaSide::journal().size(), 1u) << "a cut report would be broken JSON";
    EXPECT_EQ(cap.count("not sent"), 2u);
}

} // namespace
