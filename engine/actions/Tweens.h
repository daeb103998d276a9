#pragma once
// The node's animated properties (scale, rotation, opacity, colour, the
// percentage of a progress bar) and their tweens, To and By forms.
#include "engine/actions/PropertyTween.h"
#include "engine/scene/Node.h"
#include "engine/scene/PercentageTarget.h"
#include "engine/scene/Types.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

namespace property {

inline float lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

inline uint8_t lerpByte(uint8_t a, uint8_t b, float t)
{
    return static_cast<uint8_t>(std::clamp(std::lround(lerp(a, b, t)), 0L, 255L));
}

// x and y scale; create() takes one scale for both or the two.
struct Scale : NodeProperty<Vec2> {
    static Value make(float both) { return Vec2(both, both); }
    static Value make(float x, float y) { return Vec2(x, y); }
    static Value get(const Node& n) { return Vec2(n.getScaleX(), n.getScaleY()); }
    static void set(Node& n, Value v) { n.setScale(v.x, v.y); }
    static Value interpolate(Value from, Value to, float t) { return Vec2(lerp(from.x, to.x, t), lerp(from.y, to.y, t)); }
    static Value by(Value now, Value factor) { return Vec2(now.x * factor.x, now.y * factor.y); }
};

// Degrees, clockwise.
struct Rotation : NodeProperty<float> {
    static Value get(const Node& n) { return n.getRotation(); }
    static void set(Node& n, Value v) { n.setRotation(v); }
    static Value interpolate(Value from, Value to, float t) { return lerp(from, to, t); }
    static Value by(Value now, Value degrees) { return now + degrees; }
};

struct Opacity : NodeProperty<uint8_t> {
    static Value get(const Node& n) { return n.getOpacity(); }
    static void set(Node& n, Value v) { n.setOpacity(v); }
    static Value interpolate(Value from, Value to, float t) { return lerpByte(from, to, t); }
};

struct Tint : NodeProperty<Color3B> {
    static Value get(const Node& n) { return n.getColor(); }
    static void set(Node& n, Value v) { n.setColor(v); }
    static Value interpolate(Value from, Value to, float t)
    {
        return Color3B(lerpByte(from.r, to.r, t), lerpByte(from.g, to.g, t), lerpByte(from.b, to.b, t));
    }
};

// The percentage of a PercentageTarget node (others: logged, nothing done).
struct Percentage : NodeProperty<float> {
    using Holder = PercentageTarget;
    static Holder* bind(Node* target);
    static Value get(const Holder& p) { return p.getPercentage(); }
    static void set(Holder& p, Value v) { p.setPercentage(v); }
    static Value interpolate(Value from, Value to, float t) { return lerp(from, to, t); }
};

} // namespace property

namespace tween {
// RotateTo's way: turns the shorter way round to the absolute angle.
struct ShortestTurnTo {
    static constexpr int kValues = 1;
    template <class P>
    static TweenSpan<float> begin(float now, float target, float)
    {
        const float start = std::fmod(now, 360.0f);
        float diff = std::fmod(target - start, 360.0f);
        if (diff > 180) {
            diff -= 360;
        } else if (diff < -180) {
            diff += 360;
        }
        return {start, start + diff, target};
    }
};
} // namespace tween

using ScaleTo = PropertyTween<property::Scale, tween::To>;
// Multiplies the scale the node has when the action starts.
using ScaleBy = PropertyTween<property::Scale, tween::By>;
using RotateTo = PropertyTween<property::Rotation, tween::ShortestTurnTo>;
using RotateBy = PropertyTween<property::Rotation, tween::By>;
// From the opacity the node has when the action starts.
using FadeTo = PropertyTween<property::Opacity, tween::To>;
using TintTo = PropertyTween<property::Tint, tween::To>;
// From the node's current percentage.
using ProgressTo = PropertyTween<property::Percentage, tween::To>;
using ProgressFromTo = PropertyTween<property::Percentage, tween::FromTo>;

struct FadeIn {
    static FadeTo* create(float duration) { return FadeTo::create(duration, 255); }
};
struct FadeOut {
    static FadeTo* create(float duration) { return FadeTo::create(duration, 0); }
};

} // namespace engine
