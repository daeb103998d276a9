/*
 * Builds a floor tile as a node holding one sprite, whose picture name joins kind and level. Code
 * that changes level must call setLevel afterwards to update the picture.
 */
#include "board/Floor.h"

#include "engine/scene/Sprite.h"

#include <cstdio>

Floor* Floor::create(int kind, int level)
{
    return engine::createWithInit<Floor>(kind, level);
}

bool Floor::init(int k, int l)
{
    if (!engine::Node::init()) {
        return false;
    }
    kind = k;
    level = l;
    char name[48];
    std::snprintf(name, sizeof name, "box/floor_%d%d.png", kind, level);
    sprite = engine::Sprite::create(name);
    if (!sprite) {
        // The empty sprite keeps the pointer valid for setLevel.
        sprite = engine::Sprite::create();
    }
    addChild(sprite);
    return true;
}

engine::Rect Floor::getBoxRect()
{
    const engine::Vec2& p = getPosition();
    return engine::Rect(p.x - kCellSize / 2.0f, p.y - kCellSize / 2.0f, kCellSize, kCellSize);
}

void Floor::setLevel()
{
    char name[48];
    std::snprintf(name, sizeof name, "box/floor_%d%d.png", kind, level);
    sprite->setTexture(name);
}
