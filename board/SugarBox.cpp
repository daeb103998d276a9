/*
 * Builds one falling piece: create hands its arguments to init, which records cell and kind and
 * hangs a single picture on the node.
 */
#include "board/SugarBox.h"

#include "engine/scene/Sprite.h"

SugarBox* SugarBox::create(int kind, int x, int y)
{
    return engine::createWithInit<SugarBox>(kind, x, y);
}

bool SugarBox::init(int k, int cx, int cy)
{
    if (!engine::Node::init()) {
        return false;
    }
    x = cx;
    y = cy;
    type = BOX_JAM;
    level = 1;
    kind = k;
    setCascadeOpacityEnabled(true);
    imagePath = k == KIND_POPCORN_ITEM ? "box/popcorn.png" : "box/sugar_box.png";
    sprite = engine::Sprite::create(imagePath);
    if (!sprite) {
        // An empty sprite stands in, so init still returns true.
        sprite = engine::Sprite::create();
    }
    sprite->setAnchorPoint(engine::Vec2(0.5f, 0));
    sprite->setPosition(0, -39);
    addChild(sprite);
    return true;
}
