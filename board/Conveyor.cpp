// Conveyor belts: every path carries what stands on it one step along after a move.
//
// A path is walked from its last step back to its first, so each step hands
// its load to a step that has just been emptied; the last step's load is
// lifted first and put down on the first step at the end. A step that is not
// playable is never a source: it travels along the belt as a gap and arrives
// as a wall (CellType -3). Task pictures, dye values, sugar backgrounds,
// portals and big-obstacle ids belong to the cell and stay where they are.
#include "board/GameKernel.h"

#include "board/BaseBox.h"
#include "board/Cage.h"
#include "board/Floor.h"
#include "board/Obstacle.h"
#include "board/PaoPao.h"
#include "engine/actions/Actions.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

// A belt background sits a little below its cell's centre.
const engine::Vec2 kBackgroundOffset(0, -5);
constexpr int kBackgroundZ = 2;
constexpr float kSlideTime = 0.3f;  // to a neighbouring step
constexpr float kShrinkTime = 0.2f; // to a step further away: shrink, jump, grow
constexpr float kRefillDelay = 0.5f;

std::string backgroundName(int path, int step)
{
    char name[32];
    std::snprintf(name, sizeof name, "move_%d_%d", path, step);
    return name;
}

struct Cell {
    int x;
    int y;
};

Cell stepCell(const GameKernel& k, int path, int index)
{
    const engine::Vec2& p = k.conveyorPaths[path][index];
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

bool neighbours(Cell a, Cell b)
{
    return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1;
}

// The motion of one node from cell `from` to the point `to` of cell `into`.
engine::FiniteTimeAction* stepMotion(Cell from, Cell into, const engine::Vec2& to)
{
    if (neighbours(from, into)) {
        return engine::MoveTo::create(kSlideTime, to);
    }
    return engine::Sequence::create(engine::ScaleTo::create(kShrinkTime, 0.0f), engine::Place::create(to),
                                    engine::ScaleTo::create(kShrinkTime, 1.0f));
}

void carry(engine::Node* node, Cell from, Cell into, const engine::Vec2& to)
{
    if (node) {
        node->runAction(stepMotion(from, into, to));
    }
}

// Everything one step carries.
struct Load {
    BaseBox* piece = nullptr;
    Obstacle* obstacle = nullptr;
    Cage* cage = nullptr;
    PaoPao* bubble = nullptr;
    Floor* floor = nullptr;
    engine::Sprite* duelTile = nullptr;
    int counter = -1; // the bubble machine's count, -1 none
    engine::Node* machine = nullptr;
    engine::Node* background = nullptr;
};

// Empties the carried slots of cell c into a load.
Load lift(GameKernel& k, Cell c)
{
    Load load;
    std::swap(load.piece, k.boxes[c.x][c.y]);
    std::swap(load.obstacle, k.obstacles[c.x][c.y]);
    std::swap(load.cage, k.cages[c.x][c.y]);
    std::swap(load.bubble, k.bubbles[c.x][c.y]);
    std::swap(load.floor, k.floors[c.x][c.y]);
    std::swap(load.duelTile, k.duelTiles[c.x][c.y]);
    if (k.bubbleMachineCounters[c.x][c.y] >= 0) {
        load.counter = k.bubbleMachineCounters[c.x][c.y];
        k.bubbleMachineCounters[c.x][c.y] = -1;
        load.machine = k.boardClip->getChildByName(GameKernel::bubbleMachineName(c.x, c.y));
    }
    return load;
}

// A slot of the arriving cell takes its node; something left in it (a map
// object on a cell that is not playable) leaves the board.
template <class T>
void land(GameKernel& k, T*& slot, T* node, Cell from, Cell into)
{
    if (!node) {
        return;
    }
    if (slot && slot != node) {
        platform::log("level %d: the belt brings a %s into (%d, %d), which still held one; that one leaves the board",
                      k.levelNumber, node->getKind(), into.x, into.y);
        slot->removeFromParent();
    }
    slot = node;
    carry(node, from, into, k.getPoint(into.x, into.y));
}

// Puts a load lifted from `from` down on `into`, background named for `step`.
void putDown(GameKernel& k, Load& load, Cell from, Cell into, int path, int step)
{
    if (load.piece) {
        load.piece->x = into.x;
        load.piece->y = into.y;
    }
    land(k, k.boxes[into.x][into.y], load.piece, from, into);
    land(k, k.obstacles[into.x][into.y], load.obstacle, from, into);
    land(k, k.cages[into.x][into.y], load.cage, from, into);
    land(k, k.bubbles[into.x][into.y], load.bubble, from, into);
    land(k, k.floors[into.x][into.y], load.floor, from, into);
    land(k, k.duelTiles[into.x][into.y], load.duelTile, from, into);
    if (load.counter >= 0) {
        k.bubbleMachineCounters[into.x][into.y] = load.counter;
        if (load.machine) {
            load.machine->setName(GameKernel::bubbleMachineName(into.x, into.y));
            carry(load.machine, from, into, k.getPoint(into.x, into.y));
        }
    }
    if (load.background) {
        load.background->setName(backgroundName(path, step));
        carry(load.background, from, into, k.getPoint(into.x, into.y) + kBackgroundOffset);
    }
}

} // namespace

void GameKernel::initMoveBoard()
{
    for (int d = 0; d < conveyorCount && d < kMaxConveyors; ++d) {
        for (int s = 1; s <= conveyorLengths[d] && s <= kMaxSteps; ++s) {
            const Cell c = stepCell(*this, d, s - 1);
            if (cellTypes[c.x][c.y] != CELL_PLAYABLE) {
                continue; // a gap of the belt has no background
            }
            hasConveyor = true;
            if (engine::Sprite* bg = engine::Sprite::create("box/move_bg.png")) {
                bg->setName(backgroundName(d, s));
                bg->setPosition(getPoint(c.x, c.y) + kBackgroundOffset);
                boardClip->addChild(bg, kBackgroundZ);
            }
        }
    }
}

void GameKernel::moveBoard()
{
    // A linked obstacle's links stay behind when it rides: the links of every
    // belt cell go now and are drawn again once the belts have stopped.
    for (int d = 0; d < conveyorCount && d < kMaxConveyors; ++d) {
        for (int s = 0; s < conveyorLengths[d] && s < kMaxSteps; ++s) {
            const Cell c = stepCell(*this, d, s);
            removeObstacleUi(c.x, c.y);
        }
    }

    for (int d = 0; d < conveyorCount && d < kMaxConveyors; ++d) {
        const int length = std::min(conveyorLengths[d], kMaxSteps);
        if (length < 1) {
            continue;
        }
        const Cell last = stepCell(*this, d, length - 1);
        const bool lifted = cellTypes[last.x][last.y] == CELL_PLAYABLE;
        Load load;
        if (lifted) {
            load = lift(*this, last);
            load.background = boardClip->getChildByName(backgroundName(d, length));
            cellTypes[last.x][last.y] = CELL_WALL;
        }
        for (int s = length - 1; s >= 1; --s) {
            const Cell c = stepCell(*this, d, s - 1);
            if (cellTypes[c.x][c.y] == CELL_PLAYABLE) {
                replaceBoard(d, s - 1, s);
            }
        }
        if (lifted) {
            const Cell first = stepCell(*this, d, 0);
            cellTypes[first.x][first.y] = CELL_PLAYABLE;
            putDown(*this, load, last, first, d, 1);
        }
    }

    runAction(engine::Sequence::create(engine::DelayTime::create(kRefillDelay), engine::CallFunc::create([this] {
                                           obstacleUi();
                                           fillBox();
                                       })));
}

void GameKernel::replaceBoard(int path, int from, int to)
{
    if (path < 0 || path >= kMaxConveyors || from < 0 || to < 0 || from >= conveyorLengths[path] ||
        to >= conveyorLengths[path] || from >= kMaxSteps || to >= kMaxSteps) {
        platform::log("GameKernel::replaceBoard: no step %d or %d on conveyor %d", from, to, path);
        return;
    }
    const Cell source = stepCell(*this, path, from);
    const Cell target = stepCell(*this, path, to);
    Load load = lift(*this, source);
    load.background = boardClip->getChildByName(backgroundName(path, from + 1));
    cellTypes[source.x][source.y] = CELL_WALL;
    cellTypes[target.x][target.y] = CELL_PLAYABLE;
    putDown(*this, load, source, target, path, to + 1);
}

engine::Vec2 GameKernel::getMoveVec(int path, int step)
{
    if (path < 0 || path >= kMaxConveyors || step < 0 || step >= conveyorLengths[path] || step >= kMaxSteps) {
        return {};
    }
    const int next = (step + 1) % conveyorLengths[path];
    const Cell a = stepCell(*this, path, step);
    const Cell b = stepCell(*this, path, next);
    return engine::Vec2(static_cast<float>((b.x - a.x) * 77), static_cast<float>((b.y - a.y) * 77));
}
