// Progress timers: the sprite's picture cut to the bar's rectangle, or laid
// over the radial timer's polygon.
#include "desktop/render/Drawers.h"

#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"

namespace host::render {

using engine::AffineTransform;
using engine::Color4B;
using engine::Rect;
using engine::Vec2;

void drawProgress(Canvas& canvas, engine::ProgressTimer* p, const AffineTransform& m)
{
    engine::Sprite* s = p->getSprite();
    Picture pic;
    if (!s || !spritePicture(canvas, s, pic)) {
        return;
    }
    // The sprite's picture laid over the timer's content (its size is the sprite's).
    Color4B c = tinted(Color4B(s->getColor(), s->getOpacity()), p->getDisplayedColor(), p->getDisplayedOpacity());
    bool additive = s->isAdditive();
    if (p->getType() == engine::ProgressTimer::Type::BAR) {
        Rect r = p->getBarRect();
        canvas.batch.drawPicture(m, pic, c, additive, &r);
    } else {
        std::vector<Vec2> fan = p->getRadialPolygon();
        if (fan.size() >= 3) {
            canvas.batch.addFan(m, &pic, fan, toSdl(c), false);
            canvas.batch.submit(pic.tex, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        }
    }
}

} // namespace host::render
