/*
 * Builds the item boxes that show an egg or a jelly, and redraws the egg as it cracks. create
 * passes its arguments to init, which fills in the board fields and puts the visuals under sprite.
 * setLevel then turns the current level into a picture and a wobble; it does not change level, so
 * the new value has to be stored before the call.
 */
#include "board/NutBox.h"

#include "engine/actions/Actions.h"
#include "engine/animation/Armature.h"
#include "engine/scene/Sprite.h"
#include "platform/Log.h"

#include <cstdio>
#include <cstdlib>

NutBox* NutBox::create(int kind, int x, int y)
{
    return engine::createWithInit<NutBox>(kind, x, y);
}

bool NutBox::init(int k, int cx, int cy)
{
    if (!engine::Node::init()) {
        return false;
    }
    setCascadeOpacityEnabled(true);
    x = cx;
    y = cy;
    type = BOX_ITEM;
    special = SPECIAL_NONE;
    level = 3;
    kind = k;
    if (k == KIND_JELLY) {
        imagePath = "box/jelly_1.png";
        // This sprite has no picture of its own; it only carries the armature, so sprite is set
        // for a jelly too.
        sprite = engine::Sprite::create();
        sprite->setAnchorPoint(engine::Vec2(0.5f, 0));
        addChild(sprite);
        if (engine::Armature* jelly = engine::Armature::create("jelly")) {
            jelly->setPosition(-3, -12);
            sprite->addChild(jelly, 20);
            // Jellies side by side do not wobble in step.
            float delay = 0.03f * static_cast<float>(lrand48() % 10);
            jelly->runAction(engine::Sequence::create(
                engine::DelayTime::create(delay),
                engine::CallFunc::create([jelly] { jelly->getAnimation()->playWithIndex(0, -1, 1); })));
        }
        return true;
    }
    if (k != KIND_EGG) {
        platform::log("NutBox: unknown kind %d, made an egg", k);
    }
    imagePath = "box/dan1.png";
    sprite = engine::Sprite::create(imagePath);
    if (!sprite) {
        sprite = engine::Sprite::create();
    }
    sprite->setAnchorPoint(engine::Vec2(0.5f, 0));
    sprite->setPosition(0, -41);
    addChild(sprite);
    return true;
}

void NutBox::setLevel()
{
    if (kind != KIND_EGG || type < BOX_ITEM || level < 0 || !sprite) {
        return;
    }
    char name[40];
    // Level 3 gives dan1, the picture init starts with; level 1 gives dan3 and level 0 gives dan4.
    std::snprintf(name, sizeof name, "box/dan%d.png", 4 - level);
    imagePath = name;
    sprite->setTexture(imagePath);
    // A wobble cut short may leave the egg tilted or enlarged; the new one ends at rotation 0 and
    // scale 1, which puts it right.
    sprite->stopAllActions();
    sprite->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::RotateTo::create(0.12f, -4), engine::ScaleTo::create(0.12f, 1.06f)),
        engine::RotateTo::create(0.12f, 5), engine::RotateTo::create(0.12f, -4), engine::RotateTo::create(0.12f, 5),
        engine::RotateTo::create(0.12f, -4),
        engine::Spawn::create(engine::RotateTo::create(0.12f, 0), engine::ScaleTo::create(0.1f, 1.0f))));
    // The named glow marks the pulses as started, so another call at level 0 does not stack a
    // second set.
    if (level != 0 || getChildByName("box_zha")) {
        return;
    }
    // About to hatch: a pulsing glow, a breathing picture and box.
    if (engine::Sprite* glow = engine::Sprite::create("box/box_zha.png")) {
        addChild(glow, 100, "box_zha");
        glow->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::FadeTo::create(0.5f, 100), engine::FadeTo::create(0.5f, 230))));
    }
    sprite->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::FadeTo::create(0.5f, 220), engine::FadeTo::create(0.5f, 255))));
    runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::ScaleTo::create(0.5f, 1.05f), engine::ScaleTo::create(0.5f, 1.0f))));
}
