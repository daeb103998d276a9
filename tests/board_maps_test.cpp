// The level pack as shipped: every map of levels 1..600 reads cleanly, lies on
// its board, gives each cell's slot at most one object, pairs its portals and
// keeps its spawn specs in range; every catalogue record has moves and targets
// that its map can pay; belts, big obstacles, dye cells and duel goals are
// sound; the hand-made levels together show every object form, every target
// family, every board feature and after-cascade action, and one duel.
#include "app/TargetUtils.h"
#include "engine/assets/FileUtils.h"
#include "engine/readers/TMXMap.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Levels are numbered from 1, so level n sits at index n - 1 both in the vector loadAll returns
// and in the records from TargetUtils::getLevels.
constexpr int kLevels = 600;
constexpr int kHandMade = 24;
constexpr int kHandMadeDuel = 24;
constexpr int kCell = 78;
// Two numeric forms plus the 24 keywords. formOf walks the keyword array up to kForms - 2, so this
// count and the array must change together, and a new keyword in the middle shifts the form
// numbers used in the switches below.
constexpr int kForms = 26;

// Name tests in the loader's order; the first that fits gives the form
// (1 "0", 2 a number, 3.. these keywords).
const char* const kKeywords[] = {"floor_", "obstacle_", "cage_", "move_",    "task_",        "pk_",
                                 "grade_", "tp_up_",    "tp_down_", "bigobj_", "luobo_",      "sugar_bg",
                                 "paopao_", "ranse_",   "sugar_box", "popcorn_", "sugar_bottle", "bottle_",
                                 "gift_box_", "pp_bg",  "only_",    "nut_",     "milk_",       "jelly_"};

// Reads the number that starts at pos and stops at the first character that is no digit:
// "floor_12" from 6 gives 12. A name that ends before pos, or has no digits there, gives 0, so
// callers can not tell a missing number from a written zero.
int numberFrom(const std::string& name, size_t pos)
{
    return pos < name.size() ? std::atoi(name.c_str() + pos) : 0;
}

// Returns 0 for a name that fits no form; loadLevel reports such a name as a failure.
int formOf(const std::string& name)
{
    // "0" needs its own test because atoi also returns 0 for a name that starts with letters.
    if (name == "0") {
        return 1;
    }
    if (std::atoi(name.c_str()) != 0) {
        return 2;
    }
    for (int i = 0; i < kForms - 2; ++i) {
        // The keyword may stand anywhere in the name, so the array order decides: "sugar_bottle_1"
        // also contains "bottle_" and gets form 19 rather than 20 only because "sugar_bottle"
        // comes first.
        if (name.find(kKeywords[i]) != std::string::npos) {
            return 3 + i;
        }
    }
    return 0;
}

// The grid an object writes on its cell; objects of different slots stack
// (a floor under a piece under a cage), two of one slot would replace each other.
std::string slotOf(const std::string& name)
{
    // The value matters to form 2 alone, where a negative number marks a hole, wall or opening and
    // not a piece.
    int v = std::atoi(name.c_str());
    switch (formOf(name)) {
    case 1: return "piece";
    case 2: return v < 0 ? "cell" : "piece";
    case 3: return "floor";
    // These seven forms share one slot, so any two of them on the same cell count as a clash.
    case 4: case 13: case 18: case 19: case 20: case 21: case 25: return "obstacle";
    case 5: return "cage";
    case 6: return "conveyor";
    case 7: return "task";
    case 8: return "duel";
    // The character after "grade_" becomes part of the slot, so objects with different digits
    // there may share a cell while two with the same digit may not.
    case 9: return "guide" + name.substr(6, 1);
    case 10: return "portal exit";
    case 11: return "portal entry";
    case 12: return "big obstacle";
    case 14: return "sugar background";
    case 15: return "bubble";
    case 16: return "dye";
    case 17: case 24: case 26: return "piece";
    case 22: return "bubble machine";
    case 23: return "spawn";
    default: return "";
    }
}

// Position in board cells, not map units: column 0 is at the left and row 0 at the bottom, with
// the map's border already taken off. The name stays as written, since its numbers are parsed
// again wherever they are needed.
struct MapObject {
    int x, y;
    std::string name;
};

struct Level {
    int cols = 0, rows = 0;
    int playable = 0; // cells that are no hole, wall or opening
    std::vector<MapObject> objects;
    int count(int form, int code = -1) const; // objects of a form (whose number, when given, fits code)
};

// The target family a code belongs to, as the catalogue's families are named.
int familyOf(int code)
{
    // Codes 61 to 84 are families of their own, the others fall back to their ten: 47 gives 40 and
    // 19 gives 10, but 62 stays 62.
    return (code >= 61 && code <= 84) ? code : code / 10 * 10;
}

// The targets the board credits (not the 50s, 81 or 83).
bool creditedByTheBoard(int code)
{
    return !(code >= 50 && code <= 59) && code != 81 && code != 83;
}

// Loads map N; returns false (with a failure) when it is unusable.
bool loadLevel(int n, Level& out)
{
    SCOPED_TRACE("map " + std::to_string(n));
    // The capture must exist before the map is read, because any line logged during the read
    // counts as a failure.
    platform::LogCapture cap;
    engine::TMXMapInfo map = engine::TMXMapInfo::fromFile("map/map" + std::to_string(n) + ".tmx");
    EXPECT_TRUE(cap.lines().empty()) << testing::PrintToString(cap.lines());
    // The EXPECT checks only record a failure and go on; this return and the one for a missing
    // layer or group stop early because the code after them needs the data. The level then keeps
    // an empty object list and a playable count of 0.
    if (!map.isValid()) {
        ADD_FAILURE() << "map does not load";
        return false;
    }
    int w = static_cast<int>(map.getMapSize().width), h = static_cast<int>(map.getMapSize().height);
    // The map carries a border one tile wide on each side, so a map of 11 x 13 tiles holds a board
    // of 9 x 11 cells.
    out.cols = w - 2;
    out.rows = h - 2;
    EXPECT_GE(out.cols, 3);
    EXPECT_LE(out.cols, 9);
    EXPECT_GE(out.rows, 3);
    EXPECT_LE(out.rows, 11);
    EXPECT_EQ(map.getTileSize().width, kCell);
    EXPECT_EQ(map.getTileSize().height, kCell);
    EXPECT_EQ(map.getTilesets().size(), 1u);
    if (!map.getTilesets().empty()) {
        EXPECT_EQ(map.getTilesets()[0].image, "map/board_tiles.png");
    }
    const engine::TMXLayerInfo* bg = map.getLayer("bg");
    const engine::TMXObjectGroup* group = map.getObjectGroup("obj");
    if (!bg || !group) {
        ADD_FAILURE() << "no \"bg\" layer or no \"obj\" group";
        return false;
    }
    std::set<std::pair<int, int>> solid; // cells that are no playable cell
    for (const engine::Value& v : group->getObjects()) {
        const engine::ValueMap& o = v.asValueMap();
        float x = engine::valueAt(o, "x").asFloat(), y = engine::valueAt(o, "y").asFloat();
        std::string name = engine::valueAt(o, "name").asString();
        SCOPED_TRACE("object \"" + name + "\" at " + std::to_string(x) + ", " + std::to_string(y));
        EXPECT_EQ(engine::valueAt(o, "width").asFloat(), kCell);
        EXPECT_EQ(engine::valueAt(o, "height").asFloat(), kCell);
        // Whole multiples of the cell size make the integer division below exact; an object off
        // the grid would otherwise be rounded onto some cell unnoticed.
        EXPECT_EQ(std::fmod(x, kCell), 0.0f);
        EXPECT_EQ(std::fmod(y, kCell), 0.0f);
        // Subtracting 1 takes off the border: x = 78 is column 0 and x = 702 is column 8, while x
        // = 0 lies in the border, becomes -1 and fails the range check.
        MapObject obj{static_cast<int>(x) / kCell - 1, static_cast<int>(y) / kCell - 1, name};
        EXPECT_TRUE(obj.x >= 0 && obj.x < out.cols && obj.y >= 0 && obj.y < out.rows) << "outside the board";
        EXPECT_NE(formOf(name), 0) << "a name the loader ignores";
        // The set holds a cell once even if two such objects lie on it, so the playable count
        // below does not drop twice.
        if (formOf(name) == 2 && std::atoi(name.c_str()) < 0) {
            solid.insert({obj.x, obj.y});
        }
        out.objects.push_back(std::move(obj));
    }
    out.playable = out.cols * out.rows - static_cast<int>(solid.size());
    // The background draws the board's cells and nothing else.
    for (int ty = 0; ty < h; ++ty) {
        for (int tx = 0; tx < w; ++tx) {
            // Tile rows run from the top and board rows from the bottom. With h = 13, tile row 1
            // is board row 10 and tile row 11 is board row 0; tile rows 0 and 12 give 11 and -1,
            // which fall outside as border.
            int x = tx - 1, y = h - 2 - ty;
            bool cell = x >= 0 && x < out.cols && y >= 0 && y < out.rows && !solid.count({x, y});
            EXPECT_EQ(bg->getGidAt(tx, ty), cell ? 1u : 2u) << "tile " << tx << ", " << ty;
        }
    }
    return true;
}

int Level::count(int form, int code) const
{
    int n = 0;
    for (const MapObject& o : objects) {
        if (formOf(o.name) != form) {
            continue;
        }
        // A negative code selects case 0, which counts the form whatever its number. Forms without
        // a rule here reach the default and are counted the same way, even when a code is given.
        switch (code < 0 ? 0 : form) {
        case 0: ++n; break;
        // The comparison adds 1 or 0. Target 31 looks for a tens digit of 1, so "floor_12" counts
        // and "floor_21" does not.
        case 3: n += numberFrom(o.name, 6) / 10 == code - 30; break;          // floor kind
        case 4: n += numberFrom(o.name, 9) / 10 == code - 40; break;          // obstacle type
        // Only the two characters after "task_" are read, so anything that follows them in the
        // name has no effect; "31" there belongs to target 53.
        case 7: n += std::atoi(o.name.substr(5, 2).c_str()) / 10 == code - 50; break; // picture
        case 13: n += numberFrom(o.name, 6) / 10 == (code == 61 ? 1 : 2); break; // kala / milk
        // The group is one character and not a tens digit: "gift_box_3" counts for target 93. The
        // size test keeps a name that ends after "gift_box_" from being indexed past its last
        // character.
        case 21: n += o.name.size() > 9 && o.name[9] - '0' == code - 90; break; // gift group
        default: ++n;
        }
    }
    return n;
}

// Points the process-wide asset root at the source tree for the length of one test. The old root
// is saved first and put back at the end, so that tests of other suites find the root they had.
class BoardMapsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = engine::FileUtils::getInstance().getAssetRoot();
        engine::FileUtils::getInstance().setAssetRoot(PRALINOR_SOURCE_DIR "/assets");
        // Comes after the root is switched, so that catalogue state from an earlier test does not
        // outlive the change of folder.
        TargetUtils::destroy();
    }
    void TearDown() override
    {
        platform::setLogQuiet(true);
        TargetUtils::destroy();
        platform::setLogQuiet(false);
        engine::FileUtils::getInstance().setAssetRoot(m_root);
    }
    // The result of loadLevel is ignored on purpose of the size: the vector has an entry for each
    // level even when a map fails, so indexes stay valid and one bad map does not hide the rest.
    std::vector<Level> loadAll()
    {
        std::vector<Level> levels(kLevels);
        for (int n = 1; n <= kLevels; ++n) {
            loadLevel(n, levels[n - 1]);
        }
        return levels;
    }

private:
    std::string m_root;
};

TEST_F(BoardMapsTest, EveryMapLoadsCleanlyWithOneObjectPerSlot)
{
    std::vector<Level> levels = loadAll();
    for (int n = 1; n <= kLevels; ++n) {
        SCOPED_TRACE("map " + std::to_string(n));
        const Level& level = levels[n - 1];
        std::map<std::pair<int, int>, std::set<std::string>> slots;
        std::map<int, int> exits, entries;
        std::set<std::pair<int, int>> openings; // spawn openings: the cell below spawns
        // Openings are gathered in a pass of their own because a spawn spec may come before its
        // opening in the object list.
        for (const MapObject& o : level.objects) {
            if (o.name == "-2") {
                openings.insert({o.x, o.y});
            }
        }
        for (const MapObject& o : level.objects) {
            std::string slot = slotOf(o.name);
            std::set<std::string>& here = slots[{o.x, o.y}];
            EXPECT_TRUE(here.insert(slot).second) << "second \"" << slot << "\" at " << o.x << ", " << o.y;
            int form = formOf(o.name);
            if (form == 10 || form == 11) {
                int number = numberFrom(o.name, form == 10 ? 6 : 8);
                EXPECT_TRUE(number >= 1 && number <= 19) << o.name;
                ++(form == 10 ? exits : entries)[number];
            }
            if (form == 23) {
                int spec = numberFrom(o.name, 5);
                // A spec of 0, which is also what a missing number reads as, is rejected, and so
                // are 11 to 100.
                EXPECT_TRUE(spec < 0 || (spec >= 1 && spec <= 10) || spec > 100) << o.name;
                // Pieces enter in the top row or directly under an opening, so a spec on another
                // cell would have no effect.
                bool spawnCell = o.y == level.rows - 1 || openings.count({o.x, o.y + 1}) > 0;
                EXPECT_TRUE(spawnCell) << o.name << " spawns nothing";
            }
            if (form == 2) {
                int v = std::atoi(o.name.c_str());
                // For numbers from 11 to 89 the last digit may be at most 4: 34 passes and 45
                // fails.
                EXPECT_FALSE(v >= 11 && v <= 89 && v % 10 > 4) << o.name;
            }
        }
        for (const auto& [cell, here] : slots) {
            // Holes, walls and openings carry nothing but a belt step; an obstacle stands alone on its cell.
            if (here.count("cell")) {
                // Leaving out the belt, the only slot left must be "cell" itself: "cell" with
                // "conveyor" gives 2 - 1 = 1, and one more object gives 2 and fails.
                EXPECT_EQ(here.size() - here.count("conveyor"), 1u) << "at " << cell.first << ", " << cell.second;
            }
            if (here.count("obstacle")) {
                // Only pieces, cages and bubbles are ruled out here; a floor or a belt step on the
                // obstacle's cell passes.
                EXPECT_FALSE(here.count("piece") || here.count("cage") || here.count("bubble"))
                    << "at " << cell.first << ", " << cell.second;
            }
        }
        // Must run before the loop, since entries[number] inserts a 0 for a missing number and
        // would change the size. Exit 3 with entry 4 passes this line as 1 and 1, then fails below
        // because entries[3] is 0.
        EXPECT_EQ(exits.size(), entries.size());
        for (const auto& [number, uses] : exits) {
            EXPECT_EQ(uses, 1) << "portal exit " << number;
            EXPECT_EQ(entries[number], 1) << "portal " << number << " has no single entry";
        }
    }
}

TEST_F(BoardMapsTest, EveryRecordHasMovesAndTargetsItsMapCanPay)
{
    std::vector<Level> levels = loadAll();
    // Opened after the maps are loaded, so that the lines checked here come from the catalogue
    // alone.
    platform::LogCapture cap;
    TargetUtils** records = TargetUtils::getLevels();
    EXPECT_TRUE(cap.lines().empty()) << testing::PrintToString(cap.lines());
    for (int n = 1; n <= kLevels; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        const TargetUtils& r = *records[n - 1];
        const Level& map = levels[n - 1];
        EXPECT_GT(r.move, 0);
        // In a duel record the fields change meaning: move is the number of cells to reach and
        // conditionNumber the strength of the opponent. There are no targets to check, hence the
        // continue.
        if (r.mode == 2) {
            EXPECT_TRUE(n > kHandMade || n == kHandMadeDuel) << "a duel among the hand-made levels";
            EXPECT_EQ(n % 25, 24) << "duels are the levels before every 25th";
            EXPECT_TRUE(r.condition.empty());
            EXPECT_GE(map.count(8), 2) << "a duel starts with owned cells";
            EXPECT_GE(r.move, 1) << "a duel's goal";
            EXPECT_LE(r.move, map.playable) << "a duel's goal above its playable cells";
            EXPECT_TRUE(r.conditionNumber >= 1 && r.conditionNumber <= 3) << "the opponent's strength";
            continue;
        }
        // An assertion and not an expectation: with an unknown mode the fields below have no known
        // meaning, so the whole test ends here.
        ASSERT_EQ(r.mode, 1);
        EXPECT_GE(r.conditionNumber, 1);
        EXPECT_LE(r.conditionNumber, 4);
        EXPECT_EQ(static_cast<int>(r.condition.size()), r.conditionNumber);
        for (const CollectTarget& t : r.condition) {
            SCOPED_TRACE("target " + std::to_string(t.type) + ":" + std::to_string(t.count));
            EXPECT_GT(t.count, 0);
            EXPECT_TRUE(isCountableTarget(t.type));
            if (n > kHandMade) {
                EXPECT_TRUE(creditedByTheBoard(t.type)) << "a generated level names a target the board does not credit";
            }
            int code = t.type;
            // Either a count of objects on the map or, where a source can go on supplying, t.count
            // itself to mean enough. A code that no branch below handles keeps 0 and fails, as
            // t.count is above 0.
            int holds = 0; // what on the map (or in its refills) the target counts
            if (code >= 11 && code <= 18) {
                // Codes 11 to 18 map to show[0] to show[7], so target 14 needs show[3] above 0.
                holds = r.show[code - 11] > 0 ? t.count : 0;
            } else if (code == 19) {
                holds = r.show[8] > 0 || map.count(17) > 0 ? t.count : 0;
            } else if (code == 21) {
                // Only the last two digits count, so a value of 100 supplies nothing and 105 does.
                int spawned = r.show[9] % 100;
                for (const MapObject& o : map.objects) {
                    int v = std::atoi(o.name.c_str());
                    holds += formOf(o.name) == 2 && v >= 101 && v <= 109;
                    spawned += formOf(o.name) == 23 && numberFrom(o.name, 5) > 100;
                    spawned += formOf(o.name) == 16 && numberFrom(o.name, 6) == 10; // the haystack dye
                }
                // Any source lifts the limit. Without one only the placed pieces count, so five of
                // them pay a target of 5 but not of 6.
                holds = spawned ? t.count : holds;
            } else if (code >= 30 && code <= 39) {
                bool jam = code == 31 && r.show[8] > 0;
                for (const MapObject& o : map.objects) {
                    jam = jam || (code == 31 && o.name == "9");
                    jam = jam || (code == 31 && formOf(o.name) == 20 && numberFrom(o.name, 7) % 10 == 9); // jam bottle
                }
                // Target 31 is without limit when one of the three jam sources exists; the other
                // floor targets, and 31 without jam, are bounded by the floor objects of that
                // kind.
                holds = jam ? t.count : map.count(3, code);
            } else if (code >= 40 && code <= 49) {
                holds = map.count(4, code);
            } else if (code >= 50 && code <= 59) {
                holds = map.count(7, code);
            } else if (code == 61 || code == 62) {
                // The sum is formed before the comparison, so for code 62 an object of form 25 is
                // enough even with no fitting object of form 13.
                holds = map.count(13, code) + (code == 62 ? map.count(25) : 0) > 0 ? t.count : 0;
            } else if (code == 70) {
                holds = map.count(17) > 0 || r.sugar > 0 ? t.count : 0;
            } else if (code == 81) {
                holds = map.count(18) > 0 ? t.count : 0;
            } else if (code == 82) {
                // Nothing on the map bounds this target, so it is held to two per move: 20 moves
                // allow up to 40.
                holds = t.count <= 2 * r.move ? t.count : 0;
            } else if (code == 83) {
                // Four objects make one big obstacle, so 8 of them pay a target of 2.
                holds = map.count(12) / 4;
            } else if (code == 84) {
                holds = map.count(26);
            } else if (code >= 90 && code <= 99) {
                holds = map.count(21, code);
            }
            EXPECT_GE(holds, t.count) << "the map can not pay this target";
            if (code < 20) {
                EXPECT_LE(t.count, 2 * r.move);
            }
        }
    }
}

TEST_F(BoardMapsTest, HandMadeLevelsShowEveryFormAndFamily)
{
    std::set<int> forms, families;
    TargetUtils** records = TargetUtils::getLevels();
    for (int n = 1; n <= kHandMade; ++n) {
        Level level;
        ASSERT_TRUE(loadLevel(n, level));
        for (const MapObject& o : level.objects) {
            forms.insert(formOf(o.name));
        }
        for (const CollectTarget& t : records[n - 1]->condition) {
            families.insert(familyOf(t.type));
        }
    }
    std::set<int> all;
    for (int f = 1; f <= kForms; ++f) {
        all.insert(f);
    }
    // Equality works both ways: a form missing from the hand-made levels fails, and so does a 0
    // from a name that fits no form. The families below are compared the same way, so a new family
    // has to be added to that list.
    EXPECT_EQ(forms, all);
    EXPECT_EQ(families, (std::set<int>{10, 20, 30, 40, 50, 61, 62, 70, 81, 82, 83, 84, 90}));
}

// Belt steps by path (path -> step -> cell), big-obstacle cells by number.
using Cell = std::pair<int, int>;
std::map<int, std::map<int, Cell>> beltsOf(const Level& level)
{
    std::map<int, std::map<int, Cell>> belts;
    for (const MapObject& o : level.objects) {
        if (formOf(o.name) == 6) {
            // The last underscore separates path from step: in "move_2_13" it is at 6, so the path
            // is the one character from 5, giving 2, and the step is 13.
            size_t last = o.name.rfind('_');
            int path = std::atoi(o.name.substr(5, last - 5).c_str());
            int step = numberFrom(o.name, last + 1);
            // A repeated step keeps its first cell and is reported. The inner map is sorted by
            // step, which lets callers take its first and last entries as the ends of the belt.
            EXPECT_TRUE(belts[path].emplace(step, Cell{o.x, o.y}).second) << o.name << " twice";
        }
    }
    return belts;
}

std::map<int, std::set<Cell>> bigObstaclesOf(const Level& level)
{
    std::map<int, std::set<Cell>> blocks;
    for (const MapObject& o : level.objects) {
        if (formOf(o.name) == 12) {
            // The number is the two characters after "bigobj_". Objects with the same number form
            // one obstacle, and the set drops a repeated cell, so a size of 4 means four different
            // cells.
            blocks[std::atoi(o.name.substr(7, 2).c_str())].insert({o.x, o.y});
        }
    }
    return blocks;
}

// What the loader would drop or log: a belt with a missing step, a cell on two
// belts, a belt through a big obstacle, a big obstacle that is not one 2 x 2
// block, a dye value outside 1-14.
TEST_F(BoardMapsTest, BeltsBigObstaclesAndDyeCellsAreSound)
{
    std::vector<Level> levels = loadAll();
    for (int n = 1; n <= kLevels; ++n) {
        SCOPED_TRACE("map " + std::to_string(n));
        const Level& level = levels[n - 1];
        std::set<Cell> bigCells;
        for (const auto& [id, cells] : bigObstaclesOf(level)) {
            ASSERT_EQ(cells.size(), 4u) << "big obstacle " << id;
            // Pairs sort by column and then by row, so the first cell of a 2 x 2 block is its
            // lower left one. From (3, 4) the others must be (3, 5), (4, 4) and (4, 5).
            Cell low = *cells.begin();
            EXPECT_EQ(cells, (std::set<Cell>{low, {low.first, low.second + 1}, {low.first + 1, low.second},
                                             {low.first + 1, low.second + 1}}))
                << "big obstacle " << id << " is not one 2 x 2 block";
            bigCells.insert(cells.begin(), cells.end());
        }
        std::map<Cell, int> onBelt;
        for (const auto& [path, steps] : beltsOf(level)) {
            // With steps numbered from 1, the highest step equals their count only when none is
            // missing: steps 1, 2 and 4 give 4 against 3.
            EXPECT_EQ(steps.rbegin()->first, static_cast<int>(steps.size())) << "belt " << path << " misses a step";
            for (const auto& [step, cell] : steps) {
                // The map is keyed by cell, so this also fails when one belt crosses the same cell
                // twice.
                EXPECT_TRUE(onBelt.emplace(cell, path).second) << "belt " << path << " step " << step << " on a second belt";
                EXPECT_FALSE(bigCells.count(cell)) << "belt " << path << " through a big obstacle";
            }
        }
        for (const MapObject& o : level.objects) {
            if (formOf(o.name) == 16) {
                int v = numberFrom(o.name, 6);
                EXPECT_TRUE(v >= 1 && v <= 14) << o.name;
            }
        }
    }
}

// Forms that show a feature or an action wherever they stand.
const std::map<int, std::string> kShownByForm = {
    {14, "sugar background"}, {18, "popcorn machine"}, {19, "sugar bottle"}, {22, "bubble machine"}};

TEST_F(BoardMapsTest, HandMadeLevelsShowEveryFeatureAndAction)
{
    TargetUtils** records = TargetUtils::getLevels();
    std::set<std::string> shown;
    std::vector<int> duels;
    for (int n = 1; n <= kHandMade; ++n) {
        Level level;
        ASSERT_TRUE(loadLevel(n, level));
        std::set<Cell> holes, linked, floors, portalsIn, portalsOut;
        std::set<int> dyes, bottles, bigTens;
        int bigCount = 0;
        for (const MapObject& o : level.objects) {
            int form = formOf(o.name);
            Cell c{o.x, o.y};
            if (form == 2 && std::atoi(o.name.c_str()) < 0) {
                holes.insert(c);
            }
            if (form == 3) {
                floors.insert(c);
            }
            // The tens digit is the obstacle type, so "obstacle_61" is of type 6, the linked one.
            if (form == 4 && numberFrom(o.name, 9) / 10 == 6) {
                linked.insert(c);
            }
            if (form == 10) {
                portalsIn.insert(c);
            }
            if (form == 11) {
                portalsOut.insert(c);
            }
            if (kShownByForm.count(form)) {
                shown.insert(kShownByForm.at(form));
            }
            if (form == 16) {
                dyes.insert(numberFrom(o.name, 6));
            }
            if (form == 20) {
                bottles.insert(numberFrom(o.name, 7) % 10);
            }
            if (form == 24 && numberFrom(o.name, 4) >= 1) {
                shown.insert("egg");
            }
            // Needs both an obstacle of type 5 or above and a record with grow set; either alone
            // does not count as spreading.
            if (form == 4 && numberFrom(o.name, 9) / 10 >= 5 && records[n - 1]->grow) {
                shown.insert("spreading");
            }
        }
        // Starts false on a level without tasks, which would otherwise pass as covered. The check
        // takes a second pass because floors must be complete before a task is looked up in it.
        bool tasksCovered = level.count(7) > 0;
        for (const MapObject& o : level.objects) {
            tasksCovered = tasksCovered && (formOf(o.name) != 7 || floors.count({o.x, o.y}));
        }
        if (tasksCovered) {
            shown.insert("task under floor");
        }
        if (!portalsIn.empty() && !portalsOut.empty()) {
            shown.insert("portal");
        }
        for (const auto& [path, steps] : beltsOf(level)) {
            shown.insert("belt");
            Cell first = steps.begin()->second, last = steps.rbegin()->second;
            // The belt's last step leads back to its first. Ends more than one cell apart in
            // either direction, such as (0, 0) and (0, 4), make that a jump; a closed ring has
            // neighbouring ends.
            if (std::abs(first.first - last.first) > 1 || std::abs(first.second - last.second) > 1) {
                shown.insert("belt jump");
            }
            for (const auto& [step, cell] : steps) {
                if (holes.count(cell)) {
                    shown.insert("belt gap");
                }
                for (const MapObject& o : level.objects) {
                    if (formOf(o.name) == 22 && Cell{o.x, o.y} == cell) {
                        shown.insert("belt bubble machine");
                    }
                }
            }
        }
        for (const Cell& c : linked) {
            // Tested from the lower left cell of a possible block, so looking right and up is
            // enough.
            if (linked.count({c.first + 1, c.second}) && linked.count({c.first, c.second + 1}) &&
                linked.count({c.first + 1, c.second + 1})) {
                shown.insert("link block");
            }
            // Three linked cells upwards from this one, with no linked cell beside the lowest, so
            // that the edge of a block is not taken for a line.
            if (linked.count({c.first, c.second + 1}) && linked.count({c.first, c.second + 2}) &&
                !linked.count({c.first + 1, c.second}) && !linked.count({c.first - 1, c.second})) {
                shown.insert("link line");
            }
        }
        for (const auto& [id, cells] : bigObstaclesOf(level)) {
            ++bigCount;
            bigTens.insert(id / 10);
        }
        if (bigCount) {
            shown.insert("big obstacle");
        }
        // Two obstacles share a tens digit when there are more obstacles than different digits: 11
        // and 12 give 2 against 1.
        if (bigCount > static_cast<int>(bigTens.size())) {
            shown.insert("two big obstacles of one tens digit");
        }
        // The set is per level, so one level must show the fourteen values by itself.
        if (dyes == std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}) {
            shown.insert("dye 1-14");
        }
        for (int colour : bottles) {
            shown.insert(colour == 9 ? "jam bottle" : "bottle");
        }
        if (records[n - 1]->mode == 2) {
            duels.push_back(n);
        }
    }
    EXPECT_EQ(shown, (std::set<std::string>{"belt", "belt jump", "belt gap", "belt bubble machine", "task under floor",
                                            "portal", "link block", "link line", "big obstacle",
                                            "two big obstacles of one tens digit", "sugar background", "dye 1-14",
                                            "popcorn machine", "bottle", "jam bottle", "sugar bottle",
                                            "bubble machine", "egg", "spreading"}));
    EXPECT_EQ(duels, std::vector<int>{kHandMadeDuel});
}

} // namespace
