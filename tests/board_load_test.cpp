// Loading a level: every object form of the map onto its grid and node, the
// catalogue record into the board, colour easing, tools, the first fill, the
// board's clip and its placement on narrow and wide windows, and the map node.
#include "support/BoardHarness.h"
#include "support/LevelFiles.h"

#include "engine/scene/GLView.h"
#include "engine/animation/Skeleton.h"
#include "engine/scene/Sprite.h"

#include <functional>

namespace {

// Loads levels through the kernel and inspects what the load leaves behind: grids, nodes, counters
// and the board's placement. The LoadTest cases that need a kernel write a catalogue record and a
// map for this level, then start it; the easing and tool suites load through LoadKernel::create
// with LevelScene::curLevel set first. Records, maps, stored counts and the window view have to be
// in place before the kernel is created, because the load takes its values from them. The last two
// tests build a map node from XML without a kernel.
constexpr int kLevel = 7;

// Levels count from 1 and the list from 0, so level 7 is entry 6. The result is a reference into
// the shared catalogue: writing through it changes what the next load reads. The level is not
// range checked.
TargetUtils& record(int level)
{
    return *TargetUtils::getLevels()[level - 1];
}

// A plain record: six colours, one candy target, no easing inputs.
void plainRecord(int level)
{
    TargetUtils& r = record(level);
    r.mode = MODE_COLLECT;
    r.move = 25;
    // Has to agree with the number of entries in condition, which is one here.
    r.conditionNumber = 1;
    r.condition = {{11, 10}};
    // Entry i is the weight of colour i + 1. Six ones and four zeros limit the fill to types 1 to
    // 6, the range the unknown-name case checks.
    int show[10] = {1, 1, 1, 1, 1, 1, 0, 0, 0, 0};
    std::copy(show, show + 10, r.show);
}

class LoadTest : public BoardTest {
protected:
    // Writes the record, then the map, then loads. It resets the record's mode, moves, targets and
    // weights on the way, so a test that needs its own values there fills the record itself and
    // calls files.start directly. A failed load comes back as null and is not added to the scene;
    // callers assert on it.
    GameKernel* start(int cols, int rows, const std::vector<MapObject>& objects)
    {
        plainRecord(kLevel);
        files.writeMap(kLevel, cols, rows, objects);
        GameKernel* k = files.start(kLevel);
        if (k) {
            scene->addChild(k, 2, "GameKernel");
        }
        return k;
    }
    LevelFiles files;
};

// The null test comes first and short-circuits, so a missing node yields false instead of being
// dereferenced. Parent, z order and position are folded into one answer, with the position
// compared exactly against getPoint.
bool onClipAt(const GameKernel& k, const engine::Node* n, int x, int y, int z)
{
    return n && n->getParent() == k.boardClip && n->getLocalZOrder() == z && n->getPosition() == k.getPoint(x, y);
}

// The name serves twice, as the object name written into the map and as the label of a failure.
// The check receives the cell at which the test placed that object.
struct FormCase {
    const char* name;
    std::function<void(const GameKernel&, int x, int y)> check;
};

// The kind defaults to 0, so a caller that leaves it out also asserts that the piece has no
// special kind.
void piece(const GameKernel& k, int x, int y, int type, int special, int kind = 0)
{
    const BaseBox* b = k.boxes[x][y];
    // Ends this helper when the cell is empty, so the lines below may dereference the piece.
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(onClipAt(k, b, x, y, kPieceZ));
    EXPECT_EQ(b->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_EQ(b->type, type);
    EXPECT_EQ(b->special, special);
    EXPECT_EQ(b->kind, kind);
    // A cell whose piece is in place must not be left with a pending mark by the load.
    EXPECT_EQ(k.clearMarks[x][y], MARK_IDLE);
}

// The type and level come from the digits of the object name, while the kind comes from its word:
// obstacle_13 and popcorn_13 share type 1 and level 3 and differ in kind.
void obstacle(const GameKernel& k, int x, int y, int type, int level, int kind)
{
    const Obstacle* o = k.obstacles[x][y];
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(onClipAt(k, o, x, y, kObstacleZ));
    EXPECT_EQ(o->type, type);
    EXPECT_EQ(o->level, level);
    EXPECT_EQ(o->kind, kind);
}

// The list is built once and its order matters: an entry's index decides the cell it is placed on,
// so inserting a case moves those after it. Checks must therefore use the x and y they are given.
const std::vector<FormCase>& formCases()
{
    // Two-digit numbers split into colour and special: 21 is colour 2 with SPECIAL_ROW, 32 is
    // colour 3 with SPECIAL_COLUMN, 43 is colour 4 with SPECIAL_AREA and 50 is colour 5 with none.
    // 14 does not keep colour 1 but becomes a colour bomb, the same piece as 10.
    static const std::vector<FormCase> cases = {
        {"0", [](const GameKernel& k, int x, int y) { EXPECT_EQ(k.boxes[x][y], nullptr); EXPECT_EQ(k.clearMarks[x][y], MARK_IDLE); }},
        {"-1", [](const GameKernel& k, int x, int y) { EXPECT_EQ(k.cellTypes[x][y], -1); EXPECT_EQ(k.boxes[x][y], nullptr); }},
        {"-2", [](const GameKernel& k, int x, int y) { EXPECT_EQ(k.cellTypes[x][y], CELL_SPAWN); }},
        {"-3", [](const GameKernel& k, int x, int y) { EXPECT_EQ(k.cellTypes[x][y], CELL_WALL); }},
        {"7", [](const GameKernel& k, int x, int y) { piece(k, x, y, 7, SPECIAL_NONE); }},
        {"9", [](const GameKernel& k, int x, int y) { piece(k, x, y, BOX_JAM, SPECIAL_NONE); }},
        {"10", [](const GameKernel& k, int x, int y) { piece(k, x, y, BOX_COLOR_BOMB, SPECIAL_COLOR); }},
        {"21", [](const GameKernel& k, int x, int y) { piece(k, x, y, 2, SPECIAL_ROW); }},
        {"32", [](const GameKernel& k, int x, int y) { piece(k, x, y, 3, SPECIAL_COLUMN); }},
        {"43", [](const GameKernel& k, int x, int y) { piece(k, x, y, 4, SPECIAL_AREA); }},
        {"14", [](const GameKernel& k, int x, int y) { piece(k, x, y, BOX_COLOR_BOMB, SPECIAL_COLOR); }},
        {"50", [](const GameKernel& k, int x, int y) { piece(k, x, y, 5, SPECIAL_NONE); }},
        {"105", [](const GameKernel& k, int x, int y) {
             // Three digits are not split like 21 or 32: 105 makes an item, and its last digit
             // becomes the level.
             piece(k, x, y, BOX_ITEM, SPECIAL_NONE);
             EXPECT_EQ(k.boxes[x][y]->level, 5);
         }},
        {"floor_32", [](const GameKernel& k, int x, int y) {
             ASSERT_NE(k.floors[x][y], nullptr);
             EXPECT_TRUE(onClipAt(k, k.floors[x][y], x, y, kFloorZ));
             // The first digit is the kind and the second the level, so 32 gives kind 3, level 2.
             EXPECT_EQ(k.floors[x][y]->kind, 3);
             EXPECT_EQ(k.floors[x][y]->level, 2);
         }},
        {"obstacle_13", [](const GameKernel& k, int x, int y) {
             obstacle(k, x, y, 1, 3, OBSTACLE_PLAIN);
             EXPECT_EQ(k.boxes[x][y], nullptr) << "the fill leaves a blocked cell empty";
         }},
        {"cage_12", [](const GameKernel& k, int x, int y) {
             ASSERT_NE(k.cages[x][y], nullptr);
             EXPECT_TRUE(onClipAt(k, k.cages[x][y], x, y, kCageZ));
             // The level is the last digit of cage_12. Unlike an obstacle, a cage shares its cell
             // with a piece.
             EXPECT_EQ(k.cages[x][y]->level, 2);
             EXPECT_NE(k.boxes[x][y], nullptr) << "a caged cell is filled";
         }},
        {"move_2_5", [](const GameKernel& k, int x, int y) {
             // Names count belts and steps from 1, the path arrays from 0: belt 2, step 5 is
             // stored at conveyorPaths[1][4], while conveyorSteps keeps the 5 as written. The
             // length is 5 because the test also places steps 1 to 4. The count is 2 although no
             // cell of belt 1 is on the map.
             EXPECT_EQ(k.conveyorSteps[x][y], 5);
             EXPECT_EQ(k.conveyorPaths[1][4], engine::Vec2(x, y));
             EXPECT_EQ(k.conveyorLengths[1], 5);
             EXPECT_EQ(k.conveyorCount, 2);
         }},
        {"task_11_3", [](const GameKernel& k, int x, int y) {
             // The name gives the image first and the number second, so 11 is the image and 3 the
             // number.
             EXPECT_EQ(k.taskNumbers[x][y], 3);
             EXPECT_EQ(k.taskImages[x][y], 11);
         }},
        {"pk_2", [](const GameKernel& k, int x, int y) {
             ASSERT_NE(k.duelTiles[x][y], nullptr);
             EXPECT_TRUE(onClipAt(k, k.duelTiles[x][y], x, y, kDuelTileZ));
             // The numbers cross over: pk_2 makes the node named pk1 and counts for the opponent,
             // pk_1 makes pk2 and counts for the player. Both counts are 1 because the list holds
             // one object of each form.
             EXPECT_EQ(k.duelTiles[x][y]->getName(), "pk1");
             EXPECT_EQ(k.duelTiles[x][y]->getChildrenCount(), 1u) << "its sparkle";
             EXPECT_EQ(k.opponentCells, 1);
         }},
        {"pk_1", [](const GameKernel& k, int x, int y) {
             ASSERT_NE(k.duelTiles[x][y], nullptr);
             EXPECT_EQ(k.duelTiles[x][y]->getName(), "pk2");
             EXPECT_EQ(k.playerCells, 1);
         }},
        {"grade_3_7", [](const GameKernel& k, int x, int y) {
             // The first number picks the slot and the second is the value stored there.
             EXPECT_EQ(k.guideValues[x][y][3], 7);
             EXPECT_EQ(k.portalExits[x][y], 0);
         }},
        {"tp_up_4", [](const GameKernel& k, int x, int y) { EXPECT_EQ(k.portalExits[x][y], 4); }},
        {"tp_down_4", [](const GameKernel& k, int x, int y) { EXPECT_EQ(k.portalEntries[4], engine::Vec2(x, y)); }},
        // One cell alone is no 2 x 2 block: the id is read and left out (the
        // block's own test reads a whole one), and the cell gets its candy.
        {"bigobj_13", [](const GameKernel& k, int x, int y) {
             EXPECT_EQ(k.bigObstacleIds[x][y], 0);
             EXPECT_EQ(k.obstacles[x][y], nullptr);
             EXPECT_NE(k.boxes[x][y], nullptr);
         }},
        {"luobo_21", [](const GameKernel& k, int x, int y) { obstacle(k, x, y, 2, 1, OBSTACLE_KALA); }},
        {"sugar_bg", [](const GameKernel& k, int x, int y) { EXPECT_TRUE(k.sugarBackground[x][y]); }},
        {"paopao_5", [](const GameKernel& k, int x, int y) {
             ASSERT_NE(k.bubbles[x][y], nullptr);
             EXPECT_TRUE(onClipAt(k, k.bubbles[x][y], x, y, kBubbleZ));
             // A single digit is the level alone and the kind falls back to 1; with two digits, as
             // in paopao_23, the first is the kind and the second the level.
             EXPECT_EQ(k.bubbles[x][y]->kind, 1);
             EXPECT_EQ(k.bubbles[x][y]->level, 5);
         }},
        {"paopao_23", [](const GameKernel& k, int x, int y) {
             ASSERT_NE(k.bubbles[x][y], nullptr);
             EXPECT_EQ(k.bubbles[x][y]->kind, 2);
             EXPECT_EQ(k.bubbles[x][y]->level, 3);
         }},
        {"ranse_12", [](const GameKernel& k, int x, int y) { EXPECT_EQ(k.dyeValues[x][y], 12); }},
        {"sugar_box", [](const GameKernel& k, int x, int y) {
             // The piece has the same type as the plain "9" and is told apart by its kind alone.
             piece(k, x, y, BOX_JAM, SPECIAL_NONE, KIND_SUGAR_BOX);
             EXPECT_FALSE(k.sugarBackground[x][y]) << "sugar_box is not sugar_bg";
         }},
        {"popcorn_13", [](const GameKernel& k, int x, int y) { obstacle(k, x, y, 1, 3, OBSTACLE_POPCORN); }},
        {"sugar_bottle", [](const GameKernel& k, int x, int y) { obstacle(k, x, y, 1, 1, OBSTACLE_SUGAR_BOTTLE); }},
        {"bottle_3", [](const GameKernel& k, int x, int y) { obstacle(k, x, y, 3, 1, OBSTACLE_BOTTLE); }},
        {"gift_box_2_4", [](const GameKernel& k, int x, int y) { obstacle(k, x, y, 2, 4, OBSTACLE_GIFT_BOX); }},
        {"pp_bg", [](const GameKernel& k, int x, int y) {
             // A cell with a machine starts at 1, whereas a fresh board holds -1 in this grid.
             EXPECT_EQ(k.bubbleMachineCounters[x][y], 1);
             // The base is not kept in a grid checked here, so it is looked up by a name built
             // from its cell, such as pp_bg_7_3.
             const engine::Node* base =
                 k.boardClip->getChildByName("pp_bg_" + std::to_string(x) + "_" + std::to_string(y));
             EXPECT_TRUE(onClipAt(k, base, x, y, kBubbleMachineZ));
         }},
        {"only_203", [](const GameKernel& k, int x, int y) { EXPECT_EQ(k.spawnSpecs[x][y], 203); }},
        {"only_3", [](const GameKernel& k, int x, int y) { EXPECT_EQ(k.spawnSpecs[x][y], 3); }},
        {"only_105", [](const GameKernel& k, int x, int y) { EXPECT_EQ(k.spawnSpecs[x][y], 105); }},
        {"nut_2", [](const GameKernel& k, int x, int y) {
             // Shares BOX_ITEM with the "105" and "jelly_2" forms, so the kind is what separates
             // them.
             piece(k, x, y, BOX_ITEM, SPECIAL_NONE, KIND_EGG);
             EXPECT_EQ(k.boxes[x][y]->level, 2);
         }},
        {"milk_", [](const GameKernel& k, int x, int y) { obstacle(k, x, y, 2, 1, OBSTACLE_KALA); }},
        {"jelly_2", [](const GameKernel& k, int x, int y) {
             piece(k, x, y, BOX_ITEM, SPECIAL_NONE, KIND_JELLY);
             EXPECT_EQ(k.boxes[x][y]->level, 2);
         }},
        {"no_such_thing", [](const GameKernel& k, int x, int y) {
             ASSERT_NE(k.boxes[x][y], nullptr) << "an unknown name leaves the cell to the fill";
             // The fill picks at random among the weighted colours, so the check is a range and
             // not one type.
             EXPECT_GE(k.boxes[x][y]->type, 1);
             EXPECT_LE(k.boxes[x][y]->type, 6);
         }},
    };
    return cases;
}

TEST_F(LoadTest, EveryObjectFormLandsOnItsGridAndNode)
{
    const auto& cases = formCases();
    std::vector<MapObject> objects;
    // One case per cell, left to right from the bottom row of a 9 x 11 board;
    // "95" on an emptied cell shows that it makes nothing.
    for (size_t i = 0; i < cases.size(); ++i) {
        // Entry 16, "move_2_5", lands at x = 16 % 9 = 7 and y = 16 / 9 = 1. The cases end in row
        // 4, which leaves row 10 free for the extra objects below.
        objects.push_back({cases[i].name, static_cast<int>(i % 9), static_cast<int>(i / 9)});
    }
    // Has to be there for the "95" check to mean something: without it the fill would put a candy
    // on this cell.
    objects.push_back({"0", 8, 10});
    objects.push_back({"95", 8, 10});
    // The steps before "move_2_5", so that its path is whole.
    for (int b = 1; b <= 4; ++b) {
        // Steps 1 to 4 go to x 0 to 3 of the top row, away from step 5 at (7, 1). The path is
        // indexed by step number, so its cells need not be neighbours here.
        objects.push_back({"move_2_" + std::to_string(b), b - 1, 10});
    }
    GameKernel* k = start(9, 11, objects);
    ASSERT_NE(k, nullptr);
    for (size_t i = 0; i < cases.size(); ++i) {
        // Adds the object name to failures inside the check, which otherwise would report only a
        // line shared by many forms.
        SCOPED_TRACE(cases[i].name);
        cases[i].check(*k, static_cast<int>(i % 9), static_cast<int>(i / 9));
    }
    EXPECT_EQ(k->boxes[8][10], nullptr) << "\"95\" makes no piece";
}

TEST_F(LoadTest, CatalogueRecordFillsTheLevelsParameters)
{
    plainRecord(kLevel);
    // Filled by hand and loaded through files.start, because the fixture's own start would reset
    // the moves and targets set here.
    TargetUtils& r = record(kLevel);
    r.move = 31;
    r.conditionNumber = 3;
    r.condition = {{13, 20}, {41, 5}, {30 + 1, 12}};
    r.sugar = 15;
    r.egg = 7;
    r.grow = true;
    r.star[0] = 900, r.star[1] = 1800, r.star[2] = 2700;
    files.writeMap(kLevel, 7, 8, {});
    GameKernel* k = files.start(kLevel);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->levelNumber, kLevel);
    EXPECT_EQ(k->levelMode, MODE_COLLECT);
    EXPECT_FALSE(k->isDuel);
    EXPECT_EQ(k->initialMoves, 31);
    EXPECT_EQ(k->movesLeft, 31);
    // The record's move value feeds the duel goal as well as the move counters, even in collect
    // mode.
    EXPECT_EQ(k->duelGoal, 31);
    EXPECT_EQ(k->targetCount, 3);
    // Taken from conditionNumber, the same field that gives targetCount, so a collect level with
    // three targets also reads 3 here.
    EXPECT_EQ(k->aiLevel, 3);
    EXPECT_EQ(k->targets[0].type, 13);
    EXPECT_EQ(k->targets[1].count, 5);
    EXPECT_EQ(k->targets[2].type, 31);
    EXPECT_EQ(k->targets[3].type, 0) << "an unused slot stays empty";
    EXPECT_EQ(k->sugarPercent, 15);
    EXPECT_EQ(k->eggPercent, 7);
    EXPECT_TRUE(k->grow);
    EXPECT_FLOAT_EQ(k->starScores[2], 2700);
    EXPECT_EQ(k->cols, 7);
    EXPECT_EQ(k->rows, 8);
    ASSERT_NE(k->tmxMap, nullptr);
    EXPECT_EQ(k->tmxMap->getParent(), k->boardRoot);
    EXPECT_EQ(k->tmxMap->getLocalZOrder(), kMapZ);
    EXPECT_EQ(k->tmxMap->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    // The map's centre sits 10 points below the window's centre, the same offset the cell
    // coordinates carry.
    EXPECT_EQ(k->tmxMap->getPosition(), engine::Vec2(k->winSize.width / 2, k->winSize.height / 2 - 10));
    EXPECT_FALSE(k->canTouch) << "input waits for the level start";
}

TEST_F(LoadTest, DuelRecordCopiesNoTargetsAndUsesItsStrength)
{
    plainRecord(kLevel);
    TargetUtils& r = record(kLevel);
    r.mode = MODE_DUEL;
    r.move = 30;
    r.conditionNumber = 6; // the opponent's strength
    // The number above says 6 while the list is empty, so a load that copied targets in this mode
    // would read past the end of the list.
    r.condition.clear();
    files.writeMap(kLevel, 7, 7, {{"pk_2", 0, 0}, {"pk_1", 1, 0}, {"pk_1", 2, 0}});
    GameKernel* k = files.start(kLevel);
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->isDuel);
    EXPECT_EQ(k->aiLevel, 6);
    EXPECT_EQ(k->targetCount, 6);
    EXPECT_EQ(k->duelGoal, 30);
    // targetCount still reads 6, but the slots themselves must have stayed blank.
    for (const CollectTarget& t : k->targets) {
        EXPECT_EQ(t.type, 0);
        EXPECT_EQ(t.count, 0);
    }
    EXPECT_EQ(k->opponentCells, 1);
    EXPECT_EQ(k->playerCells, 2);
}

// One run of the easing rule: the level, the two stored counts, the weights and targets of the
// record, and the weights expected after the load. Initialisers list six weights; the remaining
// four become zero, in show and in expected alike.
struct EasingCase {
    const char* name;
    int level;
    int failTimes;
    int rescueTimes;
    int show[10];
    std::vector<CollectTarget> targets;
    int expected[10];
};

// GoogleTest finds this by argument-dependent lookup and prints the case name; without it a
// failure would show the struct as raw bytes.
void PrintTo(const EasingCase& c, std::ostream* os) { *os << c.name; }

class EasingTest : public BoardTest, public ::testing::WithParamInterface<EasingCase> {};

TEST_P(EasingTest, AFailedEarlyLevelLosesOneUnaskedColour)
{
    const EasingCase& c = GetParam();
    TargetUtils& r = record(c.level);
    r.mode = MODE_COLLECT;
    // Derived from the list, so that the count and the entries cannot disagree in a case.
    r.conditionNumber = static_cast<int>(c.targets.size());
    r.condition = c.targets;
    std::copy(c.show, c.show + 10, r.show);
    // Both counts are written in each case, so a value left in the store by an earlier one cannot
    // decide the result. They must be set before the kernel is created.
    engine::PlayerStore::getInstance().setIntegerForKey("failTimes", c.failTimes);
    engine::PlayerStore::getInstance().setIntegerForKey("rescueTimes", c.rescueTimes);
    LevelScene::curLevel = c.level; // the shipped map of that level
    GameKernel* k = LoadKernel::create();
    ASSERT_NE(k, nullptr);
    for (int i = 0; i < 10; ++i) {
        // ProbType belongs to the class and not to the kernel, so it is shared and holds the
        // weights of the latest load.
        EXPECT_EQ(GameKernel::ProbType[i], c.expected[i]) << "entry " << i;
    }
}

// Easing applies up to level 60 once either count reaches 2; 1 and 1 are not added together. It
// zeroes the first non-zero weight whose colour no target asks for. In FirstColourAsked, target 11
// protects colour 1, so its 4 stays, while target 21 does not protect colour 2, whose weight drops
// from 2 to 0. In SkipsZeroWeights the first two entries are already 0, so the third is dropped.
// With both weighted colours asked for, nothing changes.
INSTANTIATE_TEST_SUITE_P(
    Cases, EasingTest,
    ::testing::Values(
        EasingCase{"Level60Failed", 60, 2, 0, {1, 1, 1, 1, 1, 1}, {{13, 10}}, {0, 1, 1, 1, 1, 1}},
        EasingCase{"Level61Keeps", 61, 2, 0, {1, 1, 1, 1, 1, 1}, {{13, 10}}, {1, 1, 1, 1, 1, 1}},
        EasingCase{"Rescued", 60, 0, 2, {1, 1, 1, 1, 1, 1}, {{13, 10}}, {0, 1, 1, 1, 1, 1}},
        EasingCase{"FailedOnce", 60, 1, 1, {1, 1, 1, 1, 1, 1}, {{13, 10}}, {1, 1, 1, 1, 1, 1}},
        EasingCase{"FirstColourAsked", 60, 3, 0, {4, 2, 1, 1, 1, 1}, {{11, 10}, {21, 3}}, {4, 0, 1, 1, 1, 1}},
        EasingCase{"SkipsZeroWeights", 12, 2, 0, {0, 0, 1, 1, 1, 1}, {{21, 3}}, {0, 0, 0, 1, 1, 1}},
        EasingCase{"EveryColourAsked", 60, 2, 0, {1, 1, 0, 0, 0, 0}, {{11, 5}, {12, 5}}, {1, 1, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The three arrays run in parallel, one entry per tool: what the wallet holds, whether the tool is
// unlocked, and what the kernel should show.
struct ToolCase {
    const char* name;
    int counts[3];
    bool unlocked[3];
    int expected[3];
};

void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.name; }

class ToolTest : public BoardTest, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(ToolTest, ToolCountsFollowTheWalletAndLockedToolsReadMinusOne)
{
    const ToolCase& c = GetParam();
    // The wallet is a shared instance, so its three counts are overwritten in each case before the
    // load.
    PropSystem* wallet = PropSystem::getInstance();
    wallet->tool1 = c.counts[0];
    wallet->tool2 = c.counts[1];
    wallet->tool3 = c.counts[2];
    for (int j = 0; j < 3; ++j) {
        // Keys count from 0 and wallet fields from 1: grade_tool_0 unlocks the tool counted in
        // tool1.
        engine::PlayerStore::getInstance().setBoolForKey("grade_tool_" + std::to_string(j), c.unlocked[j]);
    }
    LevelScene::curLevel = 3;
    GameKernel* k = LoadKernel::create();
    ASSERT_NE(k, nullptr);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(k->toolCounts[j], c.expected[j]) << "tool " << j;
    }
}

// A locked tool reads -1 whatever the wallet holds, as the 4 in Mixed shows. An unlocked tool with
// -1 in the wallet reads 0, so that a negative count on the board keeps meaning locked.
INSTANTIATE_TEST_SUITE_P(Cases, ToolTest,
                         ::testing::Values(ToolCase{"AllLocked", {3, 4, 5}, {false, false, false}, {-1, -1, -1}},
                                           ToolCase{"Mixed", {3, 4, 5}, {true, false, true}, {3, -1, 5}},
                                           ToolCase{"UnlockedNeverHad", {-1, 0, 2}, {true, true, true}, {0, 0, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadTest, FirstFillLeavesMapPiecesAndFillsEveryOtherOpenCell)
{
    // Four of these objects keep their cell empty in different ways: emptied, hole, obstacle and
    // spawn cell. The fifth is a piece from the map, which the fill must leave alone.
    GameKernel* k = start(5, 4,
                          {{"0", 0, 0}, {"-1", 1, 0}, {"obstacle_11", 2, 0}, {"8", 3, 0}, {"-2", 4, 3}});
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->boxes[0][0], nullptr);
    EXPECT_EQ(k->boxes[1][0], nullptr);
    EXPECT_EQ(k->boxes[2][0], nullptr);
    ASSERT_NE(k->boxes[3][0], nullptr);
    EXPECT_EQ(k->boxes[3][0]->type, 8);
    EXPECT_EQ(k->boxes[4][3], nullptr);
    int filled = 0;
    for (int x = 0; x < k->cols; ++x) {
        for (int y = 0; y < k->rows; ++y) {
            EXPECT_EQ(k->clearMarks[x][y], MARK_IDLE) << x << "," << y;
            if (BaseBox* b = k->boxes[x][y]) {
                EXPECT_EQ(b->x, x);
                EXPECT_EQ(b->y, y);
                EXPECT_TRUE(onClipAt(*k, b, x, y, kPieceZ));
                ++filled;
            }
        }
    }
    // Of 20 cells four stay empty, which leaves 16; the map's own piece at (3, 0) is among them.
    EXPECT_EQ(filled, 5 * 4 - 4);
    // No piece the fill chose is part of a line.
    for (int x = 0; x < k->cols; ++x) {
        for (int y = 0; y < k->rows; ++y) {
            // The piece at (3, 0) came from the map, so it is exempt from the rule on the fill's
            // choices.
            if (k->boxes[x][y] && !(x == 3 && y == 0)) {
                EXPECT_FALSE(k->matchItem(x, y, false)) << x << "," << y;
            }
        }
    }
}

// ---- clip, scale and placement ----

struct WindowCase {
    const char* name;
    float frameW, frameH;
    float winW;
    float scale;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class WindowTest : public BoardTest, public ::testing::WithParamInterface<WindowCase> {
protected:
    // The view is replaced here, before the test body loads a kernel, because the kernel's window
    // size and board scale follow from it.
    void SetUp() override
    {
        BoardTest::SetUp();
        const WindowCase& c = GetParam();
        engine::GLView* view = engine::GLView::createWithFrameSize("test", engine::Size(c.frameW, c.frameH));
        // The height stays 1280 and the width follows the frame's shape: 900 x 1800 gives 1280 *
        // 900 / 1800 = 640, and 1536 x 2048 gives 960.
        view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FIXED_HEIGHT);
        director()->setOpenGLView(view);
    }
};

TEST_P(WindowTest, BoardShowsWhereGetActualPointSays)
{
    const WindowCase& c = GetParam();
    LevelFiles files;
    plainRecord(kLevel);
    files.writeMap(kLevel, 7, 9, {{"-1", 0, 0}, {"move_1_1", 0, 0}});
    GameKernel* k = files.start(kLevel);
    ASSERT_NE(k, nullptr);
    // Puts the board under the scene, so that the world position taken below includes the parents'
    // transforms.
    scene->addChild(k, 2);
    ASSERT_NEAR(k->winSize.width, c.winW, 0.01);
    EXPECT_NEAR(k->boardScale, c.scale, 1e-4);
    EXPECT_NEAR(k->boardRoot->getScale(), c.scale, 1e-4);
    // The centre column of a 7-wide board sits on the window's centre line.
    EXPECT_NEAR(k->getActualPoint(k->getPoint(3, 4)).x, c.winW / 2, 0.01);
    // These cells avoid (0, 0), a hole with no piece. (6, 8) is the top right corner, where an
    // error in scale shows up more than near the middle.
    for (auto [x, y] : {std::pair{1, 1}, std::pair{6, 8}, std::pair{3, 0}}) {
        const BaseBox* b = k->boxes[x][y];
        ASSERT_NE(b, nullptr);
        // One position comes from the node tree's transforms and the other from the kernel's
        // arithmetic. They must agree, or things placed by getActualPoint would drift off the
        // pieces on a scaled board.
        engine::Vec2 shown = b->getParent()->convertToWorldSpace(b->getPosition());
        engine::Vec2 said = k->getActualPoint(k->getPoint(x, y));
        EXPECT_NEAR(shown.x, said.x, 0.01) << x << "," << y;
        EXPECT_NEAR(shown.y, said.y, 0.01) << x << "," << y;
    }
    if (c.scale == 1.0f) {
        // An arbitrary point that is no cell centre: at scale 1 the mapping must leave any
        // coordinate unchanged.
        engine::Vec2 p(123, 456);
        EXPECT_EQ(k->getActualPoint(p), p);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowTest,
                         ::testing::Values(WindowCase{"Narrow640", 900, 1800, 640, 640.0f / 720},
                                           WindowCase{"Phone720", 1080, 1920, 720, 1.0f},
                                           WindowCase{"Wide960", 1536, 2048, 960, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadTest, StencilCoversPlayableCellsAndConveyorCellsOnly)
{
    // Checked first, so that a missing picture is reported as such and not as a wrong number of
    // squares.
    ASSERT_NE(engine::Sprite::create("grade/bai.png"), nullptr) << "the pack's stencil square";
    // Four holes, one of them on a conveyor: 12 - 4 + 1 squares.
    GameKernel* k = start(4, 3, {{"-1", 0, 0}, {"-1", 1, 0}, {"-3", 2, 2}, {"-1", 3, 1}, {"move_1_1", 3, 1}});
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->boardClip->getParent(), k->boardRoot);
    EXPECT_EQ(k->boardClip->getLocalZOrder(), kClipZ);
    EXPECT_FLOAT_EQ(k->boardClip->getAlphaThreshold(), 0.5f);
    EXPECT_FALSE(k->boardClip->isInverted());
    engine::Node* stencil = k->boardClip->getStencil();
    ASSERT_NE(stencil, nullptr);
    ASSERT_EQ(stencil->getChildrenCount(), 9u);
    std::vector<engine::Vec2> at;
    // Positions are gathered and searched afterwards, so the test does not depend on the order in
    // which the squares were added.
    for (engine::Node* n : stencil->getChildren()) {
        EXPECT_NEAR(n->getScale(), 98.0f / 78.0f, 1e-5);
        at.push_back(n->getPosition());
    }
    EXPECT_NE(std::find(at.begin(), at.end(), k->getPoint(3, 1)), at.end()) << "the conveyor hole is inside";
    // A hole without a conveyor gets no square, so nothing on the clip shows through there.
    EXPECT_EQ(std::find(at.begin(), at.end(), k->getPoint(0, 0)), at.end());
}

TEST_F(LoadTest, ResetAllStatusRestoresTheGrids)
{
    // Marks one cell in each of several grids, so that the zeros and nulls checked after the reset
    // are real changes.
    GameKernel* k = start(5, 5, {{"floor_11", 0, 0}, {"-1", 1, 1}, {"move_1_3", 2, 2}, {"grade_0_4", 3, 3}});
    ASSERT_NE(k, nullptr);
    // These three are set by hand, so that their zeros below can be credited to the reset.
    k->guideStep = 2;
    k->comboCount = 3;
    k->targetLeft[1] = 9;
    k->resetAllStatus();
    EXPECT_EQ(k->boxes[4][4], nullptr);
    EXPECT_EQ(k->floors[0][0], nullptr);
    // A former hole goes back to playable, not to some empty value, so the next map starts from a
    // full rectangle.
    EXPECT_EQ(k->cellTypes[1][1], CELL_PLAYABLE);
    EXPECT_EQ(k->conveyorSteps[2][2], 0);
    // The object was move_1_3, and belt 1 is stored at index 0.
    EXPECT_EQ(k->conveyorLengths[0], 0);
    EXPECT_EQ(k->guideValues[3][3][0], 0);
    EXPECT_EQ(k->guideStep, 0);
    EXPECT_EQ(k->comboCount, 0);
    EXPECT_EQ(k->targetLeft[1], 0);
}

// ---- the map node ----

TEST_F(LoadTest, MapNodeDrawsEachTileOfItsLayers)
{
    engine::TMXTiledMap* map = engine::TMXTiledMap::createWithXML(levelMapXml(3, 2, {}), "map/mapX.tmx");
    ASSERT_NE(map, nullptr);
    // The map adds a border of one tile on each side: 3 x 2 cells become 5 x 4 tiles, or 390 x 312
    // points, and 20 tiles in the layer.
    EXPECT_EQ(map->getContentSize(), engine::Size(5 * 78, 4 * 78));
    engine::Node* bg = map->getLayer("bg");
    ASSERT_NE(bg, nullptr);
    ASSERT_EQ(bg->getChildrenCount(), 20u);
    // Row 0 of the file is the top row: its first tile sits at the top left.
    const auto* first = dynamic_cast<const engine::Sprite*>(bg->getChildren()[0]);
    ASSERT_NE(first, nullptr);
    // File rows run downwards and y upwards, so row 0 of 4 gets y = (4 - 1 - 0) * 78 = 234.
    EXPECT_EQ(first->getPosition(), engine::Vec2(0, 3 * 78));
    EXPECT_EQ(first->getContentSize(), engine::Size(78, 78));
    // An unknown layer name gives null, so callers can test for a layer before using it.
    EXPECT_EQ(map->getLayer("nothing"), nullptr);
    EXPECT_STREQ(map->getKind(), "TMXTiledMap");
}

TEST_F(LoadTest, MapNodeWithoutItsTilesetPictureDrawsNothing)
{
    std::string xml = levelMapXml(3, 3, {{"1", 0, 0}});
    // 15 is the length of "board_tiles.png". Were that name absent from the XML, find would return
    // npos and replace would throw, so the test cannot pass on an unchanged tileset.
    xml.replace(xml.find("board_tiles.png"), 15, "no_such_tiles.png");
    // Has to exist before the map is created, since the message is logged during creation.
    platform::LogCapture cap;
    engine::TMXTiledMap* map = engine::TMXTiledMap::createWithXML(xml, "map/mapY.tmx");
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->getLayer("bg"), nullptr);
    EXPECT_EQ(map->getLayer("bg")->getChildrenCount(), 0u);
    // The 3 x 3 map has 25 tiles with its border, yet the missing picture is logged once and not
    // per tile.
    EXPECT_EQ(cap.count("its tiles are not drawn"), 1u) << "reported once";
    ASSERT_NE(map->getObjectGroup("obj"), nullptr);
    // Objects do not depend on the picture, so the group is still read in full.
    EXPECT_EQ(map->getObjectGroup("obj")->getObjects().size(), 1u);
}

} // namespace
