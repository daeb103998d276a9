/*
 * Builds the blockers of the board and plays their changes of state. init stores type, level and
 * kind and from them picks either a still picture (sprite) or a skeleton animation; the one not
 * used stays null, and so does a skeleton that is not loaded, which is why later methods test the
 * pointer first. Those methods mostly move level on and then show the matching picture. Charging
 * blockers share one cycle: readying lifts the charge to at most 4 and starts a pulse and sparks,
 * and the next doPopcorn, doBottle or doSugarBottle ends both and sets the charge back to 1.
 */
#include "board/Obstacle.h"

#include "app/SpinAnimation.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/Actions.h"
#include "engine/scene/ClippingNode.h"
#include "engine/particles/Particles.h"
#include "engine/animation/Skeleton.h"
#include "engine/scene/Sprite.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>

namespace {

// A missing picture yields an empty sprite instead of null, so init can set its anchor and add it
// without a test, and a later setTexture still has a target.
engine::Sprite* pictureOrEmpty(const std::string& path)
{
    engine::Sprite* s = engine::Sprite::create(path);
    return s ? s : engine::Sprite::create();
}

std::string format(const char* pattern, int a)
{
    // snprintf cuts a longer name to 47 characters plus the terminator, so new patterns must stay
    // within that.
    char name[48];
    std::snprintf(name, sizeof name, pattern, a);
    return name;
}

std::string format(const char* pattern, int a, int b)
{
    char name[48];
    std::snprintf(name, sizeof name, pattern, a, b);
    return name;
}

engine::Rect cellRect(const engine::Vec2& p)
{
    return engine::Rect(p.x - kCellSize / 2.0f, p.y - kCellSize / 2.0f, kCellSize, kCellSize);
}

// A skeleton from the shared cache, or null (logged) when it is not loaded.
engine::SkeletonAnimation* cachedSkeleton(const char* name)
{
    std::shared_ptr<engine::SkeletonData> data = SpinAnimation::getInstance()->getSkeletonData(name);
    if (!data) {
        platform::log("obstacle: skeleton \"%s\" is not loaded", name);
        return nullptr;
    }
    return engine::SkeletonAnimation::createWithData(data);
}

// The squash of a blocker taking a hit.
engine::FiniteTimeAction* squash()
{
    // The scales are absolute and end at 1, so repeated hits do not add up to a lasting
    // distortion.
    return engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.14f, 0.8f), engine::ScaleTo::create(0.2f, 0.9f, 1.15f),
                                    engine::ScaleTo::create(0.2f, 1.0f));
}

// Charges cycle 1 -> 2 -> 3 -> 1; a ready charge of 4 starts again at 1.
int nextCharge(int charge)
{
    return charge >= 3 ? 1 : charge + 1;
}

} // namespace

Obstacle* Obstacle::create(int type, int level)
{
    return create(type, level, OBSTACLE_PLAIN);
}

Obstacle* Obstacle::create(int type, int level, int kind)
{
    return engine::createWithInit<Obstacle>(type, level, kind);
}

bool Obstacle::init(int t, int l, int k)
{
    if (!engine::Node::init()) {
        return false;
    }
    type = t;
    level = l;
    kind = k;
    // With hangs set, the sprite is anchored at its bottom centre and y places that edge, so
    // scaling keeps the foot still. Otherwise y is ignored and the picture stays centred.
    auto picture = [this](const std::string& name, bool hangs, float y) {
        sprite = pictureOrEmpty(name);
        if (hangs) {
            sprite->setAnchorPoint(engine::Vec2(0.5f, 0));
            sprite->setPosition(0, y);
        }
        addChild(sprite);
    };
    switch (kind) {
    case OBSTACLE_PLAIN:
        if (type == 5) {
            // The spreading cloud: a seed at level 0, a cloud above.
            skeleton = cachedSkeleton("yunzhongzi");
            if (skeleton) {
                skeleton->setAnimation(0, level == 0 ? "zhongzi" : "yun", true);
                addChild(skeleton);
            }
            break;
        }
        // The digits are type, then level: type 2 at level 1 shows obstacle_21.png.
        picture(format("box/obstacle_%d%d.png", type, level), false, 0);
        if (type == 2) {
            if (engine::Sprite* glint = engine::Sprite::create("box/obstacle_21.png")) {
                glint->setAdditive(true);
                glint->setOpacity(0);
                addChild(glint, 1);
                // The glint starts invisible and shows once per round of 7 + 0.5 + 0.3 + 0.5 = 8.3
                // seconds.
                glint->runAction(engine::RepeatForever::create(engine::Sequence::create(
                    engine::DelayTime::create(7.0f), engine::FadeTo::create(0.5f, 160), engine::DelayTime::create(0.3f),
                    engine::FadeOut::create(0.5f))));
            }
        }
        break;
    case OBSTACLE_KALA:
        if (type == 1) {
            skeleton = cachedSkeleton("kala");
            if (skeleton) {
                const char* names[] = {"kala_1", "kala_2", "kala_2_ani", "kala_3_ani"};
                // Sets a 0.2 second blend for each ordered pair of different animations, 12 in
                // all, so the switches in collectLuobo do not jump.
                for (const char* from : names) {
                    for (const char* to : names) {
                        if (from != to) {
                            skeleton->setMix(from, to, 0.2f);
                        }
                    }
                }
                skeleton->setAnimation(0, format("kala_%d", level), true);
                addChild(skeleton);
            }
            break;
        }
        if (type != 2) {
            platform::log("obstacle: no bottle of type %d, showing a milk bottle", type);
        }
        picture("box/milk.png", true, -39);
        break;
    case OBSTACLE_POPCORN:
        picture(format("box/popcorn_%d.png", level), true, -40);
        break;
    case OBSTACLE_BOTTLE:
        picture(format("box/bottle_%d1.png", type), true, -34);
        break;
    case OBSTACLE_GIFT_BOX:
        picture(format("box/obstacle_3%d.png", level), false, 0);
        break;
    case OBSTACLE_SUGAR_BOTTLE:
        picture(format("box/sugar_bottle_%d.png", level), true, -45);
        break;
    default:
        // The node is still created, with neither sprite nor skeleton, so it draws nothing by
        // itself.
        platform::log("obstacle: unknown kind %d (type %d, level %d)", kind, type, level);
        break;
    }
    return true;
}

engine::Rect Obstacle::getBoxRect()
{
    return cellRect(getPosition());
}

void Obstacle::click()
{
    runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 1.1f), engine::ScaleTo::create(0.1f, 1.0f)));
}

// Only shows the level already stored, so the caller must change level first. The file name is
// that of a plain obstacle, whatever kind is.
void Obstacle::setLevel()
{
    if (!sprite) {
        return; // a cloud shows its skeleton, not a picture
    }
    sprite->setTexture(format("box/obstacle_%d%d.png", type, level));
    if (type == 1) {
        sprite->runAction(squash());
    } else if (type == 3) {
        guangxiao2();
    }
}

// Plays a white flash cut to the shape of the gift box picture. Both sprites are checked before
// anything is added, so a missing one means no flash and no leftover node.
void Obstacle::guangxiao2()
{
    engine::Sprite* stencil = engine::Sprite::create("box/gift_box1.png");
    engine::Sprite* white = engine::Sprite::create("grade/bai.png");
    if (!stencil || !white) {
        return;
    }
    engine::ClippingNode* clip = engine::ClippingNode::create(stencil);
    addChild(clip, 2);
    white->setOpacity(50);
    white->setScale(1.1f);
    clip->addChild(white);
    white->runAction(engine::Sequence::create(engine::FadeTo::create(0.2f, 110), engine::DelayTime::create(0.1f),
                                              engine::FadeOut::create(0.2f)));
    // 0.5 seconds is the length of the flash (0.2 + 0.1 + 0.2); changing one means changing the
    // other, or the clip goes too early or lingers.
    clip->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::RemoveSelf::create()));
}

// Directions 1 to 4 grow the picture from its left, right, bottom and top edge. Other values do
// nothing, except for a cloud, which plays its own growth animation whatever the direction.
void Obstacle::extends(int direction)
{
    if (type == 5 && kind == OBSTACLE_PLAIN) {
        if (skeleton) {
            skeleton->setAnimation(0, "yun_shengzhang", false);
        }
        return;
    }
    if (!sprite || direction < 1 || direction > 4) {
        return;
    }
    const engine::Size& size = sprite->getContentSize();
    const bool sideways = direction <= 2;
    static const engine::Vec2 anchors[] = {{0, 0.5f}, {1, 0.5f}, {0.5f, 0}, {0.5f, 1}};
    const engine::Vec2& anchor = anchors[direction - 1];
    // The grown picture covers the cell exactly as before; it starts flat at
    // the edge it grows from.
    sprite->setAnchorPoint(anchor);
    // Moving the anchor alone would shift the picture, so the position makes up for it: at a width
    // of 80, direction 1 gives x = (0 - 0.5) * 80 = -40, the old left edge.
    sprite->setPosition((anchor.x - 0.5f) * size.width, (anchor.y - 0.5f) * size.height);
    if (sideways) {
        sprite->setScaleX(0);
    } else {
        sprite->setScaleY(0);
    }
    // Overshoots to 1.2 along the growing axis, then settles at 1; the ease spans both steps.
    sprite->runAction(engine::EaseIn::create(
        engine::Sequence::create(sideways ? engine::ScaleTo::create(0.4f, 1.2f, 1.0f) : engine::ScaleTo::create(0.4f, 1.0f, 1.2f),
                                 engine::ScaleTo::create(0.1f, 1.0f)),
        1.5f));
}

// A type 1 blocker toggles between levels 1 and 2: the transition plays once and the looping pose
// is queued behind it. A type 2 blocker only bounces and keeps its level.
void Obstacle::collectLuobo()
{
    if (type == 1 && skeleton) {
        if (level == 1) {
            skeleton->setAnimation(0, "kala_2_ani", false);
            skeleton->addAnimation(0, "kala_2", true);
            level = 2;
        } else {
            skeleton->setAnimation(0, "kala_3_ani", false);
            skeleton->addAnimation(0, "kala_1", true);
            level = 1;
        }
    } else if (type == 2 && sprite) {
        sprite->runAction(
            engine::Sequence::create(engine::ScaleTo::create(0.15f, 1.1f, 0.9f), engine::ScaleTo::create(0.15f, 1.0f)));
    }
}

namespace {

void charged(Obstacle* o, const std::string& picture)
{
    if (o->sprite) {
        o->sprite->setTexture(picture);
        // The pulse from readying repeats forever and would fight the squash over the scale, so it
        // has to stop first.
        o->sprite->stopAllActions();
        o->sprite->runAction(squash());
    }
    if (engine::Node* sparks = o->getChildByName("popcorn_lizi")) {
        sparks->removeFromParent();
    }
}

} // namespace

// Serves both charging and firing: charge 1 becomes 2, while a ready charge of 4 becomes 1.
void Obstacle::doPopcorn()
{
    level = nextCharge(level);
    charged(this, format("box/popcorn_%d.png", level));
}

void Obstacle::doBottle()
{
    level = nextCharge(level);
    // The first digit is the type and the second the charge, so type 2 at charge 3 shows
    // bottle_23.png.
    charged(this, format("box/bottle_%d%d.png", type, level));
}

void Obstacle::doSugarBottle()
{
    level = nextCharge(level);
    charged(this, format("box/sugar_bottle_%d.png", level));
}

void Obstacle::readying()
{
    // Stops at 4, so a repeated call leaves a ready blocker's charge alone.
    if (level <= 3) {
        ++level;
    }
    // Old sparks go first, so there is one set at a time under the name charged looks up.
    if (engine::Node* old = getChildByName("popcorn_lizi")) {
        old->removeFromParent();
    }
    if (engine::ParticleSystemQuad* sparks = engine::ParticleSystemQuad::create("lizi/change.plist")) {
        sparks->setScale(0.6f);
        addChild(sparks, 20, "popcorn_lizi");
    }
    if (!sprite) {
        return;
    }
    // Popcorn machines keep their current picture here; they show readiness by the pulse and
    // sparks.
    if (kind == OBSTACLE_BOTTLE) {
        sprite->setTexture(format("box/bottle_%d4.png", type));
    } else if (kind == OBSTACLE_SUGAR_BOTTLE) {
        sprite->setTexture("box/sugar_bottle_4.png");
    }
    sprite->stopAllActions();
    sprite->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.05f, 0.95f), engine::ScaleTo::create(0.2f, 0.98f, 1.02f),
                                 engine::ScaleTo::create(0.2f, 1.0f))));
}

void Obstacle::doGiftBox()
{
    level = std::max(0, level - 1);
    if (sprite) {
        // The group in type matters only once the box is down to level 0: from level 2 it shows
        // obstacle_31.png, then gift_box1.png for type 1.
        sprite->setTexture(level == 0 ? format("box/gift_box%d.png", type) : format("box/obstacle_3%d.png", level));
    }
    guangxiao2();
}

void Obstacle::explose()
{
    if (engine::ParticleSystemQuad* p = engine::ParticleSystemQuad::create("lizi/zhangaiwulizi02.plist")) {
        // The burst removes itself when done. It is a child of the blocker, so removing the
        // blocker earlier takes the burst with it.
        p->setAutoRemoveOnFinish(true);
        addChild(p, 20);
    }
}

BigObstacle* BigObstacle::create(int type, int level, int kind)
{
    return engine::createWithInit<BigObstacle>(type, level, kind);
}

namespace {

std::string stageAnimation(int stage)
{
    // Clamped to the range bao0 to bao8, so a level of 0, which makes the stage -1, still names
    // bao0.
    return format("bao%d", std::clamp(stage, 0, 8));
}

} // namespace

// Does not go through Obstacle::init, so kind selects no picture and sprite stays null; the look
// comes from the skeleton alone.
bool BigObstacle::init(int t, int l, int k)
{
    if (!engine::Node::init()) {
        return false;
    }
    type = t;
    level = l;
    kind = k;
    stage = l - 1;
    collectable = true;
    skeleton = cachedSkeleton("baoshihua");
    if (skeleton) {
        skeleton->setTimeScale(1.6f);
        skeleton->setAnimation(0, stageAnimation(stage), false);
        addChild(skeleton);
    }
    return true;
}

engine::Rect BigObstacle::getBoxRect()
{
    return cellRect(getPosition());
}

// Clears collectable but does not test it, so the caller has to check it first and set it again
// for a later pass. The stage counts on past 8, but the last animation change is from 7 to 8.
void BigObstacle::collect()
{
    collectable = false;
    int old = stage;
    ++stage;
    if (old < 8 && skeleton) {
        skeleton->setAnimation(0, stageAnimation(stage), false);
    }
}
