/*
 * Builds a cell's bubble as a node holding one picture chosen from kind and level. The caller
 * changes level first, then setLevel redraws; kind 1 with level 2 gives "box/paopao_12.png".
 */
#include "board/PaoPao.h"

#include "engine/scene/Sprite.h"

#include <cstdio>

PaoPao* PaoPao::create(int kind, int level)
{
    return engine::createWithInit<PaoPao>(kind, level);
}

bool PaoPao::init(int k, int l)
{
    if (!engine::Node::init()) {
        return false;
    }
    kind = k;
    level = l;
    char name[48];
    std::snprintf(name, sizeof name, "box/paopao_%d%d.png", kind, level);
    sprite = engine::Sprite::create(name);
    if (!sprite) {
        // An empty sprite stands in, so setLevel has an object to call.
        sprite = engine::Sprite::create();
    }
    addChild(sprite);
    return true;
}

engine::Rect PaoPao::getBoxRect()
{
    const engine::Vec2& p = getPosition();
    return engine::Rect(p.x - kCellSize / 2.0f, p.y - kCellSize / 2.0f, kCellSize, kCellSize);
}

void PaoPao::setLevel()
{
    char name[48];
    std::snprintf(name, sizeof name, "box/paopao_%d%d.png", kind, level);
    sprite->setTexture(name);
}
