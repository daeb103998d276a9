/*
 * Turns engine pixels, lines of text, placeholder hints and gradients into SDL textures and keeps
 * them in maps, so that a repeated request is a lookup. Text, placeholder and ramp lookups stamp
 * their entry with the current frame number, which eviction compares with its limit. Pixel
 * textures instead stay until their engine texture is destroyed, when one process-wide hook tells
 * each live cache to forget it. A mutex guards the set of live caches that the hook walks. The SDL
 * renderer and the font cache are only borrowed and must outlive this object.
 */
#include "desktop/render/TextureCache.h"

#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

namespace host::render {

namespace {

// Cached text and placeholder textures unused for this many frames are dropped.
constexpr unsigned kEvictAfterFrames = 240;

// Every live cache, so that destroyed textures leave them. Never freed:
// pictures may die during the process's exit.
std::mutex& liveMutex()
{
    static auto* m = new std::mutex;
    return *m;
}
std::set<TextureCache*>& liveCaches()
{
    static auto* s = new std::set<TextureCache*>;
    return *s;
}

} // namespace

TextureCache::TextureCache(SDL_Renderer* sdl, FontCache& fonts) : m_sdl(sdl), m_fonts(fonts)
{
    std::lock_guard<std::mutex> lock(liveMutex());
    static std::once_flag hookOnce;
    // The hook is registered once per process; later caches only join the set it walks. It holds
    // the mutex throughout, so no cache can leave the set while it is being called.
    std::call_once(hookOnce, [] {
        engine::Ref::addDestructionHook([](engine::Ref* r) {
            std::lock_guard<std::mutex> l(liveMutex());
            for (TextureCache* cache : liveCaches()) {
                cache->forget(r);
            }
        });
    });
    liveCaches().insert(this);
}

TextureCache::~TextureCache()
{
    {
        // Leaving the set comes first, so the hook can no longer reach this cache while its
        // textures are destroyed. The lock is released before that work.
        std::lock_guard<std::mutex> lock(liveMutex());
        liveCaches().erase(this);
    }
    for (auto& [k, t] : m_pixelTextures) {
        SDL_DestroyTexture(t.tex);
    }
    for (auto& [k, t] : m_placeholders) {
        SDL_DestroyTexture(t.tex);
    }
    for (auto& [k, t] : m_texts) {
        SDL_DestroyTexture(t.tex);
    }
    if (m_softDot) {
        SDL_DestroyTexture(m_softDot);
    }
}

// The pointer serves only as a key and is not dereferenced, as the object is already being
// destroyed. Objects this cache does not know are ignored.
void TextureCache::forget(const engine::Ref* r)
{
    auto it = m_pixelTextures.find(r);
    if (it != m_pixelTextures.end()) {
        destroy(it->second.tex);
        m_pixelTextures.erase(it);
    }
}

void TextureCache::evict()
{
    for (auto* cache : {&m_placeholders, &m_texts}) {
        for (auto it = cache->begin(); it != cache->end();) {
            // An entry last used in frame 100 survives frame 340 and goes in frame 341. The
            // unsigned difference stays right when the frame counter wraps. Pointers handed out by
            // text() end with their entry.
            if (m_frame - it->second.lastUsed > kEvictAfterFrames) {
                destroy(it->second.tex);
                it = cache->erase(it);
            } else {
                ++it;
            }
        }
    }
}

// Expects packed R, G, B, A rows, w * h * 4 bytes in all, and converts them once here so that
// later copies need no format change.
SDL_Texture* TextureCache::makeTexture(const uint8_t* rgba, int w, int h)
{
    SDL_Texture* t = SDL_CreateTexture(m_sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) {
        platform::log("window: cannot create a %dx%d texture (%s)", w, h, SDL_GetError());
        return nullptr;
    }
    std::vector<uint8_t> native(static_cast<size_t>(w) * h * 4);
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ABGR8888, rgba, w * 4, SDL_PIXELFORMAT_ARGB8888, native.data(), w * 4);
    SDL_UpdateTexture(t, nullptr, native.data(), w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    bool solid = true;
    // Looks at the source's alpha bytes and stops at the first that is not 255.
    for (size_t i = 3; i < native.size() && solid; i += 4) {
        solid = rgba[i] == 255;
    }
    if (solid) {
        m_opaque.insert(t);
    }
    return t;
}

void TextureCache::destroy(SDL_Texture* t)
{
    if (t) {
        // SDL may give a later texture the same address, which would then wrongly count as opaque
        // if the old entry stayed.
        m_opaque.erase(t);
        SDL_DestroyTexture(t);
    }
}

CachedTexture* TextureCache::text(const std::string& file, int px, int outline, const std::string& line)
{
    // The separator byte keeps the fields apart: without it, size 1 with outline 12 and size 11
    // with outline 2 would both read 112.
    std::string key = file + '\x1f' + std::to_string(px) + '\x1f' + std::to_string(outline) + '\x1f' + line;
    auto it = m_texts.find(key);
    if (it != m_texts.end()) {
        it->second.lastUsed = m_frame;
        return &it->second;
    }
    TTF_Font* f = m_fonts.font(file, px, outline);
    if (!f || line.empty()) {
        return nullptr;
    }
    // Rendered in white, so one texture serves every colour; drawLabel supplies the colour when it
    // draws.
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, line.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) {
        return nullptr;
    }
    CachedTexture c;
    c.tex = SDL_CreateTextureFromSurface(m_sdl, s);
    c.w = s->w;
    c.h = s->h;
    c.lastUsed = m_frame;
    SDL_FreeSurface(s);
    if (!c.tex) {
        return nullptr;
    }
    SDL_SetTextureBlendMode(c.tex, SDL_BLENDMODE_BLEND);
    // Returns the address of the copy inside the map, not of the local, so the caller may hold it
    // until the entry is evicted.
    return &(m_texts[key] = c);
}

SDL_Texture* TextureCache::placeholder(const engine::PictureHint& hint, float pointsW, float pointsH,
                                       float pixelsPerPoint)
{
    // The key uses the rounded size, so sizes that differ by less than a pixel can share a
    // picture: 100.4 points at 2 pixels per point give 201. The clamp keeps at least one pixel and
    // bounds the memory used.
    int w = std::clamp(static_cast<int>(std::lround(pointsW * pixelsPerPoint)), 1, 2048);
    int h = std::clamp(static_cast<int>(std::lround(pointsH * pixelsPerPoint)), 1, 2048);
    char colour[16];
    std::snprintf(colour, sizeof colour, "%02x%02x%02x%02x", hint.color.r, hint.color.g, hint.color.b, hint.color.a);
    std::string key = std::string(colour) + '\x1f' + hint.shape + '\x1f' + hint.mark + '\x1f' + std::to_string(w) +
                      'x' + std::to_string(h);
    auto it = m_placeholders.find(key);
    if (it != m_placeholders.end()) {
        it->second.lastUsed = m_frame;
        return it->second.tex;
    }
    // The rasteriser calls back for its text, which keeps the fonts on this side.
    Raster r = rasterPlaceholder(hint, w, h, [this](Raster& into, const std::string& t, int mw, int mh) {
        m_fonts.stampText(into, t, mw, mh);
    });
    CachedTexture c;
    c.tex = fromRaster(r);
    c.w = w;
    c.h = h;
    c.lastUsed = m_frame;
    m_placeholders[key] = c;
    return c.tex;
}

SDL_Texture* TextureCache::ramp(bool vertical, bool reverse, engine::Color4B start, engine::Color4B end)
{
    char key[64];
    std::snprintf(key, sizeof key, "ramp%d%d:%02x%02x%02x%02x:%02x%02x%02x%02x", vertical, reverse, start.r, start.g,
                  start.b, start.a, end.r, end.g, end.b, end.a);
    // Ramps share the placeholder map without clashing: their keys start with the letter r, while
    // placeholder keys start with hexadecimal digits.
    if (auto it = m_placeholders.find(key); it != m_placeholders.end()) {
        it->second.lastUsed = m_frame;
        return it->second.tex;
    }
    constexpr int kSteps = 256;
    Raster r;
    r.width = vertical ? 1 : kSteps;
    r.height = vertical ? kSteps : 1;
    r.rgba.resize(kSteps * 4);
    for (int i = 0; i < kSteps; ++i) {
        // Samples the middle of each step, from about 0.002 to 0.998. Rounding still reaches both
        // end colours: from 0 to 255 the first step gives 0.498, so 0, and the last 254.502, so
        // 255.
        float t = (static_cast<float>(i) + 0.5f) / kSteps;
        if (reverse) {
            t = 1 - t;
        }
        auto lerp = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); };
        uint8_t* q = &r.rgba[static_cast<size_t>(i) * 4];
        q[0] = lerp(start.r, end.r);
        q[1] = lerp(start.g, end.g);
        q[2] = lerp(start.b, end.b);
        q[3] = lerp(start.a, end.a);
    }
    CachedTexture c;
    c.tex = fromRaster(r);
    c.lastUsed = m_frame;
    m_placeholders[key] = c;
    return c.tex;
}

SDL_Texture* TextureCache::pixels(const engine::Texture2D* t)
{
    // Keyed by the Ref base pointer, because that is what the destruction hook hands to forget().
    const engine::Ref* key = t;
    auto it = m_pixelTextures.find(key);
    if (it != m_pixelTextures.end()) {
        return it->second.tex;
    }
    const auto& px = t->getPixels();
    CachedTexture c;
    c.w = t->getPixelsWide();
    c.h = t->getPixelsHigh();
    // When the pixels are missing or too few, the entry is stored with a null texture, so later
    // calls return null without checking again.
    if (c.w > 0 && c.h > 0 && px.size() >= static_cast<size_t>(c.w) * c.h * 4) {
        c.tex = makeTexture(px.data(), c.w, c.h);
    }
    // The entry is found by address alone, so it must go when the texture dies; otherwise a new
    // texture at the same address would show the old picture.
    engine::Ref::watchDestruction(const_cast<engine::Texture2D*>(t));
    m_pixelTextures[key] = c;
    return c.tex;
}

SDL_Texture* TextureCache::softDot()
{
    // Made on first use and kept outside the maps, so eviction does not touch it and only the
    // destructor frees it.
    if (!m_softDot) {
        m_softDot = fromRaster(rasterSoftDot(32));
    }
    return m_softDot;
}

} // namespace host::render
