// Hatched eggs send two comets that turn candies into specials.
//
// The eggs that hatch in one settle leave their cells before any comet
// starts, so no comet of that settle aims at an egg that is going. A comet
// lands on the piece it picked only if that piece is still in its cell.
#include "board/GameKernel.h"

#include "app/AudioUtils.h"
#include "board/BaseBox.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/Actions.h"
#include "engine/particles/Particles.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Sprite.h"

#include <cstdlib>
#include <vector>

using engine::CallFunc;
using engine::RemoveSelf;
using engine::ScaleTo;
using engine::Sequence;
using engine::Vec2;

namespace {

// The comet hangs on boardRoot and the flash inside boardClip, so these two equal z-orders are
// compared among different siblings.
constexpr int kCometZ = 100;
constexpr int kFlashZ = 100;
constexpr float kCometTime = 0.35f;
// Longer than the egg's 0.3 s shrink and the comet's 0.35 s flight, so the specials are set before
// fillBox starts to move pieces.
constexpr float kRefillDelay = 0.5f;

// A particle system, or an empty node that keeps the comet's flight.
engine::Node* particleOrEmpty(const char* file)
{
    if (engine::ParticleSystemQuad* p = engine::ParticleSystemQuad::create(file)) {
        return p;
    }
    return engine::Node::create();
}

} // namespace

// Works in two passes: collect the eggs and empty their cells, then launch the comets. True means
// a refill through fillBox is already scheduled; false means the board was left untouched.
bool GameKernel::doNut()
{
    std::vector<engine::RefPtr<BaseBox>> hatched;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            BaseBox* b = boxes[x][y];
            if (b && b->type == BOX_ITEM && b->kind == KIND_EGG && b->level <= 0) {
                hatched.emplace_back(b);
            }
        }
    }
    if (hatched.empty()) {
        return false;
    }
    // Only the board array is cleared here. Each egg keeps its own x and y, which the next loop
    // still needs as the start point of its comets.
    for (const engine::RefPtr<BaseBox>& egg : hatched) {
        boxes[egg->x][egg->y] = nullptr;
    }
    for (const engine::RefPtr<BaseBox>& egg : hatched) {
        AudioUtils::playSound("music/runout.mp3");
        // Each call draws its own kind and target, so both comets may pick the same piece; the one
        // landing later then sets the special again.
        buildSquare2(egg->x, egg->y);
        buildSquare2(egg->x, egg->y);
        egg->stopAllActions(); // its hatching pulse
        egg->runAction(Sequence::create(ScaleTo::create(0.2f, 1.2f), ScaleTo::create(0.1f, 0.0f), RemoveSelf::create()));
    }
    runAction(Sequence::create(engine::DelayTime::create(kRefillDelay), CallFunc::create([this] { fillBox(); })));
    return true;
}

void GameKernel::buildSquare2(int x, int y)
{
    // Of the values 0..99, 0..39 give a row special, 40..79 a column and 80..99 an area: 40, 40
    // and 20 percent. For example, r = 79 is still a column.
    const long r = lrand48() % 100;
    const int special = r < 40 ? SPECIAL_ROW : r < 80 ? SPECIAL_COLUMN : SPECIAL_AREA;

    const Vec2 from = getPoint(x, y);
    engine::Node* comet = particleOrEmpty("lizi/FX_Hero_Comet.plist");
    comet->setName("fly_sp");
    comet->setPosition(from);
    boardRoot->addChild(comet, kCometZ);

    std::vector<BaseBox*> list;
    for (int cy = 0; cy < rows; ++cy) {
        for (int cx = 0; cx < cols; ++cx) {
            BaseBox* b = boxes[cx][cy];
            // Skips empty cells, pieces already marked for clearing and existing specials. Colour
            // is not tested here, so a comet may fly to an item box; the landing check then leaves
            // that piece unchanged.
            if (b && clearMarks[cx][cy] <= MARK_IDLE && b->special == SPECIAL_NONE) {
                list.push_back(b);
            }
        }
    }
    // With no candidate the modulo below would divide by zero, so the comet, already on the board,
    // is taken off first.
    if (list.empty()) {
        comet->removeFromParent();
        return;
    }
    BaseBox* target = list[static_cast<size_t>(lrand48() % static_cast<long>(list.size()))];
    const int tx = target->x;
    const int ty = target->y;
    const Vec2 to = getPoint(tx, ty);

    engine::BezierConfig curve;
    curve.controlPoint_1 = (from + to) / 2 + Vec2(50, 50);
    curve.controlPoint_2 = (from + to) * 2 / 3 - Vec2(50, 50);
    curve.endPosition = to;

    // The reference keeps the piece alive through the flight, even if it is cleared meanwhile, so
    // the landing check never reads a freed object.
    engine::RefPtr<BaseBox> keep(target);
    comet->runAction(Sequence::create(
        engine::BezierTo::create(kCometTime, curve), CallFunc::create([this, keep, tx, ty, special] {
            BaseBox* b = keep.get();
            if (!isOnBoard(b, tx, ty) || b->type < BOX_FIRST_COLOR || b->type > BOX_LAST_COLOR) {
                // Leaves just this callback; the comet's sequence goes on to fade it out and
                // remove it.
                return; // gone, or a piece no special is made of
            }
            AudioUtils::playSound("music/build.mp3");
            b->setSpecial(special);
            if (engine::Sprite* flash = engine::Sprite::create("lizi/r.png")) {
                flash->setPosition(getPoint(tx, ty));
                flash->setOpacity(220);
                boardClip->addChild(flash, kFlashZ);
                flash->runAction(Sequence::create(
                    engine::EaseIn::create(Sequence::create(ScaleTo::create(0.2f, 2.0f),
                                                            engine::Spawn::create(ScaleTo::create(0.2f, 0.2f),
                                                                                  engine::FadeOut::create(0.2f))),
                                           1.2f),
                    RemoveSelf::create()));
            }
        }),
        engine::FadeOut::create(0.1f), RemoveSelf::create()));
}
