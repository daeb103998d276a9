// The carnival mission board from the level scene: the variant drawn on
// every build, the map's values in the board, the locked tools, the
// carnival display, and what the shared board does on it (the gift offer
// five moves in on every mission, the lose pop-up's report, the pause
// menu's quit to the hub, one win pop-up).
#include "support/CarnivalBoard.h"
#include "support/OfferPlay.h"

#include "carnival/CarnivalWinLayer.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/store/PlayerStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "level/LoseLayer.h"

#include <algorithm>
#include <set>

namespace {

using carnivalplay::mapFile;
using carnivalplay::startMission;

// The pause menu's quit button, protected on the board.
struct QuitButton : CarnivalGame {
    // Naming the member through the derived class is what makes the protected access legal. The
    // resulting member pointer belongs to the base, so it applies to any GameKernel and no
    // QuitButton object is ever made.
    static engine::ui::Button* of(GameKernel* k) { return k->*(&QuitButton::quitButton); }
};

class CarnivalBoardTest : public OfferTest {
protected:
    void TearDown() override
    {
        // Lets go of the mission first, so the fixture no longer holds its scene or board while
        // the base tears down.
        m_mission = {};
        GameScene::g_sceneType = 0;
        Carnival::m_isPlay = false;
        OfferTest::TearDown();
    }
    // Mission `mission` (variant `variant` drawn first, 0 any) once it takes input.
    CarnivalGame* play(int mission, int variant = 0)
    {
        m_mission = startMission(mission, variant);
        CarnivalGame* k = m_mission.board.get();
        if (!k) {
            ADD_FAILURE() << "mission " << mission << " did not start";
            return nullptr;
        }
        if (!boardplay::waitForInput(k, m_mission.scene.get())) {
            ADD_FAILURE() << "mission " << mission << " never took input";
            return nullptr;
        }
        // Drops the Java calls made during the start, so that a test counts just those its own
        // actions cause.
        platform::JavaSide::clearJournal();
        return k;
    }
    // Counts the pop-ups among the board's direct children and, on the way, checks that each one
    // found lies at the expected depth.
    static int winLayers(const GameKernel* k)
    {
        int n = 0;
        for (engine::Node* c : k->getChildren()) {
            if (dynamic_cast<CarnivalWinLayer*>(c)) {
                EXPECT_EQ(c->getLocalZOrder(), CarnivalGame::kWinLayerZ);
                ++n;
            }
        }
        return n;
    }
    // Counts over the whole audio journal, which play() doesn't empty, so a caller compares the
    // number before and after.
    static int journalled(const std::string& line)
    {
        const auto& j = engine::AudioEngine::getInstance()->journal();
        return static_cast<int>(std::count(j.begin(), j.end(), line));
    }
    // Kept for the length of the test so that the scene can be stepped and later compared with the
    // running one; a further play() replaces it.
    carnivalplay::StartedMission m_mission;
};

TEST_F(CarnivalBoardTest, EachBuildDrawsItsVariantAnew)
{
    // Mission 5 three times in a row, drawing 2, 2 and 3.
    for (int drawn : {2, 2, 3}) {
        // The repeated 2 shows that the same variant may come twice running, and the 3 that the
        // board isn't stuck on the earlier draw.
        SCOPED_TRACE(drawn);
        carnivalplay::StartedMission m = startMission(5, drawn);
        ASSERT_TRUE(m.board);
        EXPECT_EQ(mapFile(m.board.get()), mission::mapPath(5, drawn));
        EXPECT_EQ(m.board->getName(), "CarnivalGame");
        EXPECT_EQ(m.board->getLocalZOrder(), 2);
        EXPECT_EQ(m.board->levelNumber, 5);
    }
    // Builds from the scene's own seeding reach every variant.
    std::set<std::string> files;
    for (int i = 0; i < 12; ++i) {
        // The clock moves on before each start, so the twelve builds aren't seeded from the same
        // moment.
        platform::Clock::setNow(platform::Clock::now() + 1);
        files.insert(mapFile(startMission(2).board.get()));
    }
    // Comparing whole sets fails both on a variant that was never drawn and on a file that doesn't
    // belong to mission 2.
    EXPECT_EQ(files, (std::set<std::string>{mission::mapPath(2, 1), mission::mapPath(2, 2), mission::mapPath(2, 3)}));
}

TEST_F(CarnivalBoardTest, TheMapsPropertiesFillTheBoard)
{
    MissionFiles files;
    struct Case {
        const char* name;
        std::vector<MapProperty> props;
        int moves;
        std::vector<CollectTarget> targets;
        int sugar, egg;
        float stars[3];
        bool grow;
        int show[10];
    } cases[] = {
        {"every property",
         {{"move", "int", "27"},
          {"condition", "", "11:20,45:3"},
          {"sugar", "int", "7"},
          {"egg", "int", "4"},
          {"star", "", "100:200:300"},
          {"grow", "int", "1"},
          {"show", "", "1:2:3:4:5:6:0:0:0:0"}},
         27,
         {{11, 20}, {45, 3}},
         7,
         4,
         {100, 200, 300},
         true,
         {1, 2, 3, 4, 5, 6, 0, 0, 0, 0}},
        {"grow 2 leaves spreading disarmed; missing integers read 0",
         {{"move", "int", "15"}, {"condition", "", "13:9"}, {"star", "", "1:2:3"}, {"grow", "int", "2"},
          {"show", "", "0:5:5:5:5:5:0:0:0:0"}},
         15,
         {{13, 9}},
         0,
         0,
         {1, 2, 3},
         false,
         {0, 5, 5, 5, 5, 5, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases write the same path, so the second also shows that the map is read afresh:
        // its 15 moves must replace the 27.
        files.write(6, 1, missionMapXml(7, 8, c.props));
        CarnivalGame* k = startMission(6, 1).board.get();
        ASSERT_TRUE(k);
        EXPECT_EQ(k->levelMode, MODE_COLLECT);
        EXPECT_FALSE(k->isDuel);
        EXPECT_EQ(k->movesLeft, c.moves);
        EXPECT_EQ(k->initialMoves, c.moves);
        // Must hold before the loop, which indexes the board's targets by the expected list.
        ASSERT_EQ(k->targetCount, static_cast<int>(c.targets.size()));
        for (size_t i = 0; i < c.targets.size(); ++i) {
            EXPECT_EQ(k->targets[i].type, c.targets[i].type);
            EXPECT_EQ(k->targets[i].count, c.targets[i].count);
        }
        EXPECT_EQ(k->sugarPercent, c.sugar);
        EXPECT_EQ(k->eggPercent, c.egg);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(k->starScores[i], c.stars[i]);
        }
        // Just the value 1 arms spreading: the first case has 1 and gives true, the second has 2
        // and gives false.
        EXPECT_EQ(k->grow, c.grow);
        for (int i = 0; i < 10; ++i) {
            // The weights are taken over in the order of "show". A zero stays zero, even in first
            // place as in 0:5:5:5:5:5, as long as some piece can still be drawn.
            EXPECT_EQ(GameKernel::ProbType[i], c.show[i]) << "weight " << i + 1;
        }
        EXPECT_EQ(k->cols, 7);
        EXPECT_EQ(k->rows, 8);
    }
}

TEST_F(CarnivalBoardTest, ToolsWithoutTheirLessonAreLocked)
{
    // Three different counts, so a mix-up between tools would show. Wallet and lesson flags are
    // set before the start because the board takes them over while it is built.
    wallet()->tool1 = 4;
    wallet()->tool2 = 6;
    wallet()->tool3 = 2;
    store().setBoolForKey("grade_tool_0", true);
    store().setBoolForKey("grade_tool_1", false);
    store().setBoolForKey("grade_tool_2", true);
    CarnivalGame* k = startMission(3).board.get();
    ASSERT_TRUE(k);
    EXPECT_EQ(k->toolCounts[0], 4);
    // -1 marks a locked tool and is distinct from 0, an open tool with none left.
    EXPECT_EQ(k->toolCounts[1], -1) << "the cross stays locked though the wallet holds six";
    EXPECT_EQ(k->toolCounts[2], 2);
}

TEST_F(CarnivalBoardTest, TheDisplayIsTheCarnivals)
{
    // Doesn't wait for input: the checks below describe the board as built, with the score at 0
    // and the moves untouched.
    CarnivalGame* k = startMission(4).board.get();
    ASSERT_TRUE(k);
    const float w = k->winSize.width;
    const float h = k->winSize.height;
    engine::Sprite* bar = dynamic_cast<engine::Sprite*>(k->topBar);
    ASSERT_TRUE(bar);
    ASSERT_TRUE(bar->getTexture());
    EXPECT_EQ(bar->getTexture()->getPath(), "jiannianhua/game_top.png");
    EXPECT_EQ(bar->getParent(), k);
    EXPECT_EQ(bar->getLocalZOrder(), -1);
    EXPECT_EQ(bar->getAnchorPoint(), engine::Vec2(0.5f, 1.0f));
    // The anchor is the middle of the top edge, so the bar's top lies 60 below the window's: at
    // height 1280, y is 1220.
    EXPECT_EQ(bar->getPosition(), engine::Vec2(w / 2, h - 60));

    ASSERT_TRUE(k->background);
    ASSERT_TRUE(k->background->getTexture());
    EXPECT_EQ(k->background->getTexture()->getPath(), "jiannianhua/bg.png");
    EXPECT_EQ(k->background->getLocalZOrder(), -10);
    EXPECT_EQ(k->background->getPosition(), engine::Vec2(w / 2, h / 2));
    // Twice the size up to a width of 720, then growing in proportion: at 960 it is 2 * 960 / 720,
    // about 2.67.
    EXPECT_FLOAT_EQ(k->background->getScale(), w > 720 ? 2 * w / 720 : 2.0f);

    // The labels are children of the bar, so they are placed by fractions of its own unscaled size
    // and follow it when it is scaled.
    const engine::Size top = bar->getContentSize();
    ASSERT_TRUE(k->scoreLabel);
    EXPECT_FLOAT_EQ(k->scoreLabel->getFontSize(), 30);
    EXPECT_EQ(k->scoreLabel->getString(), "0");
    EXPECT_EQ(k->scoreLabel->getParent(), bar);
    EXPECT_EQ(k->scoreLabel->getLocalZOrder(), 1);
    EXPECT_EQ(k->scoreLabel->getAnchorPoint(), engine::Vec2(0.0f, 0.5f));
    EXPECT_EQ(k->scoreLabel->getPosition(), engine::Vec2(top.width * 0.2f, top.height * 0.44f));

    ASSERT_TRUE(k->movesLabel);
    EXPECT_FLOAT_EQ(k->movesLabel->getFontSize(), 72);
    EXPECT_EQ(k->movesLabel->getString(), std::to_string(k->initialMoves));
    EXPECT_TRUE(k->movesLabel->hasShadow());
    EXPECT_EQ(k->movesLabel->getShadowOffset(), engine::Size(2, -2));
    EXPECT_EQ(k->movesLabel->getParent(), bar);
    EXPECT_EQ(k->movesLabel->getPosition(), engine::Vec2(top.width * 0.5f, top.height * 0.45f));

    ASSERT_TRUE(k->scoreBar);
    EXPECT_EQ(k->scoreBar->getParent(), bar);
    EXPECT_EQ(k->scoreBar->getPosition(), engine::Vec2(top.width * 0.22f, top.height * 0.68f));
    EXPECT_FLOAT_EQ(k->scoreBar->getPercentage(), 0);
    for (engine::Node* star : k->starMarkers) {
        ASSERT_TRUE(star);
        // The stars hang on the score bar, not on the top bar, and so move with it.
        EXPECT_EQ(star->getParent(), k->scoreBar);
    }
    for (int i = 0; i < k->targetCount; ++i) {
        ASSERT_TRUE(k->targetIcons[i]) << "target " << i;
        EXPECT_EQ(k->targetIcons[i]->getParent(), bar);
    }
}

TEST_F(CarnivalBoardTest, TheTopBarAndBackgroundFollowTheWindowsWidth)
{
    struct Case {
        // The height is fixed at 1280, so the width follows from the frame's shape: 900 / 1800 *
        // 1280 = 640, 1080 / 1920 * 1280 = 720, 1536 / 2048 * 1280 = 960.
        const char* name;
        float frameW, frameH;
        float winW;
        // The bar shrinks on windows narrower than 720 (640 / 720, about 0.89) but isn't enlarged
        // on wider ones.
        float barScale;
        float backScale;
    } cases[] = {
        {"narrow 640", 900, 1800, 640, 640.0f / 720, 2.0f},
        {"phone 720", 1080, 1920, 720, 1.0f, 2.0f},
        {"wide 960", 1536, 2048, 960, 1.0f, 2.0f * 960 / 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::GLView* view = engine::GLView::createWithFrameSize("test", engine::Size(c.frameW, c.frameH));
        view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FIXED_HEIGHT);
        // The view has to be in place before the start, since the board lays itself out by the
        // window size while it is built.
        director()->setOpenGLView(view);
        CarnivalGame* k = startMission(7).board.get();
        ASSERT_TRUE(k);
        // Settles the window width first, so a wrong scale below can't come from a wrong window.
        ASSERT_NEAR(k->winSize.width, c.winW, 0.01);
        EXPECT_FLOAT_EQ(k->topBar->getScale(), c.barScale);
        ASSERT_TRUE(k->background);
        EXPECT_FLOAT_EQ(k->background->getScale(), c.backScale);
        EXPECT_EQ(k->topBar->getPosition(), engine::Vec2(c.winW / 2, k->winSize.height - 60));
    }
}

TEST_F(CarnivalBoardTest, TheTargetBannerComesOnceAtOnePointTwoSeconds)
{
    CarnivalGame* k = startMission(1).board.get();
    ASSERT_TRUE(k);
    auto banners = [k] {
        int n = 0;
        for (engine::Node* c : k->getChildren()) {
            // The cast also accepts classes derived from LayerColor, so the depth of 50 is what
            // singles out the banner.
            n += dynamic_cast<engine::LayerColor*>(c) != nullptr && c->getLocalZOrder() == 50;
        }
        return n;
    };
    // 1.1 seconds, then 0.15 more, makes 1.25: the two counts close in on 1.2 from both sides.
    wait(1.1);
    EXPECT_EQ(banners(), 0);
    wait(0.15);
    EXPECT_EQ(banners(), 1);
    int seen = 0;
    // Starts as true because the banner is already up. The loop counts changes from absent to
    // present, so the banner going away adds nothing and a second showing adds one.
    bool up = true;
    for (int i = 0; i < 48 * 6; ++i) {
        frame();
        const bool now = banners() > 0;
        seen += now && !up;
        up = now;
    }
    EXPECT_EQ(seen, 0) << "shown again";
}

TEST_F(CarnivalBoardTest, TheBalloonIsAskedFiveMovesInOnEveryMission)
{
    for (int m : {1, 4, 8}) {
        SCOPED_TRACE(m);
        // Starts a new mission and empties the Java journal, so the counts below begin at 0 for
        // each mission.
        CarnivalGame* k = play(m);
        ASSERT_TRUE(k);
        // The moves label counts down from the map's "move".
        bool swapped = false;
        // Takes the first swap that makes a match and stops there, so exactly one move is spent.
        for (const boardplay::Swap& s : boardplay::swaps(k)) {
            if (s.matches) {
                boardplay::drag(k, s);
                swapped = true;
                break;
            }
        }
        ASSERT_TRUE(swapped);
        ASSERT_TRUE(boardplay::waitForInput(k, m_mission.scene.get()));
        EXPECT_EQ(k->movesLeft, k->initialMoves - 1);
        EXPECT_EQ(k->movesLabel->getString(), std::to_string(k->initialMoves - 1));
        // Sets the moves left directly instead of playing on. With 20 moves, 16 left means four
        // used and no offer; 15 left means five used and one offer.
        k->setMove(k->initialMoves - 4);
        EXPECT_EQ(asked("incentive_ad"), 0);
        k->setMove(k->initialMoves - 5);
        EXPECT_EQ(asked("incentive_ad"), 1);
    }
}

TEST_F(CarnivalBoardTest, ALostMissionIsReportedAsTheCarnivals)
{
    CarnivalGame* k = play(6);
    ASSERT_TRUE(k);
    // Called directly, so the report is tested without playing the mission to a loss.
    k->showLose();
    const auto fails = calls("UMFailLevel");
    ASSERT_EQ(fails.size(), 1u);
    EXPECT_EQ(fails[0].text(0), "cainival");
    EXPECT_EQ(fails[0].integer(1), 6);
}

TEST_F(CarnivalBoardTest, ThePauseMenusQuitGoesBackToTheHub)
{
    CarnivalGame* k = play(2);
    ASSERT_TRUE(k);
    wait(0.5); // the pause button slides in
    tap(k->pauseButton);
    wait(1.0);
    tap(QuitButton::of(k));
    wait(3.0);
    engine::Scene* now = director()->getRunningScene();
    ASSERT_TRUE(now);
    // Without this check the test could go on with the mission's own scene, had the quit changed
    // nothing.
    ASSERT_NE(now, m_mission.scene.get());
    ASSERT_FALSE(now->getChildren().empty());
    EXPECT_TRUE(dynamic_cast<Carnival*>(now->getChildren().front()));
}

TEST_F(CarnivalBoardTest, AWinShowsOneCarnivalWinPopUp)
{
    CarnivalGame* k = play(1);
    ASSERT_TRUE(k);
    // Taken before the win, so earlier plays of the same music don't count.
    const int music = journalled("music music/win_bg.mp3 once");
    k->showWin();
    // A second call in the same frame must add neither another layer nor another start of the
    // music.
    k->showWin();
    EXPECT_EQ(winLayers(k), 1);
    EXPECT_TRUE(k->endingShown());
    EXPECT_FALSE(k->canTouch);
    EXPECT_EQ(journalled("music music/win_bg.mp3 once"), music + 1);
    wait(2.0);
    // Asked again two seconds later, when the first pop-up has had time to settle, to show that
    // the guard doesn't wear off.
    k->showWin();
    EXPECT_EQ(winLayers(k), 1);
}

} // namespace
