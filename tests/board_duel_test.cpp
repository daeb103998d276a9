// The duel: the opponent's choice by strength, its turn and its swap, the
// hand-over between the sides, cell ownership, and the duel's endings.
#include "support/BoardHarness.h"
#include "support/BoardPlay.h"
#include "support/LevelFiles.h"

#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/store/PlayerStore.h"
#include "level/LoseLayer.h"
#include "level/WinLayer.h"
#include "map/LevelScene.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The pending opponent swap, read from outside.
struct DuelAccess : GameKernel {
    // A pointer to a protected member may be formed only through the derived class, yet its type
    // is a pointer to a member of GameKernel. It can therefore be applied to any kernel, and
    // neither function needs a DuelAccess object or a cast.
    static BaseBox* chosen(GameKernel& k, int i) { return (k.*(&DuelAccess::opponentPieces))[i].get(); }
    static int search(GameKernel& k, int level, bool show) { return (k.*(&DuelAccess::opponentSearch))(level, show); }
};

// No match on the board. Swaps, in the search order:
//   (2,0)-(3,0) a plain run of three 1s in row 0,
//   (2,1)-(2,2) a run of four 2s in row 2,
//   (2,3)-(2,4) a run of five 3s in row 4.
const Rows kChoices = {
    "3 3 5 3 3",
    "4 5 3 4 5",
    "2 2 6 2 6",
    "5 6 2 5 4",
    "1 1 3 1 4",
};

// No swap makes a match.
const Rows kDead = {
    "5 2 4 1 3",
    "3 5 2 4 1",
    "1 3 5 2 4",
    "4 1 3 5 2",
    "2 4 1 3 5",
};

// A board position with y counted from the bottom, so y 0 is the last string of a Rows value. The
// defaulted comparison is what lets EXPECT_EQ take two cells.
struct Cell {
    int x, y;
    bool operator==(const Cell&) const = default;
};

// A missing piece gives (-1, -1), which no board cell has. A search that chose nothing then fails
// the comparison instead of dereferencing null.
Cell cellOf(const BaseBox* b) { return b ? Cell{b->x, b->y} : Cell{-1, -1}; }

} // namespace

// Fixture for the duel tests. duel() builds a board and keeps it as the current kernel, runUntil()
// advances it frame by frame, tiles() and tileAt() read who owns its cells, and drop() removes it
// so that a loop can build the next case in the same test.
class BoardDuelTest : public BoardTest {
protected:
    // A duel board: the player's turn has started, nobody can reach the goal.
    TestKernel* duel(const Rows& rows, int strength)
    {
        BoardSetup s;
        s.mode = MODE_DUEL;
        s.moves = 20;
        TestKernel* k = makeBoard(rows, s);
        if (k) {
            k->aiLevel = strength;
            // The goal of 99 is above the 25 cells of the largest board built from the fixed rows,
            // so a turn can not end the duel by accident. Tests about the endings lower it.
            // duelStarted is set as well, because before the first turn a hand-over goes to the
            // player whoever moved last.
            k->duelGoal = 99;
            k->duelStarted = true;
        }
        return k;
    }
    void drop()
    {
        // Clearing the pointer keeps the fixture from using a board that has left the scene, and
        // makes a second call do nothing.
        if (kernel) {
            kernel->removeFromParent();
            kernel = nullptr;
        }
    }
    // Frames until `done` holds (false after `seconds`).
    template <class Done>
    bool runUntil(double seconds, Done done)
    {
        // Time is counted in frames of 1/48 s, and one more frame covers the rounding down: 2.0
        // seconds give 97 frames. The condition is read after each step, so at least one frame
        // runs even if it already holds, and the loop stops on the very frame where it becomes
        // true.
        for (int i = 0; i < static_cast<int>(seconds * 48) + 1; ++i) {
            step();
            if (done()) {
                return true;
            }
        }
        return false;
    }
    // The owner's tiles on the board.
    int tiles(const char* owner) const
    {
        // This counts the sprites themselves and not the kernel's counters, so a test can compare
        // the two. The null check comes first because a cell nobody owns has no sprite; the result
        // of the && adds 0 or 1.
        int n = 0;
        for (int x = 0; x < kernel->cols; ++x) {
            for (int y = 0; y < kernel->rows; ++y) {
                n += kernel->duelTiles[x][y] && kernel->duelTiles[x][y]->getName() == owner;
            }
        }
        return n;
    }
    // Owner and picture are joined into one string, such as "pk1 box/bgfen.png" for an opponent's
    // cell and "pk2 box/bgdi.png" for a player's. One comparison then covers both, and an unowned
    // cell reads "none".
    std::string tileAt(int x, int y) const
    {
        engine::Sprite* t = kernel->duelTiles[x][y];
        return t ? t->getName() + " " + t->getPictureName() : "none";
    }
};

// The same board is searched at five strengths, and only 2 and 3 look for longer runs. Strength 2
// passes over the plain run in row 0 and takes the four 2s, although the five 3s are also there;
// strength 3 takes those. A strength outside the known grades, here 5, plays like a weak one.
TEST_F(BoardDuelTest, TheOpponentsStrengthDecidesWhichSwapItPlays)
{
    struct Case {
        int strength;
        int grade;  // of the search that found it
        Cell a, b;
    } cases[] = {
        {0, 1, {2, 0}, {3, 0}}, // weak: the first valid swap
        {1, 1, {2, 0}, {3, 0}},
        {5, 1, {2, 0}, {3, 0}},
        {2, 2, {2, 1}, {2, 2}}, // medium: the run of four above the plain run
        {3, 3, {2, 3}, {2, 4}}, // strong: the run of five
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("strength " + std::to_string(c.strength));
        TestKernel* k = duel(kChoices, c.strength);
        ASSERT_NE(k, nullptr);
        k->aiTurn = true;
        // The return value is the grade of the swap that was found, not the strength asked for, so
        // strengths 0 and 5 both give 1. The swap itself is left in the kernel's pending pair,
        // which the next two lines read.
        EXPECT_EQ(DuelAccess::search(*k, c.strength, true), c.grade);
        EXPECT_EQ(cellOf(DuelAccess::chosen(*k, 0)), c.a);
        EXPECT_EQ(cellOf(DuelAccess::chosen(*k, 1)), c.b);
        EXPECT_EQ(k->boxes[c.a.x][c.a.y]->getLocalZOrder(), kTouchedZ) << "the first piece is raised";
        for (int x = 0; x < k->cols; ++x) {
            for (int y = 0; y < k->rows; ++y) {
                EXPECT_EQ(k->tipMarks[x][y], 0) << "the display takes the marks back";
            }
        }
        drop();
    }
}

// Two swaps exist here and both make three in a row: (2,0)-(3,0) for the 1s of row 0 and
// (2,1)-(2,2) for the 2s of row 2. With no run of four to find, strength 2 falls back to grade 1,
// and the lower swap comes first.
TEST_F(BoardDuelTest, AMediumOpponentWithOnlyPlainMovesPlaysTheLowestLeftmost)
{
    TestKernel* k = duel({"4 5 6 4 5", "2 2 3 5 6", "5 6 2 4 4", "1 1 3 1 4"}, 2);
    ASSERT_NE(k, nullptr);
    k->aiTurn = true;
    EXPECT_EQ(DuelAccess::search(*k, 2, true), 1);
    EXPECT_EQ(cellOf(DuelAccess::chosen(*k, 0)), (Cell{2, 0}));
    EXPECT_EQ(cellOf(DuelAccess::chosen(*k, 1)), (Cell{3, 0}));
}

TEST_F(BoardDuelTest, TheOpponentsTurnShowsItsMoveThenSwapsAndTakesTheCells)
{
    TestKernel* k = duel(kChoices, 1);
    ASSERT_NE(k, nullptr);
    // Two of the cells the opponent clears are the player's.
    k->placeDuelTile(0, 0, false);
    k->placeDuelTile(1, 0, false);
    ASSERT_EQ(k->playerCells, 2);
    k->aiTurn = true;
    k->canTouch = false;
    platform::LogCapture cap;
    k->doAI(k->aiLevel);

    // The checks sit on both sides of the 1.8 s of thinking: nothing is chosen at 1.75 s, and the
    // pair is there at 1.85 s. The later step of 1.2 s reaches 3.05 s, past the swap due at about
    // 2.8 s, and the swap is what costs the move.
    director()->stepSeconds(1.75);
    EXPECT_EQ(DuelAccess::chosen(*k, 0), nullptr) << "it thinks for 1.8 s";
    director()->stepSeconds(0.1);
    ASSERT_NE(DuelAccess::chosen(*k, 0), nullptr);
    EXPECT_NE(k->getChildByName("ai_shade"), nullptr) << "the rest of the board darkens";
    EXPECT_EQ(k->movesLeft, 20);
    director()->stepSeconds(1.2);
    EXPECT_EQ(k->movesLeft, 19) << "the swap 1.0 s after the display is played";

    ASSERT_TRUE(runUntil(15, [&] { return k->canTouch; }));
    EXPECT_FALSE(k->aiTurn) << "then the player's turn";
    EXPECT_EQ(k->playerCells, 0);
    // Only a lower bound is certain, because candies falling in after the clear may match again
    // and give the opponent more cells. The three cells of the first run are checked by position
    // below.
    EXPECT_GE(k->opponentCells, 3);
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(tileAt(x, 0), "pk1 box/bgfen.png") << "cell " << x;
    }
    EXPECT_EQ(tiles("pk1"), k->opponentCells);
    EXPECT_EQ(tiles("pk2"), k->playerCells);
    // The player starts with two cells and the opponent with none. Taking the first one moves both
    // counters together, 2 : 0 to 1 : 1, so the line shows that a captured cell is subtracted from
    // one side as it is added to the other.
    EXPECT_TRUE(cap.contains("---------------- 1 : 1 ----------------")) << "the first cell changes hands";
    EXPECT_EQ(k->getChildByName("ai_shade"), nullptr);
    // The display raised a piece above its neighbours. By the time input returns, each piece still
    // on the board must be back at its resting height, or it would be drawn over the others in
    // later turns.
    for (int x = 0; x < k->cols; ++x) {
        for (int y = 0; y < k->rows; ++y) {
            if (k->boxes[x][y]) {
                EXPECT_EQ(k->boxes[x][y]->getLocalZOrder(), kPieceZ) << "cell " << x << ", " << y;
            }
        }
    }
}

// setPkBackguand() takes the new owner from aiTurn. The counts go from 1 : 0, through a repeat
// that leaves them at 1 : 0, to 0 : 1 once the opponent clears the cell. The final sum of 1 shows
// that the old tile was replaced and not covered by a second one.
TEST_F(BoardDuelTest, ACellClearedAgainByItsOwnerKeepsTheCounts)
{
    TestKernel* k = duel(kChoices, 1);
    ASSERT_NE(k, nullptr);
    k->aiTurn = false;
    k->setPkBackguand(1, 1);
    k->setPkBackguand(1, 1);
    EXPECT_EQ(k->playerCells, 1);
    EXPECT_EQ(tileAt(1, 1), "pk2 box/bgdi.png");
    k->aiTurn = true;
    k->setPkBackguand(1, 1);
    EXPECT_EQ(k->playerCells, 0);
    EXPECT_EQ(k->opponentCells, 1);
    EXPECT_EQ(tileAt(1, 1), "pk1 box/bgfen.png");
    EXPECT_EQ(tiles("pk1") + tiles("pk2"), 1);
}

TEST_F(BoardDuelTest, AStripeFiredInAMoveGivesItsWholeLineToTheMover)
{
    // The player's swap lines the row stripe up with two 1s: all of row 0 goes.
    TestKernel* k = duel({"3 3 5 3 3", "4 5 3 4 5", "2 2 6 2 6", "5 6 2 5 4", "1 1 3 1r 4"}, 1);
    ASSERT_NE(k, nullptr);
    // Cell (4,0) lies outside the run the swap makes, since 1 1 3 1r 4 becomes 1 1 1r 3 4. It can
    // change hands only if cells swept by the stripe count for the mover, just as matched cells
    // do.
    k->placeDuelTile(4, 0, true);
    ASSERT_EQ(k->opponentCells, 1);
    drag(3, 0, 'a');
    // The wait ends on the frame where aiTurn turns true. The opponent has not moved by then, so
    // the tiles and counts below are the work of the player's move alone.
    ASSERT_TRUE(runUntil(10, [&] { return k->aiTurn; })) << "the turn goes to the opponent";
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(tileAt(x, 0), "pk2 box/bgdi.png") << "cell " << x;
    }
    EXPECT_EQ(k->opponentCells, 0);
    EXPECT_EQ(tiles("pk2"), k->playerCells);
    EXPECT_FALSE(k->canTouch);
}

TEST_F(BoardDuelTest, AColourBombMadeByTheOpponentGivesItAnotherMove)
{
    TestKernel* k = duel(kChoices, 3);
    ASSERT_NE(k, nullptr);
    k->aiTurn = true;
    k->canTouch = false;
    bool extraSeen = false;
    // The hand-over clears extraMove, so reading it after the turn would show false. The hook
    // samples it whenever the board settles and remembers a single true.
    k->onSettledForTests = [&] { extraSeen = extraSeen || k->extraMove; };
    k->doAI(3);
    ASSERT_TRUE(runUntil(30, [&] { return k->canTouch; }));
    EXPECT_TRUE(extraSeen) << "the run of five made a colour bomb";
    // The swap that makes the colour bomb takes the count from 20 to 19, and the extra move takes
    // it to 18. More bombs could lower it further, hence the upper bound.
    EXPECT_LE(k->movesLeft, 18) << "the opponent moved again before the player's turn";
    EXPECT_FALSE(k->aiTurn);
}

// The next side follows from three flags. Before the duel has started it is the player, whatever
// the other two say. After that the turn changes sides, unless extraMove keeps it where it was.
// The call uses extraMove up and marks the duel as started, so the next hand-over follows the
// normal rule.
TEST_F(BoardDuelTest, TheHandOverSwitchesSidesOnceThePlayersFirstTurnHasStarted)
{
    struct Case {
        const char* what;
        bool started, extraMove, aiTurn;
        bool opponentNext;
    } cases[] = {
        {"before the first turn: the player", false, false, true, false},
        {"before the first turn, after a colour bomb: the player", false, true, false, false},
        {"the player moved: the opponent", true, false, false, true},
        {"the opponent moved: the player", true, false, true, false},
        {"the player made a colour bomb: the player again", true, true, false, false},
        {"the opponent made a colour bomb: the opponent again", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestKernel* k = duel(kChoices, 1);
        ASSERT_NE(k, nullptr);
        k->duelStarted = c.started;
        k->extraMove = c.extraMove;
        k->aiTurn = c.aiTurn;
        k->canTouch = false;
        k->handOver(true, k->turnHold());
        EXPECT_EQ(k->aiTurn, c.opponentNext);
        EXPECT_FALSE(k->extraMove);
        EXPECT_FALSE(k->canTouch) << "the banner first";
        // 1.4 s outlasts the banner but is shorter than the opponent's 1.8 s of thinking. When the
        // opponent is next, the check for input therefore falls before it has played.
        director()->stepSeconds(1.4);
        EXPECT_EQ(k->canTouch, !c.opponentNext) << "the player's banner ends with input on";
        EXPECT_TRUE(k->duelStarted);
        drop();
    }
}

TEST_F(BoardDuelTest, TheFirstTurnIsThePlayersAfterAnOpeningReshuffle)
{
    TestKernel* k = duel(kDead, 3);
    ASSERT_NE(k, nullptr);
    // duel() marks the duel as started, and this test needs the state before the first turn.
    // Otherwise the hand-over after the reshuffle would pass the turn from the player to the
    // opponent. A count still at 20 proves that no swap was played in between.
    k->duelStarted = false;
    k->aiTurn = false;
    k->canTouch = false;
    k->startPlay(k->turnHold());
    EXPECT_TRUE(k->reshuffling);
    ASSERT_TRUE(runUntilInput(30));
    EXPECT_FALSE(k->aiTurn);
    EXPECT_TRUE(k->duelStarted);
    EXPECT_EQ(k->movesLeft, 20) << "the opponent did not move first";
}

TEST_F(BoardDuelTest, ATutorialOverlayLeftUpDoesNotStopATurn)
{
    TestKernel* k = duel(kChoices, 1);
    ASSERT_NE(k, nullptr);
    k->aiTurn = true;
    k->canTouch = false;
    // Both ways of starting a turn must drop the overlay flag at once, before any frame runs.
    // doAI() is checked first and plays its whole turn; yourRound() is then called directly and
    // only has to bring input back within two seconds.
    k->guideActive = true;
    k->doAI(1);
    EXPECT_FALSE(k->guideActive);
    ASSERT_TRUE(runUntilInput(15)) << "the opponent played and the player's turn started";
    EXPECT_EQ(k->movesLeft, 19);

    k->canTouch = false;
    k->guideActive = true;
    k->yourRound();
    EXPECT_FALSE(k->guideActive);
    EXPECT_TRUE(runUntilInput(2));
}

TEST_F(BoardDuelTest, AnOpponentWithoutAMoveReshuffles)
{
    TestKernel* k = duel(kDead, 3);
    ASSERT_NE(k, nullptr);
    k->aiTurn = true;
    k->canTouch = false;
    platform::LogCapture cap;
    k->doAI(3);
    // 1.9 s is just past the thinking time, so the search has run, found nothing and started the
    // reshuffle. Input has to stay off during it, because the turn still belongs to the opponent
    // until the reshuffle hands it over.
    director()->stepSeconds(1.9);
    EXPECT_TRUE(cap.contains("level 1: the opponent finds no move, the board is reshuffled"));
    EXPECT_TRUE(k->reshuffling);
    EXPECT_FALSE(k->canTouch);
    ASSERT_TRUE(runUntilInput(30));
    EXPECT_FALSE(k->aiTurn) << "the reshuffle hands the turn to the player";
}

// showAiAction() is given a pair directly, bypassing the search, so the scheduled swap must cope
// with a bad one. In both cases no move is spent, the reason is logged and the turn passes to the
// player. Without that hand-over the board would wait forever with input off.
TEST_F(BoardDuelTest, AnOpponentSwapThatCanNotBePlayedStartsThePlayersTurn)
{
    struct Case {
        const char* what;
        bool takeAway; // the first piece leaves its cell before the swap
        const char* logged;
    } cases[] = {
        {"refused by the swap end", false, "(it makes no match); the player's turn starts"},
        {"its piece has gone", true, "(its pieces have left their cells); the player's turn starts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestKernel* k = duel(kChoices, 1);
        ASSERT_NE(k, nullptr);
        k->aiTurn = true;
        k->canTouch = false;
        platform::LogCapture cap;
        BaseBox* a = k->boxes[0][0];
        k->showAiAction(a, k->boxes[0][1]); // 1 and 5 make nothing
        if (c.takeAway) {
            // Emptying the cell is what makes the later swap see that its piece has gone. From
            // here on the raw pointer a is not used in this case; the checks on it below run only
            // when the piece stayed.
            k->boxes[0][0] = nullptr;
            a->removeFromParent();
        }
        // The wait ends on the log line or on input, whichever comes first. If input were switched
        // on too early, the loop would stop there and the next check would report it.
        const bool quiet = runUntil(2.0, [&] { return k->canTouch || cap.contains(c.logged); });
        EXPECT_TRUE(quiet);
        EXPECT_FALSE(k->canTouch) << "input stays off through the opponent's turn";
        EXPECT_TRUE(cap.contains(c.logged));
        EXPECT_FALSE(k->aiTurn);
        EXPECT_EQ(k->movesLeft, 20);
        EXPECT_TRUE(runUntilInput(2)) << "after the player's banner";
        if (!c.takeAway) {
            EXPECT_EQ(k->boxes[0][0], a);
            EXPECT_EQ(a->getLocalZOrder(), kPieceZ);
        }
        drop();
    }
}

// The search is held to two promises. It finds a swap exactly when the harness's own list of swaps
// contains a match or a combination, and what it finds is accepted when played. The seed is fixed
// and each board is printed in the trace, so a failing board comes back on the next run.
TEST_F(BoardDuelTest, EverySwapTheSearchReturnsIsOneTheSwapEndTakes)
{
    // Random boards of colours, specials, jam, item boxes, jelly, cages and bubbles.
    const char* const tokens[] = {"1", "2", "3", "4", "1", "2", "3", "4", "1r", "2c", "3a", "B",
                                  "9", "H", "J", "c:1", "p:2", "4", "3", "2"};
    srand48(20261227);
    int found = 0, played = 0;
    for (int board = 0; board < 300; ++board) {
        Rows rows;
        for (int r = 0; r < 6; ++r) {
            std::string line;
            for (int x = 0; x < 6; ++x) {
                // The modulus equals the number of entries in tokens and has to change with it.
                // Tokens that appear more than once are drawn more often, which keeps plain
                // colours in the majority and leaves enough boards with a move.
                line += (x ? " " : "") + std::string(tokens[lrand48() % 20]);
            }
            rows.push_back(line);
        }
        SCOPED_TRACE(::testing::PrintToString(rows));
        TestKernel* k = duel(rows, 1);
        ASSERT_NE(k, nullptr);
        BaseBox* a = nullptr;
        BaseBox* b = nullptr;
        const bool any = k->findMove(1, a, b);
        // Whatever a finger could swap into a match or a combination, the search finds too.
        bool possible = false;
        for (const boardplay::Swap& s : boardplay::swaps(k)) {
            possible = possible || s.matches || boardplay::combines(s.a, s.b);
        }
        EXPECT_EQ(any, possible);
        // The search leaves its marks on the board, so they are removed before a swap is played on
        // it. Only boards whose number divides by 3 are played, at most 100 of the 300, as playing
        // costs frames.
        k->resetTip();
        if (any && board % 3 == 0) {
            // Played as the opponent plays it: the swap end takes it.
            ++played;
            k->aiTurn = true;
            k->canTouch = false;
            platform::LogCapture cap;
            k->swapCenter(a, b);
            director()->stepSeconds(0.3);
            EXPECT_EQ(k->movesLeft, 19);
            EXPECT_FALSE(cap.contains("the opponent's swap can not be played"));
        }
        found += any;
        drop();
    }
    // These limits keep the test from passing with nothing tested: if the boards rarely had a
    // move, the loop would compare little and play almost nothing.
    EXPECT_GT(found, 100);
    EXPECT_GT(played, 30);
}

TEST_F(BoardDuelTest, AWonDuelShowsItsWinAndEndsWithThreeStars)
{
    TestKernel* k = duel(kChoices, 1);
    ASSERT_NE(k, nullptr);
    // The ending is set up by hand, with 10 cells against a goal of 10 and no stars earned. The
    // three stars found at the end therefore come from the duel's own rule and not from the score
    // or starCount.
    k->duelGoal = 10;
    k->playerCells = 10;
    k->score = 480;
    k->starCount = 0;
    srand48(42);
    platform::LogCapture cap;
    ASSERT_TRUE(k->checkGame());
    EXPECT_FALSE(k->canTouch);
    auto* flash = dynamic_cast<engine::LayerColor*>(k->getChildByName("pk_flash"));
    ASSERT_NE(flash, nullptr);
    EXPECT_TRUE(flash->isAdditive());
    EXPECT_EQ(flash->getLocalZOrder(), 200);

    // The shower's draws: picture, scale, start, wait, landing, height; fruit by fruit.
    srand48(42);
    const char* const fruits[10] = {"box/box1.png",    "box/box2.png",    "box/box3.png",    "box/box5.png",
                                    "box/box6.png",    "box/box8.png",    "box/box101.png",  "box/task_11.png",
                                    "box/task_21.png", "box/obstacle_23.png"};
    std::vector<std::string> pictures;
    std::vector<float> scales;
    long longest = 0;
    // Each fruit uses six draws in a fixed order. The start, landing and height values are not
    // compared, but they must still be drawn, or the next fruit's picture would come from the
    // wrong number. Scales run from 1 to 1.84 in steps of 0.12, and waits from 0 to 9.
    for (int i = 0; i < 15; ++i) {
        pictures.push_back(fruits[lrand48() % 10]);
        scales.push_back(1 + 0.12f * (lrand48() % 8));
        lrand48();
        longest = std::max(longest, lrand48() % 10);
        lrand48();
        lrand48();
    }
    // The prediction used up numbers from the same global generator, so it is seeded again. The
    // shower draws during the step that follows and then gets the sequence computed above.
    srand48(42);
    director()->stepSeconds(0.62);
    EXPECT_EQ(k->getChildByName("pk_flash"), nullptr) << "the flash has faded";
    std::vector<engine::Sprite*> shown;
    for (engine::Node* child : k->getChildren()) {
        if (child->getLocalZOrder() == 22) {
            shown.push_back(dynamic_cast<engine::Sprite*>(child));
        }
    }
    ASSERT_EQ(shown.size(), 15u);
    for (int i = 0; i < 15; ++i) {
        ASSERT_NE(shown[i], nullptr);
        EXPECT_EQ(shown[i]->getPictureName(), pictures[i]) << "fruit " << i;
        EXPECT_FLOAT_EQ(shown[i]->getScaleX(), scales[i]) << "fruit " << i;
    }
    ASSERT_NE(k->getChildByName("pk_dark"), nullptr);
    EXPECT_EQ(k->getChildByName("pk_dark")->getLocalZOrder(), 21);

    // The fruit with the longest wait decides when the shower ends. A wait of 9 gives 1.0 + 1.35 =
    // 2.35 s: the first step stops at 2.27 s with nothing logged, the second reaches 2.37 s and
    // must show the win.
    const double end = 1.0 + 0.15 * longest;
    director()->stepSeconds(end - 0.08);
    EXPECT_FALSE(cap.contains("level 1 won")) << "not before the shower's end";
    director()->stepSeconds(0.1);
    EXPECT_TRUE(cap.contains("level 1 won: 3 stars, score 480"));
    EXPECT_EQ(k->getChildByName("pk_dark"), nullptr);
    int winLayers = 0;
    for (engine::Node* child : k->getChildren()) {
        if (dynamic_cast<WinLayer*>(child)) {
            ++winLayers;
            EXPECT_EQ(child->getLocalZOrder(), 100) << "a duel's win pop-up sits at z 100";
        }
    }
    EXPECT_EQ(winLayers, 1);
    EXPECT_EQ(engine::PlayerStore::getInstance().getIntegerForKey("lv-star-1", 0), 3) << "always three stars";
}

TEST_F(BoardDuelTest, TheOpponentReachingTheGoalLosesTheDuel)
{
    TestKernel* k = duel(kChoices, 1);
    ASSERT_NE(k, nullptr);
    // Strength 1 plays the plain run of three, so a goal of 3 is met by the first clear. The level
    // then ends inside the opponent's turn, and input is sampled on each frame to show that the
    // player's turn does not start before the loss.
    k->duelGoal = 3;
    k->movesLeft = 0; // moves count nothing in a duel
    k->aiTurn = true;
    k->canTouch = false;
    platform::LogCapture cap;
    k->doAI(1);
    bool inputSeen = false;
    EXPECT_TRUE(runUntil(10, [&] {
        inputSeen = inputSeen || k->canTouch;
        return cap.contains("level 1 lost");
    }));
    EXPECT_TRUE(cap.contains("----- you are Lose ! -------"));
    EXPECT_FALSE(cap.contains("level 1 won"));
    EXPECT_FALSE(inputSeen);
    LoseLayer* lose = nullptr;
    for (engine::Node* child : k->getChildren()) {
        lose = lose ? lose : dynamic_cast<LoseLayer*>(child);
    }
    ASSERT_NE(lose, nullptr) << "no moves are sold for a lost duel: the lose pop-up comes at once";
    EXPECT_EQ(lose->getLocalZOrder(), 100);
}

TEST_F(BoardDuelTest, ThePlayerReachingTheGoalWinsTheDuel)
{
    TestKernel* k = duel(kChoices, 1);
    ASSERT_NE(k, nullptr);
    k->duelGoal = 3;
    k->movesLeft = 1; // the last move of a target level: no matter here
    platform::LogCapture cap;
    // This is the same swap the weak opponent would play, made by a finger: the 1 at (3,0) goes
    // left and completes 1 1 1. Its three cells meet the goal, so the win must come before any
    // further turn.
    drag(3, 0, 'a');
    bool inputSeen = false;
    EXPECT_TRUE(runUntil(10, [&] {
        inputSeen = inputSeen || k->canTouch;
        return cap.contains("level 1 won: 3 stars");
    }));
    EXPECT_FALSE(cap.contains("you are Lose"));
    EXPECT_FALSE(inputSeen);
}

// The level's own display and opening, from the catalogue's first duel.
TEST_F(BoardDuelTest, ADuelLevelOpensWithThePlayersTurnAndShowsTheCounts)
{
    TargetUtils** levels = TargetUtils::getLevels();
    int level = 0;
    for (int i = 0; i < TargetUtils::kLevelCount && !level; ++i) {
        if (levels[i] && levels[i]->mode == MODE_DUEL) {
            level = i + 1;
        }
    }
    ASSERT_NE(level, 0) << "the pack has a duel";
    // create() takes no level number, so the current level has to be set before the call. Level
    // numbers start at 1 while the table starts at 0, hence the i + 1 in the loop.
    LevelScene::curLevel = level;
    GameKernel* k = GameKernel::create();
    ASSERT_NE(k, nullptr);
    scene->addChild(k, 2, "GameKernel");
    ASSERT_NE(k->topBar, nullptr);
    auto* score = dynamic_cast<engine::Label*>(k->topBar->getChildByName("duel_score"));
    auto* goal = dynamic_cast<engine::Label*>(k->topBar->getChildByName("duel_goal"));
    ASSERT_NE(score, nullptr);
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(score->getString(), std::to_string(k->playerCells) + " : " + std::to_string(k->opponentCells));
    EXPECT_EQ(goal->getString(), std::to_string(k->duelGoal));

    director()->stepSeconds(2.9);
    EXPECT_FALSE(k->canTouch);
    EXPECT_TRUE(runUntil(3, [&] { return k->canTouch; })) << "the player's banner ends with input on";
    EXPECT_FALSE(k->aiTurn);
    EXPECT_TRUE(k->duelStarted);

    // The opening left the turn with the player, so the flag is set by hand to give cell (0,0) to
    // the opponent. The label must follow at once, without a frame in between.
    k->aiTurn = true;
    k->setPkBackguand(0, 0);
    EXPECT_EQ(score->getString(), std::to_string(k->playerCells) + " : " + std::to_string(k->opponentCells));
}

// The duel's record names the cells a side must own; more than the board has
// can never be reached (a goal below 1 does not start: board_loadfault_test).
TEST_F(BoardDuelTest, AGoalAboveThePlayableCellsIsLogged)
{
    // The 5 by 5 map has 25 playable cells. A goal of 25 can just be reached and stays silent; 26
    // is the first that can not, and is logged. Such a level still starts, as the checks after the
    // log line need its kernel.
    struct Case {
        int goal;
        bool logged;
    } cases[] = {{25, false}, {26, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("goal " + std::to_string(c.goal));
        TargetUtils& r = *TargetUtils::getLevels()[8];
        r.mode = MODE_DUEL;
        r.move = c.goal;
        r.conditionNumber = 2;
        r.condition.clear();
        std::fill(r.show, r.show + 10, 0);
        std::fill(r.show, r.show + 5, 1);
        LevelFiles files;
        // The numbers match the owners' tile names: pk_2 gives the player a starting cell and pk_1
        // the opponent. Each side therefore begins with a count of 1.
        files.writeMap(9, 5, 5, {{"pk_2", 0, 0}, {"pk_1", 1, 0}});
        platform::LogCapture cap;
        engine::RefPtr<GameKernel> k(files.start(9));
        ASSERT_TRUE(k);
        EXPECT_EQ(cap.contains("level 9: its duel goal of 26 cells is above its 25 playable cells, no side can reach it"),
                  c.logged);
        EXPECT_EQ(k->opponentCells, 1);
        EXPECT_EQ(k->playerCells, 1);
    }
}

// The catalogue's duels played from their level scene by random legal swaps
// until one side reaches its goal; the counts always match the tiles.
TEST_F(BoardDuelTest, EveryDuelOfThePackIsPlayedToItsEnd)
{
    std::vector<int> duels;
    TargetUtils** levels = TargetUtils::getLevels();
    for (int i = 0; i < TargetUtils::kLevelCount; ++i) {
        if (levels[i] && levels[i]->mode == MODE_DUEL) {
            duels.push_back(i + 1);
        }
    }
    ASSERT_FALSE(duels.empty());
    // The first two and the last: hand-made and generated alike.
    std::vector<int> played = {duels.front()};
    if (duels.size() > 1) {
        played.push_back(duels[1]);
        played.push_back(duels.back());
    }
    constexpr int kMaxSwaps = 300;
    for (int level : played) {
        SCOPED_TRACE("level " + std::to_string(level));
        srand48(level);
        platform::LogCapture cap;
        boardplay::StartedLevel started = boardplay::startLevel(level);
        ASSERT_TRUE(started.scene);
        GameKernel* k = started.kernel.get();
        ASSERT_NE(k, nullptr);
        ASSERT_TRUE(k->isDuel);
        const engine::Scene* running = started.scene.get();
        auto ownedTiles = [k](const char* owner) {
            int n = 0;
            for (int x = 0; x < k->cols; ++x) {
                for (int y = 0; y < k->rows; ++y) {
                    n += k->duelTiles[x][y] && k->duelTiles[x][y]->getName() == owner;
                }
            }
            return n;
        };
        bool inputInOpponentsTurn = false;
        // The wait calls this as it goes, so input switched on during the opponent's turn is
        // caught even if it lasts only briefly and is off again when the wait returns.
        auto watch = [&] { inputInOpponentsTurn = inputInOpponentsTurn || (k->canTouch && k->aiTurn); };
        int swaps = 0;
        bool ended = false;
        for (; swaps < kMaxSwaps; ++swaps) {
            ASSERT_TRUE(boardplay::waitForInput(k, running, watch)) << "input stayed off after swap " << swaps;
            // A finished duel shows itself by a new running scene or by the win or loss in the
            // log. This is tested before the board is read, because the checks below hold only for
            // a duel in play.
            if (director()->getRunningScene() != running || cap.contains("won: 3 stars") || cap.contains(" lost: ")) {
                ended = true;
                break;
            }
            EXPECT_FALSE(k->aiTurn);
            EXPECT_EQ(ownedTiles("pk2"), k->playerCells);
            EXPECT_EQ(ownedTiles("pk1"), k->opponentCells);
            std::vector<boardplay::Swap> legal;
            for (const boardplay::Swap& s : boardplay::swaps(k)) {
                if (s.matches || boardplay::combines(s.a, s.b)) {
                    legal.push_back(s);
                }
            }
            ASSERT_FALSE(legal.empty()) << "input on without a move";
            boardplay::drag(k, legal[lrand48() % legal.size()]);
        }
        EXPECT_TRUE(ended) << "still running after " << kMaxSwaps << " swaps: " << k->playerCells << " : "
                           << k->opponentCells << " of " << k->duelGoal;
        EXPECT_FALSE(inputInOpponentsTurn);
        EXPECT_FALSE(cap.contains("the opponent's swap can not be played"));
        // The next level needs a fresh start. The director is reset, its interval is set back to
        // the 1/48 s that the frame counts rely on, released objects are dropped from the pool,
        // and the fixture gets a new running scene in place of the one that was replaced.
        director()->reset();
        director()->setAnimationInterval(1.0 / 48);
        engine::AutoreleasePool::getInstance().clear();
        scene = engine::Scene::create();
        director()->runWithScene(scene);
        step();
    }
}
