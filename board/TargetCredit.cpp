// Counting targets and flying them to their icons.
//
// setTarget is the one place that decides what a removed thing counts for. A
// target's amount left drops at once (the end-of-level decision reads it
// before any animation ends); the picture that flies to the target's icon
// tells the head-up display on arrival, and only then does the shown amount drop.
#include "board/GameKernel.h"

#include "board/BaseBox.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Sprite.h"
#include "platform/Log.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kFlyerZ = 20;
// Trail pollers' action tags: far above any other action tag of the board layer.
constexpr int kTrailTagBase = 1 << 20;

// Whether target code `target` counts the code the board passed.
bool counts(int target, int code)
{
    // These targets sit ten above the piece type the board passes: target 13 counts code 3.
    if (target >= 10 && target <= 19) {
        return code == target - 10;
    }
    if (target >= 20 && target <= 59) {
        return code == target;
    }
    // Within the sixties only the two named targets can count; the others fall out here as false.
    if (target >= 60 && target <= 69) {
        return (target == TARGET_KALA || target == TARGET_MILK) && code == target;
    }
    // One target covers ten codes. The last digit carries the piece type, which flyTarget needs to
    // build the right picture.
    if (target == TARGET_SUGAR) {
        return code >= 70 && code <= 79;
    }
    if (target >= TARGET_POPCORN && target <= TARGET_JELLY) {
        return code == target;
    }
    if (target >= 90 && target <= 99) {
        return code == target;
    }
    return false;
}

// A fresh copy of a flyer that another slot already sends (same picture, same look).
engine::Node* copyFlyer(engine::Node* node)
{
    engine::Node* copy = nullptr;
    if (auto* box = dynamic_cast<BaseBox*>(node)) {
        // A colour special is built as type 1 and gets its special from setSpecial below, instead
        // of being created from its own type.
        int type = box->special == SPECIAL_COLOR ? 1 : box->type;
        BaseBox* b = BaseBox::create(type, box->x, box->y);
        if (b) {
            b->setSpecial(box->special);
            b->setSugar(box->isSugar);
        }
        copy = b;
    } else if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) {
        // A sprite with no picture name can only be copied through its texture.
        copy = sprite->getPictureName().empty() ? engine::Sprite::createWithTexture(sprite->getTexture())
                                                : engine::Sprite::create(sprite->getPictureName());
    }
    // Null covers both a failed create and a node that is neither a box nor a sprite; setTarget
    // passes it on and the amount stays counted.
    if (!copy) {
        return nullptr;
    }
    // The position is in the source's parent's space, so it only holds if the copy joins the same
    // parent. The copy itself comes back without a parent.
    copy->setPosition(node->getPosition());
    copy->setAnchorPoint(node->getAnchorPoint());
    copy->setScaleX(node->getScaleX());
    copy->setScaleY(node->getScaleY());
    copy->setRotation(node->getRotation());
    copy->setOpacity(node->getOpacity());
    return copy;
}

engine::Sprite* picture(const std::string& path)
{
    engine::Sprite* s = engine::Sprite::create(path);
    if (!s) {
        platform::log("target flyer: no picture \"%s\"", path.c_str());
    }
    return s;
}

} // namespace

// Walks the slots in order and credits each one that counts the code. With slots of type 13
// holding 2 and 1, code 3 leaves 1 and 0; the first slot flies the node, the second a copy. A null
// node still counts.
void GameKernel::setTarget(int x, int y, int code, engine::Node* node)
{
    if (targetCount < 1) {
        return;
    }
    // A duel names its target count by the opponent's level; there are four slots.
    int slots = targetCount < kMaxTargets ? targetCount : kMaxTargets;
    // The passed node goes to the first slot that counts; later slots fly
    // copies (two targets of one code each get their own picture).
    engine::RefPtr<engine::Node> passed(node); // alive while copies are made from it
    bool nodeTaken = false;
    for (int i = 0; i < slots; ++i) {
        int target = targets[i].type;
        int left = targetLeft[i];
        // A finished slot is passed over, so its amount never drops below zero here and it does
        // not use up the passed node.
        if (left < 1 || !counts(target, code)) {
            continue;
        }
        targetLeft[i] = left - 1;
        engine::Node* flyer = node;
        if (node && nodeTaken) {
            flyer = copyFlyer(node);
            // A task picture's copy leaves from where the picture stands.
            if (flyer && topBar && targetIcons[i] && node->getParent() && target >= 50 && target <= 59) {
                // Joining the same parent keeps the copied position valid; a copy without a parent
                // would be placed at the cell by flyTarget. The bar and icon tests match
                // flyTarget's early return, so no copy is left standing on the board without a
                // flight.
                node->getParent()->addChild(flyer, node->getLocalZOrder());
            }
        }
        // The first counting slot takes the node even when its flight builds its own picture and
        // ignores it.
        if (node) {
            nodeTaken = true;
        }
        flyTarget(i, x, y, code, flyer);
    }
}

// Works out start, icon and curve once, then lets the target code choose the picture and the
// movement. Each flight carries one arrival step, and the flyer removes itself at the end.
void GameKernel::flyTarget(int slot, int x, int y, int code, engine::Node* node)
{
    if (!topBar || !targetIcons[slot]) {
        return; // counted; nothing to fly to
    }
    const int target = targets[slot].type;
    const engine::Vec2 bar = topBar->getPosition();
    const engine::Size barSize = topBar->getContentSize();
    const engine::Vec2 icon = targetIcons[slot]->getPosition();
    const engine::Vec2 e(bar.x - barSize.width / 2 + icon.x, bar.y - barSize.height + icon.y);
    const engine::Vec2 c = getPoint(x, y);
    const engine::Vec2 end(getActualPoint(e).x, e.y);
    engine::BezierConfig path;
    // The curve swings out to the right and below the cell, then reaches the icon from its lower
    // left.
    path.controlPoint_1 = c + engine::Vec2(250, -80);
    path.controlPoint_2 = e + engine::Vec2(-100, -100);
    path.endPosition = end;

    // Makes a new action for each flight. The callback captures by value because it runs long
    // after flyTarget has returned; it raises flyersLanded first, so targetArrived sees this
    // landing included.
    auto arrival = [this, slot, target, end] {
        engine::CallFunc* f = engine::CallFunc::create([this, slot, target, end] {
            ++flyersLanded[slot];
            targetArrived(slot, target, end);
        });
        return f;
    };
    // Gives 0.8 to 1.25 seconds in steps of 0.05, which spreads out flyers that start together.
    auto bezierTime = [] { return 0.8f + 0.05f * static_cast<float>(lrand48() % 10); };
    // The common flight: along the path while turning once, eased in; `extra` joins the spawn.
    auto common = [&](engine::Node* flyer, engine::FiniteTimeAction* extra) {
        // The turn takes 0.8 seconds and the curve up to 1.25, so the spawn lasts as long as the
        // curve and the spin may finish earlier.
        std::vector<engine::FiniteTimeAction*> parts{engine::BezierTo::create(bezierTime(), path),
                                                     engine::RotateBy::create(0.8f, -360)};
        if (extra) {
            parts.push_back(extra);
        }
        flyer->runAction(engine::Sequence::create(engine::EaseIn::create(engine::Spawn::create(parts), 1.5f), arrival(),
                                                  engine::RemoveSelf::create()));
    };
    // Puts the flyer on the board layer at the cell, overwriting any position it had. Callers pass
    // only nodes without a parent.
    auto place = [&](engine::Node* flyer, int z) {
        flyer->setPosition(getActualPoint(c));
        addChild(flyer, z);
    };
    // A trail of fading copies behind a named flyer, until the flyer is gone.
    auto trail = [this](const std::string& name, const std::string& file, float every, float sx, float sy) {
        // The caller must raise trailCounter first, as both do while naming the flyer; otherwise
        // two trails would share a tag. Counter 7 gives 1048576 + 7 = 1048583.
        int tag = kTrailTagBase + trailCounter;
        engine::RepeatForever* poll = engine::RepeatForever::create(engine::Sequence::create(
            engine::DelayTime::create(every), engine::CallFunc::create([this, name, file, tag, sx, sy] {
                // Looked up by name on every tick, because the flyer removes itself and a kept
                // pointer would dangle.
                engine::Node* ball = getChildByName(name);
                if (!ball) {
                    // Pairs with the increment made when the poller starts. Stopping the poller
                    // any other way would leave boardEffects one too high.
                    --boardEffects;
                    stopActionByTag(tag);
                    return;
                }
                if (engine::Sprite* dot = engine::Sprite::create(file)) {
                    dot->setPosition(ball->getPosition());
                    dot->setScaleX(sx);
                    dot->setScaleY(sy);
                    // Each dot lives 0.4 seconds, so a trail with a 0.05 second interval shows
                    // about eight at once.
                    addChild(dot, 100);
                    dot->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f), engine::FadeOut::create(0.3f),
                                                            engine::RemoveSelf::create()));
                }
            })));
        poll->setTag(tag);
        ++boardEffects;
        runAction(poll);
    };
    char file[48];

    if (target >= 10 && target <= 19) {
        // The piece is built from the code, which is its type here; the passed node is not used.
        if (BaseBox* b = BaseBox::create(code, 0, 0)) {
            place(b, kFlyerZ);
            common(b, engine::ScaleTo::create(0.8f, boardScale));
        }
    } else if (target >= 20 && target <= 29) {
        if (engine::Sprite* s = picture("box/box101.png")) {
            place(s, kFlyerZ);
            common(s, nullptr);
        }
    } else if (target == TARGET_JAM_FLOOR) {
        // Tested ahead of the 30 to 39 range so that the range cannot take it first. The walk
        // lasts 0.5 to 0.74 seconds.
        float walk = 0.5f + 0.06f * static_cast<float>(lrand48() % 5);
        if (engine::Sprite* s = picture("box/ball.png")) {
            char name[64];
            // The counter keeps the name unique even for two balls from one cell, so each trail
            // follows its own ball.
            std::snprintf(name, sizeof name, "fly_ball_%d_%d_%d", x, y, ++trailCounter);
            s->setName(name);
            s->setScale(0.2f);
            place(s, kFlyerZ);
            s->runAction(engine::Sequence::create(engine::ScaleTo::create(0.15f, 0.8f), engine::ScaleTo::create(0.15f, 0.7f),
                                                  engine::EaseIn::create(engine::MoveTo::create(walk, e), 2.0f),
                                                  arrival(), engine::FadeIn::create(0.15f), engine::RemoveSelf::create()));
            // Started after the ball is on the layer: a tick that finds no child of that name ends
            // the trail.
            trail(name, "box/ball.png", 0.05f, 0.5f, 0.5f);
        }
    } else if (target >= 30 && target <= 39) {
        // Target 32 gives box/floor_21.png.
        std::snprintf(file, sizeof file, "box/floor_%d1.png", target - 30);
        float t = 0.8f + 0.06f * static_cast<float>(lrand48() % 5);
        if (engine::Sprite* s = picture(file)) {
            s->setScale(0.8f);
            // One layer lower than the other flyers, so floor pieces pass beneath them.
            place(s, kFlyerZ - 1);
            s->runAction(engine::Sequence::create(
                engine::EaseIn::create(
                    engine::Spawn::create(engine::BezierTo::create(t, path), engine::RotateBy::create(0.8f, -360)), 1.5f),
                arrival(), engine::RemoveSelf::create()));
        }
    } else if (target >= 40 && target <= 49) {
        int t = target - 40;
        // Two obstacles have pictures outside the pattern; the rest follow it, so 43 gives
        // box/obstacle_31.png.
        if (t == 5) {
            std::snprintf(file, sizeof file, "box/yun.png");
        } else if (t == 1) {
            std::snprintf(file, sizeof file, "box/obstacle_10.png");
        } else {
            std::snprintf(file, sizeof file, "box/obstacle_%d1.png", t);
        }
        if (engine::Sprite* s = picture(file)) {
            place(s, kFlyerZ);
            common(s, nullptr);
        }
    } else if (target >= 50 && target <= 59) {
        if (!node) {
            return; // counted, nothing to show
        }
        // A node still on a parent flies from where it stands; only a loose one is put at the
        // cell.
        if (!node->getParent()) {
            place(node, kFlyerZ);
        }
        // The three rocking turns add up to zero (-25 + 35 - 10), so the picture is back at its
        // starting angle before it flies. Arrival is told before the final shrink.
        node->runAction(engine::Sequence::create(
            engine::FadeIn::create(0.3f), engine::RotateBy::create(0.2f, -25), engine::RotateBy::create(0.2f, 35),
            engine::RotateBy::create(0.1f, -10), engine::EaseIn::create(engine::BezierTo::create(bezierTime(), path), 1.5f),
            arrival(), engine::ScaleTo::create(0.2f, 0.0f), engine::RemoveSelf::create()));
    } else if (target == TARGET_KALA) {
        float t = 0.4f + 0.05f * static_cast<float>(lrand48() % 10);
        if (engine::Sprite* s = picture("box/kala.png")) {
            // Starts slightly left of and above the cell's point, then makes a single hop 100 high
            // to the icon.
            s->setPosition(getActualPoint(c + engine::Vec2(-5, 45)));
            s->setOpacity(100);
            addChild(s, kFlyerZ);
            s->runAction(engine::Sequence::create(engine::FadeIn::create(0.1f),
                                                  engine::EaseIn::create(engine::JumpTo::create(t, end, 100, 1), 1.5f),
                                                  arrival(), engine::RemoveSelf::create()));
        }
    } else if (target == TARGET_MILK) {
        // A larger y means a shorter and flatter jump: y 0 takes 0.85 to 1.3 seconds at height
        // 350, y 8 takes 0.53 to 0.98 at height 110.
        float t = 0.85f - 0.04f * static_cast<float>(y) + 0.05f * static_cast<float>(lrand48() % 10);
        if (engine::Sprite* s = picture("box/milk_ball.png")) {
            char name[64];
            // The amount left has already been lowered by setTarget; the counter alone makes the
            // name unique.
            std::snprintf(name, sizeof name, "milk_ball_%d_%d", targetLeft[slot], ++trailCounter);
            s->setName(name);
            s->setScale(0);
            s->setOpacity(0);
            place(s, kFlyerZ);
            s->runAction(engine::Sequence::create(
                engine::EaseIn::create(engine::Spawn::create(engine::ScaleTo::create(0.2f, 0.56f, 0.62f),
                                                             engine::JumpTo::create(t, end, 350.0f - 30.0f * static_cast<float>(y), 1)),
                                       1.5f),
                arrival(), engine::RemoveSelf::create()));
            trail(name, "box/milk_ball.png", 0.03f, 0.5f, 0.55f);
        }
    } else if (target == TARGET_SUGAR) {
        // Code 73 gives a piece of type 3, sugared on the next line.
        if (BaseBox* b = BaseBox::create(code - 70, 0, 0)) {
            b->setSugar(true);
            place(b, kFlyerZ);
            common(b, nullptr);
        }
    } else if (target == TARGET_POPCORN || target == TARGET_JELLY) {
        if (engine::Sprite* s = picture(target == TARGET_POPCORN ? "box/popcorn.png" : "box/jelly_1.png")) {
            place(s, kFlyerZ);
            common(s, nullptr);
        }
    } else if (target == TARGET_STRIPE) {
        if (!node) {
            return;
        }
        if (node->getParent()) {
            // Leaving the old parent may drop its reference; setTarget's RefPtr keeps the passed
            // node alive until place adds it to the layer.
            node->removeFromParent();
        }
        place(node, kFlyerZ);
        common(node, nullptr);
    } else if (target == TARGET_BIG_OBSTACLE) {
        // The flyer leaves from the middle of the obstacle's block.
        const int id = bigObstacleIds[x][y];
        if (engine::Sprite* s = picture("box/bigobs_0.png")) {
            // The obstacle's id is read from the board now, so credit must be given before the
            // cell is cleared for the block's middle to be used; with no id the flyer starts at
            // the cell.
            s->setPosition(getActualPoint(id > 0 ? getBigObsPoint(id) : c));
            addChild(s, kFlyerZ);
            // Swelling and rocking take 0.7 seconds before the flight, and the rocking again sums
            // to zero. The flight then shrinks the picture from 1.7 to 0.8.
            s->runAction(engine::Sequence::create(
                engine::ScaleTo::create(0.2f, 1.7f), engine::RotateBy::create(0.2f, -25), engine::RotateBy::create(0.2f, 35),
                engine::RotateBy::create(0.1f, -10),
                engine::EaseIn::create(engine::Spawn::create(engine::BezierTo::create(bezierTime(), path),
                                                             engine::RotateBy::create(0.8f, -360),
                                                             engine::ScaleTo::create(0.8f, 0.8f)),
                                       1.5f),
                arrival(), engine::RemoveSelf::create()));
        }
    } else if (target >= 90 && target <= 99) {
        // Target 93 gives box/cookie3.png.
        std::snprintf(file, sizeof file, "box/cookie%d.png", target - 90);
        if (engine::Sprite* s = picture(file)) {
            place(s, kFlyerZ);
            common(s, nullptr);
        }
    }
}
