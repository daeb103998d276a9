#include "board/Obstacle.h"

#include "engine/Sprite.h"

#include <cstdio>

namespace {

engine::Sprite* pictureOrEmpty(const std::string& path)
{
    engine::Sprite* s = engine::Sprite::create(path);
    return s ? s : engine::Sprite::create();
}

engine::Rect cellRect(const engine::Vec2& p)
{
    return engine::Rect(p.x - kCellSize / 2.0f, p.y - kCellSize / 2.0f, kCellSize, kCellSize);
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
    char name[48];
    std::snprintf(name, sizeof name, "box/obstacle_%d%d.png", type, level);
    sprite = pictureOrEmpty(name);
    addChild(sprite);
    return true;
}

engine::Rect Obstacle::getBoxRect()
{
    return cellRect(getPosition());
}

void Obstacle::click() {}
void Obstacle::setLevel() {}
void Obstacle::guangxiao2() {}
void Obstacle::extends(int) {}
void Obstacle::collectLuobo() {}
void Obstacle::doPopcorn() {}
void Obstacle::doBottle() {}
void Obstacle::doSugarBottle() {}
void Obstacle::readying() {}
void Obstacle::doGiftBox() {}
void Obstacle::explose() {}

BigObstacle* BigObstacle::create(int type, int level, int kind)
{
    return engine::createWithInit<BigObstacle>(type, level, kind);
}

bool BigObstacle::init(int t, int l, int k)
{
    if (!engine::Node::init()) {
        return false;
    }
    type = t;
    level = l;
    kind = k;
    stage = l - 1;
    return true;
}

engine::Rect BigObstacle::getBoxRect()
{
    return cellRect(getPosition());
}

void BigObstacle::collect()
{
    collectable = false;
}
