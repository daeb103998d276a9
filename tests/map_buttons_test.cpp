// The map's side buttons: which show at which level, the packs' pulses in
// turn, the weekend button's place, the carnival button locked and open, the
// video-gift button and the native icon's picture checks.
#include "support/MapBarFixture.h"

#include "app/TimeRecorder.h"
#include "carnival/Carnival.h"
#include "carnival/CarnivalUnlock.h"
#include "engine/particles/Particles.h"
#include "engine/scene/ClippingNode.h"
#include "map/EasterOffer.h"
#include "map/SuperLayer.h"
#include "map/WatchVideo.h"
#include "map/WeekReward.h"

#include <sys/stat.h>

#include <fstream>

namespace {

using engine::Vec2;

// A 2 x 2 red PNG.
const unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x11, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x84, 0x19, 0x60, 0x0c, 0x00, 0x47, 0xca, 0x07,
    0xf9, 0x67, 0x59, 0x6e, 0xb7, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// The helpers look their nodes up at each call instead of keeping pointers, so they still fit
// after a test has called buildMap again. They read the map by child name, which makes these names
// part of what the tests fix.
class MapButtonsTest : public MapBarTest {
protected:
    engine::Node* carnival() const { return child("jiannianhua"); }
    // Null both on a map without the carnival node and when its "button" child is not a Button, so
    // a test has to check the result before it taps.
    engine::ui::Button* carnivalButton() const
    {
        return carnival() ? dynamic_cast<engine::ui::Button*>(carnival()->getChildByName("button")) : nullptr;
    }
    // Counts the journal's isOpen calls whose text contains the name; each match adds true, that
    // is 1. Tests that build several maps expect exactly 0 or 1 after each build, so the count has
    // to start afresh with every map.
    size_t questions(const std::string& name) const
    {
        size_t n = 0;
        for (const std::string& a : calls("isOpen")) {
            n += a.find(name) != std::string::npos;
        }
        return n;
    }
    // Marks the key as written today. A daily counter stored next to it is then read as today's;
    // without the mark the build would take a new day and overwrite the stored number.
    static void today(const char* key) { TimeRecorder::recordCurrentDate(key); }
    // The sprites put on a button, its own pictures left out.
    static std::vector<engine::Sprite*> added(engine::ui::Button* b)
    {
        std::vector<engine::Sprite*> out;
        for (engine::Sprite* s : childrenOf<engine::Sprite>(b)) {
            if (s != b->getNormalRenderer() && s != b->getPressedRenderer() && s != b->getDisabledRenderer()) {
                out.push_back(s);
            }
        }
        return out;
    }
};

TEST_F(MapButtonsTest, ButtonsShowFromTheirLevels)
{
    struct Case {
        int level;
        bool packs;
        bool carnivalButton;
        bool armature;
        bool tickets;
        bool videoAsked;
    };
    // The levels stand in pairs on both sides of a threshold: 9 and 10 for the packs, 21 and 22
    // for the video question, 30 and 31 for the carnival button, 49 and 50 for its armature and
    // tickets.
    const Case cases[] = {
        {9, false, false, false, false, false}, {10, true, false, false, false, false},
        {21, true, false, false, false, false}, {22, true, false, false, false, true},
        {30, true, false, false, false, true},  {31, true, true, false, false, true},
        {49, true, true, false, false, true},   {50, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        buildMap(c.level);
        EXPECT_EQ(child("super_btn")->isVisible(), c.packs);
        EXPECT_EQ(child("special_btn")->isVisible(), c.packs);
        EXPECT_TRUE(child("libao")->isVisible());
        EXPECT_EQ(carnival() != nullptr, c.carnivalButton);
        // Whether the node exists was compared just above, so a wrong absence has already failed
        // there and the checks below do not run on null.
        if (carnival()) {
            EXPECT_EQ(carnival()->getChildByName("ArmatureNode_1")->isVisible(), c.armature);
            EXPECT_EQ(carnival()->getChildByName("tickets") != nullptr, c.tickets);
            EXPECT_EQ(carnival()->getPosition(), Vec2(720 - 90, 300));
        }
        // Only the asking is checked here. The test hands over no answer, so it does not look for
        // the gift button itself.
        EXPECT_EQ(questions("incentive_ad"), c.videoAsked ? 1u : 0u);
    }
}

TEST_F(MapButtonsTest, ThePacksPulseInTurnAndTheWeekButtonAfterThem)
{
    buildMap(10);
    engine::Node* super = child("super_btn");
    engine::Node* special = child("special_btn");
    engine::Node* week = child("libao");
    // The low anchor makes the pulse grow mostly upwards: at scale 1.1 the top rises by 0.085 of
    // the height and the bottom sinks by 0.015.
    EXPECT_EQ(super->getAnchorPoint(), Vec2(0.5f, 0.15f));
    EXPECT_EQ(super->getLocalZOrder(), 2);
    EXPECT_EQ(special->getLocalZOrder(), 3);
    ASSERT_EQ(childrenOf<engine::ParticleSystemQuad>(special).size(), 1u);
    // The times count from the build of the map, while wait takes a span, so the loop below passes
    // on the difference: 0.35, then 2.4, 0.2 and 2.2 seconds.
    struct Sample {
        double at;
        float super, special, week;
    };
    // Tops of the first up-swing at 0.35 s, of the special's at 2.4 + 0.35
    // and of the week's at 2.6 + 0.35; the cycle is 4.8 s.
    const Sample samples[] = {
        {0.35, 1.1f, 1.0f, 1.0f},
        {2.75, 1.0f, 1.1f, 1.043f},
        {2.95, 1.0f, 1.043f, 1.1f},
        {5.15, 1.1f, 1.0f, 1.0f},
    };
    double now = 0;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.at);
        wait(s.at - now);
        now = s.at;
        // The values of 1.043 are points on a slope. At 2.75 s the week button is 0.15 s into its
        // 0.35 s rise: 1 + 0.1 * 0.15 / 0.35. At 2.95 s the special is 0.2 s past its top: 1.1 -
        // 0.1 * 0.2 / 0.35. The tolerance of 0.02 equals 0.07 s of such a slope, which leaves room
        // for the frame the wait ends on.
        EXPECT_NEAR(super->getScale(), s.super, 0.02);
        EXPECT_NEAR(special->getScale(), s.special, 0.02);
        EXPECT_NEAR(week->getScale(), s.week, 0.02);
    }
}

TEST_F(MapButtonsTest, ABoughtPackClosesUpTheColumnAndTheWeekButtonNeverCoversAPack)
{
    struct Case {
        bool superBought;
        bool specialBought;
        bool superShown;
        bool specialShown;
        float specialY;
        float weekY;
    };
    // The special pack stands at 780, or at 960 once the super pack is bought, even when it is
    // hidden itself. The week button stands at 650 only while both packs show; with one or both
    // gone it moves up to 780, never to 960.
    const Case cases[] = {
        {false, false, true, true, 780, 650},
        {true, false, false, true, 960, 780},
        {false, true, true, false, 780, 780},
        {true, true, false, false, 960, 780},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "super " << c.superBought << ", special " << c.specialBought);
        // Both keys are written in every round, false included, because a true from the round
        // before would otherwise still count as a purchase.
        auto& store = engine::PlayerStore::getInstance();
        store.setBoolForKey("super_offer", c.superBought);
        store.setBoolForKey("easter_offer", c.specialBought);
        // Level 40 is well above the packs' level 10, so what shows here depends on the purchases
        // alone.
        buildMap(40);
        engine::Node* special = child("special_btn");
        EXPECT_EQ(child("super_btn")->isVisible(), c.superShown);
        EXPECT_EQ(special->isVisible(), c.specialShown);
        EXPECT_EQ(special->getPosition(), Vec2(80, c.specialY));
        EXPECT_EQ(childrenOf<engine::ParticleSystemQuad>(special).size(), c.specialBought ? 0u : 1u);
        EXPECT_EQ(child("libao")->getPosition(), Vec2(80, c.weekY));
        // The bar's own pointer has to name the same node that moved, and the time label has to
        // hang on it, or the countdown would stay behind when the button changes its place.
        EXPECT_EQ(bar->weekButton, child("libao"));
        EXPECT_EQ(bar->weekTimeLabel->getParent(), bar->weekButton);
    }
}

TEST_F(MapButtonsTest, ColumnTapsOpenTheirPopupsOnlyWhileNoneIsUp)
{
    buildMap(10);
    struct Case {
        // The lambdas below capture nothing and so convert to plain function pointers; each tells
        // by dynamic_cast whether the pop-up is of the expected type.
        const char* button;
        bool (*isRight)(engine::Node*);
    };
    const Case cases[] = {
        {"super_btn", [](engine::Node* n) { return dynamic_cast<SuperLayer*>(n) != nullptr; }},
        {"special_btn", [](engine::Node* n) { return dynamic_cast<SpecialOffer*>(n) != nullptr; }},
        {"libao", [](engine::Node* n) { return dynamic_cast<WeekReward*>(n) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Set before the taps so that the week button's case can see it cleared. The other two
        // cases do not look at it.
        LevelScene::popWeek = true;
        // With the flag up the first tap must open nothing. The second tap, with the flag down,
        // shows that the button itself works.
        LevelScene::popLayer = true;
        tap(child(c.button));
        EXPECT_EQ(map->getChildByTag(LevelScene::kTagOffer), nullptr);
        LevelScene::popLayer = false;
        tap(child(c.button));
        engine::Node* opened = map->getChildByTag(LevelScene::kTagOffer);
        // A null here fails the check but does not end the test, so the lines after it guard
        // against null too.
        EXPECT_TRUE(opened && c.isRight(opened));
        EXPECT_EQ(opened ? opened->getLocalZOrder() : 0, LevelScene::kPopupZ);
        EXPECT_TRUE(LevelScene::popLayer);
        // Tapped, the button stops pulsing.
        EXPECT_EQ(child(c.button)->getNumberOfRunningActions(), 0u);
        if (std::string(c.button) == "libao") {
            EXPECT_FALSE(LevelScene::popWeek);
        }
        // All cases share one map. The pop-up is taken off without its own close, so the flag has
        // to be cleared by hand as well, or the next button would start out blocked.
        map->removeChildByTag(LevelScene::kTagOffer);
        LevelScene::popLayer = false;
    }
}

TEST_F(MapButtonsTest, BelowFiftyTheCarnivalTapShowsTheUntaggedNotice)
{
    // Level 40 lies between 31, where the carnival button appears, and 50, where it starts to lead
    // to the hub.
    buildMap(40);
    ASSERT_NE(carnivalButton(), nullptr);
    LevelScene::popLayer = true; // the tap does not look at it
    tap(carnivalButton());
    const auto notices = childrenOf<CarnivalUnlock>(map);
    ASSERT_EQ(notices.size(), 1u);
    // Having no tag, the notice cannot be found with getChildByTag as the other pop-ups are, which
    // is why the test looks it up by type.
    EXPECT_EQ(notices[0]->getTag(), engine::Node::INVALID_TAG);
    EXPECT_EQ(notices[0]->getLocalZOrder(), LevelScene::kPopupZ);
    EXPECT_EQ(sounds("music/click.mp3"), 1u);
    ASSERT_NE(notices[0]->closeButton, nullptr);
    tap(notices[0]->closeButton);
    EXPECT_TRUE(childrenOf<CarnivalUnlock>(map).empty());
}

TEST_F(MapButtonsTest, FromFiftyTheCarnivalGetsItsTicketsAndLeadsToTheHub)
{
    // First build of a day: three tickets, a pop-in and the wobble.
    buildMap(50);
    EXPECT_EQ(engine::PlayerStore::getInstance().getIntegerForKey("carnival-ticket", 0), 3);
    auto* tickets = dynamic_cast<engine::Sprite*>(carnival()->getChildByName("tickets"));
    ASSERT_NE(tickets, nullptr);
    EXPECT_EQ(tickets->getPictureName(), "jiannianhua/tickets3.png");
    EXPECT_EQ(tickets->getPosition(), Vec2(50, 0));
    // The node starts at scale 0, so nothing of it shows before the pop-in. It settles at 0.8, not
    // at 1.
    EXPECT_FLOAT_EQ(carnival()->getScale(), 0);
    wait(0.9);
    EXPECT_NEAR(carnival()->getScale(), 0.8f, 0.01);
    // The pop-in has reached its end by now, so an action still running is the wobble.
    EXPECT_GE(carnival()->getNumberOfRunningActions(), 1u);

    tap(carnivalButton());
    // The tap switches the button off at once, so a second tap cannot start the change of scene
    // again while the first is under way.
    EXPECT_FALSE(carnivalButton()->isTouchEnabled());
    wait(1.0);
    // The hub is looked for under the running scene, not under the map, because the tap replaces
    // the scene.
    EXPECT_FALSE(childrenOf<Carnival>(director()->getRunningScene()).empty());
}

TEST_F(MapButtonsTest, TheTicketCountIsClampedAndWithoutTicketsNothingWobbles)
{
    struct Case {
        int stored;
        const char* picture;
        bool wobbles;
    };
    // The pictures go from 0 to 3: a stored 7 shows three tickets and a stored -4 shows none. The
    // wobble follows the clamped count, so -4 keeps still like 0.
    for (const Case c : {Case{0, "jiannianhua/tickets0.png", false}, Case{2, "jiannianhua/tickets2.png", true},
                         Case{7, "jiannianhua/tickets3.png", true}, Case{-4, "jiannianhua/tickets0.png", false}}) {
        SCOPED_TRACE(c.stored);
        // Without today's date the build would hand out the day's three tickets and the stored
        // count would not be seen.
        today("JiaNianHua_Last_Date");
        engine::PlayerStore::getInstance().setIntegerForKey("carnival-ticket", c.stored);
        buildMap(60);
        auto* tickets = dynamic_cast<engine::Sprite*>(carnival()->getChildByName("tickets"));
        ASSERT_NE(tickets, nullptr);
        EXPECT_EQ(tickets->getPictureName(), c.picture);
        // One second is past the end of the pop-in, so a running action can only be the wobble.
        wait(1.0);
        EXPECT_EQ(carnival()->getNumberOfRunningActions() > 0, c.wobbles);
    }
}

TEST_F(MapButtonsTest, TheCarnivalSpotlightShowsOnceEver)
{
    buildMap(50);
    // The default is true, so false can only come from a value the build has stored. The flag is
    // used up at the build, before the spotlight shows.
    EXPECT_FALSE(engine::PlayerStore::getInstance().getBoolForKey("first-jiannianhua", true));
    wait(0.9);
    EXPECT_EQ(child("grade_clip"), nullptr);
    wait(0.2);
    auto* clip = dynamic_cast<engine::ClippingNode*>(child("grade_clip"));
    ASSERT_NE(clip, nullptr);
    // Inverted, the clip draws everything outside its stencil. The stencil stands at the carnival
    // button's own position, so the button stays clear while the rest is covered.
    EXPECT_TRUE(clip->isInverted());
    EXPECT_EQ(clip->getLocalZOrder(), 100);
    EXPECT_EQ(clip->getStencil()->getPosition(), Vec2(720 - 90, 300));
    engine::Node* hand = carnival()->getChildByName("grade_hand");
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->getPosition(), Vec2(190, 50));
    // 3.5 s after the build the cover has gone, but the hand stays on the button.
    wait(2.4);
    EXPECT_EQ(child("grade_clip"), nullptr);
    EXPECT_NE(carnival()->getChildByName("grade_hand"), nullptr);

    // The second build finds the flag stored as false. The wait of 1.5 s goes past the 1.1 s by
    // which the first build had its cover up, so a late one would be caught.
    buildMap(50);
    wait(1.5);
    EXPECT_EQ(child("grade_clip"), nullptr);
    EXPECT_EQ(carnival()->getChildByName("grade_hand"), nullptr);
}

TEST_F(MapButtonsTest, TheVideoGiftButtonNeedsLevelVideosAdsAndAReadyVideo)
{
    struct Case {
        const char* what;
        int level;
        std::optional<int> storedToday; // "Map_Video_Num" stored today, or a new day
        bool includeAd;
        bool ready;
        int left;
        bool asked;
        bool shown;
    };
    // Every row without a button fails on one condition: the level, the day's count, ads in the
    // build, or a ready video. Only the last is found out by asking, so that row expects the
    // question but no button. A stored 9 is above the day's five and is read as 5.
    const Case cases[] = {
        {"new day", 22, std::nullopt, true, true, 5, true, true},
        {"level 21", 21, std::nullopt, true, true, 5, false, false},
        {"none left today", 22, 0, true, true, 0, false, false},
        {"two left today", 22, 2, true, true, 2, true, true},
        {"a bad count", 22, 9, true, true, 5, true, true},
        {"no ads in this build", 22, 3, false, true, 3, false, false},
        {"no video ready", 22, 3, true, false, 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& store = engine::PlayerStore::getInstance();
        if (c.storedToday) {
            today("Map_Video_Last_Date");
            store.setIntegerForKey("Map_Video_Num", *c.storedToday);
        } else {
            // A stamp that is not today's stands for a new day. The count is set to 0 so that the
            // 5 read later proves that the build refilled it.
            store.setIntegerForKey("Map_Video_Last_Date", 2026001);
            store.setIntegerForKey("Map_Video_Num", 0);
        }
        // The platform side is set up before the map, because the build itself asks about the ads.
        configure([&](platform::JavaSideConfig& j) {
            j.includeAd = c.includeAd;
            j.video.ready = c.ready;
        });
        buildMap(c.level);
        // Hands over the waiting answer. The button is made on the answer, not during the build,
        // so looking for it earlier would find nothing.
        answer();
        EXPECT_EQ(bar->mapVideosLeft, c.left);
        if (!c.storedToday) {
            // The refill is written at level 21 too, where no button shows: the new day is counted
            // before the level matters.
            EXPECT_EQ(store.getIntegerForKey("Map_Video_Num", 0), 5);
            EXPECT_TRUE(TimeRecorder::isSameDate("Map_Video_Last_Date"));
        }
        EXPECT_EQ(questions("incentive_ad"), c.asked ? 1u : 0u);
        engine::Node* gift = child("video_free");
        EXPECT_EQ(gift != nullptr, c.shown);
        if (gift) {
            EXPECT_EQ(gift->getPosition(), Vec2(720 - 80, 1000));
            EXPECT_EQ(gift->getLocalZOrder(), 5);
        }
    }
}

TEST_F(MapButtonsTest, TheVideoGiftButtonOpensTheGiftWithoutThePopupFlag)
{
    // With answers given at once the gift button already stands when buildMap returns.
    answerAtOnce();
    buildMap(30);
    engine::Node* gift = child("video_free");
    ASSERT_NE(gift, nullptr);
    // A second "on" answer builds no second button.
    bar->hasVideo(true);
    // Counted over all children, since a lookup by name gives one node and would hide a second of
    // the same name.
    size_t buttons = 0;
    for (engine::Node* n : map->getChildren()) {
        buttons += n->getName() == "video_free";
    }
    EXPECT_EQ(buttons, 1u);

    tap(gift->getChildByName("Button_2"));
    // The gift opens under the shop's tag, not the offers' tag, and leaves popLayer down.
    EXPECT_NE(dynamic_cast<WatchVideo*>(map->getChildByTag(LevelScene::kTagShop)), nullptr);
    EXPECT_FALSE(LevelScene::popLayer);
}

TEST_F(MapButtonsTest, TheNativeIconIsReadOnlyFromOnePlainPicture)
{
    const std::filesystem::path dir = makeTempDir("native-icon");
    const std::string png = (dir / "icon.png").string();
    // The picture is written in binary mode and with its exact size, because it contains zero
    // bytes and is not a C string.
    std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(kPng), sizeof kPng);
    const std::string text = (dir / "text.png").string();
    std::ofstream(text) << "not a picture";
    const std::string fifo = (dir / "pipe.png").string();
    // Opening a pipe for reading can wait for a writer without end, so the callback has to tell it
    // from a plain file before it reads. The name ends in .png and gives no hint.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // 5005 characters in all, more than the system takes as a path: the lookup ends in an error,
    // not in a plain "not found".
    const std::string tooLong = "/" + std::string(5000, 'a') + ".png";

    struct Case {
        const char* what;
        std::string path;
        bool shown;
    };
    const Case cases[] = {
        {"a PNG", png, true},
        {"missing", (dir / "gone.png").string(), false},
        {"a folder", dir.string(), false},
        {"not a picture", text, false},
        {"a pipe", fifo, false},
        {"a path too long", tooLong, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        buildMap(10);
        // Capturing starts after the build, so the lines checked below come from the callback.
        platform::LogCapture log;
        bar->hasURLCallBack(c.path);
        EXPECT_TRUE(log.contains("get into hasURLCallBack"));
        EXPECT_TRUE(log.contains("the path of NativeIcon: "));
        EXPECT_EQ(log.contains("the file of NativeIcon doesn't exist!"), !c.shown);
        EXPECT_EQ(calls("onNativeIconAdShow").size(), c.shown ? 1u : 0u);
        auto sprites = added(bar->nativeAdButton);
        if (c.shown) {
            // The slot is the size of its empty picture.
            ASSERT_EQ(bar->nativeAdButton->getContentSize(), engine::Size(120, 120));
            // The order is fixed: first the picture, then the label. The PNG is 2 x 2, so the
            // picture has to be given the slot's size of 120 x 120, with its middle at (60, 60).
            ASSERT_EQ(sprites.size(), 2u);
            EXPECT_EQ(sprites[0]->getContentSize(), bar->nativeAdButton->getContentSize());
            EXPECT_EQ(sprites[0]->getPosition(), Vec2(60, 60));
            EXPECT_EQ(sprites[1]->getPictureName(), "maybeLike.png");
            // Anchored at the middle of its lower edge and placed at y 120, the label stands on
            // the slot's upper edge.
            EXPECT_EQ(sprites[1]->getAnchorPoint(), Vec2(0.5f, 0));
            EXPECT_EQ(sprites[1]->getPosition(), Vec2(60, 120));
        } else {
            EXPECT_TRUE(sprites.empty());
        }
    }

    // A tap on the icon is the ad library's to follow.
    tap(bar->nativeAdButton);
    // The map is the one from the last case, which shows no icon; the tap is passed on all the
    // same.
    EXPECT_EQ(calls("onNativeIconAdClick").size(), 1u);

    // An empty path stops at once; a map without the slot says so.
    buildMap(10);
    platform::LogCapture log;
    bar->hasURLCallBack("");
    EXPECT_TRUE(log.contains("get into hasURLCallBack"));
    EXPECT_FALSE(log.contains("str is not null"));
    // The pointer is cleared along with the node, so the callback finds no slot instead of a node
    // that has left the map. The path given next is a good PNG, so only the missing slot can stop
    // it.
    bar->nativeAdButton->removeFromParent();
    bar->nativeAdButton = nullptr;
    bar->hasURLCallBack(png);
    EXPECT_TRUE(log.contains("can't find btnNativeIcon"));
    EXPECT_TRUE(calls("onNativeIconAdShow").empty());
    std::filesystem::remove_all(dir);
}

} // namespace
