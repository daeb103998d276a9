// Big obstacles: one blocker in a 2 x 2 block of cells, collected in stages.
//
// The four cells carry the obstacle's id NN (tens digit: which obstacle,
// units digit: its starting level) and all hold the same node, which stands
// in the middle of the block. It takes at most one hit per clear pass; at
// stage 8 the settle step collects it and empties its four cells, and only
// its own: another obstacle whose id shares the tens digit stays.
#include "board/GameKernel.h"

#include "board/BaseBox.h"
#include "board/Obstacle.h"
#include "engine/actions/Actions.h"
#include "engine/scene/ClippingNode.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kBigObstacleZ = 7;
constexpr int kCompleteStage = 8;
constexpr float kRefillDelay = 0.5f;
// Ids are the two digits after "bigobj_".
constexpr int kMaxId = 99;

std::string nodeName(int id)
{
    char name[32];
    std::snprintf(name, sizeof name, "big_obs_%d", id);
    return name;
}

struct Cell {
    int x;
    int y;
};

// Whether `cells` are exactly the four cells of one 2 x 2 block.
bool oneBlock(const std::vector<Cell>& cells)
{
    if (cells.size() != 4) {
        return false;
    }
    int left = cells[0].x;
    int bottom = cells[0].y;
    for (const Cell& c : cells) {
        left = std::min(left, c.x);
        bottom = std::min(bottom, c.y);
    }
    bool seen[2][2] = {};
    for (const Cell& c : cells) {
        const int dx = c.x - left;
        const int dy = c.y - bottom;
        if (dx > 1 || dy > 1 || seen[dx][dy]) {
            return false;
        }
        seen[dx][dy] = true;
    }
    return true;
}

} // namespace

void GameKernel::initBigObs()
{
    // Cells of one id that are not one block are plain cells: their id goes
    // and the first fill gives them candies.
    std::vector<Cell> cellsOf[kMaxId + 1];
    for (int x = 0; x < cols; ++x) {
        for (int y = 0; y < rows; ++y) {
            const int id = bigObstacleIds[x][y];
            if (id == 0) {
                continue;
            }
            if (id < 0 || id > kMaxId) {
                platform::log("level %d: big obstacle %d at (%d, %d) is not a big obstacle number, ignored",
                              levelNumber, id, x, y);
                bigObstacleIds[x][y] = 0;
                continue;
            }
            cellsOf[id].push_back({x, y});
        }
    }
    for (int id = 1; id <= kMaxId; ++id) {
        if (cellsOf[id].empty() || oneBlock(cellsOf[id])) {
            continue;
        }
        platform::log("level %d: big obstacle %d covers %zu cells that are not one 2 x 2 block, ignored", levelNumber,
                      id, cellsOf[id].size());
        for (const Cell& c : cellsOf[id]) {
            bigObstacleIds[c.x][c.y] = 0;
        }
    }

    for (int x = 0; x < cols; ++x) {
        for (int y = 0; y < rows; ++y) {
            const int id = bigObstacleIds[x][y];
            if (id < 1) {
                continue;
            }
            const std::string name = nodeName(id);
            auto* big = boardClip->getChildByName<BigObstacle*>(name);
            if (!big) {
                big = BigObstacle::create(id / 10, id % 10, OBSTACLE_BIG);
                if (!big) {
                    platform::log("level %d: big obstacle %d could not be made", levelNumber, id);
                    continue;
                }
                big->setName(name);
                big->setPosition(getBigObsPoint(id));
                boardClip->addChild(big, kBigObstacleZ);
            }
            // The block covers its cells: what the map put there gives way.
            if (boxes[x][y]) {
                platform::log("level %d: big obstacle %d covers (%d, %d): the piece there is removed", levelNumber, id,
                              x, y);
                boxes[x][y]->removeFromParent();
                boxes[x][y] = nullptr;
            }
            if (obstacles[x][y] && obstacles[x][y] != big) {
                platform::log("level %d: big obstacle %d covers (%d, %d): the obstacle there is removed", levelNumber,
                              id, x, y);
                obstacles[x][y]->removeFromParent();
            }
            obstacles[x][y] = big;
            clearMarks[x][y] = MARK_IDLE;
        }
    }
}

engine::Vec2 GameKernel::getBigObsPoint(int id)
{
    engine::Vec2 sum;
    for (int x = 0; x < cols; ++x) {
        for (int y = 0; y < rows; ++y) {
            if (bigObstacleIds[x][y] == id) {
                sum = sum + getPoint(x, y);
            }
        }
    }
    return sum * 0.25f;
}

void GameKernel::resetBigObs(int id)
{
    if (id < 1) {
        return;
    }
    for (int x = 0; x < cols; ++x) {
        for (int y = 0; y < rows; ++y) {
            if (bigObstacleIds[x][y] == id) {
                obstacles[x][y] = nullptr;
            }
        }
    }
}

void GameKernel::setBigObjCan()
{
    for (int x = 0; x < cols; ++x) {
        for (int y = 0; y < rows; ++y) {
            if (Obstacle* o = obstacles[x][y]; o && o->kind == OBSTACLE_BIG) {
                if (auto* big = dynamic_cast<BigObstacle*>(o)) {
                    big->collectable = true;
                }
            }
        }
    }
}

bool GameKernel::doBigObj()
{
    bool completed = false;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            Obstacle* o = obstacles[x][y];
            auto* big = o && o->kind == OBSTACLE_BIG ? dynamic_cast<BigObstacle*>(o) : nullptr;
            if (!big) {
                continue;
            }
            big->collectable = true;
            if (big->stage < kCompleteStage) {
                continue;
            }
            completed = true;
            setTarget(x, y, TARGET_BIG_OBSTACLE, nullptr);
            big->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 0.0f), engine::RemoveSelf::create()));
            resetBigObs(bigObstacleIds[x][y]);
            // Every cell that still holds the node lets go of it.
            for (int cx = 0; cx < cols; ++cx) {
                for (int cy = 0; cy < rows; ++cy) {
                    if (obstacles[cx][cy] == big) {
                        obstacles[cx][cy] = nullptr;
                    }
                }
            }
        }
    }
    if (completed) {
        runAction(engine::Sequence::create(engine::DelayTime::create(kRefillDelay),
                                           engine::CallFunc::create([this] { fillBox(); })));
    }
    return completed;
}
