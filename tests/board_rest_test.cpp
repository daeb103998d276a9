// The board at rest and the rules its settled state keeps: a played move is
// busy from the swap to the end of its settle step and at rest once input is
// back; each broken rule is found and named.
#include "support/BoardHarness.h"
#include "support/BoardPlay.h"
#include "support/LevelPlayFixture.h"

#include "engine/actions/Actions.h"
#include "engine/scene/Sprite.h"
#include "platform/HostControl.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace {

// The rows are written top first, so the last string is y = 0 and (1, 0) is its 2. Swapped with
// the 1 at (1, 1), it turns the bottom row into 1 1 1 4. Dragging (3, 3) down instead leaves 2 3 4
// 4 in row y = 2, a pair one short of a run, so the same layout also serves the swap that has to
// come back.
const Rows kOneMatch = {"1 2 3 4",
                        "2 3 4 5",
                        "3 1 5 6",
                        "1 2 1 4"}; // (1, 0) up makes a row of 1s

// The helpers read the fixture's `kernel`, so a test lays out a board with playBoard() or
// makeBoard() and asserts that it is not null before it calls them. The parameterized fault tests
// derive from this class to reuse playBoard() and broken().
class BoardRestTest : public BoardTest {
protected:
    // Steps until input is back (at most `seconds`): whether every frame on
    // the way was busy, and the board is at rest when input comes back.
    void expectBusyUntilInput(double seconds)
    {
        // Frames are sampled only between steps, which would miss a rest that shows just inside a
        // settle step. The hook looks from within the step and keeps any hit in restAtSettle, so a
        // later busy settle cannot hide an earlier one.
        int settles = 0;
        bool restAtSettle = false;
        kernel->onSettledForTests = [&] {
            ++settles;
            restAtSettle = restAtSettle || kernel->atRest();
        };
        int restFrames = 0;
        bool back = false;
        // Time is counted at 48 frames a second, so 10 seconds allow 480 steps and 2 seconds allow
        // 96. The loop ends with the frame that brings input back.
        for (int i = 0; i < static_cast<int>(seconds * 48) && !back; ++i) {
            step();
            back = kernel->canTouch;
            // A frame counts against the board only while input is still off: in the frame that
            // returns input the board is expected to be at rest, and that is checked after the
            // loop.
            if (!back && kernel->atRest()) {
                ++restFrames;
            }
        }
        // The hook holds references to locals of this method, so it must be cleared before any way
        // out. The ASSERT below returns early, which is why this line stands ahead of it.
        kernel->onSettledForTests = nullptr;
        ASSERT_TRUE(back) << "input never came back";
        EXPECT_EQ(restFrames, 0) << "frames at rest before input came back";
        EXPECT_FALSE(restAtSettle) << "at rest during a settle step";
        EXPECT_TRUE(kernel->atRest()) << "input is on while the board is busy";
        EXPECT_TRUE(kernel->brokenInvariants().empty());
        // Reached only when input came back, because the failed ASSERT above leaves the method. A
        // test that reads lastSettles after such a failure sees the value from before the call.
        lastSettles = settles;
    }

    // The rules `kernel` breaks, joined.
    std::string broken() const
    {
        // Each broken rule gets a line of its own, and a sound board gives an empty string. Tests
        // can therefore compare with "" for no fault at all, or search for the words of one rule
        // and see the whole list when it is not there.
        std::string all;
        for (const std::string& line : kernel->brokenInvariants()) {
            all += line + "\n";
        }
        return all;
    }

    // The test board with a target never met, so the level goes on.
    TestKernel* playBoard()
    {
        BoardSetup setup;
        setup.targets = {{5, 99}};
        return makeBoard(kOneMatch, setup);
    }

    // Settle steps counted by the last expectBusyUntilInput() that saw input return. A move that
    // matches gives at least 1, a swap that comes back gives 0.
    int lastSettles = 0;
};

TEST_F(BoardRestTest, APlayedMoveIsBusyFromTheSwapToItsSettleStep)
{
    ASSERT_NE(playBoard(), nullptr);
    EXPECT_TRUE(kernel->atRest()) << "a laid-out board waiting for input";
    // The drag leaves the swap under way without stepping to its end, so the two checks after it
    // see the board in the middle of the move, before expectBusyUntilInput() runs the frames.
    drag(1, 0, 'w');
    EXPECT_FALSE(kernel->canTouch);
    EXPECT_FALSE(kernel->atRest()) << "the swap's pieces are on their way";
    expectBusyUntilInput(10);
    EXPECT_GE(lastSettles, 1);
}

TEST_F(BoardRestTest, ASwapThatMatchesNothingIsBusyUntilItHasComeBack)
{
    ASSERT_NE(playBoard(), nullptr);
    // The 4 at (3, 3) trades places with the 5 below it and no run forms, so the pieces have to
    // travel there and back. Both trips count as busy although nothing is cleared.
    drag(3, 3, 's');
    EXPECT_FALSE(kernel->atRest());
    expectBusyUntilInput(2);
    EXPECT_EQ(lastSettles, 0) << "a swap back settles nothing";
}

TEST_F(BoardRestTest, TrailsAndPooledEffectsDoNotKeepTheBoardFromRest)
{
    BoardSetup setup;
    // Kind 31 is the same kind handed to setTarget() further down, and as the only target it goes
    // with the icon put in targetIcons[0].
    setup.targets = {{31, 5}};
    ASSERT_NE(makeBoard(kOneMatch, setup), nullptr);
    // A top bar with the target's icon, so the ball flies.
    engine::Node* bar = engine::Node::create();
    bar->setContentSize(engine::Size(720, 200));
    bar->setPosition(360, 1220);
    kernel->addChild(bar, -1);
    kernel->topBar = bar;
    engine::Node* icon = engine::Node::create();
    icon->setPosition(150, 120);
    bar->addChild(icon);
    kernel->targetIcons[0] = icon;
    // The count is taken before the ball starts, so the later comparison proves that a new action
    // really runs on the kernel. Without that proof, atRest() could be true merely because nothing
    // had started.
    const size_t before = kernel->getNumberOfRunningActions();
    kernel->setTarget(1, 1, 31, nullptr); // a jam ball with its trail
    ASSERT_GT(kernel->getNumberOfRunningActions(), before) << "the trail runs on the board layer";
    EXPECT_TRUE(kernel->atRest());

    // A delayed step of the board's own turn does.
    kernel->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::CallFunc::create([] {})));
    // Both this sequence and the trail run on the kernel itself, so a plain count of running
    // actions could not tell them apart. One second of steps outlasts the half-second delay, after
    // which the board is at rest again.
    EXPECT_FALSE(kernel->atRest());
    step(48);
    EXPECT_TRUE(kernel->atRest());
}

// Each fault made on a sound board, and the words of its line.
struct Fault {
    // Doubles as the test's name once other characters are turned into underscores, so two faults
    // must not share the same words.
    const char* what;
    // Runs on a board already found sound and changes it directly. Unless it steps frames itself,
    // none pass between the change and the check.
    std::function<void(TestKernel*)> make;
    const char* line; // nullptr: nothing is broken
};

// GoogleTest finds this by argument lookup and prints the words in a failure instead of the bytes
// of the struct.
void PrintTo(const Fault& f, std::ostream* os)
{
    *os << f.what;
}

// BoardRestTest already brings in the ::testing::Test base, so only the parameter interface is
// added; TestWithParam would bring in a second one.
class InvariantTest : public BoardRestTest, public ::testing::WithParamInterface<Fault> {};

// Puts a sprite on the board by name and place alone, with no entry in the kernel's cell tables.
// That makes it fit for things that stand on the board while no cell holds them. A null parent
// means the board's clip node.
engine::Sprite* named(TestKernel* k, const char* name, engine::Node* parent, engine::Vec2 at)
{
    engine::Sprite* s = engine::Sprite::create("box/move_bg.png");
    // The rules tested here go by name and position, so a blank sprite does as well when the image
    // gives none.
    if (!s) {
        s = engine::Sprite::create();
    }
    s->setName(name);
    s->setPosition(at);
    (parent ? parent : k->boardClip)->addChild(s, 2);
    return s;
}

// Unlike named() alone, this also enters the sprite in duelTiles, so the tile both stands on the
// board and is held by its cell.
engine::Sprite* duelTile(TestKernel* k, const char* name, int x, int y)
{
    engine::Sprite* s = named(k, name, nullptr, k->getPoint(x, y));
    k->duelTiles[x][y] = s;
    return s;
}

// One obstacle node in `cells`, each carrying big obstacle number `id`.
void bigObstacle(TestKernel* k, int id, std::vector<std::pair<int, int>> cells)
{
    // A single node is shared by all the cells, so whoever empties the board cell by cell would
    // meet it several times. The parameterized test clears the table for that reason.
    Obstacle* o = Obstacle::create(1, 1);
    k->boardClip->addChild(o, kObstacleZ);
    for (auto [x, y] : cells) {
        // Each cell must still hold a piece, since it is used without a null check. The piece
        // leaves the scene before its pointer is dropped, so the cell ends up with the obstacle
        // only.
        k->boxes[x][y]->removeFromParent();
        k->boxes[x][y] = nullptr;
        k->obstacles[x][y] = o;
        // The number is what ties the cells together. Number 13 in the 2 by 2 block from (1, 1) to
        // (2, 2) is sound, while 14 on the diagonal from (0, 0) to (3, 3) also fills four cells
        // and is still broken.
        k->bigObstacleIds[x][y] = id;
    }
}

// Lays conveyor 0 along the row y = 3 from x = 0, one cell a step. With 2 steps the path is (0,
// 3), (1, 3). On the four-wide test board more than 4 steps would run off the edge.
void belt(TestKernel* k, int steps)
{
    k->hasConveyor = true;
    k->conveyorCount = 1;
    k->conveyorLengths[0] = steps;
    for (int s = 0; s < steps; ++s) {
        k->conveyorPaths[0][s] = engine::Vec2(static_cast<float>(s), 3);
    }
}

TEST_P(InvariantTest, IsFoundAndNamed)
{
    const Fault& f = GetParam();
    ASSERT_NE(playBoard(), nullptr);
    // Any line found after the change must come from the change, so the test stops here if the
    // board was not sound to begin with.
    ASSERT_EQ(broken(), "") << "the sound board";
    f.make(kernel);
    if (!f.line) {
        EXPECT_EQ(broken(), "") << f.what;
    } else {
        // Only the named line has to be present, so a fault may break other rules as well. The
        // nullptr cases are stricter and accept no line at all.
        EXPECT_NE(broken().find(f.line), std::string::npos) << f.what << "; found:\n" << broken();
    }
    // The big obstacle's cells share one node: empty them before the board goes.
    for (auto& column : kernel->obstacles) {
        // The loop variable is a reference to the pointer, so the table itself is emptied. The
        // checks above are EXPECTs, not ASSERTs, so that a failed case still gets here.
        for (Obstacle*& o : column) {
            o = nullptr;
        }
    }
}

// Rows with nullptr mark where a rule stops applying, often next to the fault they resemble: a tip
// mark of 1 is broken while 2 may stay, and one banner is allowed while two are not.
INSTANTIATE_TEST_SUITE_P(
    Rules, InvariantTest,
    ::testing::Values(
        Fault{"moves below 0 on a target level", [](TestKernel* k) { k->movesLeft = -1; }, "moves left -1"},
        Fault{"moves do not count in a duel",
              [](TestKernel* k) {
                  k->isDuel = true;
                  k->movesLeft = -1;
              },
              nullptr},
        Fault{"a piece resting at the flying z-order", [](TestKernel* k) { k->boxes[1][1]->setLocalZOrder(kBubbleZ); },
              "a piece rests at the flying z-order at (1, 1)"},
        Fault{"a flying piece is not judged",
              [](TestKernel* k) {
                  k->boxes[1][1]->setLocalZOrder(kBubbleZ);
                  // A running action marks the piece as still on its way. No frame is stepped
                  // afterwards, so the delay is still running when the rules are read, and the
                  // z-order that was a fault in the case before passes.
                  k->boxes[1][1]->runAction(engine::DelayTime::create(1));
              },
              nullptr},
        Fault{"the piece a finger touched rests raised",
              [](TestKernel* k) {
                  engine::Vec2 p = k->screenPoint(2, 2);
                  // The touch goes through the director, so the kernel itself learns which piece
                  // was touched last; setting the z-order by hand would not tell it. Each queued
                  // event gets a frame to be delivered.
                  engine::Director::getInstance()->queueTouchBegan(0, p);
                  engine::Director::getInstance()->stepFrames(1);
                  engine::Director::getInstance()->queueTouchEnded(0, p);
                  engine::Director::getInstance()->stepFrames(1);
                  // Stopping the actions puts the piece at rest, so it is not passed over as a
                  // moving one and the exception for the last touched piece is what gets tested.
                  k->boxes[2][2]->stopAllActions();
              },
              nullptr},
        Fault{"another piece resting raised",
              [](TestKernel* k) { k->boxes[3][0]->setLocalZOrder(kTouchedZ); },
              "a piece no finger touched last rests at the touched z-order at (3, 0)"},
        Fault{"a tip mark of 1", [](TestKernel* k) { k->tipMarks[2][1] = 1; }, "tip mark 1 at (2, 1)"},
        Fault{"tip marks 2 stay", [](TestKernel* k) { k->tipMarks[2][1] = 2; }, nullptr},
        Fault{"duel counts as the tiles",
              [](TestKernel* k) {
                  k->isDuel = true;
                  // A pk2 tile counts for playerCells and a pk1 tile for opponentCells, so one and
                  // two tiles agree with the counts 1 and 2 set below.
                  duelTile(k, "pk2", 0, 0);
                  duelTile(k, "pk1", 1, 0);
                  duelTile(k, "pk1", 2, 0);
                  k->playerCells = 1;
                  k->opponentCells = 2;
              },
              nullptr},
        Fault{"duel counts off the tiles",
              [](TestKernel* k) {
                  k->isDuel = true;
                  duelTile(k, "pk2", 0, 0);
                  k->playerCells = 2;
              },
              "duel cells 2 : 0, tiles on the board 1 : 0"},
        Fault{"a duel tile off its cell",
              [](TestKernel* k) {
                  k->isDuel = true;
                  duelTile(k, "pk2", 0, 0)->setPosition(k->getPoint(1, 0));
                  // The count matches the one tile held, so the counting rule is kept and the
                  // wrong position is the fault under test.
                  k->playerCells = 1;
              },
              "a duel tile off its cell at (0, 0)"},
        Fault{"a duel tile no cell holds",
              [](TestKernel* k) {
                  k->isDuel = true;
                  // The sprite is never entered in duelTiles, so a pk1 tile stands on the board
                  // while the cells hold none: 0 : 1 against 0 : 0.
                  named(k, "pk1", nullptr, k->getPoint(0, 0));
              },
              "duel tiles standing 0 : 1, in the cells 0 : 0"},
        Fault{"a big obstacle no cell holds",
              [](TestKernel* k) {
                  BigObstacle* o = BigObstacle::create(1, 3, OBSTACLE_BIG);
                  o->setName("big_obs_13");
                  k->boardClip->addChild(o, kObstacleZ);
              },
              "a big obstacle big_obs_13 stands in no cell"},
        Fault{"a big obstacle in its block", [](TestKernel* k) { bigObstacle(k, 13, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}); },
              nullptr},
        Fault{"a big obstacle in three cells", [](TestKernel* k) { bigObstacle(k, 13, {{1, 1}, {2, 1}, {1, 2}}); },
              "big obstacle 13 sits in 3 cell(s), not its four"},
        Fault{"a big obstacle in four cells of no block",
              [](TestKernel* k) { bigObstacle(k, 14, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}); },
              "big obstacle 14 sits in 4 cell(s), not its four"},
        Fault{"a belt background at its step",
              [](TestKernel* k) {
                  belt(k, 2);
                  // Names count steps from 1 while the path counts from 0, so move_0_1 belongs to
                  // (0, 3) and move_0_2 to (1, 3). A background sits 5 below the point of its
                  // cell.
                  named(k, "move_0_1", nullptr, k->getPoint(0, 3) + engine::Vec2(0, -5));
                  named(k, "move_0_2", nullptr, k->getPoint(1, 3) + engine::Vec2(0, -5));
              },
              nullptr},
        Fault{"a belt background off its step",
              [](TestKernel* k) {
                  belt(k, 2);
                  // The name says the second step, but the sprite stands at the first. The message
                  // gives (1, 3), the cell the name calls for, not the one where it was found.
                  named(k, "move_0_2", nullptr, k->getPoint(0, 3) + engine::Vec2(0, -5));
              },
              "the belt background move_0_2 off its step at (1, 3)"},
        Fault{"a belt background of no step",
              [](TestKernel* k) {
                  belt(k, 2);
                  // The third step would be path index 2, past the end of a belt of 2 steps.
                  named(k, "move_0_3", nullptr, k->getPoint(2, 3));
              },
              "a belt background move_0_3 on no step of a path"},
        Fault{"one no-more-matches banner", [](TestKernel* k) { named(k, "No-More-Matches", k, {}); }, nullptr},
        Fault{"two no-more-matches banners",
              [](TestKernel* k) {
                  named(k, "No-More-Matches", k, {});
                  named(k, "No-More-Matches", k, {});
              },
              "2 no-more-matches banners"},
        Fault{"input on during a step of the turn",
              [](TestKernel* k) { k->runAction(engine::DelayTime::create(1)); },
              "input is on during a step of the board's turn"},
        Fault{"input on during the opponent's turn",
              [](TestKernel* k) {
                  k->isDuel = true;
                  k->aiTurn = true;
              },
              "input is on during the opponent's turn"},
        Fault{"input off while the board works", [](TestKernel* k) {
                  k->canTouch = false;
                  // The same delay is a fault while input is on; with canTouch off, a busy board
                  // is just what the rule wants.
                  k->runAction(engine::DelayTime::create(1));
              },
              nullptr}),
    [](const ::testing::TestParamInfo<Fault>& info) {
        std::string name;
        for (const char* c = info.param.what; *c; ++c) {
            // GoogleTest takes only letters, digits and underscores in a name, so "a tip mark of
            // 1" becomes a_tip_mark_of_1. The cast is needed because isalnum is undefined for a
            // negative char.
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        }
        return name;
    });

// The level scene's own board: busy through its opening, at rest once the
// opening has handed input over, and busy again through a move.
class LevelRestTest : public LevelPlayTest<> {
protected:
    void TearDown() override
    {
        // The switch belongs to the platform layer and not to the fixture, so it would stay on for
        // later tests. TearDown also runs when an ASSERT has ended the test early.
        platform::setInvariantChecks(false);
        LevelPlayTest::TearDown();
    }
};

TEST_F(LevelRestTest, TheOpeningAndAMoveAreBusyAndInputComesBackAtRest)
{
    boardplay::StartedLevel played = boardplay::startLevel(1);
    ASSERT_TRUE(played.kernel);
    GameKernel* k = played.kernel.get();
    EXPECT_FALSE(k->atRest()) << "the opening step is pending";
    ASSERT_TRUE(boardplay::waitForInput(k, played.scene.get()));
    EXPECT_TRUE(k->atRest());
    EXPECT_TRUE(k->brokenInvariants().empty());

    const std::vector<boardplay::Swap> all = boardplay::swaps(k);
    // Points into `all`, which must therefore stay alive and unchanged until the drag. The first
    // swap that matches is taken, because a swap that comes back would never reach a settle step.
    const boardplay::Swap* move = nullptr;
    for (const boardplay::Swap& s : all) {
        if (s.matches) {
            move = &s;
            break;
        }
    }
    ASSERT_NE(move, nullptr);
    bool restBeforeInput = false;
    k->onSettledForTests = [&] { restBeforeInput = restBeforeInput || k->atRest(); };
    boardplay::drag(k, *move);
    // The callback tests canTouch first, since rest is a fault only while input is off. Together
    // with the settle hook it feeds one flag, so a rest seen from either place fails the test.
    ASSERT_TRUE(boardplay::waitForInput(k, played.scene.get(), [&] {
        restBeforeInput = restBeforeInput || (!k->canTouch && k->atRest());
    }));
    k->onSettledForTests = nullptr;
    EXPECT_FALSE(restBeforeInput);
    EXPECT_TRUE(k->atRest());
    EXPECT_TRUE(k->brokenInvariants().empty());
}

// The host's checks: the board logs what it finds broken after a settle step
// and, at any frame, input on while it is busy (once a stretch).
TEST_F(LevelRestTest, WithTheChecksOnTheBoardLogsEveryBrokenRule)
{
    // The switch and the capture are both set before the level starts, so lines logged during the
    // opening are captured too.
    platform::setInvariantChecks(true);
    platform::LogCapture cap;
    boardplay::StartedLevel played = boardplay::startLevel(1);
    ASSERT_TRUE(played.kernel);
    GameKernel* k = played.kernel.get();
    ASSERT_TRUE(boardplay::waitForInput(k, played.scene.get()));

    k->runAction(engine::DelayTime::create(0.5f)); // busy while input is on
    // Ten frames lie within the half-second delay, so all of them belong to one busy stretch with
    // input on. A log line for each frame would give about ten lines where one is expected.
    for (int i = 0; i < 10; ++i) {
        director()->stepFrame();
    }
    // Turning input off ends the stretch, and one more frame lets the board see that before the
    // next part of the test.
    k->canTouch = false;
    director()->stepFrame();

    k->tipMarks[0][0] = 1;
    // Called directly, so the check that follows a settle step runs without a move having to be
    // played first.
    k->afterFill();
    int busy = 0;
    bool tip = false;
    for (const std::string& line : cap.lines()) {
        // The whole line is compared here, so each repeat adds 1. The tip line is matched by its
        // beginning only and just has to appear once.
        busy += line == "invariant broken: level 1, in a frame: input is on during a step of the board's turn";
        tip = tip || line.find("invariant broken: level 1, after a settle step: tip mark 1 at (0, 0)") == 0;
    }
    EXPECT_EQ(busy, 1) << "once for the stretch";
    EXPECT_TRUE(tip);
}

} // namespace
