// The end-of-level decision and the endings: the win and lose pop-ups on the board.
#include "support/BoardHarness.h"
#include "support/DeclineOffers.h"

#include "engine/audio/AudioEngine.h"
#include "engine/scene/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "level/LoseLayer.h"
#include "level/WinLayer.h"
#include "map/LevelScene.h"

#include <algorithm>

namespace {

BoardSetup level(int mode, int moves, std::vector<CollectTarget> targets)
{
    BoardSetup s;
    s.mode = mode;
    s.moves = moves;
    s.targets = std::move(targets);
    return s;
}

const Rows kBoard = {"1 2 3", "2 3 1", "3 1 2"};

// checkGame() tells only whether the level ended; WON and LOST are told apart by levelWon,
// checkWin(), checkLose() and the log.
enum Outcome { GOES_ON, WON, LOST };

} // namespace

// The tests write the result straight into the kernel's counters and then call checkGame() or an
// ending, so no moves have to be played.
class BoardEndTest : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        // Both are static and outlast a single test, so a value left by an earlier one would spoil
        // the checks on them.
        LevelScene::gameLose = false;
        LevelScene::myLevelScene = nullptr;
    }
    // The board's children of pop-up class T, with their z-orders.
    template <class T>
    static std::vector<int> popUps(engine::Node* k)
    {
        // Returning the z-orders lets one comparison check number and layer together: {500} means
        // exactly one pop-up, at 500, and an empty vector means none.
        std::vector<int> z;
        for (engine::Node* child : k->getChildren()) {
            if (dynamic_cast<T*>(child)) {
                z.push_back(child->getLocalZOrder());
            }
        }
        return z;
    }
    // Steps `seconds`: the level scene stays, the pop-up holds it.
    bool staysOnTheBoard(double seconds)
    {
        director()->stepSeconds(seconds);
        // After the wait the running scene must be the same one, and the pointer cleared in
        // SetUp() must still be null.
        return director()->getRunningScene() == scene && LevelScene::myLevelScene == nullptr;
    }
};

// The rows pin the order of the rules. A win is looked for first, so the last target met with 0
// moves left is won, and 10 cells against 10 go to the player. A duel ignores moves and targets: 9
// against 9 goes on with no moves left and no piece missing.
TEST_F(BoardEndTest, WinComesBeforeLoseAndDuelsCountCells)
{
    struct Case {
        const char* what;
        int mode, moves, left; // left: target pieces still missing
        int player, opponent;  // owned cells (goal 10)
        Outcome outcome;
    } cases[] = {
        {"last target with the last move", MODE_COLLECT, 0, 0, 0, 0, WON},
        {"0 moves, one piece missing", MODE_COLLECT, 0, 1, 0, 0, LOST},
        {"moves and targets left", MODE_COLLECT, 3, 2, 0, 0, GOES_ON},
        {"won with 3 moves left", MODE_COLLECT, 3, 0, 0, 0, WON},
        {"the bonus phase spent the moves", MODE_COLLECT, -1, 0, 0, 0, WON},
        {"duel: the player reaches the goal", MODE_DUEL, 5, 0, 10, 4, WON},
        {"duel: the opponent reaches it with moves left", MODE_DUEL, 5, 0, 3, 10, LOST},
        {"duel: both short", MODE_DUEL, 0, 0, 9, 9, GOES_ON},
        {"duel: both at the goal, the player first", MODE_DUEL, 0, 0, 10, 10, WON},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestKernel* k = makeBoard(kBoard, level(c.mode, 20, {{12, 5}, {31, 3}}));
        ASSERT_NE(k, nullptr);
        // Written over the built level, which starts with 20 moves and two targets. The first
        // target is met in each case, so `left` alone decides whether a piece is missing.
        k->movesLeft = c.moves;
        k->targetLeft[0] = 0;
        k->targetLeft[1] = c.left;
        k->duelGoal = 10;
        k->playerCells = c.player;
        k->opponentCells = c.opponent;
        platform::LogCapture cap;
        bool ended = k->checkGame();
        EXPECT_EQ(ended, c.outcome != GOES_ON);
        EXPECT_EQ(k->canTouch, c.outcome == GOES_ON) << "input goes off with the end";
        // A won duel ends after its win show (board_duel_test); the show starts here.
        const bool duelWin = c.mode == MODE_DUEL && c.outcome == WON;
        // A target level won with moves to spare goes through the bonus phase first.
        const bool bonus = c.mode == MODE_COLLECT && c.outcome == WON && c.moves >= 0;
        // A collect level logs its win at once only with -1 moves. With 0 or more the bonus phase
        // starts first, even if there is nothing to spend, and a won duel starts with its flash.
        EXPECT_EQ(cap.contains("level 1 won"), c.outcome == WON && !duelWin && !bonus);
        EXPECT_EQ(k->bonusCycleRunning, bonus);
        EXPECT_EQ(k->levelWon, c.outcome == WON);
        EXPECT_EQ(k->getChildByName("pk_flash") != nullptr, duelWin);
        EXPECT_EQ(cap.contains("----- you are Lose ! -------"), c.outcome == LOST);
        EXPECT_EQ(k->checkWin(), c.outcome == WON);
        // With the last target met on the last move, the level is also out of moves. checkLose()
        // is therefore asked only where no win comes first.
        if (c.outcome != WON) {
            EXPECT_EQ(k->checkLose(), c.outcome == LOST);
        }
        kernel->removeFromParent();
        kernel = nullptr;
    }
}

TEST_F(BoardEndTest, OnlyTheLevelsOwnTargetsCount)
{
    TestKernel* k = makeBoard(kBoard, level(MODE_COLLECT, 5, {{12, 5}}));
    ASSERT_NE(k, nullptr);
    k->targetLeft[0] = 0;
    k->targetLeft[1] = 7; // beyond targetCount: not a target of this level
    EXPECT_TRUE(k->checkWin());
}

TEST_F(BoardEndTest, ALostLevelWaitsHalfASecondThenOffersMovesAndShowsTheLosePopUpWhenTheyAreDeclined)
{
    TestKernel* k = makeBoard(kBoard, level(MODE_COLLECT, 0, {{12, 5}}));
    ASSERT_NE(k, nullptr);
    k->score = 1234;
    // Starts out true so that the check further down sees the lose pop-up clear it, not just the
    // false from SetUp().
    LevelScene::gameLose = true; // from an earlier level
    platform::LogCapture cap;
    ASSERT_TRUE(k->checkGame());
    // This step and the next, to 0.45 s and 0.55 s, bracket the half second: no offer before it,
    // one after it, and still no lost level in the log.
    director()->stepSeconds(0.45);
    EXPECT_FALSE(k->getChildByName("fuhuo")) << "not before 0.5 s";
    EXPECT_FALSE(k->canTouch) << "input stays off in between";
    EXPECT_TRUE(popUps<LoseLayer>(k).empty());
    director()->stepSeconds(0.1);
    EXPECT_TRUE(k->getChildByName("fuhuo"));
    EXPECT_FALSE(cap.contains("level 1 lost"));
    // Both offers declined (five pieces missing: the second comes first).
    for (int f = 0; f < 10 * 48 && !cap.contains("level 1 lost"); ++f) {
        // Tried before each step, because the offers come one after the other. The loop ends with
        // the log line or after 480 steps, so an ending that never comes fails below instead of
        // hanging.
        declineOffer(k);
        step();
    }
    EXPECT_TRUE(cap.contains("level 1 lost: score 1234"));
    EXPECT_EQ(popUps<LoseLayer>(k), std::vector<int>{100});
    EXPECT_FALSE(LevelScene::gameLose) << "the lose pop-up clears it when it is built";
    EXPECT_TRUE(staysOnTheBoard(3));
    EXPECT_FALSE(k->canTouch);
}

TEST_F(BoardEndTest, AWonLevelCoversTheBoardPlaysTheWinMusicAndOpensTheWinPopUp)
{
    TestKernel* k = makeBoard(kBoard, level(MODE_COLLECT, 3, {{12, 5}}));
    ASSERT_NE(k, nullptr);
    k->targetLeft[0] = 0;
    k->movesLeft = -1; // the bonus phase has spent the moves
    k->score = 900;
    k->starCount = 2;
    // The board built here has no background of its own, and the cover takes its texture from this
    // one.
    k->background = engine::Sprite::create("box/box1.png");
    ASSERT_NE(k->background, nullptr);
    k->addChild(k->background, -10);
    engine::AudioEngine::getInstance()->clearJournal();
    platform::LogCapture cap;
    ASSERT_TRUE(k->checkGame());
    EXPECT_TRUE(cap.contains("level 1 won: 2 stars, score 900"));
    const auto& journal = engine::AudioEngine::getInstance()->journal();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "music music/win_bg.mp3 once"), journal.end());

    engine::Sprite* cover = nullptr;
    for (engine::Node* child : k->getChildren()) {
        // The cover is recognised by its z-order, 99, which puts it above the background at -10
        // and below the win pop-up at 500.
        if (child->getLocalZOrder() == 99) {
            cover = dynamic_cast<engine::Sprite*>(child);
        }
    }
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->getTexture(), k->background->getTexture());
    EXPECT_EQ(cover->getPosition(), engine::Vec2(360, 640));
    EXPECT_FLOAT_EQ(cover->getScale(), 2.0f);
    // The cover starts fully transparent right after checkGame() and must be fully opaque half a
    // second later, when the pop-up is there.
    EXPECT_EQ(cover->getOpacity(), 0);
    director()->stepSeconds(0.5);
    EXPECT_EQ(cover->getOpacity(), 255);
    EXPECT_EQ(popUps<WinLayer>(k), std::vector<int>{500}) << "over the cover (z 99)";
    EXPECT_FALSE(LevelScene::gameLose);
    EXPECT_TRUE(staysOnTheBoard(3));
}

TEST_F(BoardEndTest, TheCoverGrowsWithAWideWindowAndIsSkippedWithoutBackground)
{
    // The scale is 2 at a width of 720 and grows in proportion above it: 1080 / 720 * 2 = 3. At
    // 640 it stays at 2 and does not shrink to 1.78.
    struct Case {
        float width;
        bool background;
        float scale;
    } cases[] = {{720, true, 2.0f}, {1080, true, 3.0f}, {640, true, 2.0f}, {720, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << (c.background ? "" : ", no background"));
        TestKernel* k = makeBoard(kBoard, level(MODE_COLLECT, 3, {}));
        ASSERT_NE(k, nullptr);
        k->movesLeft = -1;
        // Changed in the kernel after the board is built, so the ending works with the new width
        // while the board was laid out for the old one.
        k->winSize.width = c.width;
        if (c.background) {
            k->background = engine::Sprite::create("box/box2.png");
            k->addChild(k->background, -10);
        }
        platform::LogCapture cap;
        ASSERT_TRUE(k->checkGame());
        int covers = 0;
        for (engine::Node* child : k->getChildren()) {
            if (child->getLocalZOrder() == 99) {
                ++covers;
                EXPECT_FLOAT_EQ(child->getScale(), c.scale);
                EXPECT_EQ(child->getPosition().x, c.width / 2);
            }
        }
        EXPECT_EQ(covers, c.background ? 1 : 0);
        EXPECT_EQ(cap.contains("no background"), !c.background);
        EXPECT_TRUE(cap.contains("level 1 won")) << "the ending still runs";
        kernel->removeFromParent();
        kernel = nullptr;
    }
}

TEST_F(BoardEndTest, ALevelEndsOnlyOnce)
{
    TestKernel* k = makeBoard(kBoard, level(MODE_COLLECT, 3, {}));
    ASSERT_NE(k, nullptr);
    platform::LogCapture cap;
    // The first ending counts. The calls after it must leave no second win pop-up, no lose pop-up,
    // no further log line and gameLose false, and the duel z-order must not show up beside the
    // 500.
    k->showWin();
    k->showLose();
    k->showWin();
    k->openWinLayer(GameKernel::kDuelWinLayerZ);
    EXPECT_EQ(cap.count("level 1 won"), 1);
    EXPECT_FALSE(cap.contains("level 1 lost"));
    EXPECT_EQ(popUps<WinLayer>(k), std::vector<int>{500});
    EXPECT_TRUE(popUps<LoseLayer>(k).empty());
    EXPECT_FALSE(LevelScene::gameLose);
    EXPECT_TRUE(staysOnTheBoard(3));
}

TEST_F(BoardEndTest, HasSpecialSeesAnySpecialPiece)
{
    // A colour bomb counts as special by itself, and so does a special piece inside a cage. Pieces
    // such as jam, jelly or an egg do not, even on a board made mostly of them.
    struct Case {
        Rows board;
        bool special;
    } cases[] = {
        {kBoard, false},
        {{"1 2 3", "2 3 1", "3 1 2r"}, true},
        {{"1 2 3", "2 3a 1", "3 1 2"}, true},
        {{"B . 3", "2 3 1", "3 1 2"}, true},
        {{"c:1c . 3", "2 H J", "E 1 2"}, true},
        {{"9 Y 3", "2 H J", "E 1 2"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.board[0] + " / " + c.board[1] + " / " + c.board[2]);
        TestKernel* k = makeBoard(c.board);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->hasSpecial(), c.special);
        kernel->removeFromParent();
        kernel = nullptr;
    }
}
