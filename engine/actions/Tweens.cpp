#include "engine/actions/Tweens.h"

#include "engine/scene/Node.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

float lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

uint8_t lerpByte(uint8_t a, uint8_t b, float t)
{
    float v = lerp(a, b, t);
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

} // namespace

namespace property {

Vec2 Scale::get(const Node& n)
{
    return Vec2(n.getScaleX(), n.getScaleY());
}

void Scale::set(Node& n, Vec2 v)
{
    n.setScale(v.x, v.y);
}

Vec2 Scale::interpolate(Vec2 from, Vec2 to, float t)
{
    return Vec2(lerp(from.x, to.x, t), lerp(from.y, to.y, t));
}

float Rotation::get(const Node& n)
{
    return n.getRotation();
}

void Rotation::set(Node& n, float v)
{
    n.setRotation(v);
}

float Rotation::interpolate(float from, float to, float t)
{
    return lerp(from, to, t);
}

uint8_t Opacity::get(const Node& n)
{
    return n.getOpacity();
}

void Opacity::set(Node& n, uint8_t v)
{
    n.setOpacity(v);
}

uint8_t Opacity::interpolate(uint8_t from, uint8_t to, float t)
{
    return lerpByte(from, to, t);
}

Color3B Tint::get(const Node& n)
{
    return n.getColor();
}

void Tint::set(Node& n, Color3B v)
{
    n.setColor(v);
}

Color3B Tint::interpolate(Color3B from, Color3B to, float t)
{
    return Color3B(lerpByte(from.r, to.r, t), lerpByte(from.g, to.g, t), lerpByte(from.b, to.b, t));
}

PercentageTarget* Percentage::bind(Node* target)
{
    auto* p = dynamic_cast<PercentageTarget*>(target);
    if (!p) {
        platform::log("ProgressTo: a %s has no percentage, nothing to do", target->getKind());
    }
    return p;
}

} // namespace property

} // namespace engine
