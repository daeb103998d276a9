/*
 * Works out which part of a sprite's area shows at a given percentage, as a rectangle for the bar
 * or a polygon for the radial wipe. The setters for percentage, midpoint and rate only clamp and
 * store; each shape is computed afresh when asked for. Both scale fractions by the content size,
 * which setSprite takes from the sprite.
 */
#include "engine/scene/ProgressTimer.h"

#include "engine/scene/Sprite.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

float clamp01(float v)
{
    // The test for not-a-number comes first because std::clamp would pass it through: its
    // comparisons are all false.
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

} // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite)
{
    return createWithInit<ProgressTimer>(sprite);
}

bool ProgressTimer::init(Sprite* sprite)
{
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // A missing sprite is not a failure: create still returns a node, with zero size and therefore
    // an empty polygon.
    if (!sprite) {
        platform::log("ProgressTimer::create: no sprite, showing nothing");
    }
    setSprite(sprite);
    return true;
}

ProgressTimer::~ProgressTimer()
{
    if (m_sprite) {
        m_sprite->release();
    }
}

void ProgressTimer::setSprite(Sprite* sprite)
{
    if (sprite == m_sprite) {
        return;
    }
    // Retained before the old sprite is released, in case the old one holds the last other
    // reference to it.
    if (sprite) {
        sprite->retain();
    }
    if (m_sprite) {
        m_sprite->release();
    }
    m_sprite = sprite;
    setContentSize(m_sprite ? m_sprite->getContentSize() : Size::ZERO);
}

void ProgressTimer::setPercentage(float percentage)
{
    m_percentage = std::isnan(percentage) ? 0.0f : std::clamp(percentage, 0.0f, 100.0f);
}

void ProgressTimer::setMidpoint(const Vec2& midpoint)
{
    m_midpoint = Vec2(clamp01(midpoint.x), clamp01(midpoint.y));
}

void ProgressTimer::setBarChangeRate(const Vec2& rate)
{
    m_barChangeRate = Vec2(clamp01(rate.x), clamp01(rate.y));
}

Rect ProgressTimer::getBarRect() const
{
    // Example: size 200 x 20, midpoint (0.5, 0.5), rate (1, 0) at 50 % gives fx 0.5 and fy 1, so x
    // runs from 0.25 to 0.75 and the result is Rect(50, 0, 100, 20).
    float alpha = m_percentage / 100.0f;
    // The shown fraction along each axis: the whole axis where the rate is 0, alpha where it is 1.
    float fx = 1.0f - m_barChangeRate.x + m_barChangeRate.x * alpha;
    float fy = 1.0f - m_barChangeRate.y + m_barChangeRate.y * alpha;
    float w = m_contentSize.width;
    float h = m_contentSize.height;
    // The midpoint stays where it is; the bar extends from it in proportion to the room on each side.
    float minX = m_midpoint.x * (1.0f - fx);
    // Midpoint 0 pins the low edge (0 to fx), midpoint 1 the high edge (1 - fx to 1).
    float maxX = m_midpoint.x + (1.0f - m_midpoint.x) * fx;
    float minY = m_midpoint.y * (1.0f - fy);
    float maxY = m_midpoint.y + (1.0f - m_midpoint.y) * fy;
    return Rect(minX * w, minY * h, (maxX - minX) * w, (maxY - minY) * h);
}

// Joins the centre, the boundary point at twelve o'clock, the corners swept past and the boundary
// point at the end angle. For a 100 x 100 box with a central midpoint at 50 % that is (50, 50),
// (50, 100), (100, 100), (100, 0), (50, 0).
std::vector<Vec2> ProgressTimer::getRadialPolygon() const
{
    std::vector<Vec2> out;
    float w = m_contentSize.width;
    float h = m_contentSize.height;
    if (m_percentage <= 0 || w <= 0 || h <= 0) {
        return out;
    }
    float sweep = m_percentage / 100.0f * kTwoPi;
    float side = m_reverse ? -1.0f : 1.0f;
    Vec2 centre(m_midpoint.x * w, m_midpoint.y * h);

    // Where the ray from the centre at angle a (from twelve o'clock, in the sweep direction) leaves the box.
    auto boundary = [&](float a) {
        // Sine for x and cosine for y make angle 0 point up and grow clockwise; side mirrors x for
        // the reverse sweep. The atan2 call for the corners must use the same convention.
        Vec2 dir(side * std::sin(a), std::cos(a));
        // The nearest edge the ray heads for wins. Components close to zero are skipped, since
        // they would divide by almost nothing.
        float t = INFINITY;
        if (dir.x > 1e-6f) t = std::min(t, (w - centre.x) / dir.x);
        if (dir.x < -1e-6f) t = std::min(t, -centre.x / dir.x);
        if (dir.y > 1e-6f) t = std::min(t, (h - centre.y) / dir.y);
        if (dir.y < -1e-6f) t = std::min(t, -centre.y / dir.y);
        if (!std::isfinite(t)) t = 0;
        Vec2 p = centre + dir * t;
        return Vec2(std::clamp(p.x, 0.0f, w), std::clamp(p.y, 0.0f, h));
    };

    struct Corner {
        float angle;
        Vec2 p;
    };
    std::vector<Corner> corners;
    for (Vec2 c : {Vec2(w, h), Vec2(w, 0), Vec2(0, 0), Vec2(0, h)}) {
        Vec2 d = c - centre;
        // A midpoint lying on this corner gives it no direction, and the fan already starts there.
        if (d.length() < 1e-6f) {
            continue;
        }
        // atan2 returns negative angles for the second half of the turn; adding a full turn makes
        // them comparable with sweep, so -135 degrees becomes 225.
        float a = std::atan2(side * d.x, d.y);
        if (a < 0) {
            a += kTwoPi;
        }
        corners.push_back({a, c});
    }
    std::sort(corners.begin(), corners.end(), [](const Corner& a, const Corner& b) { return a.angle < b.angle; });

    out.push_back(centre);
    out.push_back(boundary(0));
    for (const Corner& c : corners) {
        // Strict comparisons, because a corner exactly at the start or end angle is already
        // supplied by boundary().
        if (c.angle > 0 && c.angle < sweep) {
            out.push_back(c.p);
        }
    }
    out.push_back(boundary(sweep));
    return out;
}

} // namespace engine
