// Reading a level: its catalogue record, its map and the first fill.
//
// The map is outside input: every object is checked against the board and
// the arrays it writes into; what does not fit is left out with a log line,
// so a damaged map gives a playable board rather than a crash.
#include "board/GameKernel.h"

#include "app/PropSystem.h"
#include "app/SpinAnimation.h"
#include "app/TargetUtils.h"
#include "board/BaseBox.h"
#include "board/Cage.h"
#include "board/Floor.h"
#include "board/NutBox.h"
#include "board/Obstacle.h"
#include "board/PaoPao.h"
#include "board/SugarBox.h"
#include "engine/scene/ClippingNode.h"
#include "engine/particles/Particles.h"
#include "engine/store/PlayerStore.h"
#include "engine/animation/Skeleton.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TMXTiledMap.h"
#include "map/LevelScene.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// After this many draws for one cell the first fill keeps what it has.
constexpr int kMaxFillDraws = 300;
// Dye values name a colour (1..8), a piece type (9, 10) or a special kind
// (11..14 for kinds 1..4); nothing else can be dyed.
constexpr int kMaxDyeValue = 14;

// The number written at `pos` of a name (leading-digits rule); 0 when the
// name is shorter or holds no number there.
int numberAt(const std::string& name, size_t pos)
{
    return pos < name.size() ? std::atoi(name.c_str() + pos) : 0;
}

// The number made of the `len` characters at `pos`.
int numberAt(const std::string& name, size_t pos, size_t len)
{
    return pos < name.size() ? std::atoi(name.substr(pos, len).c_str()) : 0;
}

bool contains(const std::string& name, const char* part)
{
    return name.find(part) != std::string::npos;
}

// The weight createRandomBox uses for entry i of the level's weights.
int usableWeight(int i, int value)
{
    if (value < 0 || value >= 1000) {
        return 0;
    }
    return i == 9 ? value % 100 : value;
}

// What keeps a catalogue record from being played, or "" when it can be:
// a mode the board knows, moves (cells to own in a duel), a target to collect
// in a collect level and at least one piece to draw.
std::string unplayable(const TargetUtils& r)
{
    if (!r.listed) {
        return "the catalogue has no record for it";
    }
    if (r.mode != MODE_COLLECT && r.mode != MODE_DUEL) {
        return "its mode " + std::to_string(r.mode) + " is neither collect (1) nor duel (2)";
    }
    if (r.move <= 0) {
        return std::string(r.mode == MODE_DUEL ? "its cells to own are " : "its moves are ") + std::to_string(r.move);
    }
    if (r.mode == MODE_COLLECT) {
        bool target = false;
        const int n = std::min(r.conditionNumber, static_cast<int>(r.condition.size()));
        for (int i = 0; i < n && i < kMaxTargets; ++i) {
            target = target || (isCountableTarget(r.condition[i].type) && r.condition[i].count > 0);
        }
        if (!target) {
            return "it names no target to collect";
        }
    }
    int weights = 0;
    for (int i = 0; i < TargetUtils::kShowCount; ++i) {
        weights += usableWeight(i, r.show[i]);
    }
    if (weights == 0) {
        return "its \"show\" weights are all 0";
    }
    return "";
}

// Puts a map object's node into its slot: a node already there (a second
// object for the same slot) is taken off the board first.
template <class T>
void putNode(GameKernel& k, T*& slot, T* node, int x, int y, int z, const char* what, const std::string& name)
{
    if (slot) {
        platform::log("level %d: a second %s \"%s\" at (%d, %d) replaces the first", k.levelNumber, what, name.c_str(),
                      x, y);
        slot->removeFromParent();
        slot = nullptr;
    }
    if (!node) {
        platform::log("level %d: %s \"%s\" at (%d, %d) could not be made", k.levelNumber, what, name.c_str(), x, y);
        return;
    }
    node->setPosition(k.getPoint(x, y));
    k.boardClip->addChild(node, z);
    slot = node;
}

void putPiece(GameKernel& k, BaseBox* box, int x, int y, const std::string& name)
{
    if (box) {
        box->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    }
    putNode(k, k.boxes[x][y], box, x, y, kPieceZ, "piece", name);
    if (box) {
        k.clearMarks[x][y] = MARK_IDLE;
    }
}

void putObstacle(GameKernel& k, Obstacle* o, int x, int y, const std::string& name)
{
    putNode(k, k.obstacles[x][y], o, x, y, kObstacleZ, "obstacle", name);
}

bool inRange(GameKernel& k, int value, int low, int high, const char* what, const std::string& name, int x, int y)
{
    if (value >= low && value <= high) {
        return true;
    }
    platform::log("level %d: \"%s\" at (%d, %d): %s %d is outside %d..%d, ignored", k.levelNumber, name.c_str(), x, y,
                  what, value, low, high);
    return false;
}

// A number name: a cell kind, a piece, a special, an item box or nothing.
void numberForm(GameKernel& k, int v, int x, int y, const std::string& name)
{
    if (v < 0) {
        k.cellTypes[x][y] = v;
    } else if (v <= 9) {
        putPiece(k, BaseBox::create(v, x, y), x, y, name);
    } else if (v == 10) {
        BaseBox* box = BaseBox::create(10, x, y);
        if (box) {
            box->setSpecial(SPECIAL_COLOR);
        }
        putPiece(k, box, x, y, name);
    } else if (v <= 89) {
        BaseBox* box = BaseBox::create(v / 10, x, y);
        int special = v % 10;
        if (special > SPECIAL_COLOR) {
            platform::log("level %d: \"%s\" at (%d, %d): special %d is not a special, a plain piece instead",
                          k.levelNumber, name.c_str(), x, y, special);
            special = SPECIAL_NONE;
        }
        if (box) {
            box->setSpecial(special);
        }
        putPiece(k, box, x, y, name);
    } else if (v >= 100 && v <= 109) {
        BaseBox* box = BaseBox::create(BOX_ITEM, x, y);
        if (box) {
            box->level = v % 10;
            box->setLevel();
        }
        putPiece(k, box, x, y, name);
    }
    // 90..99 and 110 on name nothing.
}

void duelTile(GameKernel& k, int n, int x, int y, const std::string& name)
{
    if (k.duelTiles[x][y]) {
        platform::log("level %d: a second duel tile \"%s\" at (%d, %d) replaces the first", k.levelNumber,
                      name.c_str(), x, y);
    }
    k.placeDuelTile(x, y, n == 2);
}

void bubbleMachine(GameKernel& k, int x, int y)
{
    k.bubbleMachineCounters[x][y] = 1;
    const std::string nodeName = GameKernel::bubbleMachineName(x, y);
    if (engine::Node* old = k.boardClip->getChildByName(nodeName)) {
        platform::log("level %d: a second bubble machine at (%d, %d) replaces the first", k.levelNumber, x, y);
        old->removeFromParent();
    }
    auto data = SpinAnimation::getInstance()->getSkeletonData("paopaodiban");
    if (!data) {
        return;
    }
    engine::SkeletonAnimation* base = engine::SkeletonAnimation::createWithData(data);
    if (!base) {
        return;
    }
    base->setName(nodeName);
    base->setPosition(k.getPoint(x, y));
    base->setAnimation(0, "animation", true);
    k.boardClip->addChild(base, kBubbleMachineZ);
}

// Which steps of each conveyor the map listed.
struct ConveyorSteps {
    bool listed[kMaxConveyors][kMaxSteps] = {};
};

// A conveyor step object: the step's cell, once per path and step.
void conveyorStep(GameKernel& k, ConveyorSteps& steps, int a, int b, int x, int y, const std::string& name)
{
    const engine::Vec2 cell(static_cast<float>(x), static_cast<float>(y));
    if (steps.listed[a - 1][b - 1] && k.conveyorPaths[a - 1][b - 1] != cell) {
        platform::log("level %d: a second step %d of conveyor %d \"%s\" at (%d, %d) replaces the first", k.levelNumber, b,
                      a, name.c_str(), x, y);
    }
    steps.listed[a - 1][b - 1] = true;
    k.conveyorSteps[x][y] = b;
    k.conveyorPaths[a - 1][b - 1] = cell;
    k.conveyorLengths[a - 1] = std::max(k.conveyorLengths[a - 1], b);
    k.conveyorCount = std::max(k.conveyorCount, a);
}

// Drops, with a log line, every conveyor that could not carry its load
// round: one with a step the map does not list, one through a cell that an
// earlier conveyor (or an earlier step of its own) already passes, and one
// through a big obstacle, which covers four cells and can not ride. The
// cells keep the steps of the conveyors that stay.
void dropBadConveyors(GameKernel& k, const ConveyorSteps& steps)
{
    int owner[kBoardCols][kBoardRows]; // 1 + the conveyor through the cell, 0 none
    for (auto& column : owner) {
        for (int& o : column) {
            o = 0;
        }
    }
    for (int d = 0; d < k.conveyorCount && d < kMaxConveyors; ++d) {
        const int length = k.conveyorLengths[d];
        std::string why;
        for (int s = 0; s < length && why.empty(); ++s) {
            if (!steps.listed[d][s]) {
                why = "has no step " + std::to_string(s + 1);
                continue;
            }
            const int x = static_cast<int>(k.conveyorPaths[d][s].x);
            const int y = static_cast<int>(k.conveyorPaths[d][s].y);
            const std::string at = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            if (k.bigObstacleIds[x][y] != 0) {
                why = "runs through the big obstacle cell " + at;
            }
            for (int e = 0; e < s && why.empty(); ++e) {
                if (k.conveyorPaths[d][e] == k.conveyorPaths[d][s]) {
                    why = "passes cell " + at + " twice";
                }
            }
            if (why.empty() && owner[x][y] != 0) {
                why = "passes cell " + at + ", a step of conveyor " + std::to_string(owner[x][y]);
            }
        }
        if (why.empty()) {
            for (int s = 0; s < length; ++s) {
                owner[static_cast<int>(k.conveyorPaths[d][s].x)][static_cast<int>(k.conveyorPaths[d][s].y)] = d + 1;
            }
            continue;
        }
        platform::log("level %d: conveyor %d %s, dropped", k.levelNumber, d + 1, why.c_str());
        k.conveyorLengths[d] = 0;
    }
    for (int x = 0; x < kBoardCols; ++x) {
        for (int y = 0; y < kBoardRows; ++y) {
            k.conveyorSteps[x][y] = 0;
        }
    }
    for (int d = 0; d < k.conveyorCount && d < kMaxConveyors; ++d) {
        for (int s = 0; s < k.conveyorLengths[d]; ++s) {
            k.conveyorSteps[static_cast<int>(k.conveyorPaths[d][s].x)][static_cast<int>(k.conveyorPaths[d][s].y)] = s + 1;
        }
    }
}

// One map object on cell (x, y): the first form its name fits.
void applyObject(GameKernel& k, ConveyorSteps& steps, const std::string& name, int x, int y)
{
    if (name == "0") {
        if (k.boxes[x][y]) {
            platform::log("level %d: \"0\" at (%d, %d) empties a cell that holds a piece", k.levelNumber, x, y);
            k.boxes[x][y]->removeFromParent();
            k.boxes[x][y] = nullptr;
        }
        k.clearMarks[x][y] = MARK_HELD;
        return;
    }
    if (int v = std::atoi(name.c_str())) {
        numberForm(k, v, x, y, name);
        return;
    }
    if (contains(name, "floor_")) {
        int nn = numberAt(name, 6);
        putNode(k, k.floors[x][y], Floor::create(nn / 10, nn % 10), x, y, kFloorZ, "floor", name);
    } else if (contains(name, "obstacle_")) {
        int nn = numberAt(name, 9);
        putObstacle(k, Obstacle::create(nn / 10, nn % 10), x, y, name);
    } else if (contains(name, "cage_")) {
        int nn = numberAt(name, 5);
        putNode(k, k.cages[x][y], Cage::create(nn / 10, nn % 10), x, y, kCageZ, "cage", name);
    } else if (contains(name, "move_")) {
        int a = numberAt(name, 5);
        size_t last = name.rfind('_');
        int b = numberAt(name, last + 1);
        if (inRange(k, a, 1, kMaxConveyors, "conveyor", name, x, y) &&
            inRange(k, b, 1, kMaxSteps, "conveyor step", name, x, y)) {
            conveyorStep(k, steps, a, b, x, y, name);
        }
    } else if (contains(name, "task_")) {
        int kk = numberAt(name, 5, 2);
        int n = numberAt(name, 8);
        if (inRange(k, n, 1, kMaxTasks, "task", name, x, y)) {
            k.taskNumbers[x][y] = n;
            k.taskImages[x][y] = kk;
        }
    } else if (contains(name, "pk_")) {
        duelTile(k, numberAt(name, 3), x, y, name);
    } else if (contains(name, "grade_")) {
        int s = numberAt(name, 6, 1);
        int v = numberAt(name, 8);
        if (inRange(k, s, 0, kGuideSteps - 1, "tutorial step", name, x, y)) {
            k.guideValues[x][y][s] = v;
        }
    } else if (contains(name, "tp_up_")) {
        int n = numberAt(name, 6);
        if (inRange(k, n, 1, kMaxPortals - 1, "portal", name, x, y)) {
            k.portalExits[x][y] = n;
        }
    } else if (contains(name, "tp_down_")) {
        int n = numberAt(name, 8);
        if (inRange(k, n, 1, kMaxPortals - 1, "portal", name, x, y)) {
            k.portalEntries[n] = engine::Vec2(static_cast<float>(x), static_cast<float>(y));
        }
    } else if (contains(name, "bigobj_")) {
        k.bigObstacleIds[x][y] = numberAt(name, 7, 2);
    } else if (contains(name, "luobo_")) {
        int nn = numberAt(name, 6);
        putObstacle(k, Obstacle::create(nn / 10, nn % 10, OBSTACLE_KALA), x, y, name);
    } else if (contains(name, "sugar_bg")) {
        k.sugarBackground[x][y] = true;
    } else if (contains(name, "paopao_")) {
        int nn = numberAt(name, 7);
        int kind = nn >= -9 && nn <= 9 ? 1 : nn / 10;
        putNode(k, k.bubbles[x][y], PaoPao::create(kind, nn % 10), x, y, kBubbleZ, "bubble", name);
    } else if (contains(name, "ranse_")) {
        int v = numberAt(name, 6);
        if (inRange(k, v, 1, kMaxDyeValue, "dye value", name, x, y)) {
            k.dyeValues[x][y] = v;
        }
    } else if (contains(name, "sugar_box")) {
        putPiece(k, SugarBox::create(KIND_SUGAR_BOX, x, y), x, y, name);
    } else if (contains(name, "popcorn_")) {
        putObstacle(k, Obstacle::create(1, numberAt(name, 8) % 10, OBSTACLE_POPCORN), x, y, name);
    } else if (contains(name, "sugar_bottle")) {
        putObstacle(k, Obstacle::create(1, 1, OBSTACLE_SUGAR_BOTTLE), x, y, name);
    } else if (contains(name, "bottle_")) {
        putObstacle(k, Obstacle::create(numberAt(name, 7) % 10, 1, OBSTACLE_BOTTLE), x, y, name);
    } else if (contains(name, "gift_box_")) {
        putObstacle(k, Obstacle::create(numberAt(name, 9, 1), numberAt(name, 11), OBSTACLE_GIFT_BOX), x, y, name);
    } else if (contains(name, "pp_bg")) {
        bubbleMachine(k, x, y);
    } else if (contains(name, "only_")) {
        int n = numberAt(name, 5);
        // A spawn spec names: <= 0 the level's mix, 1..10 a piece type,
        // 203 an egg, above 100 an item box. Anything else has no piece.
        if (n > 10 && n <= 100) {
            platform::log("level %d: \"%s\" at (%d, %d): spawn spec %d names no piece, the level's mix instead",
                          k.levelNumber, name.c_str(), x, y, n);
            n = 0;
        }
        k.spawnSpecs[x][y] = n;
    } else if (contains(name, "nut_")) {
        NutBox* egg = NutBox::create(KIND_EGG, x, y);
        if (egg) {
            egg->level = numberAt(name, 4);
            egg->setLevel();
        }
        putPiece(k, egg, x, y, name);
    } else if (contains(name, "milk_")) {
        putObstacle(k, Obstacle::create(2, 1, OBSTACLE_KALA), x, y, name);
    } else if (contains(name, "jelly_")) {
        NutBox* jelly = NutBox::create(KIND_JELLY, x, y);
        if (jelly) {
            jelly->level = numberAt(name, 6);
            jelly->setLevel();
        }
        putPiece(k, jelly, x, y, name);
    }
    // Any other name means nothing to the board.
}

} // namespace

void GameKernel::initData()
{
    levelNumber = LevelScene::curLevel;
    if (levelNumber > TargetUtils::kLevelCount) {
        // Past the last level means every level is done; the catalogue ends at the last.
        platform::log("level %d does not exist (1..%d): all levels are done", levelNumber, TargetUtils::kLevelCount);
        levelLoadFailed = true;
        return;
    }
    if (levelNumber < 1) {
        platform::log("level %d does not exist (1..%d)", levelNumber, TargetUtils::kLevelCount);
        levelLoadFailed = true;
        return;
    }
    TargetUtils** levels = TargetUtils::getLevels();
    const TargetUtils* record = levels ? levels[levelNumber - 1] : nullptr;
    if (!record) {
        platform::log("level %d has no catalogue record", levelNumber);
        levelLoadFailed = true;
        return;
    }
    if (const std::string why = unplayable(*record); !why.empty()) {
        platform::log("level %d can not be played: %s", levelNumber, why.c_str());
        levelLoadFailed = true;
        return;
    }

    char path[32];
    std::snprintf(path, sizeof path, "map/map%d.tmx", levelNumber);
    engine::TMXTiledMap* map = engine::TMXTiledMap::create(path);
    if (!map) {
        platform::log("level %d: its map %s can not be read", levelNumber, path);
        levelLoadFailed = true;
        return;
    }
    placeMap(map);

    levelMode = record->mode;
    initialMoves = movesLeft = duelGoal = record->move;
    aiLevel = targetCount = record->conditionNumber;
    for (int i = 0; i < 10; ++i) {
        ProbType[i] = record->show[i];
    }
    for (CollectTarget& t : targets) {
        t = CollectTarget{};
    }
    if (levelMode != MODE_DUEL && targetCount > kMaxTargets) {
        platform::log("level %d names %d targets, the board keeps %d", levelNumber, targetCount, kMaxTargets);
        targetCount = kMaxTargets;
    }
    if (targetCount >= 1) {
        const int n = std::min({targetCount, static_cast<int>(record->condition.size()), kMaxTargets});
        for (int i = 0; i < n; ++i) {
            targets[i] = record->condition[i];
        }
    }

    // Colour easing: a level the player keeps failing early in the game loses
    // one colour from its mix, never one that a colour target asks for.
    engine::PlayerStore& store = engine::PlayerStore::getInstance();
    const int rescues = store.getIntegerForKey("rescueTimes", 0);
    const int fails = store.getIntegerForKey("failTimes", 0);
    if (levelNumber < 61 && (rescues >= 2 || fails >= 2)) {
        for (int i = 0; i < 10; ++i) {
            if (ProbType[i] == 0) {
                continue;
            }
            bool asked = false;
            for (int t = 0; t < targetCount && t < kMaxTargets && levelMode != MODE_DUEL; ++t) {
                const int code = targets[t].type;
                asked = asked || (code >= 10 && code <= 19 && code == 10 + i + 1);
            }
            if (!asked) {
                ProbType[i] = 0;
                break;
            }
        }
    }
    if (!spawnWeightsUsable()) {
        platform::log("level %d: its spawn weights are all 0, the first six colours instead", levelNumber);
        firstSixColours();
    }

    sugarPercent = record->sugar;
    eggPercent = record->egg;
    for (int i = 0; i < 3; ++i) {
        starScores[i] = static_cast<float>(record->star[i]);
    }
    isDuel = levelMode == MODE_DUEL;
    grow = record->grow;

    loadToolCounts();
}

void GameKernel::placeMap(engine::TMXTiledMap* map)
{
    tmxMap = map;
    tmxMap->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    tmxMap->setPosition(winSize.width / 2, winSize.height / 2 - 10);
    boardRoot->addChild(tmxMap, kMapZ);
    rows = static_cast<int>(tmxMap->getMapSize().height) - 2;
    cols = static_cast<int>(tmxMap->getMapSize().width) - 2;
}

void GameKernel::loadToolCounts()
{
    engine::PlayerStore& store = engine::PlayerStore::getInstance();
    PropSystem* wallet = PropSystem::getInstance();
    toolCounts[0] = wallet->tool1;
    toolCounts[1] = wallet->tool2;
    toolCounts[2] = wallet->tool3;
    for (int j = 0; j < 3; ++j) {
        char key[16];
        std::snprintf(key, sizeof key, "grade_tool_%d", j);
        if (!store.getBoolForKey(key, false)) {
            toolCounts[j] = -1;
        } else if (toolCounts[j] < 0) {
            toolCounts[j] = 0; // unlocked but never had one: none left
        }
    }
}

bool GameKernel::spawnWeightsUsable()
{
    int weights = 0;
    for (int i = 0; i < 10; ++i) {
        weights += usableWeight(i, ProbType[i]);
    }
    return weights > 0;
}

void GameKernel::firstSixColours()
{
    for (int i = 0; i < 10; ++i) {
        ProbType[i] = i < 6 ? 1 : 0;
    }
}

void GameKernel::initMap()
{
    const engine::TMXObjectGroup* group = tmxMap ? tmxMap->getObjectGroup("obj") : nullptr;
    ConveyorSteps steps;
    if (group) {
        for (const engine::Value& v : group->getObjects()) {
            const engine::ValueMap& object = v.asValueMap();
            auto field = [&](const char* key) -> const engine::Value* {
                auto it = object.find(key);
                return it == object.end() ? nullptr : &it->second;
            };
            const engine::Value* fx = field("x");
            const engine::Value* fy = field("y");
            const engine::Value* fname = field("name");
            const std::string name = fname ? fname->asString() : std::string();
            const int x = static_cast<int>(std::trunc(fx ? fx->asFloat() : 0.0f)) / kCellSize - 1;
            const int y = static_cast<int>(std::trunc(fy ? fy->asFloat() : 0.0f)) / kCellSize - 1;
            if (x < 0 || x >= cols || y < 0 || y >= rows) {
                platform::log("level %d: map object \"%s\" lies outside the %d x %d board (cell %d, %d), ignored",
                              levelNumber, name.c_str(), cols, rows, x, y);
                continue;
            }
            applyObject(*this, steps, name, x, y);
        }
    }
    // A piece the map put where it also made a hole could never move; an
    // owned tile or a bubble machine there would count for a cell nobody plays.
    for (int x = 0; x < cols; ++x) {
        for (int y = 0; y < rows; ++y) {
            if (cellTypes[x][y] >= 0) {
                continue;
            }
            if (boxes[x][y]) {
                platform::log("level %d: cell (%d, %d) is not on the board but holds a piece, removed", levelNumber, x,
                              y);
                boxes[x][y]->removeFromParent();
                boxes[x][y] = nullptr;
            }
            if (engine::Sprite* tile = duelTiles[x][y]) {
                platform::log("level %d: cell (%d, %d) is not on the board but is owned, removed", levelNumber, x, y);
                (tile->getName() == "pk1" ? opponentCells : playerCells) -= 1;
                tile->removeFromParent();
                duelTiles[x][y] = nullptr;
            }
            if (bubbleMachineCounters[x][y] >= 0) {
                platform::log("level %d: cell (%d, %d) is not on the board but holds a bubble machine, removed",
                              levelNumber, x, y);
                if (engine::Node* node = boardClip->getChildByName(bubbleMachineName(x, y))) {
                    node->removeFromParent();
                }
                bubbleMachineCounters[x][y] = -1;
            }
        }
    }

    // The big obstacles take their cells before the first fill, so those
    // cells get no candy; no conveyor may run through them.
    initBigObs();
    dropBadConveyors(*this, steps);

    if (isDuel) {
        int playable = 0;
        for (int x = 0; x < cols; ++x) {
            for (int y = 0; y < rows; ++y) {
                playable += cellTypes[x][y] == CELL_PLAYABLE;
            }
        }
        if (duelGoal > playable) {
            platform::log("level %d: its duel goal of %d cells is above its %d playable cells, no side can reach it",
                          levelNumber, duelGoal, playable);
        }
    }

    // First fill, from the bottom row up and from the left: each new piece is
    // checked against what lies below and to its left and what the map placed.
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            if (cellTypes[x][y] < 0) {
                continue;
            }
            if (clearMarks[x][y] == MARK_HELD) {
                clearMarks[x][y] = MARK_IDLE; // the first refill fills it
                continue;
            }
            if (obstacles[x][y] || boxes[x][y]) {
                continue;
            }
            BaseBox* box = BaseBox::createRandomBox(x, y);
            boxes[x][y] = box;
            int draws = 1;
            while (box && matchItem(x, y, false)) {
                if (draws >= kMaxFillDraws) {
                    platform::log("level %d: no piece without a match for cell (%d, %d) after %d draws, kept the last",
                                  levelNumber, x, y, draws);
                    break;
                }
                box = BaseBox::createRandomBox(x, y);
                boxes[x][y] = box;
                ++draws;
            }
            if (!box) {
                platform::log("level %d: no piece could be made for cell (%d, %d)", levelNumber, x, y);
                continue;
            }
            box->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            box->setPosition(getPoint(x, y));
            boardClip->addChild(box, kPieceZ);
            clearMarks[x][y] = MARK_IDLE;
        }
    }
}
