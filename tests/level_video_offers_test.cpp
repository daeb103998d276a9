// The board's own video offers on a real level: the +1-move gift after a lit
// star and the +5-coins balloon five moves in, the switch answers that show
// or withhold them, their taps and their grants, each granted once.
#include "support/OfferPlay.h"

#include "board/GameKernel.h"
#include "engine/animation/Armature.h"
#include "engine/scene/Label.h"
#include "engine/scene/NotificationCenter.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "platform/Log.h"

#include <algorithm>

namespace {

// Each test starts a level, pushes the score or the moves past a trigger, lets the switch answer
// arrive through answer(), and then looks for the offer among the kernel's children by name. The
// order matters: the trigger only asks the question, and the widget appears when the answer comes
// in. The helpers cover the gift's road up to the point where it can be tapped; the balloon is set
// off directly with setMove().
class LevelVideoOffers : public OfferTest {
protected:
    // Searches the direct children only and returns the first button. A null widget gives null, so
    // a failed lookup by name can be passed straight in.
    static engine::ui::Button* buttonOf(engine::Node* widget)
    {
        if (!widget) {
            return nullptr;
        }
        for (engine::Node* c : widget->getChildren()) {
            if (auto* b = dynamic_cast<engine::ui::Button*>(c)) {
                return b;
            }
        }
        return nullptr;
    }
    // The star threshold `star` (0-2) passed by the shown score in one frame.
    static void lightStar(GameKernel* k, int star)
    {
        // Both scores are written by hand: the real score sits on the threshold and the shown one
        // 20 below it, so the single frame() carries the shown score across and lights the star.
        const int s = static_cast<int>(k->starScores[star]);
        k->score = s;
        k->shownScore = s - 20;
        frame();
    }
    // The gift on the board and come to rest by the moves label.
    GameKernel* giftShown(int level = 20)
    {
        // Returns null when the level does not start, so callers assert on the result before using
        // it. The 1.6 s wait outlasts growth and flight, which are over by 1.55 s, and the gift's
        // button is awake on return.
        GameKernel* k = startLevel(level);
        if (!k) {
            return nullptr;
        }
        lightStar(k, 0);
        answer();
        wait(1.6);
        return k;
    }
    // Counts over the whole journal, not since the last call. A test that may have earlier plays
    // of the same sound has to take a count first and compare the difference.
    static int effects(const std::string& file)
    {
        const auto& j = engine::AudioEngine::getInstance()->journal();
        return static_cast<int>(std::count(j.begin(), j.end(), "effect " + file));
    }
};

// ---------------------------------------------------------------- asking

TEST_F(LevelVideoOffers, ALitStarAsksForTheGiftFromLevelSixteenWhilePlayGoesOn)
{
    struct Case {
        const char* name;
        int level;
        bool includeAd;
        bool decided;
        // Number of "incentive_ad" questions expected; it also decides the expected videoOffer
        // below.
        int asks;
    } cases[] = {
        {"level 20", 20, true, false, 1},
        {"level 16", 16, true, false, 1},
        {"level 15", 15, true, false, 0},
        {"no ads", 20, false, false, 0},
        {"the level decided", 20, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The configuration is set before the level starts, so the whole level runs under this
        // case's ad setting.
        setConfig([&](platform::JavaSideConfig& j) { j.includeAd = c.includeAd; });
        GameKernel* k = startLevel(c.level);
        ASSERT_TRUE(k);
        k->bonusPhase = c.decided;
        lightStar(k, 0);
        // The star counts in every case, also where no gift is asked for: the offer's conditions
        // must not hold back the star itself.
        EXPECT_EQ(k->starCount, 1);
        EXPECT_EQ(asked("incentive_ad"), c.asks);
        // While the question is open, videoOffer holds 1 for the gift and 2 for the balloon; -1
        // means that no offer is pending.
        EXPECT_EQ(k->videoOffer, c.asks ? 1 : -1);
        k->bonusPhase = false;
    }
}

TEST_F(LevelVideoOffers, TwoStarsInOneFrameAskTwiceAndShowOneGift)
{
    GameKernel* k = startLevel(20);
    ASSERT_TRUE(k);
    // With the score on the second threshold and no star lit yet, one frame passes both the first
    // and the second star, and each of them asks.
    k->score = static_cast<int>(k->starScores[1]);
    k->shownScore = k->score - 20;
    k->starMarkers[0]->setTag(0);
    frame();
    EXPECT_EQ(asked("incentive_ad"), 2);
    answer();
    // The children are counted because a lookup by name returns a single node and would hide a
    // second gift.
    int gifts = 0;
    for (engine::Node* n : k->getChildren()) {
        gifts += n->getName() == "game_step1";
    }
    EXPECT_EQ(gifts, 1);
}

TEST_F(LevelVideoOffers, TheBalloonIsAskedFiveMovesIn)
{
    struct Case {
        const char* name;
        int level;
        int moveShown; // relative to the initial moves
        bool bonus;
        int asks;
    } cases[] = {
        {"level 20, five moves in", 20, -5, false, 1},
        {"level 20, four moves in", 20, -4, false, 0},
        {"level 15", 15, -5, false, 0},
        {"bonus phase", 20, -5, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameKernel* k = startLevel(c.level);
        ASSERT_TRUE(k);
        k->bonusPhase = c.bonus;
        // The offset is negative: with 30 initial moves, -5 sets 25. The question goes out from
        // setMove() itself, so no frame is needed before the check.
        k->setMove(k->initialMoves + c.moveShown);
        EXPECT_EQ(asked("incentive_ad"), c.asks);
        EXPECT_EQ(k->videoOffer, c.asks ? 2 : -1);
        k->bonusPhase = false;
    }
}

// ---------------------------------------------------------------- the gift

TEST_F(LevelVideoOffers, TheGiftFliesToTheMovesAndWaitsForAFreeBoard)
{
    GameKernel* k = startLevel(20);
    ASSERT_TRUE(k);
    lightStar(k, 0);
    // Taken before the answer, so that the check sees only the one sound played when the gift
    // appears.
    const int spins = effects("music/spin_1.mp3");
    answer();
    // The pending offer is cleared as soon as the gift is shown; from here on the widget alone
    // stands for it.
    EXPECT_EQ(k->videoOffer, -1);
    EXPECT_EQ(effects("music/spin_1.mp3"), spins + 1);
    engine::Node* gift = k->getChildByName("game_step1");
    ASSERT_TRUE(gift);
    EXPECT_EQ(gift->getLocalZOrder(), 19);
    EXPECT_STREQ(gift->getKind(), "Armature");
    EXPECT_NEAR(gift->getPositionX(), k->winSize.width / 2, 1);
    EXPECT_LT(gift->getScale(), 0.2f);
    engine::ui::Button* b = buttonOf(gift);
    ASSERT_TRUE(b);
    // The button is fully transparent and only catches taps. It stays off during growth and
    // flight, so the gift cannot be taken before it rests.
    EXPECT_EQ(b->getOpacity(), 0);
    EXPECT_FALSE(b->isTouchEnabled());
    wait(0.5);
    EXPECT_NEAR(gift->getScale(), 1.0f, 0.01f);
    EXPECT_FALSE(b->isTouchEnabled());
    // Brings the total to 1.55 s: growth is done at 0.5 s, and the flight to the moves label ends
    // within the rest.
    wait(1.05);
    EXPECT_EQ(gift->getPosition(), engine::Vec2(100, 1020));
    EXPECT_TRUE(b->isTouchEnabled());

    // A tap while the board is at work leaves the gift where it is.
    k->canTouch = false;
    tap(b);
    EXPECT_TRUE(k->getChildByName("game_step1"));
    EXPECT_EQ(videosPlayed("videoGameStep1"), 0);
    k->canTouch = true;

    // A new gift replaces the old one.
    lightStar(k, 1);
    answer();
    int gifts = 0;
    for (engine::Node* n : k->getChildren()) {
        gifts += n->getName() == "game_step1";
    }
    EXPECT_EQ(gifts, 1);
}

TEST_F(LevelVideoOffers, TappingOneOfferWithdrawsTheOther)
{
    // Both directions are tried, since each offer has to remove the other. The place is the name
    // under which the tapped offer's video is requested.
    struct Case {
        const char* tapped;
        const char* withdrawn;
        const char* place;
    } cases[] = {{"game_step1", "game_free5", "videoGameStep1"}, {"game_free5", "game_step1", "videoGameFree5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tapped);
        GameKernel* k = giftShown();
        ASSERT_TRUE(k);
        // The gift is already at rest, so the balloon's question and answer put both offers on the
        // board together.
        k->setMove(k->initialMoves - 5);
        answer();
        wait(0.6);
        ASSERT_TRUE(k->getChildByName("game_free5"));
        ASSERT_TRUE(k->getChildByName("game_step1"));
        tap(buttonOf(k->getChildByName(c.tapped)));
        EXPECT_EQ(videosPlayed(c.place), 1);
        // Both widgets go at the tap, before the video has any result, so a second offer cannot be
        // started behind the running video.
        EXPECT_FALSE(k->getChildByName(c.tapped));
        EXPECT_FALSE(k->getChildByName(c.withdrawn));
        wait(3.1); // the video's curtain
    }
}

TEST_F(LevelVideoOffers, TheGiftsVideoAddsOneMoveThroughTheMovesSign)
{
    GameKernel* k = giftShown();
    ASSERT_TRUE(k);
    // Read before the tap, because the grant is checked as a difference from this count.
    const int moves = k->movesLeft;
    tap(buttonOf(k->getChildByName("game_step1")));
    wait(3.0);
    videoDone();
    EXPECT_EQ(effects("music/add5move.mp3"), 1);
    engine::Sprite* sign = nullptr;
    for (engine::Node* n : k->getChildren()) {
        // The sign is picked out by its z order of 25, and the cast leaves null if something other
        // than a sprite sits there.
        if (n->getLocalZOrder() == 25) {
            sign = dynamic_cast<engine::Sprite*>(n);
        }
    }
    ASSERT_TRUE(sign);
    EXPECT_EQ(sign->getPictureName(), "game/step_1.png");
    EXPECT_NEAR(sign->getScale(), 1.25f, 0.001f);
    // In (0.5 s), still (0.3 s), then the 0.6-s jump shrinking to 0.6:
    // three quarters into it the scale is 1.25 - 0.65 * 0.75.
    engine::RefPtr<engine::Sprite> keep(sign);
    wait(0.8 + 0.45);
    EXPECT_NEAR(sign->getScale(), 0.7625f, 0.03f);
    // The count has not changed while the sign is in the air. It goes up when the jump ends, 1.4 s
    // after the sign appears, which the next wait passes.
    EXPECT_EQ(k->movesLeft, moves);
    wait(0.5);
    EXPECT_EQ(k->movesLeft, moves + 1);
    EXPECT_EQ(k->movesLabel->getString(), std::to_string(moves + 1));
    EXPECT_TRUE(k->canTouch);

    // The same result again grants nothing.
    platform::JavaSide::schedule("VideoCallBack", {1, 0});
    answer();
    wait(2.0);
    EXPECT_EQ(k->movesLeft, moves + 1);
}

TEST_F(LevelVideoOffers, TheExtraMoveOnlyLandsWhileTheLevelIsOpen)
{
    struct Case {
        const char* name;
        bool decided;
        bool busy;
        // How many moves the result adds: a board at work still gets its move, a decided level
        // does not.
        int added;
        bool inputAfter;
    } cases[] = {
        {"board waiting", false, false, 1, true},
        {"board at work", false, true, 1, false},
        {"bonus phase", true, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameKernel* k = startLevel(20);
        ASSERT_TRUE(k);
        const int moves = k->movesLeft;
        // A new capture in each round keeps one case's message from satisfying the next case's
        // check.
        platform::LogCapture log;
        k->bonusPhase = c.decided;
        k->canTouch = !c.busy && !c.decided;
        // The tap and the video are skipped by setting what they would leave behind: the kernel's
        // own request and the shared video type. The result is then handed over directly.
        k->videoAsked = SDKUtil::videoGameStep1;
        SDKUtil::getInstance()->videoType = SDKUtil::videoGameStep1;
        k->videoResult(nullptr);
        // Longer than the sign's 1.4 s, so a move that was going to land has landed.
        wait(2.0);
        EXPECT_EQ(k->movesLeft, moves + c.added);
        EXPECT_EQ(k->canTouch, c.inputAfter) << "only a waiting board gets input back";
        EXPECT_EQ(log.contains("after the level was decided"), c.decided);
        k->bonusPhase = false;
    }
}

// ---------------------------------------------------------------- the balloon

TEST_F(LevelVideoOffers, TheBalloonsCoinsArePaidAtTheResultAndShownFor2Point5Seconds)
{
    GameKernel* k = startLevel(20);
    ASSERT_TRUE(k);
    k->setMove(k->initialMoves - 5);
    answer();
    engine::Node* balloon = k->getChildByName("game_free5");
    ASSERT_TRUE(balloon);
    EXPECT_EQ(balloon->getPosition(), engine::Vec2(k->winSize.width - 100, 1020));
    EXPECT_EQ(balloon->getLocalZOrder(), 19);
    // Unlike the gift, the balloon can be tapped from the start, while it is still growing.
    EXPECT_TRUE(buttonOf(balloon)->isTouchEnabled());
    wait(0.6);
    EXPECT_NEAR(balloon->getScale(), 1.0f, 0.01f);

    // Set just before the tap, so the expected balance is 10 + 5 = 15.
    wallet()->coin = 10;
    tap(buttonOf(balloon));
    EXPECT_EQ(videosPlayed("videoGameFree5"), 1);
    wait(3.0);
    // Emptied after the video request was checked, so the UMSaveProps calls found below come from
    // the payment alone.
    platform::JavaSide::clearJournal();
    videoDone();
    // Paid, reported and saved at once.
    EXPECT_EQ(wallet()->coin, 15);
    EXPECT_EQ(flushed("coin"), 15);
    ASSERT_EQ(calls("UMSaveProps").size(), 1u);
    EXPECT_EQ(calls("UMSaveProps")[0].text(0), "[{\"propsId\":\"coin\",\"propsLeft\":15}]");
    EXPECT_EQ(calls("UMSaveProps")[0].text(1), "reward");

    // The show swallows taps while it runs.
    engine::ui::Layout* shade = nullptr;
    for (engine::Node* n : k->getChildren()) {
        if (n->getLocalZOrder() == 520) {
            shade = dynamic_cast<engine::ui::Layout*>(n);
        }
    }
    ASSERT_TRUE(shade);
    EXPECT_TRUE(shade->isTouchEnabled());
    EXPECT_EQ(shade->getContentSize(), k->winSize);
    // Ends at 2.2 s, inside the 2.5-s show; the following 0.5 s goes past its end.
    wait(2.2);
    EXPECT_TRUE(shade->getParent());
    wait(0.5);
    // Looks through the children again instead of using the shade pointer, which may be dangling
    // once the show has removed it.
    for (engine::Node* n : k->getChildren()) {
        EXPECT_LT(n->getLocalZOrder(), 520) << "the show is over";
    }

    // A repeated result pays nothing.
    platform::JavaSide::schedule("VideoCallBack", {1, 0});
    answer();
    EXPECT_EQ(wallet()->coin, 15);
}

TEST_F(LevelVideoOffers, TheBalloonsCoinsStayWhenTheLevelIsLeftMidShow)
{
    GameKernel* k = startLevel(20);
    ASSERT_TRUE(k);
    k->setMove(k->initialMoves - 5);
    answer();
    tap(buttonOf(k->getChildByName("game_free5")));
    wait(3.0);
    videoDone();
    wait(0.5);
    // Leaves half a second into the show. The coins were paid at the result, so cutting the
    // animation short must not cost the player anything.
    director()->replaceScene(LevelScene::createScene());
    wait(3.0);
    EXPECT_EQ(flushed("coin"), 5);
}

// ---------------------------------------------------------------- switch answers

TEST_F(LevelVideoOffers, SwitchOffOrNoVideoShowsNothingAndKeepsTheOffer)
{
    struct Case {
        const char* name;
        int value;
        bool ready;
        // The two refusals differ: a switch that is off leaves the gift pending as 1, while a
        // missing video clears it to -1.
        int offerAfter;
    } cases[] = {{"switch off", 0, true, 1}, {"no video", 1, false, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setConfig([&](platform::JavaSideConfig& j) {
            j.switches["incentive_ad"] = c.value;
            j.video.ready = c.ready;
        });
        GameKernel* k = startLevel(20);
        ASSERT_TRUE(k);
        lightStar(k, 0);
        answer();
        EXPECT_FALSE(k->getChildByName("game_step1"));
        EXPECT_EQ(k->videoOffer, c.offerAfter);
        // A late copy of the answer shows nothing either.
        EXPECT_FALSE(k->switchWork("incentive_ad", 1));
        EXPECT_FALSE(k->getChildByName("game_step1"));
    }
}

TEST_F(LevelVideoOffers, OtherScreensVideosAndUnaskedResultsGrantNothing)
{
    GameKernel* k = startLevel(20);
    ASSERT_TRUE(k);
    const int moves = k->movesLeft;
    wallet()->coin = 3;
    // The types include this board's own two places. The shared type alone must not be enough: the
    // kernel also has to have asked for the video itself.
    for (int type : {SDKUtil::videoGameFree5, SDKUtil::videoGameStep1, SDKUtil::videoLife, SDKUtil::videoWin}) {
        SDKUtil::getInstance()->videoType = static_cast<SDKUtil::VideoType>(type);
        engine::NotificationCenter::getInstance()->postNotification("VideoCallBack", nullptr);
    }
    // Long enough for a wrongly started moves sign to land and change the count.
    wait(2.5);
    EXPECT_EQ(k->movesLeft, moves);
    EXPECT_EQ(wallet()->coin, 3);
}

} // namespace
