#pragma once
// The renderer's textures: one per engine texture with pixels (dropped when
// that texture dies), placeholder pictures per hint and pixel size, gradient
// ramps, lines of text, and the soft dot of particles without a picture.
// Placeholders, ramps and text unused for a while are dropped.
//
// Textures are kept in the output's own format, so copies take SDL's fast
// blitters; those without a transparent pixel are known as opaque.
#include "desktop/RendererShapes.h"
#include "desktop/render/FontCache.h"
#include "engine/assets/Texture2D.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>

namespace host::render {

struct CachedTexture {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    unsigned lastUsed = 0;
};

class TextureCache {
public:
    TextureCache(SDL_Renderer* sdl, FontCache& fonts);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Counts a frame; evict() then drops what this frame and the last ones left unused.
    void beginFrame() { ++m_frame; }
    void evict();
    size_t size() const { return m_pixelTextures.size() + m_placeholders.size() + m_texts.size(); }

    // The texture of an engine texture with pixels (null when it has none usable).
    SDL_Texture* pixels(const engine::Texture2D* t);
    // A placeholder picture rasterised at its size on screen at scale 1, whole pixels.
    SDL_Texture* placeholder(const engine::PictureHint& hint, float pointsW, float pointsH, float pixelsPerPoint);
    // A colour ramp from start to end in 256 steps, one pixel across.
    SDL_Texture* ramp(bool vertical, bool reverse, engine::Color4B start, engine::Color4B end);
    // White text (or its outline) as a texture, cached by font, size and text.
    CachedTexture* text(const std::string& file, int px, int outline, const std::string& line);
    SDL_Texture* softDot();

    bool isOpaque(SDL_Texture* t) const { return m_opaque.count(t) > 0; }

    // An engine texture died: its texture goes.
    void forget(const engine::Ref* r);

private:
    SDL_Texture* makeTexture(const uint8_t* rgba, int w, int h);
    SDL_Texture* fromRaster(const Raster& r) { return makeTexture(r.rgba.data(), r.width, r.height); }
    void destroy(SDL_Texture* t);

    SDL_Renderer* m_sdl;
    FontCache& m_fonts;
    unsigned m_frame = 0;
    std::unordered_map<const engine::Ref*, CachedTexture> m_pixelTextures; // by the texture
    std::unordered_map<std::string, CachedTexture> m_placeholders;         // and ramps
    std::unordered_map<std::string, CachedTexture> m_texts;
    SDL_Texture* m_softDot = nullptr;
    std::set<SDL_Texture*> m_opaque; // textures without a transparent pixel
};

} // namespace host::render
