// Draw nodes: their primitives (rects, polygons, dots, circles, segments) as
// fans and lines, tinted by the node's displayed colour and opacity.
#include "desktop/render/Drawers.h"

#include "engine/scene/DrawNode.h"

#include <algorithm>
#include <cmath>

namespace host::render {

using engine::AffineTransform;
using engine::Vec2;

namespace {
constexpr float kPi = 3.14159265f;
} // namespace

// Each primitive is gathered and submitted before the next, so they are painted in list order, and
// the batcher can skip one outside the output without losing the others. None uses a texture, only
// colours.
void drawDrawNode(Canvas& canvas, engine::DrawNode* d, const AffineTransform& m)
{
    using K = engine::DrawNode::Kind;
    engine::Color3B tint = d->getDisplayedColor();
    uint8_t opacity = d->getDisplayedOpacity();
    auto col = [&](const engine::Color4F& c) { return toSdl(tinted(fromFloat(c), tint, opacity)); };
    // Line widths are in points, as the node's other sizes.
    float lineScale = canvas.pixelsPerPoint;
    for (const auto& prim : d->getPrimitives()) {
        const auto& pts = prim.points;
        switch (prim.kind) {
        case K::SOLID_RECT:
        case K::POLYGON:
            if (pts.size() >= 3 && prim.fillColor.a > 0) {
                // Fans from the centroid: fine for the convex shapes this is used for.
                Vec2 c;
                for (const Vec2& p : pts) {
                    c += p;
                }
                // The centre is the average of the corners, (2,1) for (0,0), (4,0), (4,2), (0,2).
                // It leads the list because addFan takes the first point as the hub; closed then
                // adds the triangle from the last corner back to the first.
                std::vector<Vec2> fan{c / static_cast<float>(pts.size())};
                fan.insert(fan.end(), pts.begin(), pts.end());
                canvas.batch.addFan(m, nullptr, fan, col(prim.fillColor), true);
                canvas.batch.submit(nullptr, SDL_BLENDMODE_BLEND);
            }
            if (prim.kind == K::POLYGON && prim.lineWidth > 0 && prim.lineColor.a > 0) {
                for (size_t i = 0; i < pts.size(); ++i) {
                    // The remainder joins the last point to the first: with four points, i = 3
                    // draws from point 3 to point 0.
                    canvas.batch.addLine(m, pts[i], pts[(i + 1) % pts.size()], prim.lineWidth * lineScale, col(prim.lineColor));
                }
                canvas.batch.submit(nullptr, SDL_BLENDMODE_BLEND);
            }
            break;
        case K::RECT:
            // Unlike the polygon's outline this one is drawn even at width 0, as addLine never
            // goes below one pixel.
            for (size_t i = 0; i < pts.size(); ++i) {
                canvas.batch.addLine(m, pts[i], pts[(i + 1) % pts.size()], prim.lineWidth * lineScale, col(prim.lineColor));
            }
            canvas.batch.submit(nullptr, SDL_BLENDMODE_BLEND);
            break;
        case K::DOT:
        case K::SOLID_CIRCLE:
        case K::CIRCLE: {
            if (pts.empty()) {
                break;
            }
            // A dot ignores segments and takes 24. The circles need at least 3 corners to enclose
            // an area, so 0 segments gives a triangle.
            unsigned n = prim.kind == K::DOT ? 24 : std::max(3u, prim.segments);
            std::vector<Vec2> ring;
            for (unsigned i = 0; i < n; ++i) {
                float a = prim.angle + 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
                // The two scales make an ellipse: with n 4, angle 0, radius 10, scaleX 1 and
                // scaleY 0.5 the offsets are about (10,0), (0,5), (-10,0) and (0,-5).
                ring.push_back(pts[0] + Vec2(std::cos(a) * prim.radius * prim.scaleX, std::sin(a) * prim.radius * prim.scaleY));
            }
            if (prim.kind == K::CIRCLE) {
                for (unsigned i = 0; i < n; ++i) {
                    canvas.batch.addLine(m, ring[i], ring[(i + 1) % n], prim.lineWidth * lineScale, col(prim.lineColor));
                }
                // The spoke ends at the ring's first point, so prim.angle decides where it points.
                if (prim.drawLineToCenter) {
                    canvas.batch.addLine(m, ring[0], pts[0], prim.lineWidth * lineScale, col(prim.lineColor));
                }
            } else {
                std::vector<Vec2> fan{pts[0]};
                fan.insert(fan.end(), ring.begin(), ring.end());
                canvas.batch.addFan(m, nullptr, fan, col(prim.fillColor), true);
            }
            canvas.batch.submit(nullptr, SDL_BLENDMODE_BLEND);
            break;
        }
        case K::LINE:
            if (pts.size() >= 2) {
                canvas.batch.addLine(m, pts[0], pts[1], prim.lineWidth * lineScale, col(prim.lineColor));
                canvas.batch.submit(nullptr, SDL_BLENDMODE_BLEND);
            }
            break;
        case K::SEGMENT:
            if (pts.size() >= 2) {
                Vec2 a = pts[0], b = pts[1];
                SDL_FPoint pa = Batcher::px(m, a), pb = Batcher::px(m, b), pr = Batcher::px(m, a + Vec2(prim.radius, 0));
                float radiusPx = std::hypot(pr.x - pa.x, pr.y - pa.y);
                (void)pb;
                // The fill colour wins; a fully transparent one gives way to the line colour.
                SDL_Color c = col(prim.fillColor.a > 0 ? prim.fillColor : prim.lineColor);
                canvas.batch.addLine(m, a, b, radiusPx * 2, c);
                // Round ends.
                for (const Vec2& e : {a, b}) {
                    std::vector<Vec2> fan{e};
                    for (int i = 0; i < 16; ++i) {
                        float ang = 2 * kPi * static_cast<float>(i) / 16;
                        // The caps are built in node space around each end. A segment whose ends
                        // coincide gets no line from addLine, yet still shows as a dot through
                        // them.
                        fan.push_back(e + Vec2(std::cos(ang) * prim.radius, std::sin(ang) * prim.radius));
                    }
                    canvas.batch.addFan(m, nullptr, fan, c, true);
                }
                canvas.batch.submit(nullptr, SDL_BLENDMODE_BLEND);
            }
            break;
        }
    }
}

} // namespace host::render
