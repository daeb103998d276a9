/*
 * Builds a cage as a node with one child sprite, whose picture follows from type and level.
 * Changing level does not touch the picture; setLevel() must be called afterwards.
 */
#include "board/Cage.h"

#include "engine/actions/Actions.h"
#include "engine/scene/Sprite.h"

#include <cstdio>

Cage* Cage::create(int ignored, int level)
{
    return engine::createWithInit<Cage>(ignored, level);
}

bool Cage::init(int, int l)
{
    if (!engine::Node::init()) {
        return false;
    }
    type = 1;
    level = l;
    char name[48];
    std::snprintf(name, sizeof name, "box/cage_%d%d.png", type, level);
    sprite = engine::Sprite::create(name);
    if (!sprite) {
        // An empty sprite stands in for a missing picture, so setLevel() can use the pointer
        // untested.
        sprite = engine::Sprite::create();
    }
    addChild(sprite);
    return true;
}

engine::Rect Cage::getBoxRect()
{
    const engine::Vec2& p = getPosition();
    // Centred on the node: at (100, 100) the corner is (61, 61).
    return engine::Rect(p.x - kCellSize / 2.0f, p.y - kCellSize / 2.0f, kCellSize, kCellSize);
}

void Cage::setLevel()
{
    char name[48];
    std::snprintf(name, sizeof name, "box/cage_%d%d.png", type, level);
    sprite->setTexture(name);
}

void Cage::click()
{
    runAction(engine::Sequence::create(engine::RotateTo::create(0.1f, 10), engine::RotateTo::create(0.1f, -12),
                                       engine::RotateTo::create(0.1f, 0)));
}
