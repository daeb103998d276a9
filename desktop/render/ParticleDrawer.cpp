// Particle systems: one quad per live particle in one submission, with the
// system's texture or a soft dot when it has none.
#include "desktop/render/Drawers.h"

#include "engine/particles/Particles.h"

namespace host::render {

using engine::AffineTransform;
using engine::Rect;

void drawParticles(Canvas& canvas, engine::ParticleSystemQuad* ps, const AffineTransform& m)
{
    auto particles = ps->getParticles();
    if (particles.empty()) {
        return;
    }
    Picture pic;
    engine::Texture2D* t = ps->getTexture();
    if (t && t->hasPixels()) {
        pic.tex = canvas.textures.pixels(t);
    }
    if (!pic.tex) {
        pic.tex = canvas.textures.softDot();
    }
    if (!pic.tex) {
        return;
    }
    engine::Color3B tint = ps->getDisplayedColor();
    uint8_t opacity = ps->getDisplayedOpacity();
    for (const auto& p : particles) {
        float h = p.size / 2;
        if (h <= 0) {
            continue;
        }
        pic.quad = Rect(p.position.x - h, p.position.y - h, p.size, p.size);
        canvas.batch.addQuad(m, &pic, pic.quad, toSdl(tinted(fromFloat(p.color), tint, opacity)));
    }
    canvas.batch.submit(pic.tex, ps->isBlendAdditive() ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
}

} // namespace host::render
