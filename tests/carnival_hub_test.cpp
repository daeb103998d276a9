// The carnival hub: what each state of a run shows and what the next start
// costs, the daily refresh, the marker's jump and the path's gifts after a
// win, the gift tips, the countdown, the close button, and starts that race
// each other or a video result.
#include "support/CarnivalHubFixture.h"

#include "carnival/CarnivalExitLayer.h"
#include "engine/scene/Label.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "map/PoorLayer.h"
#include "map/ShopLayer.h"
#include "platform/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>

namespace {

// Gives an empty string for a null node or one that is not a sprite, since the cast yields null
// for both. Comparisons with a picture name then simply fail instead of crashing.
std::string pictureOf(engine::Node* node)
{
    if (auto* s = dynamic_cast<engine::Sprite*>(node)) {
        return s->getPictureName();
    }
    return "";
}

// The spelling "misson" is part of the picture path and is compared character by character, so it
// has to stay as it is.
std::string doneArt(int i)
{
    return "jiannianhua/shouye/misson" + std::to_string(i) + "over.png";
}

// Counts by the picture each node shows, not by stored progress, so it also tells whether a node
// has been redrawn yet. Missions are numbered from 1, and index 0 of missionNodes is skipped.
int doneCount(Carnival* hub)
{
    int n = 0;
    for (int i = 1; i <= Carnival::kMissionCount; ++i) {
        n += pictureOf(hub->missionNodes[static_cast<size_t>(i)]) == doneArt(i);
    }
    return n;
}

// Where the marker stands for a mission. The sum stays in the coordinates of the mission node's
// parent, so it can be compared directly with the marker's own position.
engine::Vec2 above(Carnival* hub, int mission)
{
    return hub->missionNodes[static_cast<size_t>(mission)]->getPosition() + engine::Vec2(0, 80);
}

// Half a unit of slack absorbs the float rounding left by a finished move, while two neighbouring
// missions still count as different places.
bool near(const engine::Vec2& a, const engine::Vec2& b) { return a.distance(b) < 0.5f; }

// Looks at direct children only and returns the first match in child order, or null when there is
// none. The parent itself must not be null.
template <class T>
T* childOf(engine::Node* parent)
{
    for (engine::Node* c : parent->getChildren()) {
        if (auto* t = dynamic_cast<T*>(c)) {
            return t;
        }
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- states

struct StateCase {
    const char* name;
    bool isPlay, playNext;
    // The static current mission and the stored one are given separately because they differ after
    // a win: WonMission3 has just played 3 while the store already holds 4.
    int curLevel, storedLevel, tickets;
    int mission;        // the path's mission after entry
    int markerOver;     // 0: no marker
    int done;           // missions shown done
    bool playShown;
    // A non-empty value only switches on the check that some custom picture is set and that the
    // button is 260 wide. The name itself is not compared, so it serves as a label for the row.
    const char* playArt; // "" the layout's own
    bool ticketPanel;
};

class CarnivalHubStates : public CarnivalHubTest, public ::testing::WithParamInterface<StateCase> {};

// All expectations are read straight after entry, before any frame of the win animation has moved
// the marker or changed a mission's picture.
TEST_P(CarnivalHubStates, ShowPathMarkerAndPlayButton)
{
    const StateCase& c = GetParam();
    configure([](platform::JavaSideConfig& j) { j.includeAd = false; });
    setRun(c.isPlay, c.playNext, c.curLevel, c.storedLevel);
    setTickets(c.tickets);
    enter();
    EXPECT_EQ(hub->mission, c.mission);
    EXPECT_EQ(doneCount(hub), c.done);
    if (c.markerOver == 0) {
        EXPECT_EQ(hub->marker, nullptr);
    } else {
        ASSERT_NE(hub->marker, nullptr);
        EXPECT_TRUE(near(hub->marker->getPosition(), above(hub, c.markerOver)));
    }
    EXPECT_EQ(hub->playButton->isVisible(), c.playShown);
    // Copied into a string so that emptiness is tested on the text, not on the pointer.
    const std::string art = c.playArt;
    if (!art.empty()) {
        EXPECT_TRUE(hub->playButton->hasNormalPicture());
        EXPECT_EQ(hub->playButton->getContentSize().width, 260); // sized to the art
    }
    EXPECT_EQ(hub->bg->getChildByName("ticketBG") != nullptr, c.ticketPanel);
    // No ads in this build: the play button sits alone at x 365.
    EXPECT_FLOAT_EQ(hub->playButton->getPositionX(), 365);
    EXPECT_FALSE(hub->videoButton->isVisible());
}

// WonMission3 shows the split between state and picture: the path is already at 4, but the marker
// still stands on 3 and only missions 1 and 2 look done. PathDone stores 9, one past the eighth
// mission, so there is no marker and nothing left to play.
INSTANTIATE_TEST_SUITE_P(Table, CarnivalHubStates,
    ::testing::Values(
        //        name           play   next   cur stored tix mission marker done shown art        panel
        StateCase{"NoRun",        false, false, 5,  6,     2,  1,      1,     0,   true, "",         true},
        StateCase{"NoRunNoTicket", false, false, 1, 1,     0,  1,      1,     0,   true, "play30",   false},
        StateCase{"LostMission4", true,  false, 4,  4,     2,  4,      4,     3,   true, "retry20",  false},
        StateCase{"WonMission3",  true,  true,  3,  4,     2,  4,      3,     2,   true, "",         false},
        StateCase{"PathDone",     true,  false, 8,  9,     2,  9,      0,     8,   false, "",        false}),
    [](const ::testing::TestParamInfo<StateCase>& i) { return std::string(i.param.name); });

// With no run active, the stored mission 6 is dropped in all three places that hold it: the hub's
// member, the store and the static current level. The single ticket must survive, unlike on a new
// day, when the count returns to 3.
TEST_F(CarnivalHubTest, ANoRunEntryRestartsThePathAndKeepsSpentTickets)
{
    setRun(false, false, 6, 6);
    setTickets(1);
    enter();
    EXPECT_EQ(hub->mission, 1);
    EXPECT_EQ(hub->tickets, 1);
    EXPECT_EQ(engine::PlayerStore::getInstance().getIntegerForKey(Carnival::kLevelKey, 0), 1);
    EXPECT_EQ(Carnival::g_curLevel, 1);
    EXPECT_EQ(hub->ticketLabel->getString(), "x1");
    EXPECT_EQ(GameScene::g_sceneType, 1);
}

TEST_F(CarnivalHubTest, ANewDayRefreshesTicketsAndEndsARun)
{
    // The date is the year followed by the day of the year: 31 + 28 + 1 = 60 for 1 March.
    engine::PlayerStore::getInstance().setIntegerForKey(Carnival::kDateKey, 2026060); // 1 March
    setRun(true, false, 5, 5);
    // Starting from none makes sure that the 3 tickets seen below come from the refresh and not
    // from the earlier count.
    setTickets(0);
    enter();
    EXPECT_EQ(hub->tickets, 3);
    EXPECT_EQ(hub->mission, 1);
    EXPECT_FALSE(Carnival::m_isPlay);
    EXPECT_FALSE(Carnival::m_playNext);
    EXPECT_TRUE(TimeRecorder::isSameDate(Carnival::kDateKey));
    // A fresh path: the ticket panel and icon, not the retry art.
    EXPECT_NE(hub->bg->getChildByName("ticketBG"), nullptr);
    EXPECT_TRUE(hub->playButton->getChildByName("piao_24")->isVisible());
}

// Only two entries are set, but the loop walks the whole array, so an entry that is skipped or
// wrongly set by the reset would also show.
TEST_F(CarnivalHubTest, EntryClearsBoostersPickedBeforeALevel)
{
    LevelScene::g_bringBoots[0] = true;
    LevelScene::g_bringBoots[2] = true;
    enter();
    for (bool b : LevelScene::g_bringBoots) {
        EXPECT_FALSE(b);
    }
}

// The stored mission 42 is cut to 9, which means the path is finished, and -4 tickets are read as
// 0.
TEST_F(CarnivalHubTest, BadStoredValuesReadWithinTheirRanges)
{
    setRun(true, false, 3, 42);
    setTickets(-4);
    enter();
    EXPECT_EQ(hub->mission, 9);
    EXPECT_EQ(hub->tickets, 0);
}

// ---------------------------------------------------------------- video offers

TEST_F(CarnivalHubTest, ThePlayVideoIsOfferedWithNoTicketLeft)
{
    setTickets(0);
    enter();
    // Entry only asks whether a video is available. The offer stays pending, and the buttons take
    // their places for it once the reply has been delivered by answer().
    EXPECT_EQ(hub->pendingVideoOffer, Carnival::kOfferPlay);
    EXPECT_FALSE(hub->playButton->getChildByName("piao_24")->isVisible());
    answer();
    EXPECT_EQ(hub->pendingVideoOffer, Carnival::kOfferNone);
    EXPECT_TRUE(hub->videoButton->isVisible());
    EXPECT_FLOAT_EQ(hub->playButton->getPositionX(), 345);
    EXPECT_FLOAT_EQ(hub->videoButton->getPositionX(), 600);
}

// A retry uses a button of its own, and the layout's video button stays hidden. The expected
// positions come from the background's width, a quarter and three quarters across, so they follow
// a resized layout.
TEST_F(CarnivalHubTest, TheRetryVideoStandsBesideTheRetryButton)
{
    setRun(true, false, 4, 4);
    enter();
    EXPECT_EQ(hub->pendingVideoOffer, Carnival::kOfferRetry);
    answer();
    ASSERT_NE(hub->retryButton, nullptr);
    const float width = hub->bg->getContentSize().width;
    EXPECT_FLOAT_EQ(hub->playButton->getPositionX(), width / 4);
    EXPECT_FLOAT_EQ(hub->retryButton->getPositionX(), width * 3 / 4);
    EXPECT_FLOAT_EQ(hub->retryButton->getPositionY(), hub->playButton->getPositionY());
    EXPECT_FALSE(hub->videoButton->isVisible());
}

// The question is still asked and answered here, but a reply of "not ready" must leave the
// single-button layout: no retry button is made and play returns to x 365.
TEST_F(CarnivalHubTest, NoVideoReadyOffersNoVideo)
{
    configure([](platform::JavaSideConfig& j) { j.video.ready = false; });
    setRun(true, false, 4, 4);
    enter();
    answer();
    EXPECT_EQ(hub->retryButton, nullptr);
    EXPECT_FALSE(hub->videoButton->isVisible());
    EXPECT_FLOAT_EQ(hub->playButton->getPositionX(), 365);
}

// This state meets both conditions for an offer, no ticket and a lost mission, so two questions go
// out during entry. Only one offer can be pending, and it ends up as the retry. The replies must
// therefore not bring up the play video as well.
TEST_F(CarnivalHubTest, ALossOnMission1WithNoTicketAsksTwiceAndOffersTheRetryOnce)
{
    setRun(true, false, 1, 1);
    setTickets(0);
    enter();
    EXPECT_EQ(calls("isOpen").size(), 2u);
    EXPECT_EQ(hub->pendingVideoOffer, Carnival::kOfferRetry);
    answer();
    EXPECT_EQ(hub->pendingVideoOffer, Carnival::kOfferNone);
    ASSERT_NE(hub->retryButton, nullptr);
    EXPECT_FALSE(hub->videoButton->isVisible());
}

TEST_F(CarnivalHubTest, TheCoinPanelsPlusAsksForTheShop)
{
    configure([](platform::JavaSideConfig& j) { j.includeAd = false; });
    enterAndSettle();
    engine::Node* plus = hub->coinPanel->getChildByName("add");
    ASSERT_NE(plus, nullptr);
    tap(plus);
    // The tap alone does not open the shop; it appears when the reply has come back.
    answer();
    ShopLayer* shop = childOf<ShopLayer>(hub);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getLocalZOrder(), 100);
}

// ---------------------------------------------------------------- costs

struct CostCase {
    const char* name;
    bool isPlay, playNext;
    int tickets, coins;
    // When false, the tap must leave tickets and coins untouched and send one question instead.
    bool starts;
    int ticketsAfter, coinsAfter;
};

class CarnivalHubCosts : public CarnivalHubTest, public ::testing::WithParamInterface<CostCase> {};

// Each amount is checked in memory and in the store file, right after the tap and before the scene
// changes, so a start cannot be under way with its price still unsaved.
TEST_P(CarnivalHubCosts, PlayPaysOnceOrAsksForCoins)
{
    const CostCase& c = GetParam();
    // With ads off, entry asks about no video, so the calls to isOpen counted below can come only
    // from the tap.
    configure([](platform::JavaSideConfig& j) { j.includeAd = false; });
    setRun(c.isPlay, c.playNext, 2, 2);
    setTickets(c.tickets);
    setCoins(c.coins);
    // A refused start writes nothing, so the starting amounts must already be in the file for
    // saved() to find them.
    engine::PlayerStore::getInstance().flush();
    enterAndSettle();
    tap(hub->playButton);
    EXPECT_EQ(Carnival::m_isPlay, c.starts || c.isPlay);
    EXPECT_EQ(saved(Carnival::kTicketKey), c.ticketsAfter);
    EXPECT_EQ(saved("coin"), c.coinsAfter);
    EXPECT_EQ(coins(), c.coinsAfter);
    EXPECT_EQ(calls("isOpen").size(), c.starts ? 0u : 1u);
    wait(1.0);
    if (c.starts) {
        EXPECT_NE(runningLayer<GameScene>(), nullptr);
        // A run in progress continues at mission 2. Without one the path restarts, so the same
        // stored level leads to mission 1.
        EXPECT_EQ(Carnival::g_curLevel, c.isPlay ? 2 : 1);
        EXPECT_FALSE(Carnival::m_playNext);
    } else {
        EXPECT_EQ(runningLayer<Carnival>(), hub);
    }
}

// Pairs sit on each side of a price: 30 coins pay a fresh start and leave 0, 29 are refused; 25
// pay a retry and leave 5, 19 are refused. TwentyCoins keeps its 3 tickets, as a retry does not
// use them. FreeAfterAWin has nothing to pay with and still starts.
INSTANTIATE_TEST_SUITE_P(Table, CarnivalHubCosts,
    ::testing::Values(
        //       name             play   next   tix coins starts tixAfter coinsAfter
        CostCase{"Ticket",         false, false, 3,  50,   true,  2,       50},
        CostCase{"ThirtyCoins",    false, false, 0,  30,   true,  0,       0},
        CostCase{"ShortOfThirty",  false, false, 0,  29,   false, 0,       29},
        CostCase{"TwentyCoins",    true,  false, 3,  25,   true,  3,       5},
        CostCase{"ShortOfTwenty",  true,  false, 3,  19,   false, 3,       19},
        CostCase{"FreeAfterAWin",  true,  true,  0,  0,    true,  0,       0}),
    [](const ::testing::TestParamInfo<CostCase>& i) { return std::string(i.param.name); });

TEST_F(CarnivalHubTest, ShortOfCoinsOpensTheShopOrTheNotice)
{
    // The hub is entered again for each value, so tickets, coins and configuration are all set
    // again inside the loop.
    for (int value : {1, 0}) {
        SCOPED_TRACE(value);
        configure([value](platform::JavaSideConfig& j) {
            j.includeAd = false;
            j.switches["pay_estimate"] = value;
        });
        setTickets(0);
        setCoins(10);
        enterAndSettle();
        tap(hub->playButton);
        answer();
        // Both branches are cast to the base node because a conditional expression needs one
        // common type.
        engine::Node* opened = value == 1 ? static_cast<engine::Node*>(childOf<ShopLayer>(hub))
                                          : static_cast<engine::Node*>(childOf<PoorLayer>(hub));
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->getLocalZOrder(), 100);
        EXPECT_EQ(opened->getTag(), -1);
        EXPECT_FALSE(Carnival::m_isPlay);
    }
}

TEST_F(CarnivalHubTest, AStartReportsTheMissionAndSpendsNoLife)
{
    configure([](platform::JavaSideConfig& j) { j.includeAd = false; });
    engine::PlayerStore::getInstance().setIntegerForKey("life", 0);
    enterAndSettle();
    tap(hub->playButton);
    wait(1.0);
    ASSERT_NE(runningLayer<GameScene>(), nullptr);
    // The default of 5 differs from the stored 0, so a missing key would fail the check instead of
    // passing for "no life spent".
    EXPECT_EQ(engine::PlayerStore::getInstance().getIntegerForKey("life", 5), 0);
    const std::vector<std::string> starts = calls("UMStartLevel");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_NE(starts[0].find("carnival"), std::string::npos) << starts[0];
}

// ---------------------------------------------------------------- start races

TEST_F(CarnivalHubTest, TheFirstStartTurnsOffEveryRoadOut)
{
    setRun(true, false, 4, 4);
    setCoins(100);
    enterAndSettle();
    answer(); // the retry video is offered
    ASSERT_NE(hub->retryButton, nullptr);
    tap(hub->playButton);
    EXPECT_TRUE(hub->leaving());
    EXPECT_FALSE(hub->playButton->isTouchEnabled());
    EXPECT_FALSE(hub->retryButton->isTouchEnabled());
    EXPECT_FALSE(hub->closeButton->isTouchEnabled());
    // A second tap and a late video result pay nothing and start nothing more.
    hub->playButton->setTouchEnabled(true);
    // The button was enabled again by hand so that this tap reaches the handler. What stops it is
    // then the leaving state, not the disabled button.
    tap(hub->playButton);
    SDKUtil::getInstance()->videoType = SDKUtil::videoCarnivalRetry;
    // The result is delivered directly, with the type set by hand, to stand for a video that
    // finishes after the paid start. The coins go from 100 to 80 once, not to 60.
    SDKUtil::getInstance()->getVideoResult();
    EXPECT_EQ(coins(), 80);
    EXPECT_EQ(calls("UMStartLevel").size(), 0u); // reported when the cover has closed
    wait(1.0);
    EXPECT_EQ(calls("UMStartLevel").size(), 1u);
    EXPECT_EQ(coins(), 80);
}

// The reverse order of the race above: the video's result starts the level first, and the later
// tap on play must not take the 20 coins.
TEST_F(CarnivalHubTest, AVideoStartTakesNothingAndAPlayTapAfterItPaysNothing)
{
    setRun(true, false, 4, 4);
    setCoins(100);
    enterAndSettle();
    answer();
    ASSERT_NE(hub->retryButton, nullptr);
    tap(hub->retryButton);
    EXPECT_FALSE(hub->retryButton->isVisible());
    EXPECT_EQ(calls("showExcitation").size(), 1u);
    wait(1.2);
    answer(); // the video's result
    EXPECT_TRUE(hub->leaving());
    tap(hub->playButton);
    wait(1.0);
    EXPECT_NE(runningLayer<GameScene>(), nullptr);
    EXPECT_EQ(coins(), 100);
    EXPECT_EQ(calls("UMStartLevel").size(), 0u); // a video start reports no level start
    EXPECT_TRUE(Carnival::m_isPlay);
    EXPECT_FALSE(Carnival::m_playNext);
    EXPECT_EQ(Carnival::g_curLevel, 4);
}

TEST_F(CarnivalHubTest, ThePlayVideoStartsWithTheVideoBoost)
{
    setTickets(0);
    enterAndSettle();
    answer();
    ASSERT_TRUE(hub->videoButton->isVisible());
    tap(hub->videoButton);
    wait(1.2);
    answer();
    EXPECT_TRUE(LevelScene::videoToos);
    EXPECT_TRUE(Carnival::m_isPlay);
    // The default of -1 keeps a missing ticket key from looking like an untouched count of 0.
    EXPECT_EQ(engine::PlayerStore::getInstance().getIntegerForKey(Carnival::kTicketKey, -1), 0);
}

// A result of a known type is not enough to start a level: the hub must have asked for that video
// itself. Here no video button was tapped.
TEST_F(CarnivalHubTest, AVideoThisHubDidNotAskForStartsNothing)
{
    setRun(true, false, 4, 4);
    enterAndSettle();
    SDKUtil::getInstance()->videoType = SDKUtil::videoCarnivalPlay;
    SDKUtil::getInstance()->getVideoResult();
    EXPECT_FALSE(hub->leaving());
    EXPECT_FALSE(LevelScene::videoToos);
}

// ---------------------------------------------------------------- marker and gifts

TEST_F(CarnivalHubTest, WinningMission2JumpsTheMarkerOn)
{
    setRun(true, true, 2, 3);
    enter();
    EXPECT_TRUE(hub->touchBlocker->isTouchEnabled());
    EXPECT_TRUE(near(hub->marker->getPosition(), above(hub, 2)));
    EXPECT_EQ(doneCount(hub), 1);
    wait(1.35);
    EXPECT_EQ(pictureOf(hub->missionNodes[2]), "jiannianhua/shouye/misson2.png");
    wait(0.1); // 1.45 s: the ring has waited 0.2 s
    EXPECT_EQ(pictureOf(hub->missionNodes[2]), doneArt(2));
    EXPECT_EQ(Carnival::g_curLevel, 3);
    wait(1.1); // 2.55 s: the jump is on its way
    EXPECT_FALSE(near(hub->marker->getPosition(), above(hub, 3)));
    EXPECT_TRUE(hub->touchBlocker->isTouchEnabled());
    wait(0.4); // 2.95 s
    EXPECT_TRUE(near(hub->marker->getPosition(), above(hub, 3)));
    EXPECT_FALSE(hub->touchBlocker->isTouchEnabled());
}

// The wallet goes from 5 to 22, a gift of 17 coins. The waits to 2.35 and 2.45 s bracket the
// moment of payment. The gift already looks taken at entry, before the coins arrive, and the
// marker waits on mission 3 until the panel is dismissed.
TEST_F(CarnivalHubTest, WinningMission3PaysItsGiftOnceAndTheMarkerMovesOnAtOk)
{
    setCoins(5);
    setRun(true, true, 3, 4);
    enter();
    EXPECT_EQ(pictureOf(hub->giftNodes[0]), "jiannianhua/shouye/gift1over.png");
    wait(2.35);
    EXPECT_EQ(coins(), 5);
    EXPECT_TRUE(hub->touchBlocker->isTouchEnabled());
    wait(0.1); // 2.45 s
    EXPECT_FALSE(hub->touchBlocker->isTouchEnabled());
    EXPECT_EQ(coins(), 22);
    EXPECT_EQ(saved("coin"), 22);
    const std::vector<std::string> reports = calls("UMSaveProps");
    ASSERT_EQ(reports.size(), 1u);
    // The recorded call carries its JSON as an escaped string, so the search text needs a
    // backslash before each quote.
    EXPECT_NE(reports[0].find("\\\"propsId\\\":\\\"coin\\\""), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("stage"), std::string::npos) << reports[0];
    EXPECT_TRUE(near(hub->marker->getPosition(), above(hub, 3)));

    // The panel blocks the hub; its OK (z 525) dismisses it.
    engine::ui::Button* ok = nullptr;
    // The panel's parts are added to the hub as direct children, so the OK button is found by its
    // z-order. If that child were not a button, the cast would give null and the assertion below
    // would stop the test.
    for (engine::Node* c : hub->getChildren()) {
        if (c->getLocalZOrder() == 525) {
            ok = dynamic_cast<engine::ui::Button*>(c);
        }
    }
    ASSERT_NE(ok, nullptr);
    wait(0.5);
    tap(ok);
    wait(0.5);
    EXPECT_TRUE(near(hub->marker->getPosition(), above(hub, 4)));
    for (engine::Node* c : hub->getChildren()) {
        const int z = c->getLocalZOrder();
        EXPECT_TRUE(z < 520 || z > 525) << z; // the panel's curtain, burst, prize and OK are gone
    }
    // Checked again after OK to show that dismissing the panel does not pay or report a second
    // time.
    EXPECT_EQ(coins(), 22);
    EXPECT_EQ(calls("UMSaveProps").size(), 1u);
}

TEST_F(CarnivalHubTest, WinningMission8PaysThePathsLastGiftAndEndsThePath)
{
    setCoins(0);
    setRun(true, true, 8, 9);
    enter();
    EXPECT_FALSE(hub->playButton->isVisible());
    EXPECT_EQ(pictureOf(hub->giftNodes[2]), "jiannianhua/shouye/gift3over.png");
    wait(2.45);
    PropSystem* w = PropSystem::getInstance();
    EXPECT_EQ(w->coin, 30);
    EXPECT_EQ(w->tool2, 1);
    // The names in memory and in the store are offset by one: tool2 is saved under tool_1, and
    // tool1 under tool_0.
    EXPECT_EQ(w->tool1, 1);
    EXPECT_EQ(saved("coin"), 30);
    EXPECT_EQ(saved("tool_1"), 1);
    EXPECT_EQ(saved("tool_0"), 1);
    EXPECT_EQ(saved("timeOver"), 7200);
    const std::vector<std::string> reports = calls("UMSaveProps");
    // The gift has four parts but three reports: the unlimited-lives period saved under timeOver
    // has none. The loop below checks the order by index as well as the names.
    ASSERT_EQ(reports.size(), 3u);
    const char* order[] = {"coin", "tool2", "tool1"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NE(reports[i].find(std::string("\\\"propsId\\\":\\\"") + order[i] + "\\\""), std::string::npos)
            << reports[i];
    }
    for (engine::Node* c : hub->getChildren()) {
        if (c->getLocalZOrder() == 525) {
            wait(0.5);
            tap(c);
            // Leaves the loop at once, because dismissing the panel removes children from the list
            // being walked.
            break;
        }
    }
    EXPECT_FALSE(hub->marker->isVisible());
    EXPECT_EQ(doneCount(hub), 8);
}

// ---------------------------------------------------------------- tips

TEST_F(CarnivalHubTest, AGiftTipStaysUntilTheNextTouch)
{
    enterAndSettle();
    // Tapping a mission that has a gift acts as a tap on the gift: mission 3 puts the tip on the
    // first gift node.
    tap(hub->missionNodes[3]);
    ASSERT_NE(hub->tipSprite, nullptr);
    EXPECT_EQ(hub->tipSprite->getParent(), hub->giftNodes[0]);
    EXPECT_EQ(hub->tipSprite->getPictureName(), "jiannianhua/shouye/tip1.png");
    const engine::Size tip = hub->tipSprite->getContentSize();
    EXPECT_FLOAT_EQ(hub->tipSprite->getPositionX(), -tip.width / 4);
    EXPECT_FLOAT_EQ(hub->tipSprite->getPositionY(), tip.height + 50);
    // The next touch, even on another gift, only removes the tip.
    tap(hub->giftNodes[1]);
    EXPECT_EQ(hub->tipSprite, nullptr);
    EXPECT_EQ(hub->giftNodes[0]->getChildrenCount(), 0u);

    tap(hub->giftNodes[2]);
    ASSERT_NE(hub->tipSprite, nullptr);
    EXPECT_EQ(hub->tipSprite->getPictureName(), "jiannianhua/shouye/tip3.png");
    EXPECT_FLOAT_EQ(hub->tipSprite->getPositionX(), -hub->tipSprite->getContentSize().width / 3);
    // The third tip hides the coin panel while it is up, and the touch that removes the tip must
    // bring the panel back.
    EXPECT_FALSE(hub->coinPanel->isVisible());
    tapAt(engine::Vec2(30, 30));
    EXPECT_EQ(hub->tipSprite, nullptr);
    EXPECT_TRUE(hub->coinPanel->isVisible());

    // Mission 1 has no gift, so the tap shows nothing.
    tap(hub->missionNodes[1]);
    EXPECT_EQ(hub->tipSprite, nullptr);
}

// ---------------------------------------------------------------- countdown and coins

TEST_F(CarnivalHubTest, TheCountdownRunsToMidnightAndStopsThere)
{
    enter();
    EXPECT_EQ(hub->countdownLabel->getString(), "14:00:00");
    // Slightly more than a second, so that the tick due at 1 s has surely run and the next one has
    // not.
    wait(1.005);
    EXPECT_EQ(hub->countdownLabel->getString(), "13:59:59");

    platform::Clock::setNow(platform::Clock::parse("2026-03-02 23:59:58"));
    enter();
    EXPECT_EQ(hub->countdownLabel->getString(), "00:00:02");
    // Twice as long as the time left, to show that the label stays at zero and does not go
    // negative or wrap to a new day.
    wait(4.0);
    EXPECT_EQ(hub->countdownLabel->getString(), "00:00:00");
    EXPECT_EQ(Carnival::countdownText(-5), "00:00:00");
}

// The third number is the next value to show, not the size of the step. Rows come in pairs on both
// sides of a limit: a gap of 1001 moves by 200 and one of 1000 by 100, and likewise around 500,
// 100, 50 and 5. Equal values stay put.
TEST_F(CarnivalHubTest, CoinStepsFollowTheGap)
{
    struct Case {
        int shown, coins, next;
    } cases[] = {
        {0, 2000, 200}, {0, 1001, 200}, {0, 1000, 100}, {0, 501, 100}, {0, 500, 20}, {0, 101, 20}, {0, 100, 5},
        {0, 51, 5},     {0, 50, 2},     {0, 6, 2},      {0, 5, 1},     {0, 1, 1},    {10, 10, 10}, {10, 8, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Carnival::coinStep(c.shown, c.coins), c.next) << c.shown << " -> " << c.coins;
    }
}

// The gap from 40 to 47 is 7, so the first step is 2 and shows 42. The gap is then 5 and the steps
// are 1, so five more steps reach 47. The two waits leave room for one step and then for those
// five.
TEST_F(CarnivalHubTest, TheCoinLabelRollsTowardTheWallet)
{
    setCoins(40);
    enter();
    EXPECT_EQ(hub->coinLabel->getString(), "40");
    PropSystem::getInstance()->coin = 47;
    wait(0.055);
    EXPECT_EQ(hub->coinLabel->getString(), "42");
    wait(0.25);
    EXPECT_EQ(hub->coinLabel->getString(), "47");
}

// ---------------------------------------------------------------- close

TEST_F(CarnivalHubTest, CloseWithNoRunGoesToTheMap)
{
    enterAndSettle();
    tap(hub->closeButton);
    EXPECT_FALSE(hub->closeButton->isTouchEnabled());
    wait(1.0);
    EXPECT_NE(runningLayer<LevelScene>(), nullptr);
    EXPECT_EQ(GameScene::g_sceneType, 0);
}

TEST_F(CarnivalHubTest, CloseDuringARunAsksFirst)
{
    setRun(true, false, 4, 4);
    enterAndSettle();
    tap(hub->closeButton);
    CarnivalExitLayer* confirm = childOf<CarnivalExitLayer>(hub);
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->getLocalZOrder(), 100);
    // The hub stays open behind the question, so its close button has to keep working, unlike when
    // it leaves directly.
    EXPECT_TRUE(hub->closeButton->isTouchEnabled());
    wait(1.0);
    EXPECT_EQ(runningLayer<Carnival>(), hub);
}

// ---------------------------------------------------------------- bad layout

TEST_F(CarnivalHubTest, AHubWithoutItsLayoutLeavesForTheMap)
{
    const std::filesystem::path empty = makeTempDir("carnival-empty-pack");
    engine::FileUtils::getInstance().setAssetRoot(empty.string());
    EXPECT_EQ(Carnival::create(), nullptr);
    director()->runWithScene(Carnival::createScene());
    // The assets must be back before the frames run, because the hub's replacement, the map, loads
    // from them.
    engine::FileUtils::getInstance().setAssetRoot(PRALINOR_SOURCE_DIR "/assets");
    step(3);
    EXPECT_NE(runningLayer<LevelScene>(), nullptr);
    std::filesystem::remove_all(empty);
}

// A copy of the pack whose hub layout lacks some nodes: each missing node is
// logged with the file and its path; the hub opens without the optional ones
// and is refused without those it cannot work without.
class CarnivalHubLayoutFaults : public CarnivalHubTest {
protected:
    // Builds a pack of links to the real files, with only the hub layout written anew. Removing
    // the pack deletes the links and not the assets they point to. It may be called again in one
    // test; the earlier copy is removed first.
    void usePackWithout(const std::vector<std::string>& names)
    {
        namespace fs = std::filesystem;
        const fs::path real = PRALINOR_SOURCE_DIR "/assets";
        if (!m_pack.empty()) {
            fs::remove_all(m_pack);
        }
        m_pack = makeTempDir("carnival-hub-pack");
        for (const fs::directory_entry& e : fs::directory_iterator(real)) {
            // This folder is made as a real directory below. If it were a link, the new layout
            // would be written into the real assets.
            if (e.path().filename() != "jiannianhua") {
                fs::create_symlink(e.path(), m_pack / e.path().filename());
            }
        }
        fs::create_directories(m_pack / "jiannianhua");
        for (const fs::directory_entry& e : fs::directory_iterator(real / "jiannianhua")) {
            if (e.path().filename() != "shouye.csb") {
                fs::create_symlink(e.path(), m_pack / "jiannianhua" / e.path().filename());
            }
        }
        std::ifstream in(real / "jiannianhua/shouye.csb");
        nlohmann::json layout = nlohmann::json::parse(in);
        // Held in a std::function so that the lambda can call itself. A node whose name matches is
        // dropped with everything under it; the others are searched in turn. The root is never
        // tested, and a node without a name is kept.
        std::function<void(nlohmann::json&)> prune = [&](nlohmann::json& node) {
            if (!node.contains("children")) {
                return;
            }
            nlohmann::json kept = nlohmann::json::array();
            for (nlohmann::json& c : node["children"]) {
                if (std::find(names.begin(), names.end(), c.value("name", "")) == names.end()) {
                    prune(c);
                    kept.push_back(c);
                }
            }
            node["children"] = kept;
        };
        prune(layout["root"]);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the pack is put to use.
        std::ofstream(m_pack / "jiannianhua/shouye.csb") << layout.dump();
        engine::FileUtils::getInstance().setAssetRoot(m_pack.string());
    }
    void TearDown() override
    {
        // The real assets are restored before the base class tears down, and the pack is deleted
        // only after that, when nothing needs its files.
        engine::FileUtils::getInstance().setAssetRoot(PRALINOR_SOURCE_DIR "/assets");
        CarnivalHubTest::TearDown();
        std::filesystem::remove_all(m_pack);
    }

private:
    std::filesystem::path m_pack;
};

// Removing "gift" takes out every node of that name, so no mission has one. The log must give the
// full path from BG, which tells a gift under mission3 from one elsewhere.
TEST_F(CarnivalHubLayoutFaults, OptionalNodesMissingAreLoggedAndTheHubStillWorks)
{
    usePackWithout({"countdown", "ticketBG", "btnVideo", "gift", "piao_24"});
    platform::LogCapture log;
    setTickets(0);
    enterAndSettle();
    for (const char* path : {"BG/countdown", "BG/ticketBG", "BG/btnVideo", "BG/mission3/gift", "BG/Button_2/piao_24"}) {
        EXPECT_TRUE(log.contains(std::string("jiannianhua/shouye.csb has no node \"") + path + "\"")) << path;
    }
    answer();
    wait(1.5);
    tap(hub->missionNodes[8]); // no gift to hold a tip
    EXPECT_EQ(hub->tipSprite, nullptr);
    setCoins(30);
    // With no ticket, the start costs 30 coins, given just before the tap, so paying and starting
    // also work without the ticket icon or the video button.
    tap(hub->playButton);
    wait(1.0);
    EXPECT_NE(runningLayer<GameScene>(), nullptr);
}

TEST_F(CarnivalHubLayoutFaults, WithoutPlayCloseOrAMissionTheHubIsRefused)
{
    for (const char* name : {"Button_2", "close", "mission6"}) {
        SCOPED_TRACE(name);
        usePackWithout({name});
        platform::LogCapture log;
        EXPECT_EQ(Carnival::create(), nullptr);
        EXPECT_TRUE(log.contains(std::string("has no node \"BG/") + name + "\""));
        // A fresh start for the next layout: no cached pictures or layouts of this one.
        TearDown();
        // Leaves the fixture set up again after the last name too, so the TearDown that the test
        // framework runs at the end has a matching SetUp.
        SetUp();
    }
}
