// Big obstacles: one node in its four cells, no candy under it, collected at
// stage 8 with only its own cells emptied (another obstacle with the same
// tens digit stays), its flyer from the middle of the block, bad blocks left
// out, and an aimed tool finding the quarter of the block that was touched.
#include "support/BoardHarness.h"
#include "support/LevelFiles.h"

#include "app/PropSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"

namespace {

constexpr int kLevel = 9;

void plainRecord()
{
    TargetUtils& r = *TargetUtils::getLevels()[kLevel - 1];
    r.mode = MODE_COLLECT;
    r.move = 20;
    r.conditionNumber = 1;
    r.condition = {{TARGET_BIG_OBSTACLE, 1}};
    int show[10] = {1, 1, 1, 1, 1, 1, 0, 0, 0, 0};
    std::copy(show, show + 10, r.show);
}

std::vector<MapObject> block(const std::string& name, int x, int y)
{
    return {{name, x, y}, {name, x + 1, y}, {name, x, y + 1}, {name, x + 1, y + 1}};
}

std::vector<MapObject> operator+(std::vector<MapObject> a, const std::vector<MapObject>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

int bigObstaclesOnClip(const GameKernel& k)
{
    int n = 0;
    for (const engine::Node* c : k.boardClip->getChildren()) {
        n += dynamic_cast<const BigObstacle*>(c) != nullptr;
    }
    return n;
}

class BigObstacleLoadTest : public BoardTest {
protected:
    GameKernel* start(const std::vector<MapObject>& objects)
    {
        plainRecord();
        files.writeMap(kLevel, 5, 5, objects);
        kernelHeld = engine::RefPtr<GameKernel>(files.start(kLevel));
        return kernelHeld.get();
    }
    LevelFiles files;
    engine::RefPtr<GameKernel> kernelHeld;
};

TEST_F(BigObstacleLoadTest, OneNodeInItsFourCellsAndNoCandyUnderIt)
{
    platform::LogCapture cap;
    // A piece and a cage-less obstacle the map put on the block give way.
    GameKernel* k = start(block("bigobj_13", 1, 2) + std::vector<MapObject>{{"3", 2, 3}, {"obstacle_12", 1, 2}});
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(cap.contains("level 9: big obstacle 13 covers (2, 3): the piece there is removed"));
    EXPECT_TRUE(cap.contains("level 9: big obstacle 13 covers (1, 2): the obstacle there is removed"));
    auto* big = dynamic_cast<BigObstacle*>(k->obstacles[1][2]);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->getName(), "big_obs_13");
    EXPECT_EQ(big->kind, OBSTACLE_BIG);
    EXPECT_EQ(big->type, 1);
    EXPECT_EQ(big->stage, 2);
    EXPECT_EQ(big->getLocalZOrder(), 7);
    EXPECT_EQ(big->getParent(), k->boardClip);
    const engine::Vec2 middle = (k->getPoint(1, 2) + k->getPoint(2, 3)) * 0.5f;
    EXPECT_EQ(k->getBigObsPoint(13), middle);
    EXPECT_EQ(big->getPosition(), middle);
    for (auto [x, y] : {std::pair{1, 2}, {2, 2}, {1, 3}, {2, 3}}) {
        EXPECT_EQ(k->obstacles[x][y], big) << x << "," << y;
        EXPECT_EQ(k->boxes[x][y], nullptr) << x << "," << y;
    }
    EXPECT_EQ(bigObstaclesOnClip(*k), 1);
    // Every other cell got its candy.
    EXPECT_NE(k->boxes[0][0], nullptr);
    EXPECT_NE(k->boxes[3][2], nullptr);
}

// Cells of one id that are not exactly one 2 x 2 block: no big obstacle,
// the cells keep their id-less candies.
struct BadBlockCase {
    const char* name;
    std::vector<MapObject> objects;
    int cells;
};

void PrintTo(const BadBlockCase& c, std::ostream* os) { *os << c.name; }

class BadBlockTest : public BigObstacleLoadTest, public ::testing::WithParamInterface<BadBlockCase> {};

TEST_P(BadBlockTest, IsIgnoredWithALogLineAndItsCellsGetCandies)
{
    const BadBlockCase& c = GetParam();
    platform::LogCapture cap;
    GameKernel* k = start(c.objects + block("bigobj_24", 3, 3));
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(cap.contains("level 9: big obstacle 13 covers " + std::to_string(c.cells) +
                             " cells that are not one 2 x 2 block, ignored"))
        << ::testing::PrintToString(cap.lines());
    for (const MapObject& o : c.objects) {
        EXPECT_EQ(k->bigObstacleIds[o.x][o.y], 0);
        EXPECT_EQ(k->obstacles[o.x][o.y], nullptr);
        EXPECT_NE(k->boxes[o.x][o.y], nullptr) << o.x << "," << o.y;
    }
    // The sound block beside it stands.
    EXPECT_EQ(bigObstaclesOnClip(*k), 1);
    EXPECT_NE(dynamic_cast<BigObstacle*>(k->obstacles[4][4]), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadBlockTest,
    ::testing::Values(
        BadBlockCase{"ThreeCells", {{"bigobj_13", 0, 0}, {"bigobj_13", 1, 0}, {"bigobj_13", 0, 1}}, 3},
        BadBlockCase{"FourInALine", {{"bigobj_13", 0, 0}, {"bigobj_13", 1, 0}, {"bigobj_13", 2, 0}, {"bigobj_13", 3, 0}}, 4},
        BadBlockCase{"FourApart", {{"bigobj_13", 0, 0}, {"bigobj_13", 1, 0}, {"bigobj_13", 0, 1}, {"bigobj_13", 2, 1}}, 4},
        BadBlockCase{"TwoBlocks", block("bigobj_13", 0, 0) + block("bigobj_13", 0, 2), 8}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- collecting ----

class BigObstacleTest : public BoardTest {
protected:
    // A 6 x 4 board with obstacle 13 on the left block and 14 on the right
    // one (same tens digit); "." cells are the blocks'.
    TestKernel* twoObstacles(int stage13, int stage14, const BoardSetup& setup)
    {
        TestKernel* k = makeBoard({"1 2 3 1 2 3", ". . 4 5 . .", ". . 5 4 . .", "3 1 2 3 1 2"}, setup);
        for (auto [x, y] : {std::pair{0, 1}, {1, 1}, {0, 2}, {1, 2}}) {
            k->bigObstacleIds[x][y] = 13;
            k->bigObstacleIds[x + 4][y] = 14;
        }
        k->initBigObs();
        left = dynamic_cast<BigObstacle*>(k->obstacles[0][1]);
        right = dynamic_cast<BigObstacle*>(k->obstacles[4][1]);
        EXPECT_NE(left, nullptr);
        EXPECT_NE(right, nullptr);
        if (left && right) {
            left->stage = stage13;
            right->stage = stage14;
        }
        return k;
    }
    static BoardSetup collecting(int count)
    {
        BoardSetup s;
        s.targets = {{TARGET_BIG_OBSTACLE, count}};
        return s;
    }
    void tap(engine::Vec2 at)
    {
        director()->queueTouchBegan(0, at);
        step();
        director()->queueTouchEnded(0, at);
        step();
    }
    BigObstacle* left = nullptr;
    BigObstacle* right = nullptr;
};

TEST_F(BigObstacleTest, AtStageEightOnlyItsOwnCellsAreEmptiedAndRefilled)
{
    twoObstacles(8, 5, collecting(2));
    ASSERT_TRUE(left && right);
    engine::RefPtr<BigObstacle> held(left);
    right->collectable = false;
    kernel->canTouch = false;
    // A top bar with the target's icon, so the credit flies.
    addTopBar(kernel);

    EXPECT_TRUE(kernel->doBigObj());
    EXPECT_EQ(kernel->targetLeft[0], 1);
    // One flyer, from the middle of the block.
    std::vector<engine::Sprite*> flyers;
    for (engine::Node* c : kernel->getChildren()) {
        if (auto* s = dynamic_cast<engine::Sprite*>(c); s && s->getPictureName() == "box/bigobs_0.png") {
            flyers.push_back(s);
        }
    }
    ASSERT_EQ(flyers.size(), 1u);
    EXPECT_EQ(flyers[0]->getPosition(), kernel->getActualPoint((kernel->getPoint(0, 1) + kernel->getPoint(1, 2)) * 0.5f));
    for (auto [x, y] : {std::pair{0, 1}, {1, 1}, {0, 2}, {1, 2}}) {
        EXPECT_EQ(kernel->obstacles[x][y], nullptr) << x << "," << y;
        EXPECT_EQ(kernel->obstacles[x + 4][y], right) << x + 4 << "," << y;
    }
    EXPECT_TRUE(right->collectable) << "the settle step arms every big obstacle";

    step(12); // 0.25 s: scaled out and gone
    EXPECT_EQ(held->getParent(), nullptr);
    EXPECT_EQ(kernel->boxes[0][1], nullptr) << "the refill waits 0.5 s";
    ASSERT_TRUE(runUntilInput(10));
    for (auto [x, y] : {std::pair{0, 1}, {1, 1}, {0, 2}, {1, 2}}) {
        EXPECT_NE(kernel->boxes[x][y], nullptr) << x << "," << y;
    }
    EXPECT_EQ(kernel->obstacles[4][1], right);
    EXPECT_EQ(right->getParent(), kernel->boardClip);
}

TEST_F(BigObstacleTest, BelowStageEightNothingIsCollected)
{
    twoObstacles(7, 7, collecting(2));
    left->collectable = false;
    EXPECT_FALSE(kernel->doBigObj());
    EXPECT_TRUE(left->collectable);
    EXPECT_EQ(kernel->targetLeft[0], 2);
    EXPECT_EQ(kernel->obstacles[0][1], left);
}

TEST_F(BigObstacleTest, AMatchBesideItsBlockGivesTheEighthHitInPlay)
{
    // Dragging the 4 of (2, 2) up makes "4 4 4" in the top row, over the
    // left block: its hit in that clear pass is its eighth; the settle step
    // collects it. The right block stands.
    BoardSetup setup = collecting(2);
    TestKernel* k = makeBoard({"4 4 5 1 2 3", ". . 4 5 . .", ". . 5 4 . .", "3 1 2 3 1 2"}, setup);
    for (auto [x, y] : {std::pair{0, 1}, {1, 1}, {0, 2}, {1, 2}}) {
        k->bigObstacleIds[x][y] = 13;
        k->bigObstacleIds[x + 4][y] = 14;
    }
    k->initBigObs();
    auto* big = dynamic_cast<BigObstacle*>(k->obstacles[0][1]);
    ASSERT_NE(big, nullptr);
    big->stage = 7;
    engine::RefPtr<BigObstacle> held(big);
    Obstacle* right = k->obstacles[4][1];

    drag(2, 2, 'w');
    ASSERT_TRUE(runUntilInput(15));
    EXPECT_EQ(big->stage, 8);
    EXPECT_EQ(held->getParent(), nullptr);
    EXPECT_EQ(k->targetLeft[0], 1);
    for (auto [x, y] : {std::pair{0, 1}, {1, 1}, {0, 2}, {1, 2}}) {
        EXPECT_NE(k->obstacles[x][y], big) << x << "," << y;
        EXPECT_NE(k->boxes[x][y], nullptr) << x << "," << y;
        EXPECT_EQ(k->obstacles[x + 4][y], right) << x + 4 << "," << y;
    }
}

// ---- an aimed tool ----

TEST_F(BigObstacleTest, AnAimedHammerHitsTheQuarterOfTheBlockThatWasTouched)
{
    struct Case {
        int x, y;   // the cell touched (its centre, a little towards the block's middle)
        Rows hits;  // hit marks right after the touch
    };
    const Case cases[] = {
        {1, 1, {"1 1 1 1", "1 1 1 1", "1 3 1 1", "1 1 1 1"}},
        {2, 1, {"1 1 1 1", "1 1 1 1", "1 1 3 1", "1 1 1 1"}},
        {1, 2, {"1 1 1 1", "1 3 1 1", "1 1 1 1", "1 1 1 1"}},
        {2, 2, {"1 1 1 1", "1 1 3 1", "1 1 1 1", "1 1 1 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("cell " + std::to_string(c.x) + "," + std::to_string(c.y));
        BoardSetup setup = collecting(1);
        setup.tools[TOOL_HAMMER] = 3;
        PropSystem::getInstance()->tool1 = 3;
        TestKernel* k = makeBoard({"1 2 3 1", "2 . . 2", "3 . . 3", "1 1 2 1"}, setup);
        for (auto [x, y] : {std::pair{1, 1}, {2, 1}, {1, 2}, {2, 2}}) {
            k->bigObstacleIds[x][y] = 13;
        }
        k->initBigObs();
        ASSERT_NE(k->toolButtons[TOOL_HAMMER], nullptr);
        engine::Node* button = k->toolButtons[TOOL_HAMMER];
        tap(button->getParent()->convertToWorldSpace(button->getPosition()));
        ASSERT_EQ(k->selectedTool, TOOL_HAMMER);
        const engine::Vec2 inward((c.x == 1 ? 20.0f : -20.0f) * k->boardScale, (c.y == 1 ? 20.0f : -20.0f) * k->boardScale);
        tap(k->screenPoint(c.x, c.y) + inward);
        EXPECT_EQ(hits(), c.hits);
        EXPECT_EQ(k->toolCounts[TOOL_HAMMER], 2);
        platform::LogCapture cap;
        ASSERT_TRUE(runUntilInput(10)) << ::testing::PrintToString(cap.lines());
        k->removeFromParent();
        kernel = nullptr;
    }
}

} // namespace
