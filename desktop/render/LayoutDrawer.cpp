// The background colour of a ui layout: solid or a gradient from bottom to top.
#include "desktop/render/Drawers.h"

#include "engine/ui/Layout.h"

namespace host::render {

using engine::AffineTransform;
using engine::Color4B;
using engine::Vec2;

void drawLayoutBackground(Canvas& canvas, engine::ui::Layout* l, const AffineTransform& m)
{
    using T = engine::ui::Layout::BackGroundColorType;
    if (l->getBackGroundColorType() == T::NONE) {
        return;
    }
    engine::Size sz = l->getContentSize();
    // The background's own opacity times the cascaded one, for example 128 and 128 give 64. The
    // colours below start with alpha 255, so tinted() passes this value through unchanged.
    uint8_t a = mul8(l->getBackGroundColorOpacity(), l->getDisplayedOpacity());
    Color4B top = tinted(Color4B(l->getBackGroundColor(), 255), l->getDisplayedColor(), a);
    // A solid background is a gradient with equal ends, so both kinds share the quad below.
    Color4B bottom = l->getBackGroundColorType() == T::GRADIENT
                         ? tinted(Color4B(l->getBackGroundEndColor(), 255), l->getDisplayedColor(), a)
                         : top;
    Vec2 corners[4] = {{0, 0}, {sz.width, 0}, {sz.width, sz.height}, {0, sz.height}};
    // Must follow the order of corners: bottom left, bottom right, top right, top left.
    SDL_Color colours[4] = {toSdl(bottom), toSdl(bottom), toSdl(top), toSdl(top)};
    canvas.batch.addShadedQuad(m, corners, colours);
    canvas.batch.submit(nullptr, SDL_BLENDMODE_BLEND);
}

} // namespace host::render
