// Colour layers and gradients: a plain fill, a ramp texture for gradients
// along an axis, shaded corners for any other direction.
#include "desktop/render/Drawers.h"

#include "engine/scene/LayerColor.h"

#include <algorithm>
#include <cmath>

namespace host::render {

using engine::AffineTransform;
using engine::Color4B;
using engine::Rect;
using engine::Vec2;

void drawLayerColor(Canvas& canvas, engine::LayerColor* l, const AffineTransform& m)
{
    engine::Size sz = l->getContentSize();
    Color4B start = l->getDisplayedColor4B();
    if (auto* g = dynamic_cast<engine::LayerGradient*>(l)) {
        // The end colour takes the same cascaded fade as the start.
        uint8_t endA = l->getOpacity() > 0 ? static_cast<uint8_t>(std::min(
                                                  255, g->getEndOpacity() * l->getDisplayedOpacity() / l->getOpacity()))
                                           : 0;
        Color4B end(g->getEndColor(), endA);
        Vec2 v = g->getVector();
        float len = v.length();
        // A zero vector has no direction, so the gradient then runs straight down.
        Vec2 n = len > 0 ? v / len : Vec2(0, -1);
        // The length of the unit square's projection onto n. Dividing by it makes t run from
        // exactly 0 to 1 between the outermost corners: for a diagonal n of (0.707, 0.707) the
        // corners get 0, 0.5, 1 and 0.5.
        float span = std::fabs(n.x) + std::fabs(n.y);
        if (std::fabs(n.x) < 1e-3f || std::fabs(n.y) < 1e-3f) {
            // Along an axis: a ramp texture stretched over the layer.
            bool vertical = std::fabs(n.x) < 1e-3f;
            // The ramp's first texel is shown at the top or left. A vector pointing up starts at
            // the bottom, and one pointing left starts at the right, so both need the colours in
            // reverse order.
            bool reverse = vertical ? n.y > 0 : n.x < 0;
            SDL_Texture* ramp = canvas.textures.ramp(vertical, reverse, start, end);
            // Without a ramp texture, control falls through to the shaded corners, which can draw
            // an axis gradient too.
            if (ramp) {
                Picture pic;
                pic.tex = ramp;
                pic.quad = Rect(0, 0, sz.width, sz.height);
                canvas.batch.drawPicture(m, pic, Color4B::WHITE, false);
                return;
            }
        }
        Vec2 corners[4] = {{0, 0}, {sz.width, 0}, {sz.width, sz.height}, {0, sz.height}};
        Vec2 unit[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        SDL_Color colours[4];
        for (int i = 0; i < 4; ++i) {
            float t = std::clamp(0.5f + ((unit[i].x - 0.5f) * n.x + (unit[i].y - 0.5f) * n.y) / span, 0.0f, 1.0f);
            auto lerp = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); };
            colours[i] =
                SDL_Color{lerp(start.r, end.r), lerp(start.g, end.g), lerp(start.b, end.b), lerp(start.a, end.a)};
        }
        canvas.batch.addShadedQuad(m, corners, colours);
    } else {
        // The quad is added only when copyUpright returns false; the comma with true just gives
        // the right side of the || a bool value.
        canvas.batch.copyUpright(m, nullptr, Rect(0, 0, sz.width, sz.height), start, l->isAdditive()) ||
            (canvas.batch.addQuad(m, nullptr, Rect(0, 0, sz.width, sz.height), toSdl(start)), true);
    }
    canvas.batch.submit(nullptr, l->isAdditive() ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
}

} // namespace host::render
