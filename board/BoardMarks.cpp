// Portal marks and the links drawn between linked obstacles.
//
// A link lives in a slot of the cell below or left of it: slot 0 joins a cell
// to the one above, slot 1 to the one on the right, slot 2 is the joint in
// the middle of a 2 x 2 block whose lower-left cell it is. The clear pass
// removes the links touching a destroyed obstacle by the same slots.
#include "board/GameKernel.h"

#include "board/Obstacle.h"
#include "engine/actions/Actions.h"
#include "engine/animation/Armature.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr int kPortalMarkZ = 20;
constexpr int kLinkZ = 7;
// The marks show once the target banner has gone.
constexpr float kPortalMarkWait = 2.0f;
constexpr float kPortalMarkFade = 0.3f;
// A linked obstacle is a plain obstacle of this type.
constexpr int kLinkedType = 6;

enum LinkSlot : int {
    LINK_UP = 0,
    LINK_RIGHT = 1,
    LINK_JOINT = 2,
};

void portalMark(GameKernel& k, const engine::Vec2& at)
{
    engine::Armature* mark = engine::Armature::create("sanjiaojiantou");
    if (!mark) {
        return;
    }
    mark->setPosition(at);
    k.boardRoot->addChild(mark, kPortalMarkZ);
    mark->getAnimation()->playWithIndex(0);
    mark->setOpacity(0);
    mark->runAction(
        engine::Sequence::create(engine::DelayTime::create(kPortalMarkWait), engine::FadeIn::create(kPortalMarkFade)));
}

bool linked(const GameKernel& k, int x, int y)
{
    if (x < 0 || y < 0 || x >= k.cols || y >= k.rows) {
        return false;
    }
    const Obstacle* o = k.obstacles[x][y];
    return o && o->kind == OBSTACLE_PLAIN && o->type == kLinkedType;
}

// The links whose slot is cell (x, y)'s, where they are missing.
void linkCell(GameKernel& k, int x, int y)
{
    if (!linked(k, x, y)) {
        return;
    }
    struct Link {
        LinkSlot slot;
        bool wanted;
        const char* picture;
        engine::Vec2 offset;
    };
    const bool up = linked(k, x, y + 1);
    const bool right = linked(k, x + 1, y);
    const Link links[] = {
        {LINK_UP, up, "box/obstacle_61_0.png", engine::Vec2(0, 43)},
        {LINK_RIGHT, right, "box/obstacle_61_1.png", engine::Vec2(42, 0)},
        {LINK_JOINT, up && right && linked(k, x + 1, y + 1), "box/obstacle_61_2.png", engine::Vec2(42, 43)},
    };
    for (const Link& l : links) {
        engine::Node*& slot = k.linkSprites[x][y][l.slot];
        if (!l.wanted || slot) {
            continue;
        }
        if (engine::Sprite* s = engine::Sprite::create(l.picture)) {
            s->setPosition(k.getPoint(x, y) + l.offset);
            k.boardClip->addChild(s, kLinkZ);
            slot = s;
        }
    }
}

} // namespace

void GameKernel::initTpHole()
{
    for (int x = 0; x < kBoardCols; ++x) {
        for (int y = 0; y < kBoardRows; ++y) {
            if (portalExits[x][y] > 0) {
                portalMark(*this, getPoint(x, y + 1) + engine::Vec2(0, -20)); // above the fed cell
            }
        }
    }
    for (const engine::Vec2& entry : portalEntries) {
        if (entry.x >= 0 && entry.y >= 0) {
            portalMark(*this, getPoint(static_cast<int>(entry.x), static_cast<int>(entry.y) - 1) + engine::Vec2(0, 20));
        }
    }
}

void GameKernel::obstacleUi()
{
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            linkCell(*this, x, y);
        }
    }
}

void GameKernel::extendObstacleUi(int x, int y)
{
    // The links touching (x, y) are laid in its own slots and in those of
    // the cells below and to its left.
    linkCell(*this, x - 1, y - 1);
    linkCell(*this, x, y - 1);
    linkCell(*this, x - 1, y);
    linkCell(*this, x, y);
}
