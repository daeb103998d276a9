// Bad level data: the level does not start (no board) when its number, record
// or map is unusable; a damaged map object is left out or clamped with a log
// line and the rest of the board loads; the first fill always ends.
#include "support/BoardHarness.h"
#include "support/LevelFiles.h"

#include "engine/scene/Sprite.h"

#include <functional>

namespace {

// Starts a level from one damaged map or catalogue record at a time and checks either that no
// board comes back or what the loaded board kept. A test first resets the shared record to a
// playable one, then breaks it, writes the map and starts the level. The log capture has to exist
// before that start, because the log line naming the fault is part of what is tested. The last
// tests cover target lists, spawn weights and a first fill that can not avoid a match.
constexpr int kLevel = 9;

// Level numbers count from 1 and the table from 0, so level 9 is slot 8. The slot is dereferenced
// unchecked: the level must be in the table and its slot must not be null.
TargetUtils& record(int level)
{
    return *TargetUtils::getLevels()[level - 1];
}

// Sets only the fields that decide whether a collect level can be played; others, such as listed,
// keep what they hold. Call it before damaging a record, since it overwrites the damage.
void plainRecord(int level)
{
    TargetUtils& r = record(level);
    r.mode = MODE_COLLECT;
    r.move = 20;
    r.conditionNumber = 1;
    r.condition = {{11, 10}};
    // Index 0 is the weight of colour 1, so colours 1 to 6 are equally likely and the last four
    // entries give nothing.
    int show[10] = {1, 1, 1, 1, 1, 1, 0, 0, 0, 0};
    std::copy(show, show + 10, r.show);
}

class LoadFaultTest : public BoardTest {
protected:
    // Returns null when the level is refused, so callers check the pointer before using the board.
    GameKernel* start(int cols, int rows, const std::vector<MapObject>& objects)
    {
        plainRecord(kLevel);
        files.writeMap(kLevel, cols, rows, objects);
        return files.start(kLevel);
    }
    LevelFiles files;
};

// ---- the level does not start ----

struct NoStartCase {
    // Becomes the suffix of the test's name, so it must be unique in its suite and hold only
    // letters, digits and underscores.
    const char* name;
    int level;
    const char* map; // written as map<level>.tmx; null: none written
    // A fragment to look for in the log, not necessarily the whole line.
    const char* logged;
};

// GoogleTest finds this by the argument's type, so it has to stay in the namespace of the struct.
// Without it a failing case is printed as raw bytes.
void PrintTo(const NoStartCase& c, std::ostream* os) { *os << c.name; }

// The fixture already is a GoogleTest test, so only the parameter interface is mixed in;
// TestWithParam would bring a second Test base.
class NoStartTest : public LoadFaultTest, public ::testing::WithParamInterface<NoStartCase> {};

TEST_P(NoStartTest, InitFailsWithALogLine)
{
    const NoStartCase& c = GetParam();
    // Levels such as 0, -4 and 601 have no slot in the table, and record() would index outside it.
    if (c.level >= 1 && c.level <= 600) {
        plainRecord(c.level);
    }
    if (c.map) {
        std::string text = c.map;
        // rfind with position 0 can only match at the start, so this is a prefix test.
        if (text.rfind("board:", 0) == 0) { // "board:CxR"
            // The 6 skips "board:" and atoi stops at the first non-digit. "board:10x8" gives 10
            // here; its first x is at index 8, so the next line reads from index 9 and gives 8.
            int cols = std::atoi(text.c_str() + 6);
            int rows = std::atoi(text.c_str() + text.find('x') + 1);
            text = levelMapXml(cols, rows, {});
        }
        files.writeText(c.level, text);
    }
    platform::LogCapture cap;
    EXPECT_EQ(files.start(c.level), nullptr);
    EXPECT_TRUE(cap.contains(c.logged)) << "log: " << ::testing::PrintToString(cap.lines());
    // Two lines are wanted: the reason checked above and the refusal itself.
    EXPECT_TRUE(cap.contains("can not start"));
}

// 601 is one past the last level. Boards of 5 x 5 and 3 x 3 load elsewhere in these tests, so it
// is the 2 columns that refuse "board:2x5". The cases with a null map at level 0, 601 and -4 fail
// on the number before a map matters.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoStartTest,
    ::testing::Values(NoStartCase{"LevelZero", 0, nullptr, "level 0 does not exist"},
                      NoStartCase{"Level601", 601, nullptr, "level 601 does not exist"},
                      NoStartCase{"Negative", -4, nullptr, "level -4 does not exist"},
                      NoStartCase{"MissingMap", kLevel, nullptr, "map/map9.tmx can not be read"},
                      NoStartCase{"NotXml", kLevel, "this is not a map", "map/map9.tmx can not be read"},
                      NoStartCase{"TooWide", kLevel, "board:10x8", "board is 10 x 8"},
                      NoStartCase{"TooTall", kLevel, "board:9x12", "board is 9 x 12"},
                      NoStartCase{"TooSmall", kLevel, "board:2x5", "board is 2 x 5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadFaultTest, LevelWithoutCatalogueRecordDoesNotStart)
{
    TargetUtils** levels = TargetUtils::getLevels();
    // The table holds plain pointers, so the record is freed by hand and the slot then set to
    // null. Left as it was, the slot would point at freed memory when the level starts.
    delete levels[kLevel - 1];
    levels[kLevel - 1] = nullptr;
    // The map is a good one, which leaves the empty slot as the only reason to refuse.
    files.writeMap(kLevel, 5, 5, {});
    platform::LogCapture cap;
    EXPECT_EQ(files.start(kLevel), nullptr);
    EXPECT_TRUE(cap.contains("level 9 has no catalogue record"));
}

// A record the board cannot play: the level does not start (the scene goes
// back where the player came from) instead of opening a board that never ends.
struct RecordCase {
    const char* name;
    // Applied to a record that is playable until then, so a case shows the effect of its own
    // change alone.
    std::function<void(TargetUtils&)> damage;
    const char* logged;
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class UnplayableRecordTest : public LoadFaultTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(UnplayableRecordTest, DoesNotStart)
{
    const RecordCase& c = GetParam();
    plainRecord(kLevel);
    // Must follow plainRecord, which would otherwise undo the change.
    c.damage(record(kLevel));
    files.writeMap(kLevel, 5, 5, {});
    platform::LogCapture cap;
    EXPECT_EQ(files.start(kLevel), nullptr);
    // The case holds only the reason; with the prefix, ZeroMoves looks for "level 9 can not be
    // played: its moves are 0".
    EXPECT_TRUE(cap.contains(std::string("level 9 can not be played: ") + c.logged))
        << "log: " << ::testing::PrintToString(cap.lines());
    EXPECT_TRUE(cap.contains("GameKernel: level 9 can not start"));
}

// NotInTheFile keeps its record and only clears listed, unlike the null slot tested above. The
// target cases show that a target needs both a type and a count: {0, 0}, {0, 20} and {11, 0} are
// each treated as no target, although conditionNumber still says 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnplayableRecordTest,
    ::testing::Values(
        RecordCase{"NotInTheFile", [](TargetUtils& r) { r.listed = false; }, "the catalogue has no record for it"},
        RecordCase{"NoMode", [](TargetUtils& r) { r.mode = 0; }, "its mode 0 is neither collect (1) nor duel (2)"},
        RecordCase{"ZeroMoves", [](TargetUtils& r) { r.move = 0; }, "its moves are 0"},
        RecordCase{"NegativeMoves", [](TargetUtils& r) { r.move = -3; }, "its moves are -3"},
        RecordCase{"DuelWithNoCellsToOwn",
                   [](TargetUtils& r) {
                       r.mode = MODE_DUEL;
                       // In a duel this field is the number of cells to own. The same 0 that reads
                       // "its moves are 0" in collect mode is therefore reported as cells, while
                       // conditionNumber is still 1.
                       r.move = 0;
                       r.condition.clear();
                   },
                   "its cells to own are 0"},
        RecordCase{"NoTargets",
                   [](TargetUtils& r) {
                       r.conditionNumber = 0;
                       r.condition.clear();
                   },
                   "it names no target to collect"},
        RecordCase{"OnlyAnEmptyTarget", [](TargetUtils& r) { r.condition = {{0, 0}}; }, "it names no target"},
        RecordCase{"TargetWithoutType", [](TargetUtils& r) { r.condition = {{0, 20}}; }, "it names no target"},
        RecordCase{"TargetOfNothing", [](TargetUtils& r) { r.condition = {{11, 0}}; }, "it names no target"},
        RecordCase{"NoColours", [](TargetUtils& r) { std::fill(r.show, r.show + 10, 0); },
                   "its \"show\" weights are all 0"},
        RecordCase{"OnlyItemBoxesOfWeightZero",
                   [](TargetUtils& r) {
                       std::fill(r.show, r.show + 10, 0);
                       // The entry is not 0, yet it adds nothing to the mix, so looking for any
                       // non-zero entry would not be enough to refuse this record.
                       r.show[9] = 500; // item boxes at level 5, weight 0
                   },
                   "its \"show\" weights are all 0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadFaultTest, ADuelNeedsNoTargets)
{
    plainRecord(kLevel);
    TargetUtils& r = record(kLevel);
    r.mode = MODE_DUEL;
    // 30 cells to own; with a duel's goal set, the empty target list is no reason to refuse.
    r.move = 30;
    r.conditionNumber = 2;
    r.condition.clear();
    files.writeMap(kLevel, 5, 5, {});
    EXPECT_NE(files.start(kLevel), nullptr);
}

// ---- damaged objects ----

struct ObjectCase {
    const char* name;
    // Order matters: where two objects share a cell, the later one acts on what the earlier one
    // left.
    std::vector<MapObject> objects;
    const char* logged;
    std::function<void(const GameKernel&)> check;
};

void PrintTo(const ObjectCase& c, std::ostream* os) { *os << c.name; }

class ObjectFaultTest : public LoadFaultTest, public ::testing::WithParamInterface<ObjectCase> {};

// Looks at the clip instead of the grid: a replaced piece that was not removed is no longer in
// boxes but would still be drawn, and shows up here as a count of 2. The position must match
// exactly, so it suits pieces at rest.
int piecesOnClipAt(const GameKernel& k, int x, int y)
{
    int n = 0;
    for (const engine::Node* child : k.boardClip->getChildren()) {
        n += dynamic_cast<const BaseBox*>(child) && child->getPosition() == k.getPoint(x, y);
    }
    return n;
}

// Counts nodes on the clip, so a replaced node left behind is found even though no grid slot
// points to it.
int nodesOfKind(const GameKernel& k, const char* kind)
{
    int n = 0;
    for (const engine::Node* child : k.boardClip->getChildren()) {
        n += std::string(child->getKind()) == kind;
    }
    return n;
}

TEST_P(ObjectFaultTest, IgnoredOrClampedAndLogged)
{
    const ObjectCase& c = GetParam();
    platform::LogCapture cap;
    GameKernel* k = start(5, 5, c.objects);
    // An assertion, because the check below dereferences the board.
    ASSERT_NE(k, nullptr) << "a damaged object never stops the level";
    EXPECT_TRUE(cap.contains(c.logged)) << "log: " << ::testing::PrintToString(cap.lines());
    c.check(*k);
}

// On a 5 x 5 board cells run from 0 to 4 both ways, with y 0 at the bottom, so -1 and 5 are the
// nearest cells outside. The conveyor, step, task and portal cases likewise sit just past an end
// of their range. In the "Second" cases the later object wins and the earlier one must leave the
// clip as well as its grid slot.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectFaultTest,
    ::testing::Values(
        ObjectCase{"LeftOfTheBoard", {{"cage_11", -1, 2}}, "outside the 5 x 5 board (cell -1, 2)",
                   [](const GameKernel& k) { EXPECT_EQ(nodesOfKind(k, "Cage"), 0); }},
        ObjectCase{"RightOfTheBoard", {{"7", 5, 0}}, "outside the 5 x 5 board (cell 5, 0)", [](const GameKernel&) {}},
        ObjectCase{"AboveTheBoard", {{"-3", 0, 5}}, "outside the 5 x 5 board (cell 0, 5)",
                   [](const GameKernel& k) {
                       // Row 4 is the nearest real row; a hole at y 5 must not be moved down into
                       // it.
                       for (int x = 0; x < 5; ++x) {
                           EXPECT_EQ(k.cellTypes[x][4], 0);
                       }
                   }},
        ObjectCase{"ConveyorZero", {{"move_0_3", 1, 1}}, "conveyor 0 is outside 1..20",
                   [](const GameKernel& k) { EXPECT_EQ(k.conveyorSteps[1][1], 0); EXPECT_EQ(k.conveyorCount, 0); }},
        ObjectCase{"Conveyor21", {{"move_21_3", 1, 1}}, "conveyor 21 is outside 1..20",
                   [](const GameKernel& k) { EXPECT_EQ(k.conveyorCount, 0); }},
        ObjectCase{"ConveyorStep82", {{"move_1_82", 1, 1}}, "conveyor step 82 is outside 1..81",
                   [](const GameKernel& k) { EXPECT_EQ(k.conveyorLengths[0], 0); EXPECT_EQ(k.conveyorCount, 0); }},
        ObjectCase{"ConveyorStepZero", {{"move_2_0", 1, 1}}, "conveyor step 0 is outside 1..81",
                   [](const GameKernel& k) { EXPECT_EQ(k.conveyorCount, 0); }},
        ObjectCase{"Task21", {{"task_11_21", 2, 2}}, "task 21 is outside 1..20",
                   [](const GameKernel& k) { EXPECT_EQ(k.taskNumbers[2][2], 0); EXPECT_EQ(k.taskImages[2][2], 0); }},
        ObjectCase{"TaskZero", {{"task_11_0", 2, 2}}, "task 0 is outside 1..20", [](const GameKernel&) {}},
        ObjectCase{"PortalExit20", {{"tp_up_20", 2, 2}}, "portal 20 is outside 1..19",
                   [](const GameKernel& k) { EXPECT_EQ(k.portalExits[2][2], 0); }},
        ObjectCase{"PortalEntry20", {{"tp_down_20", 2, 2}}, "portal 20 is outside 1..19",
                   [](const GameKernel& k) {
                       // (-1, -1) marks an unused entry. All are checked, so number 20 can not
                       // have been stored under another portal.
                       for (const engine::Vec2& p : k.portalEntries) {
                           EXPECT_EQ(p, engine::Vec2(-1, -1));
                       }
                   }},
        ObjectCase{"PortalEntryZero", {{"tp_down_0", 2, 2}}, "portal 0 is outside 1..19",
                   [](const GameKernel& k) { EXPECT_EQ(k.portalEntries[0], engine::Vec2(-1, -1)); }},
        ObjectCase{"TutorialStep9", {{"grade_9_1", 2, 2}}, "tutorial step 9 is outside 0..8",
                   [](const GameKernel& k) {
                       for (int s = 0; s < kGuideSteps; ++s) {
                           EXPECT_EQ(k.guideValues[2][2][s], 0);
                       }
                   }},
        ObjectCase{"SpecialOutOfRange", {{"27", 3, 3}}, "special 7 is not a special",
                   [](const GameKernel& k) {
                       // "27" is read as type 2 with special 7. Only the special is dropped; the
                       // piece itself stays.
                       ASSERT_NE(k.boxes[3][3], nullptr);
                       EXPECT_EQ(k.boxes[3][3]->type, 2);
                       EXPECT_EQ(k.boxes[3][3]->special, SPECIAL_NONE);
                   }},
        ObjectCase{"SpawnSpec50", {{"only_50", 3, 3}, {"only_100", 2, 3}, {"only_101", 1, 3}, {"only_-1", 0, 3}},
                   "spawn spec 50 names no piece",
                   [](const GameKernel& k) {
                       // 0 means no spec. 50 and 100 are dropped, while 101 and -1 are valid and
                       // stored as written.
                       EXPECT_EQ(k.spawnSpecs[3][3], 0);
                       EXPECT_EQ(k.spawnSpecs[2][3], 0);
                       EXPECT_EQ(k.spawnSpecs[1][3], 101);
                       EXPECT_EQ(k.spawnSpecs[0][3], -1);
                   }},
        ObjectCase{"SecondPiece", {{"3", 1, 1}, {"5", 1, 1}}, "a second piece \"5\" at (1, 1) replaces the first",
                   [](const GameKernel& k) {
                       ASSERT_NE(k.boxes[1][1], nullptr);
                       EXPECT_EQ(k.boxes[1][1]->type, 5);
                       EXPECT_EQ(piecesOnClipAt(k, 1, 1), 1);
                   }},
        ObjectCase{"SecondFloor", {{"floor_12", 1, 1}, {"floor_23", 1, 1}}, "a second floor",
                   [](const GameKernel& k) {
                       ASSERT_NE(k.floors[1][1], nullptr);
                       EXPECT_EQ(k.floors[1][1]->kind, 2);
                       EXPECT_EQ(nodesOfKind(k, "Floor"), 1);
                   }},
        ObjectCase{"SecondObstacle", {{"obstacle_12", 1, 1}, {"bottle_3", 1, 1}}, "a second obstacle",
                   [](const GameKernel& k) {
                       // Bottles and other obstacles share one slot per cell, so a bottle replaces
                       // an obstacle of a different kind.
                       ASSERT_NE(k.obstacles[1][1], nullptr);
                       EXPECT_EQ(k.obstacles[1][1]->kind, OBSTACLE_BOTTLE);
                       EXPECT_EQ(nodesOfKind(k, "Obstacle"), 1);
                   }},
        ObjectCase{"SecondCage", {{"cage_11", 1, 1}, {"cage_13", 1, 1}}, "a second cage",
                   [](const GameKernel& k) {
                       ASSERT_NE(k.cages[1][1], nullptr);
                       EXPECT_EQ(k.cages[1][1]->level, 3);
                       EXPECT_EQ(nodesOfKind(k, "Cage"), 1);
                   }},
        ObjectCase{"SecondBubble", {{"paopao_2", 1, 1}, {"paopao_4", 1, 1}}, "a second bubble",
                   [](const GameKernel& k) {
                       ASSERT_NE(k.bubbles[1][1], nullptr);
                       EXPECT_EQ(k.bubbles[1][1]->level, 4);
                       EXPECT_EQ(nodesOfKind(k, "PaoPao"), 1);
                   }},
        ObjectCase{"SecondDuelTile", {{"pk_1", 1, 1}, {"pk_2", 1, 1}}, "a second duel tile",
                   [](const GameKernel& k) {
                       ASSERT_NE(k.duelTiles[1][1], nullptr);
                       // pk_2 counts for the opponent and its tile is named "pk1". Replacing the
                       // pk_1 tile must also take back the cell it had counted for the player,
                       // hence 0 and 1.
                       EXPECT_EQ(k.duelTiles[1][1]->getName(), "pk1");
                       EXPECT_EQ(k.playerCells, 0);
                       EXPECT_EQ(k.opponentCells, 1);
                       EXPECT_EQ(k.boardClip->getChildByName("pk2"), nullptr);
                   }},
        ObjectCase{"SecondBubbleMachine", {{"pp_bg", 1, 1}, {"pp_bg", 1, 1}}, "a second bubble machine",
                   [](const GameKernel& k) {
                       // Both machines would have the same name, and a lookup by name returns just
                       // one node, so the children are counted.
                       int n = 0;
                       for (const engine::Node* child : k.boardClip->getChildren()) {
                           n += child->getName() == "pp_bg_1_1";
                       }
                       EXPECT_EQ(n, 1);
                   }},
        ObjectCase{"PieceOnAHole", {{"4", 2, 2}, {"-1", 2, 2}}, "is not on the board but holds a piece",
                   [](const GameKernel& k) {
                       EXPECT_EQ(k.boxes[2][2], nullptr);
                       EXPECT_EQ(piecesOnClipAt(k, 2, 2), 0);
                   }},
        ObjectCase{"OwnedHole", {{"pk_1", 2, 2}, {"pk_2", 1, 1}, {"-1", 2, 2}}, "is not on the board but is owned",
                   [](const GameKernel& k) {
                       EXPECT_EQ(k.duelTiles[2][2], nullptr);
                       EXPECT_EQ(k.playerCells, 0) << "a hole counts for nobody";
                       EXPECT_EQ(k.opponentCells, 1);
                   }},
        ObjectCase{"BubbleMachineOnAHole", {{"pp_bg", 2, 2}, {"-1", 2, 2}},
                   "is not on the board but holds a bubble machine",
                   [](const GameKernel& k) {
                       // -1 means there is no machine on the cell; a cell with a machine holds a
                       // count from 0 up.
                       EXPECT_EQ(k.bubbleMachineCounters[2][2], -1);
                       EXPECT_EQ(k.boardClip->getChildByName("pp_bg_2_2"), nullptr);
                   }},
        ObjectCase{"ZeroAfterPiece", {{"4", 2, 2}, {"0", 2, 2}}, "empties a cell that holds a piece",
                   [](const GameKernel& k) {
                       EXPECT_EQ(k.boxes[2][2], nullptr);
                       EXPECT_EQ(piecesOnClipAt(k, 2, 2), 0);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the record ----

TEST_F(LoadFaultTest, RecordWithMoreThanFourTargetsKeepsFour)
{
    plainRecord(kLevel);
    TargetUtils& r = record(kLevel);
    r.conditionNumber = 6;
    // Types and counts both rise by one per entry, so the loop below also proves that the first
    // four are kept in their order.
    r.condition = {{11, 1}, {12, 2}, {13, 3}, {14, 4}, {15, 5}, {16, 6}};
    files.writeMap(kLevel, 5, 5, {});
    platform::LogCapture cap;
    GameKernel* k = files.start(kLevel);
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(cap.contains("level 9 names 6 targets, the board keeps 4"));
    EXPECT_EQ(k->targetCount, 4);
    for (int i = 0; i < kMaxTargets; ++i) {
        EXPECT_EQ(k->targets[i].type, 11 + i);
        EXPECT_EQ(k->targets[i].count, 1 + i);
    }
}

TEST_F(LoadFaultTest, RecordWithFewerTargetsThanItCountsLeavesTheRestEmpty)
{
    plainRecord(kLevel);
    TargetUtils& r = record(kLevel);
    r.conditionNumber = 3;
    // One entry although three are counted: the missing two must read as zeros, not as memory past
    // the end of the list.
    r.condition = {{21, 7}};
    files.writeMap(kLevel, 5, 5, {});
    GameKernel* k = files.start(kLevel);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->targets[0].type, 21);
    for (int i = 1; i < kMaxTargets; ++i) {
        EXPECT_EQ(k->targets[i].type, 0);
        EXPECT_EQ(k->targets[i].count, 0);
    }
}

TEST_F(LoadFaultTest, EasingThatEmptiesTheMixFallsBackToSixColours)
{
    plainRecord(kLevel);
    TargetUtils& r = record(kLevel);
    std::fill(r.show, r.show + 10, 0);
    // Colour 3 is the whole mix. Its weight is not 0, so the record itself passes as playable and
    // the mix only becomes empty during the start.
    r.show[2] = 5;
    r.condition = {{21, 3}};
    engine::PlayerStore::getInstance().setIntegerForKey("failTimes", 2);
    files.writeMap(kLevel, 5, 5, {});
    platform::LogCapture cap;
    ASSERT_NE(files.start(kLevel), nullptr);
    EXPECT_EQ(cap.count("spawn weights are all 0"), 1u);
    // The record gave this colour weight 5; a 1 shows that the fallback mix is in use.
    EXPECT_EQ(GameKernel::ProbType[2], 1);
}

TEST(GameKernelTargets, StartZeroed)
{
    engine::RefPtr<GameKernel> k(new GameKernel);
    k->release(); // the RefPtr holds the only reference
    // No level has been started on this kernel, so the zeros have to come from its construction.
    for (const CollectTarget& t : k->targets) {
        EXPECT_EQ(t.type, 0);
        EXPECT_EQ(t.count, 0);
    }
    EXPECT_EQ(k->targetCount, 0);
}

// ---- the first fill always ends ----

TEST_F(LoadFaultTest, FirstFillWithOneColourStopsRerollingAndSaysSo)
{
    plainRecord(kLevel);
    TargetUtils& r = record(kLevel);
    std::fill(r.show, r.show + 10, 0);
    r.show[0] = 1; // every draw is colour 1: each cell from the third on matches
    // With one colour, cells (0, 0) and (1, 0) have no line to complete, but (2, 0) has two equal
    // neighbours on its left and no draw can help.
    files.writeMap(kLevel, 3, 3, {});
    platform::LogCapture cap;
    GameKernel* k = files.start(kLevel);
    ASSERT_NE(k, nullptr);
    // The kept match proves that the fill gave up rerolling; the loop after it proves that no cell
    // was left empty on the way.
    ASSERT_TRUE(k->matchItem(2, 0, false)) << "three of one colour in the bottom row";
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 3; ++y) {
            ASSERT_NE(k->boxes[x][y], nullptr);
            EXPECT_EQ(k->boxes[x][y]->getParent(), k->boardClip);
        }
    }
    EXPECT_GE(cap.count("after 300 draws, kept the last"), 1u);
    EXPECT_TRUE(cap.contains("cell (2, 0) after 300 draws")) << "the first cell that can not avoid a line";
}

} // namespace
