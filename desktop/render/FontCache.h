#pragma once
// Fonts, opened once per file, pixel size and outline, and the marks stamped
// on placeholder pictures. SDL_ttf is started here when nobody has started it,
// and then stopped here too.
#include "desktop/RendererShapes.h"

#include <SDL_ttf.h>

#include <map>
#include <string>
#include <utility>

namespace host::render {

class FontCache {
public:
    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The font of a file at a pixel size (clamped to 1-512), with an outline of
    // that many pixels (0: none). Null when it cannot be opened (logged once).
    TTF_Font* font(const std::string& file, int px, int outline);

    // Marks on placeholders: white text with a dark outline, centred, shrunk to fit.
    void stampText(Raster& into, const std::string& text, int maxWidth, int maxHeight);

private:
    bool m_ttfOwned = false;
    std::map<std::pair<std::string, int>, TTF_Font*> m_fonts; // (file, pixel size * 64 + outline)
};

} // namespace host::render
