#pragma once
// Vector shapes in the node's own space, kept as a list of primitives that the
// window draws in order (later ones on top). Colours are multiplied by the
// node's displayed colour and opacity when drawn.
#include "engine/scene/Node.h"

#include <vector>

namespace engine {

class DrawNode : public Node {
public:
    enum class Kind { SOLID_RECT, RECT, DOT, SOLID_CIRCLE, CIRCLE, POLYGON, LINE, SEGMENT };

    struct Primitive {
        Kind kind = Kind::LINE;
        // Rectangles: the four corners counter-clockwise from the origin; dots and circles:
        // the centre; polygons: the vertices; lines and segments: the two ends.
        std::vector<Vec2> points;
        float radius = 0;     // dots, circles, segments (half the thickness)
        float angle = 0;      // circles: radians of the first vertex
        unsigned segments = 0; // circles: vertices around
        float scaleX = 1, scaleY = 1; // circles
        float lineWidth = 1;  // outlines and lines; polygons: the border width (0: none)
        bool drawLineToCenter = false; // outlined circles
        Color4F fillColor{0, 0, 0, 0};
        Color4F lineColor{0, 0, 0, 0};
    };

    static DrawNode* create();
    bool init() override;
    const char* getKind() const override { return "DrawNode"; }

    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawDot(const Vec2& pos, float radius, const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments, float scaleX, float scaleY,
                         const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments, const Color4F& color);
    void drawCircle(const Vec2& center, float radius, float angle, unsigned segments, bool drawLineToCenter,
                    const Color4F& color);
    // A filled polygon with an optional border (borderWidth 0: none). Fewer than 3 vertices are logged and ignored.
    void drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth, const Color4F& borderColor);
    void drawPolygon(const std::vector<Vec2>& verts, const Color4F& fillColor, float borderWidth, const Color4F& borderColor);
    void drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // A thick line with round ends.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void clear() { m_primitives.clear(); }

    void setLineWidth(float width) { m_lineWidth = width; }
    float getLineWidth() const { return m_lineWidth; }

    const std::vector<Primitive>& getPrimitives() const { return m_primitives; }

private:
    std::vector<Primitive> m_primitives;
    float m_lineWidth = 1;
};

} // namespace engine
