// Growing obstacles spread onto a neighbouring candy once a move.
//
// The scan runs rows from the bottom with its columns from the left or, as
// often, from the right, so a board with several clouds does not always
// grow on the same side. One spread ends the call.
#include "board/GameKernel.h"

#include "app/AudioUtils.h"
#include "board/BaseBox.h"
#include "board/Obstacle.h"
#include "engine/actions/Actions.h"
#include "engine/scene/ClippingNode.h"
#include "platform/Log.h"

#include <cstdlib>

namespace {

// Obstacles of kind 0 from this type up grow.
constexpr int kFirstGrowingType = 5;
// They grow only onto candies up to this colour (pink, 8, is spared).
constexpr int kLastOvergrownColour = 7;

} // namespace

void GameKernel::extendObstacle()
{
    const bool fromRight = lrand48() % 2 == 1;
    for (int y = 0; y < rows; ++y) {
        for (int i = 0; i < cols; ++i) {
            const int x = fromRight ? cols - 1 - i : i;
            const Obstacle* o = obstacles[x][y];
            if (!o || o->kind != OBSTACLE_PLAIN || o->type < kFirstGrowingType) {
                continue;
            }
            const int t = o->type;
            if (extendObstacle(x + 1, y, t, 1) || extendObstacle(x - 1, y, t, 2) || extendObstacle(x, y + 1, t, 3) ||
                extendObstacle(x, y - 1, t, 4)) {
                return;
            }
        }
    }
}

bool GameKernel::extendObstacle(int x, int y, int type, int direction)
{
    if (!onBoard(x, y) || clearMarks[x][y] != MARK_IDLE || cages[x][y] || obstacles[x][y]) {
        return false;
    }
    BaseBox* b = boxes[x][y];
    if (!b || b->type < BOX_FIRST_COLOR || b->type > kLastOvergrownColour || b->special != SPECIAL_NONE) {
        return false;
    }
    Obstacle* grown = Obstacle::create(type, 1);
    if (!grown) {
        platform::log("GameKernel: obstacle of type %d could not grow into (%d, %d)", type, x, y);
        return false;
    }
    boxes[x][y] = nullptr;
    b->runAction(engine::Sequence::create(engine::FadeOut::create(0.2f), engine::RemoveSelf::create()));
    grown->setPosition(getPoint(x, y));
    boardClip->addChild(grown, kObstacleZ);
    obstacles[x][y] = grown;
    grown->extends(direction);
    AudioUtils::playSound("music/yun_1.mp3");
    obstacleUi();
    return true;
}

bool GameKernel::hasEmptyFloor()
{
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            const BaseBox* b = boxes[x][y];
            if (b && clearMarks[x][y] == MARK_IDLE && !floors[x][y] && b->getLocalZOrder() != kTouchedZ) {
                return true;
            }
        }
    }
    return false;
}
