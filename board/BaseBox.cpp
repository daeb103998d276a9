#include "board/BaseBox.h"

#include "board/GameKernel.h"
#include "engine/Armature.h"
#include "engine/Sprite.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The picture, or an empty sprite when it cannot be loaded (the loader logs it).
engine::Sprite* pictureOrEmpty(const std::string& path)
{
    engine::Sprite* s = engine::Sprite::create(path);
    return s ? s : engine::Sprite::create();
}

std::string candyPicture(int type)
{
    char name[40];
    if (type < 10) {
        std::snprintf(name, sizeof name, "box/box%d.png", type);
    } else {
        std::snprintf(name, sizeof name, "box/box%d1.png", type);
    }
    return name;
}

// A colour of 1..8 by the level's weights; 1..6 evenly when they are all 0.
int drawColour()
{
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
        sum += GameKernel::ProbType[i] > 0 ? GameKernel::ProbType[i] : 0;
    }
    if (sum <= 0) {
        return 1 + static_cast<int>(lrand48() % 6);
    }
    long r = lrand48() % sum;
    for (int i = 0; i < 8; ++i) {
        int w = GameKernel::ProbType[i] > 0 ? GameKernel::ProbType[i] : 0;
        if (r < w) {
            return i + 1;
        }
        r -= w;
    }
    return 1;
}

} // namespace

BaseBox* BaseBox::create(int type, int x, int y)
{
    return engine::createWithInit<BaseBox>(type, x, y);
}

BaseBox* BaseBox::createRandomBox(int x, int y)
{
    return create(drawColour(), x, y);
}

bool BaseBox::init(int t, int cx, int cy)
{
    if (!engine::Node::init()) {
        return false;
    }
    x = cx;
    y = cy;
    type = t;
    level = 1;
    setCascadeOpacityEnabled(true);
    if (type == BOX_JAM) {
        armature = engine::Armature::create("guojiang1");
        if (armature) {
            armature->setAnchorPoint(engine::Vec2(0.5f, 0));
            armature->setPosition(0, -42);
            armature->setScale(0.95f);
            addChild(armature);
        }
        return true;
    }
    imagePath = candyPicture(type);
    sprite = pictureOrEmpty(imagePath);
    sprite->setAnchorPoint(engine::Vec2(0.5f, 0));
    sprite->setPosition(0, -39);
    sprite->setScale(0.98f);
    addChild(sprite);
    return true;
}

engine::Rect BaseBox::getBoxRect()
{
    const engine::Vec2& p = getPosition();
    return engine::Rect(p.x - kCellSize / 2.0f, p.y - kCellSize / 2.0f, kCellSize, kCellSize);
}

void BaseBox::setLevel() {}

void BaseBox::click() {}

int BaseBox::getRandomType()
{
    type = drawColour();
    return type;
}

void BaseBox::setType(int t)
{
    type = t;
}

void BaseBox::setSpecial(int k)
{
    special = k;
    if (k == SPECIAL_COLOR) {
        type = BOX_COLOR_BOMB;
    }
}

void BaseBox::setSugar(bool)
{
    if (type >= 0 && type <= 8) {
        isSugar = true;
    }
}

void BaseBox::willBomb()
{
    bombArmed = true;
}

float BaseBox::move()
{
    return 0;
}

void BaseBox::light() {}

void BaseBox::hudiefei() {}

void BaseBox::jump() {}
