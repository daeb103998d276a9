// Sprites: the part of the texture (or of its placeholder) a sprite's frame
// shows, trimmed frames placed inside their untrimmed box, flips and atlas
// turns applied.
#include "desktop/render/Drawers.h"

#include "engine/scene/Sprite.h"

namespace host::render {

using engine::AffineTransform;
using engine::Color4B;
using engine::Rect;
using engine::Vec2;

// Fills in where the sprite's picture lies and which texels it shows, for drawSprite and
// drawProgress alike. On false, out may be partly filled and must not be drawn.
bool spritePicture(Canvas& canvas, const engine::Sprite* s, Picture& out)
{
    engine::Texture2D* t = s->getTexture();
    if (!t) {
        return false;
    }
    engine::Size content = s->getContentSize();
    Rect rect = s->getTextureRect();
    engine::SpriteFrame* frame = s->getSpriteFrame();
    // The frame's trimming applies only while the sprite still shows the frame's own texture;
    // otherwise the rectangle is stretched over the whole content.
    if (frame && frame->getTexture() == t) {
        engine::Size original = frame->getOriginalSize();
        if (original.width <= 0 || original.height <= 0) {
            original = content;
        }
        Vec2 off = frame->getOffset();
        // A trimmed frame sits inside its untrimmed box, moved by its offset.
        float sx = original.width > 0 ? content.width / original.width : 1;
        float sy = original.height > 0 ? content.height / original.height : 1;
        float w = rect.size.width * sx, h = rect.size.height * sy;
        // The offset is measured from centre to centre. A 40 x 60 rectangle from a 100 x 100
        // original, shown at 200 x 200 with offset (5, -10), has scale 2, so it becomes 80 x 120
        // at x = 60 + 10 = 70 and y = 40 - 20 = 20.
        out.quad = Rect((content.width - w) / 2 + off.x * sx, (content.height - h) / 2 + off.y * sy, w, h);
    } else {
        out.quad = Rect(0, 0, content.width, content.height);
    }
    out.rotated = s->isTextureRectRotated();
    out.flipX = s->isFlippedX();
    out.flipY = s->isFlippedY();
    if (t->hasPixels()) {
        out.tex = canvas.textures.pixels(t);
        float tw = static_cast<float>(t->getPixelsWide()), th = static_cast<float>(t->getPixelsHigh());
        // The rectangle keeps the upright size, but a turned frame covers height by width in the
        // atlas: 40 x 60 at x = 10 spans 10 to 70 across. Picture::uv() turns it back.
        float rw = out.rotated ? rect.size.height : rect.size.width;
        float rh = out.rotated ? rect.size.width : rect.size.height;
        out.u0 = rect.origin.x / tw;
        out.v0 = rect.origin.y / th;
        out.u1 = (rect.origin.x + rw) / tw;
        out.v1 = (rect.origin.y + rh) / th;
    } else {
        out.tex = canvas.textures.placeholder(t->getHint(), out.quad.size.width, out.quad.size.height,
                                              canvas.pixelsPerPoint);
        // A placeholder is made upright and fills its texture, so the atlas turn must be dropped
        // and the default 0 to 1 coordinates stay. Flips still apply.
        out.rotated = false;
    }
    return out.tex != nullptr && out.quad.size.width > 0 && out.quad.size.height > 0;
}

void drawSprite(Canvas& canvas, engine::Sprite* s, const AffineTransform& m, const Rect* part)
{
    Picture pic;
    if (!spritePicture(canvas, s, pic)) {
        return;
    }
    canvas.batch.drawPicture(m, pic, Color4B(s->getDisplayedColor(), s->getDisplayedOpacity()), s->isAdditive(), part);
}

} // namespace host::render
