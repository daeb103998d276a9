// Conveyor belts: the step motion, gaps that travel, what rides and what
// stays with the cell, links that ride along, the refill after the move, and
// the belts a damaged map lays out.
#include "support/BoardHarness.h"
#include "support/BoardPlay.h"
#include "support/LevelFiles.h"
#include "support/LevelPlayFixture.h"

#include "engine/scene/Sprite.h"

#include <algorithm>
#include <utility>

namespace {

using Path = std::vector<std::pair<int, int>>;

// The bottom row of a 4 x 3 board as one belt from the left to the right;
// the last and the first step are three cells apart. The rows above make no
// run with any bottom row of four different colours, and keep a move.
const Path kBottomRow = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};

Rows board(const std::string& bottom)
{
    return {"5 6 5 6", "6 5 6 5", bottom};
}

class ConveyorTest : public BoardTest {
protected:
    // A board with one belt laid along `path`; the settle step's once-a-move
    // cell actions have had their turn, so only the belt acts.
    TestKernel* beltBoard(const Rows& lines, const Path& path = kBottomRow)
    {
        BoardSetup setup;
        setup.targets = {{TARGET_CANDY + 1, 99}};
        TestKernel* k = makeBoard(lines, setup);
        for (size_t s = 0; s < path.size(); ++s) {
            k->conveyorPaths[0][s] = engine::Vec2(static_cast<float>(path[s].first), static_cast<float>(path[s].second));
            k->conveyorSteps[path[s].first][path[s].second] = static_cast<int>(s) + 1;
        }
        k->conveyorLengths[0] = static_cast<int>(path.size());
        k->conveyorCount = 1;
        k->initMoveBoard();
        k->sugarBgDone = k->dyeDone = k->bubbleMachineDone = true;
        k->onSettledForTests = [this] { ++settles; };
        return k;
    }
    // The belt moves as the settle step starts it (input is off).
    void moveBelt()
    {
        kernel->canTouch = false;
        kernel->moveBoard();
    }
    void runFor(double seconds) { step(static_cast<int>(seconds * 48 + 0.5)); }
    engine::Vec2 at(int x, int y) const { return kernel->getPoint(x, y); }
    engine::Node* background(int step) const
    {
        return kernel->boardClip->getChildByName("move_0_" + std::to_string(step));
    }
    int backgrounds() const
    {
        int n = 0;
        for (const engine::Node* c : kernel->boardClip->getChildren()) {
            n += c->getName().rfind("move_0_", 0) == 0;
        }
        return n;
    }
    int settles = 0;
};

TEST_F(ConveyorTest, NeighbourStepsSlideAndTheLastStepShrinksJumpsAndGrows)
{
    beltBoard(board("1 2 3 4"));
    BaseBox* first = kernel->boxes[0][0];
    BaseBox* last = kernel->boxes[3][0];
    moveBelt();

    // The grid changes at once; the pieces know their new cells.
    EXPECT_EQ(kernel->boxes[0][0], last);
    EXPECT_EQ(kernel->boxes[1][0], first);
    EXPECT_EQ(last->x, 0);
    EXPECT_EQ(first->x, 1);
    EXPECT_EQ(kernel->describe()[2], "4 1 2 3");

    runFor(0.1);
    // Sliding to the neighbour over 0.3 s; shrinking where it stood.
    EXPECT_GT(first->getPosition().x, at(0, 0).x + 10);
    EXPECT_LT(first->getPosition().x, at(1, 0).x - 10);
    EXPECT_EQ(last->getPosition(), at(3, 0));
    EXPECT_LT(last->getScale(), 0.8f);
    EXPECT_GT(last->getScale(), 0.2f);

    runFor(0.2); // 0.3 s in
    EXPECT_EQ(first->getPosition(), at(1, 0));
    EXPECT_EQ(last->getPosition(), at(0, 0));
    EXPECT_GT(last->getScale(), 0.2f);
    EXPECT_LT(last->getScale(), 0.8f);

    runFor(0.15); // 0.45 s in: everything in place, the refill not yet run
    EXPECT_FLOAT_EQ(last->getScale(), 1.0f);
    for (int s = 1; s <= 4; ++s) {
        ASSERT_NE(background(s), nullptr) << "step " << s;
        EXPECT_EQ(background(s)->getPosition(), at(s - 1, 0) + engine::Vec2(0, -5)) << "step " << s;
        EXPECT_FLOAT_EQ(background(s)->getScale(), 1.0f);
    }
    EXPECT_EQ(settles, 0);

    // 0.5 s after the move the refill runs as the board's own action and
    // ends in a settle step that gives input back.
    ASSERT_TRUE(runUntilInput(5));
    EXPECT_EQ(settles, 1);
}

// A step that is not playable is never a source: it travels one step per
// move and arrives as a wall; a gap on the last step sends nothing round.
struct GapCase {
    const char* name;
    const char* start;
    std::vector<const char*> after; // the belt row after each move
};

void PrintTo(const GapCase& c, std::ostream* os) { *os << c.name; }

class GapTest : public ConveyorTest, public ::testing::WithParamInterface<GapCase> {};

TEST_P(GapTest, TheGapTravelsAndArrivesAsAWall)
{
    const GapCase& c = GetParam();
    beltBoard(board(c.start));
    for (size_t move = 0; move < c.after.size(); ++move) {
        moveBelt();
        ASSERT_TRUE(runUntilInput(5)) << "move " << move + 1;
        EXPECT_EQ(kernel->describe()[2], c.after[move]) << "move " << move + 1;
        // Every playable step has its own background where it stands; a gap has none.
        int playable = 0;
        for (int s = 1; s <= 4; ++s) {
            const bool open = kernel->cellTypes[s - 1][0] == CELL_PLAYABLE;
            playable += open;
            EXPECT_EQ(background(s) != nullptr, open) << "move " << move + 1 << ", step " << s;
            if (open && background(s)) {
                EXPECT_EQ(background(s)->getPosition(), at(s - 1, 0) + engine::Vec2(0, -5));
            }
        }
        EXPECT_EQ(backgrounds(), playable);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GapTest,
    ::testing::Values(GapCase{"HoleOnTheSecondStep", "1 # 3 4", {"4 1 W 3", "3 4 1 W", "W 3 4 1"}},
                      GapCase{"HoleOnTheLastStep", "1 2 3 #", {"W 1 2 3", "3 W 1 2", "2 3 W 1"}},
                      GapCase{"WallOnTheFirstStep", "W 2 3 4", {"4 W 2 3", "3 4 W 2", "2 3 4 W"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConveyorTest, EverythingOnAStepRidesAndTheCellsOwnMarksStay)
{
    beltBoard(board("c:1f2 o11 p:3 4"));
    // A duel tile on the second step, a bubble machine on the last.
    engine::Sprite* tile = engine::Sprite::create("box/bgdi.png");
    ASSERT_NE(tile, nullptr);
    tile->setName("pk2");
    tile->setPosition(at(1, 0));
    kernel->boardClip->addChild(tile, kDuelTileZ);
    kernel->duelTiles[1][0] = tile;
    engine::Node* machine = engine::Node::create();
    machine->setName("pp_bg_3_0");
    machine->setPosition(at(3, 0));
    kernel->boardClip->addChild(machine, kBubbleMachineZ);
    kernel->bubbleMachineCounters[3][0] = 2;
    // What belongs to a cell.
    kernel->taskNumbers[0][0] = 1;
    kernel->taskImages[0][0] = 25;
    kernel->dyeValues[1][0] = 3;
    kernel->sugarBackground[2][0] = true;
    kernel->portalExits[3][0] = 2;
    kernel->spawnSpecs[2][0] = 4;
    kernel->bigObstacleIds[1][0] = 13;

    Cage* cage = kernel->cages[0][0];
    Floor* floor = kernel->floors[0][0];
    Obstacle* obstacle = kernel->obstacles[1][0];
    PaoPao* bubble = kernel->bubbles[2][0];
    moveBelt();
    EXPECT_EQ(kernel->describe()[2], "4 c:1f2 o11 p:3");
    EXPECT_EQ(kernel->duelTiles[1][0], nullptr);
    EXPECT_EQ(kernel->duelTiles[2][0], tile);
    EXPECT_EQ(kernel->bubbleMachineCounters[3][0], -1);
    EXPECT_EQ(kernel->bubbleMachineCounters[0][0], 2);
    EXPECT_EQ(machine->getName(), "pp_bg_0_0");
    EXPECT_EQ(kernel->boardClip->getChildByName("pp_bg_3_0"), nullptr);

    runFor(0.45);
    EXPECT_EQ(cage->getPosition(), at(1, 0));
    EXPECT_EQ(floor->getPosition(), at(1, 0));
    EXPECT_EQ(obstacle->getPosition(), at(2, 0));
    EXPECT_EQ(tile->getPosition(), at(2, 0));
    EXPECT_EQ(bubble->getPosition(), at(3, 0));
    EXPECT_EQ(machine->getPosition(), at(0, 0));
    EXPECT_FLOAT_EQ(machine->getScale(), 1.0f);
    EXPECT_EQ(kernel->boxes[1][0]->getPosition(), at(1, 0));

    EXPECT_EQ(kernel->taskNumbers[0][0], 1);
    EXPECT_EQ(kernel->taskImages[0][0], 25);
    EXPECT_EQ(kernel->dyeValues[1][0], 3);
    EXPECT_TRUE(kernel->sugarBackground[2][0]);
    EXPECT_EQ(kernel->portalExits[3][0], 2);
    EXPECT_EQ(kernel->spawnSpecs[2][0], 4);
    EXPECT_EQ(kernel->bigObstacleIds[1][0], 13);
    EXPECT_EQ(kernel->bigObstacleIds[2][0], 0);
    ASSERT_TRUE(runUntilInput(5));
}

TEST_F(ConveyorTest, LinkedObstaclesTakeTheirLinksAlong)
{
    // Two linked obstacles on the first two steps, one above the second step
    // (not on the belt): links right of (0, 0) and above (1, 0).
    beltBoard({"5 6 5 6", "6 o61 6 5", "o61 o61 3 4"});
    kernel->obstacleUi();
    auto links = [this] {
        std::vector<std::string> out;
        for (int x = 0; x < kernel->cols; ++x) {
            for (int y = 0; y < kernel->rows; ++y) {
                for (int s = 0; s < 3; ++s) {
                    if (engine::Node* l = kernel->linkSprites[x][y][s]) {
                        out.push_back(std::to_string(x) + "," + std::to_string(y) + ":" + std::to_string(s));
                        EXPECT_EQ(l->getParent(), kernel->boardClip);
                    }
                }
            }
        }
        return out;
    };
    auto linkSpritesOnClip = [this] {
        int n = 0;
        for (const engine::Node* c : kernel->boardClip->getChildren()) {
            if (auto* s = dynamic_cast<const engine::Sprite*>(c)) {
                n += s->getPictureName().rfind("box/obstacle_61_", 0) == 0;
            }
        }
        return n;
    };
    ASSERT_EQ(links(), (std::vector<std::string>{"0,0:1", "1,0:0"}));

    moveBelt();
    ASSERT_TRUE(runUntilInput(5));
    // The obstacles stand on (1, 0) and (2, 0): joined to each other and to
    // the one above (1, 0); nothing is left at (0, 0).
    EXPECT_EQ(kernel->describe()[2], "4 o61 o61 3");
    EXPECT_EQ(links(), (std::vector<std::string>{"1,0:0", "1,0:1"}));
    EXPECT_EQ(linkSpritesOnClip(), 2);
    EXPECT_EQ(kernel->linkSprites[1][0][1]->getPosition(), at(1, 0) + engine::Vec2(42, 0));
    EXPECT_EQ(kernel->linkSprites[1][0][0]->getPosition(), at(1, 0) + engine::Vec2(0, 43));
}

TEST_F(ConveyorTest, ABeltWithoutAPlayableStepIsNoConveyor)
{
    beltBoard(board("# # 3 4"), {{0, 0}, {1, 0}});
    EXPECT_FALSE(kernel->hasConveyor);
    EXPECT_EQ(backgrounds(), 0);
}

// ---- belts a damaged map lays out ----

struct BadPathCase {
    const char* name;
    std::vector<MapObject> objects;
    const char* logged; // "" when every belt stays
    std::vector<int> lengths; // conveyorLengths of paths 1 and 2 after loading
    std::vector<int> steps;   // conveyorSteps of cells (0, 0), (1, 0), (1, 1) after loading
};

void PrintTo(const BadPathCase& c, std::ostream* os) { *os << c.name; }

class BadPathTest : public BoardTest, public ::testing::WithParamInterface<BadPathCase> {
protected:
    LevelFiles files;
};

TEST_P(BadPathTest, IsDroppedWithALogLine)
{
    const BadPathCase& c = GetParam();
    TargetUtils& r = *TargetUtils::getLevels()[8];
    r.mode = MODE_COLLECT;
    r.move = 20;
    r.conditionNumber = 1;
    r.condition = {{11, 10}};
    files.writeMap(9, 5, 5, c.objects);
    platform::LogCapture cap;
    GameKernel* k = files.start(9);
    ASSERT_NE(k, nullptr);
    engine::RefPtr<GameKernel> hold(k);
    if (*c.logged) {
        EXPECT_TRUE(cap.contains(c.logged)) << ::testing::PrintToString(cap.lines());
    } else {
        EXPECT_FALSE(cap.contains("conveyor")) << ::testing::PrintToString(cap.lines());
    }
    EXPECT_EQ(k->conveyorLengths[0], c.lengths[0]);
    EXPECT_EQ(k->conveyorLengths[1], c.lengths[1]);
    const std::pair<int, int> cells[] = {{0, 0}, {1, 0}, {1, 1}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(k->conveyorSteps[cells[i].first][cells[i].second], c.steps[i])
            << "cell (" << cells[i].first << ", " << cells[i].second << ")";
    }
    EXPECT_EQ(k->hasConveyor, c.lengths[0] + c.lengths[1] > 0);
    int backgrounds = 0;
    for (const engine::Node* child : k->boardClip->getChildren()) {
        backgrounds += child->getName().rfind("move_", 0) == 0;
    }
    EXPECT_EQ(backgrounds, c.lengths[0] + c.lengths[1]);
}

const std::vector<MapObject> kBlock13 = {{"bigobj_13", 1, 1}, {"bigobj_13", 2, 1}, {"bigobj_13", 1, 2}, {"bigobj_13", 2, 2}};

std::vector<MapObject> with(std::vector<MapObject> a, const std::vector<MapObject>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadPathTest,
    ::testing::Values(
        BadPathCase{"ASoundLoop",
                    {{"move_1_1", 0, 0}, {"move_1_2", 1, 0}, {"move_1_3", 1, 1}, {"move_1_4", 0, 1}},
                    "",
                    {4, 0},
                    {1, 2, 3}},
        BadPathCase{"AMissingStep",
                    {{"move_1_1", 0, 0}, {"move_1_3", 1, 1}},
                    "level 9: conveyor 1 has no step 2, dropped",
                    {0, 0},
                    {0, 0, 0}},
        BadPathCase{"ACellInTwoPaths",
                    {{"move_1_1", 0, 0}, {"move_1_2", 1, 0}, {"move_2_1", 2, 0}, {"move_2_2", 1, 0}, {"move_2_3", 1, 1}},
                    "level 9: conveyor 2 passes cell (1, 0), a step of conveyor 1, dropped",
                    {2, 0},
                    {1, 2, 0}},
        BadPathCase{"ACellTwiceInOnePath",
                    {{"move_1_1", 0, 0}, {"move_1_2", 1, 0}, {"move_1_3", 0, 0}},
                    "level 9: conveyor 1 passes cell (0, 0) twice, dropped",
                    {0, 0},
                    {0, 0, 0}},
        BadPathCase{"ThroughABigObstacle",
                    with(kBlock13, {{"move_1_1", 0, 0}, {"move_1_2", 1, 0}, {"move_1_3", 1, 1}, {"move_2_1", 0, 1},
                                    {"move_2_2", 0, 2}}),
                    "level 9: conveyor 1 runs through the big obstacle cell (1, 1), dropped",
                    {0, 2},
                    {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });


// ---- the pack's belts in play ----

class PackBeltTest : public LevelPlayTest<> {};

TEST_F(PackBeltTest, AfterEveryMoveEachStepHasItsBackgroundAndItsPieceAtRest)
{
    int beltLevels = 0;
    for (int level = 1; level <= 24; ++level) {
        boardplay::StartedLevel started = boardplay::startLevel(level);
        GameKernel* k = started.kernel.get();
        if (!k || !k->hasConveyor) {
            continue;
        }
        SCOPED_TRACE("level " + std::to_string(level));
        ++beltLevels;
        ASSERT_TRUE(boardplay::waitForInput(k, started.scene.get()));
        for (int move = 0; move < 5 && !boardplay::decided(k, started.scene.get()); ++move) {
            SCOPED_TRACE("move " + std::to_string(move + 1));
            std::vector<boardplay::Swap> all = boardplay::swaps(k);
            auto s = std::find_if(all.begin(), all.end(), [](const boardplay::Swap& w) { return w.matches; });
            ASSERT_NE(s, all.end());
            boardplay::drag(k, *s);
            ASSERT_TRUE(boardplay::waitForInput(k, started.scene.get()));
            if (boardplay::decided(k, started.scene.get())) {
                break;
            }
            director()->stepFrames(24); // the last landings' bounce
            int playable = 0;
            int named = 0;
            for (const engine::Node* c : k->boardClip->getChildren()) {
                named += c->getName().rfind("move_", 0) == 0;
            }
            for (int d = 0; d < k->conveyorCount; ++d) {
                for (int step = 1; step <= k->conveyorLengths[d]; ++step) {
                    const int x = static_cast<int>(k->conveyorPaths[d][step - 1].x);
                    const int y = static_cast<int>(k->conveyorPaths[d][step - 1].y);
                    if (k->cellTypes[x][y] != CELL_PLAYABLE) {
                        continue;
                    }
                    ++playable;
                    const engine::Node* bg =
                        k->boardClip->getChildByName("move_" + std::to_string(d) + "_" + std::to_string(step));
                    ASSERT_NE(bg, nullptr) << "path " << d << " step " << step;
                    EXPECT_EQ(bg->getPosition(), k->getPoint(x, y) + engine::Vec2(0, -5));
                    if (const BaseBox* b = k->boxes[x][y]) {
                        EXPECT_EQ(b->x, x);
                        EXPECT_EQ(b->y, y);
                        EXPECT_EQ(b->getPosition(), k->getPoint(x, y));
                    }
                }
            }
            EXPECT_EQ(named, playable);
        }
    }
    EXPECT_GE(beltLevels, 1) << "the pack lays out a belt";
}

} // namespace
