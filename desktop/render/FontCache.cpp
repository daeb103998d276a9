/*
 * Opens SDL_ttf fonts on first request, keeps the handles until the cache is destroyed, and draws
 * centred, outlined text straight into a Raster. The text stamping takes its fonts from the same
 * lookup as other callers, so repeated stamps at one size reuse two handles, a plain one and an
 * outlined one. The outline is a setting on the font handle itself, which is why each width has a
 * handle of its own. Fonts are closed before SDL_ttf is stopped, and it is stopped only if this
 * object started it.
 */
#include "desktop/render/FontCache.h"

#include "platform/Log.h"

#include <algorithm>

namespace host::render {

namespace {
constexpr const char* kMarkFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
} // namespace

FontCache::FontCache()
{
    if (!TTF_WasInit()) {
        if (TTF_Init() != 0) {
            platform::log("window: SDL_ttf cannot start (%s), text is not drawn", TTF_GetError());
        } else {
            m_ttfOwned = true;
        }
    }
}

FontCache::~FontCache()
{
    for (auto& [k, f] : m_fonts) {
        TTF_CloseFont(f);
    }
    if (m_ttfOwned) {
        TTF_Quit();
    }
}

TTF_Font* FontCache::font(const std::string& file, int px, int outline)
{
    px = std::clamp(px, 1, 512);
    // Size and outline share one int: 20 px with outline 2 gives 20 * 64 + 2 = 1282. The cap at 63
    // keeps a wide outline from running into the keys of the next size.
    auto key = std::make_pair(file, px * 64 + std::min(outline, 63));
    auto it = m_fonts.find(key);
    if (it != m_fonts.end()) {
        return it->second;
    }
    TTF_Font* f = TTF_WasInit() ? TTF_OpenFont(file.c_str(), px) : nullptr;
    if (!f && TTF_WasInit()) {
        platform::log("window: cannot open the font %s (%s)", file.c_str(), TTF_GetError());
    }
    if (f && outline > 0) {
        TTF_SetFontOutline(f, outline);
    }
    // A null is stored too, so a font that failed to open is neither retried nor logged again for
    // this key.
    m_fonts[key] = f;
    return f;
}

void FontCache::stampText(Raster& into, const std::string& text, int maxWidth, int maxHeight)
{
    int px = std::max(6, maxHeight);
    for (int attempt = 0; attempt < 6; ++attempt) {
        int outline = std::max(1, px / 14);
        TTF_Font* inner = font(kMarkFont, px, 0);
        TTF_Font* outer = font(kMarkFont, px, outline);
        if (!inner || !outer) {
            return;
        }
        int w = 0, h = 0;
        TTF_SizeUTF8(outer, text.c_str(), &w, &h);
        if (w > maxWidth && px > 6) {
            // Scales by the measured excess, then measures again because glyph widths do not
            // shrink exactly in proportion: 40 px text 200 wide in a 100 wide box is tried next at
            // 20 px. At 6 px it is drawn even if too wide, and put() cuts off what falls outside.
            px = std::max(6, px * maxWidth / std::max(1, w));
            continue;
        }
        SDL_Surface* o = TTF_RenderUTF8_Blended(outer, text.c_str(), SDL_Color{40, 30, 40, 255});
        SDL_Surface* t = TTF_RenderUTF8_Blended(inner, text.c_str(), SDL_Color{255, 255, 255, 255});
        auto put = [&](SDL_Surface* s, int dx, int dy) {
            if (!s) {
                return;
            }
            // On a little-endian machine this format lies in memory as R, G, B, A, the order in
            // which the bytes are read below.
            SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
            if (!c) {
                return;
            }
            int ox = (into.width - c->w) / 2 + dx, oy = (into.height - c->h) / 2 + dy;
            for (int y = 0; y < c->h; ++y) {
                const uint8_t* row = static_cast<const uint8_t*>(c->pixels) + y * c->pitch;
                for (int x = 0; x < c->w; ++x) {
                    int tx = ox + x, ty = oy + y;
                    if (tx >= 0 && ty >= 0 && tx < into.width && ty < into.height && row[x * 4 + 3]) {
                        blendPixel(into.at(tx, ty), row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3] / 255.0f);
                    }
                }
            }
            SDL_FreeSurface(c);
        };
        put(o, 0, 0);
        put(t, outline, outline);
        SDL_FreeSurface(o);
        SDL_FreeSurface(t);
        return;
    }
}

} // namespace host::render
