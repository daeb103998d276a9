#include "board/NutBox.h"

#include "engine/Sprite.h"

NutBox* NutBox::create(int kind, int x, int y)
{
    return engine::createWithInit<NutBox>(kind, x, y);
}

bool NutBox::init(int k, int cx, int cy)
{
    if (!engine::Node::init()) {
        return false;
    }
    x = cx;
    y = cy;
    type = BOX_ITEM;
    level = 3;
    kind = k;
    setCascadeOpacityEnabled(true);
    if (k == KIND_JELLY) {
        imagePath = "box/jelly_1.png";
        sprite = engine::Sprite::create();
        sprite->setAnchorPoint(engine::Vec2(0.5f, 0));
        addChild(sprite);
        return true;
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

void NutBox::setLevel() {}
