// Labels: each line rasterised at its size on screen at scale 1 and placed by
// the label's alignment, with its shadow and outline under it.
#include "desktop/render/Drawers.h"

#include "engine/scene/FontMetrics.h"
#include "engine/scene/Label.h"

#include <algorithm>
#include <cmath>

namespace host::render {

using engine::AffineTransform;
using engine::Color4B;
using engine::Rect;

// Layout is done in points with y growing upwards, while text is rasterised in whole pixels and
// scaled back through pointsPerPixel. Each line is laid down as shadow, outline, then face,
// because a later piece covers the earlier ones.
void drawLabel(Canvas& canvas, engine::Label* l, const AffineTransform& m)
{
    const auto& lines = l->getLines();
    if (lines.empty()) {
        return;
    }
    const std::string fontFile = engine::FontMetrics::resolveFont(l->getFontFile());
    float size = l->getFontSize();
    float lineH = l->getLineHeight();
    int outline = l->getOutlineWidth();
    engine::Size sz = l->getContentSize();
    // The outline adds room once above and once below the whole block: three lines of 20 with
    // outline 2 make 64.
    float blockH = lineH * static_cast<float>(lines.size()) + 2.0f * static_cast<float>(outline);
    float top = sz.height;
    // top is the y of the block's upper edge. Centring a block of 64 in a height of 100 gives (100
    // + 64) / 2 = 82, which leaves 18 above and 18 below.
    switch (l->getVerticalAlignment()) {
    case engine::TextVAlignment::TOP:
        top = sz.height;
        break;
    case engine::TextVAlignment::CENTER:
        top = (sz.height + blockH) / 2;
        break;
    case engine::TextVAlignment::BOTTOM:
        top = blockH;
        break;
    }
    // Text is rasterised at its size on screen at scale 1; node scales stretch it.
    int pxSize = std::max(1, static_cast<int>(std::lround(size * canvas.pixelsPerPoint)));
    // Undoes the rounding of pxSize as well as the scale: size 15 at 1.5 pixels per point becomes
    // 23 px, and 15 / 23 points per pixel brings it back to exactly 15.
    float pointsPerPixel = size > 0 ? size / static_cast<float>(pxSize) : 1;
    // A thin outline still gets at least one pixel; only a width of zero or less turns it off.
    int outlinePx = outline > 0 ? std::max(1, static_cast<int>(std::lround(outline * canvas.pixelsPerPoint))) : 0;
    engine::Color3B tint = l->getDisplayedColor();
    uint8_t opacity = l->getDisplayedOpacity();
    Color4B textC = tinted(l->getTextColor(), tint, opacity);
    Color4B outlineC = tinted(l->getOutlineColor(), tint, opacity);
    Color4B shadowC = tinted(l->getShadowColor(), tint, opacity);

    for (size_t i = 0; i < lines.size(); ++i) {
        // An empty line yields null and is skipped, but its index still counts, so the lines below
        // keep their places. The pointer survives the later text() calls for this line, since
        // inserting into an unordered_map does not move its elements.
        CachedTexture* t = canvas.textures.text(fontFile, pxSize, 0, lines[i]);
        if (!t) {
            continue;
        }
        float w = engine::FontMetrics::textWidth(l->getFontFile(), size, lines[i]);
        float x = static_cast<float>(outline);
        if (l->getHorizontalAlignment() == engine::TextHAlignment::CENTER) {
            x = (sz.width - w) / 2;
        } else if (l->getHorizontalAlignment() == engine::TextHAlignment::RIGHT) {
            x = sz.width - static_cast<float>(outline) - w;
        }
        float lineTop = top - static_cast<float>(outline) - lineH * static_cast<float>(i);
        // Hangs a texture by its top left corner from (x, lineTop), moved by dx and dy, at its own
        // size converted to points.
        auto place = [&](CachedTexture* ct, float dx, float dy, Color4B c) {
            Picture p;
            p.tex = ct->tex;
            float w2 = static_cast<float>(ct->w) * pointsPerPixel, h2 = static_cast<float>(ct->h) * pointsPerPixel;
            p.quad = Rect(x + dx, lineTop - h2 + dy, w2, h2);
            canvas.batch.drawPicture(m, p, c, false);
        };
        if (l->hasShadow()) {
            engine::Size off = l->getShadowOffset();
            CachedTexture* st = outlinePx > 0 ? canvas.textures.text(fontFile, pxSize, outlinePx, lines[i]) : t;
            // The outlined texture has a margin of outlinePx on each side, so it must start that
            // much further left and up to lie behind the face. Here o is negative, so adding it to
            // x and subtracting it from y does that.
            float o = outlinePx > 0 ? -static_cast<float>(outlinePx) * pointsPerPixel : 0;
            if (st) {
                place(st, off.width + o, off.height - o, shadowC);
            }
        }
        if (outlinePx > 0) {
            if (CachedTexture* ot = canvas.textures.text(fontFile, pxSize, outlinePx, lines[i])) {
                // The same shift with o positive: an outline of 2 px at 0.5 points per pixel moves
                // the texture 1 point left and 1 point up.
                float o = static_cast<float>(outlinePx) * pointsPerPixel;
                place(ot, -o, o, outlineC);
            }
        }
        place(t, 0, 0, textC);
    }
}

} // namespace host::render
