/*
 * Records shapes instead of drawing them: an accepted call builds one Primitive and appends it to
 * m_primitives, so the order of calls is the stacking order. Outlines and lines take a copy of
 * m_lineWidth at the time of the call, so a later setLineWidth leaves shapes already in the list
 * alone. The two convenience overloads forward to the full versions, which hold the clamping and
 * checks.
 */
#include "engine/scene/DrawNode.h"

#include "platform/Log.h"

#include <algorithm>

namespace engine {
namespace {

// Takes two opposite corners: (0,0) and (4,2) give (0,0), (4,0), (4,2), (0,2). The order is
// counter-clockwise while d lies right of and above o; mirroring one axis turns it clockwise.
std::vector<Vec2> corners(const Vec2& o, const Vec2& d)
{
    return {o, Vec2(d.x, o.y), d, Vec2(o.x, d.y)};
}

} // namespace

DrawNode* DrawNode::create()
{
    return createWithInit<DrawNode>();
}

bool DrawNode::init()
{
    return Node::init();
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color)
{
    Primitive p;
    p.kind = Kind::SOLID_RECT;
    p.points = corners(origin, destination);
    p.fillColor = color;
    m_primitives.push_back(std::move(p));
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color)
{
    Primitive p;
    p.kind = Kind::RECT;
    p.points = corners(origin, destination);
    p.lineWidth = m_lineWidth;
    p.lineColor = color;
    m_primitives.push_back(std::move(p));
}

void DrawNode::drawDot(const Vec2& pos, float radius, const Color4F& color)
{
    Primitive p;
    p.kind = Kind::DOT;
    p.points = {pos};
    // A negative radius becomes 0; the dot still takes its place in the list.
    p.radius = std::max(0.0f, radius);
    p.fillColor = color;
    m_primitives.push_back(std::move(p));
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments, float scaleX,
                               float scaleY, const Color4F& color)
{
    Primitive p;
    p.kind = Kind::SOLID_CIRCLE;
    p.points = {center};
    p.radius = std::max(0.0f, radius);
    p.angle = angle;
    // Fewer than three vertices cannot enclose an area, so 0, 1 and 2 all become 3.
    p.segments = std::max(3u, segments);
    p.scaleX = scaleX;
    p.scaleY = scaleY;
    p.fillColor = color;
    m_primitives.push_back(std::move(p));
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments, const Color4F& color)
{
    drawSolidCircle(center, radius, angle, segments, 1, 1, color);
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned segments, bool drawLineToCenter,
                          const Color4F& color)
{
    Primitive p;
    p.kind = Kind::CIRCLE;
    p.points = {center};
    p.radius = std::max(0.0f, radius);
    p.angle = angle;
    p.segments = std::max(3u, segments);
    p.drawLineToCenter = drawLineToCenter;
    p.lineWidth = m_lineWidth;
    p.lineColor = color;
    m_primitives.push_back(std::move(p));
}

void DrawNode::drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor)
{
    // A null pointer is logged as 0 vertices. Negative counts stop here too, so the range copied
    // below is valid.
    if (!verts || count < 3) {
        platform::log("DrawNode::drawPolygon: %d vertices, need at least 3; ignored", verts ? count : 0);
        return;
    }
    Primitive p;
    p.kind = Kind::POLYGON;
    // The vertices are copied, so the caller's array may go away after the call.
    p.points.assign(verts, verts + count);
    p.fillColor = fillColor;
    p.lineWidth = std::max(0.0f, borderWidth);
    p.lineColor = borderColor;
    m_primitives.push_back(std::move(p));
}

void DrawNode::drawPolygon(const std::vector<Vec2>& verts, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor)
{
    drawPolygon(verts.data(), static_cast<int>(verts.size()), fillColor, borderWidth, borderColor);
}

void DrawNode::drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color)
{
    Primitive p;
    p.kind = Kind::LINE;
    p.points = {origin, destination};
    p.lineWidth = m_lineWidth;
    p.lineColor = color;
    m_primitives.push_back(std::move(p));
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color)
{
    Primitive p;
    p.kind = Kind::SEGMENT;
    p.points = {from, to};
    p.radius = std::max(0.0f, radius);
    // Derived from the clamped radius, so it is never negative: radius 3 gives width 6, radius -1
    // gives 0.
    p.lineWidth = 2 * p.radius;
    p.fillColor = color;
    m_primitives.push_back(std::move(p));
}

} // namespace engine
