// Charged popcorn machines, bottles, jam bottles and sugar bottles throw their load.
//
// A charged machine throws at up to three random candies. A thrown popcorn
// item or candy takes its target's grid slot at once and flies at z 8, so no
// later machine of the same settle picks it; a jam or sugar target is marked
// with z 6 for the same reason (a popcorn machine still may pick it). Every
// landing puts its piece back at z 5 before the refill, 1.0 s after the throws.
#include "board/GameKernel.h"

#include "app/AudioUtils.h"
#include "board/BaseBox.h"
#include "board/Floor.h"
#include "board/Obstacle.h"
#include "board/SugarBox.h"
#include "engine/actions/Actions.h"
#include "engine/particles/Particles.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Sprite.h"
#include "platform/Log.h"

#include <cstdlib>
#include <vector>

using engine::CallFunc;
using engine::DelayTime;
using engine::RemoveSelf;
using engine::ScaleTo;
using engine::Sequence;
using engine::Spawn;
using engine::Vec2;

namespace {

// A machine whose charge has reached this throws.
constexpr int kChargedLevel = 4;
constexpr int kMaxThrows = 3;
// A thrown piece in flight; its landing puts it back at kPieceZ.
constexpr int kThrownZ = 8;
// The jam ball and the sugar sprite on the board layer, and their sparks.
constexpr int kThrowSpriteZ = 8;
constexpr int kThrowSparksZ = 20;
constexpr float kJumpHeight = 200;
constexpr float kRefillDelay = 1.0f;

enum class Load { None, Popcorn, Candy, Jam, Sugar };

Load loadOf(const Obstacle* m)
{
    if (!m || m->level < kChargedLevel) {
        return Load::None;
    }
    switch (m->kind) {
    case OBSTACLE_POPCORN: return Load::Popcorn;
    case OBSTACLE_BOTTLE: return m->type == BOX_JAM ? Load::Jam : Load::Candy;
    case OBSTACLE_SUGAR_BOTTLE: return Load::Sugar;
    default: return Load::None;
    }
}

bool plainCandy(const BaseBox* b)
{
    return b->type >= BOX_FIRST_COLOR && b->type <= BOX_LAST_COLOR && b->special == SPECIAL_NONE;
}

// Whether machine `m` may throw its load onto the piece of cell (x, y).
bool takes(const GameKernel& k, const Obstacle& m, Load load, int x, int y)
{
    const BaseBox* b = k.boxes[x][y];
    if (!b) {
        return false;
    }
    const int mark = k.clearMarks[x][y];
    const int z = b->getLocalZOrder();
    switch (load) {
    case Load::Popcorn: return mark <= MARK_IDLE && plainCandy(b) && !k.cages[x][y] && z != kThrownZ;
    case Load::Candy:
        return mark <= MARK_IDLE && plainCandy(b) && b->type != m.type && !k.cages[x][y] && z != kThrownZ;
    case Load::Jam: return mark == MARK_IDLE && !k.floors[x][y] && z != kTouchedZ;
    case Load::Sugar: return mark <= MARK_IDLE && plainCandy(b) && !k.cages[x][y] && !b->isSugar && z != kTouchedZ;
    default: return false;
    }
}

// A sprite, or an empty one that keeps the flight and its landing.
engine::Sprite* spriteOrEmpty(const char* file)
{
    if (engine::Sprite* s = engine::Sprite::create(file)) {
        return s;
    }
    platform::log("GameKernel: no picture %s for a throw", file);
    return engine::Sprite::create();
}

} // namespace

bool GameKernel::sprayPopcorn()
{
    bool charged = false;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            Obstacle* m = obstacles[x][y];
            const Load load = loadOf(m);
            if (load == Load::None) {
                continue;
            }
            if (!charged) {
                takeInput();
            }
            charged = true;

            std::vector<BaseBox*> list;
            // A bottle of no candy colour (bad level data) is discharged and throws nothing.
            const bool colourless = load == Load::Candy && m->type < BOX_FIRST_COLOR;
            if (colourless) {
                platform::log("GameKernel: the bottle at (%d, %d) has no colour (%d) and throws nothing", x, y, m->type);
            }
            for (int cy = 0; cy < rows && !colourless; ++cy) {
                for (int cx = 0; cx < cols; ++cx) {
                    if (takes(*this, *m, load, cx, cy)) {
                        list.push_back(boxes[cx][cy]);
                    }
                }
            }

            if (load == Load::Popcorn) {
                m->doPopcorn();
            } else {
                AudioUtils::playSound("music/fruit1.mp3");
                if (load == Load::Sugar) {
                    m->doSugarBottle();
                } else {
                    m->doBottle();
                }
            }

            for (int i = 0; i < kMaxThrows && !list.empty(); ++i) {
                const long n = static_cast<long>(list.size());
                const long pick = lrand48() % n;
                BaseBox* target = list[static_cast<size_t>(pick)];
                list.erase(list.begin() + pick);
                switch (load) {
                case Load::Popcorn:
                    throwPiece(x, y, target, SugarBox::create(KIND_POPCORN_ITEM, target->x, target->y));
                    break;
                case Load::Candy: throwPiece(x, y, target, BaseBox::create(m->type, target->x, target->y)); break;
                case Load::Jam: throwJam(x, y, target); break;
                default: throwSugar(x, y, target); break;
                }
            }
        }
    }
    if (!charged) {
        return false;
    }
    runAction(Sequence::create(DelayTime::create(kRefillDelay), CallFunc::create([this] { fillBox(); })));
    return true;
}

void GameKernel::throwPiece(int mx, int my, BaseBox* target, BaseBox* made)
{
    const int tx = target->x;
    const int ty = target->y;
    if (!made) {
        platform::log("GameKernel: the machine at (%d, %d) could not make its piece for (%d, %d)", mx, my, tx, ty);
        return;
    }
    // The new piece is the cell's at once; the old one shows until the landing.
    boxes[tx][ty] = made;
    made->setAnchorPoint(Vec2(0.5f, 0.5f));
    made->setPosition(getPoint(mx, my));
    made->setScale(0);
    boardClip->addChild(made, kThrownZ);

    engine::RefPtr<BaseBox> keepMade(made);
    engine::RefPtr<BaseBox> keepOld(target);
    made->runAction(Sequence::create(
        ScaleTo::create(0.2f, 0.8f),
        Spawn::create(engine::JumpTo::create(0.5f, getPoint(tx, ty), kJumpHeight, 1),
                      Sequence::create(ScaleTo::create(0.2f, 1.2f), ScaleTo::create(0.2f, 1.0f))),
        CallFunc::create([this, keepMade, keepOld, tx, ty] {
            if (keepMade->getParent() == boardClip) {
                keepMade->setLocalZOrder(kPieceZ);
            }
            if (isOnBoard(keepMade.get(), tx, ty)) {
                keepMade->jump();
            }
            if (!isOnBoard(keepOld.get(), tx, ty)) {
                keepOld->removeFromParent();
            }
        })));
}

void GameKernel::throwJam(int mx, int my, BaseBox* target)
{
    const int tx = target->x;
    const int ty = target->y;
    target->setLocalZOrder(kTouchedZ);

    engine::Sprite* ball = spriteOrEmpty("box/ball.png");
    ball->setPosition(getActualPoint(getPoint(mx, my)));
    ball->setScale(0);
    addChild(ball, kThrowSpriteZ);

    const Vec2 sparksAt = getActualPoint(getPoint(mx, my) + Vec2(0, 30));
    engine::RefPtr<BaseBox> keep(target);
    ball->runAction(Sequence::create(
        ScaleTo::create(0.2f, 0.6f * boardScale), CallFunc::create([this, sparksAt] {
            if (engine::ParticleSystemQuad* p = engine::ParticleSystemQuad::create("lizi/guojiang.plist")) {
                p->setName("lizi/guojiang.plist"); // effects are named by their file
                p->setPosition(sparksAt);
                p->setScale(boardScale);
                p->setAutoRemoveOnFinish(true);
                addChild(p, kThrowSparksZ);
            }
        }),
        Spawn::create(engine::JumpTo::create(0.4f, getActualPoint(getPoint(tx, ty)), kJumpHeight, 1),
                      ScaleTo::create(0.4f, boardScale)),
        CallFunc::create([this, keep, tx, ty] {
            if (keep->getParent() == boardClip) {
                keep->setLocalZOrder(kPieceZ);
            }
            // The cell is read again: a floor may have come meanwhile.
            if (floors[tx][ty] || cellTypes[tx][ty] != CELL_PLAYABLE) {
                return;
            }
            Floor* jam = Floor::create(1, 1);
            if (!jam) {
                return;
            }
            jam->setPosition(getPoint(tx, ty));
            jam->setScale(0.3f);
            boardClip->addChild(jam, kFloorZ);
            floors[tx][ty] = jam;
            jam->runAction(ScaleTo::create(0.2f, 1.0f));
        }),
        RemoveSelf::create()));
}

void GameKernel::throwSugar(int mx, int my, BaseBox* target)
{
    const int tx = target->x;
    const int ty = target->y;
    target->setLocalZOrder(kTouchedZ);

    engine::Sprite* sugar = spriteOrEmpty("box/fangtang1.png");
    sugar->setPosition(getActualPoint(getPoint(mx, my)));
    sugar->setScale(0);
    addChild(sugar, kThrowSpriteZ);
    if (engine::ParticleSystemQuad* sparks = engine::ParticleSystemQuad::create("lizi/shan_2.plist")) {
        sparks->setPosition(40, 40);
        sugar->addChild(sparks, kThrowSparksZ);
    }

    engine::RefPtr<BaseBox> keep(target);
    sugar->runAction(Sequence::create(
        ScaleTo::create(0.2f, 0.6f * boardScale),
        Spawn::create(engine::JumpTo::create(0.5f, getActualPoint(getPoint(tx, ty)), kJumpHeight, 1),
                      ScaleTo::create(0.5f, boardScale)),
        CallFunc::create([this, keep, tx, ty] {
            if (keep->getParent() == boardClip) {
                keep->setLocalZOrder(kPieceZ);
            }
            // Whatever took the cell during the flight is coated only if it
            // is a plain candy: a popcorn item or a special stays as it is.
            BaseBox* now = boxes[tx][ty];
            if (now && plainCandy(now)) {
                now->setSugar(true);
            }
        }),
        engine::FadeOut::create(0.2f), RemoveSelf::create()));
}
