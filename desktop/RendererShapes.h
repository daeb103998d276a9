#pragma once
// Placeholder pictures: a manifest hint (shape, colour, mark) rasterised into
// RGBA8 pixels, so a board of placeholders reads at a glance.
#include "engine/assets/Texture2D.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host {

struct Raster {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // rows top to bottom
    uint8_t* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Draws text centred into a raster, white with a dark outline, at most
// maxHeight pixels tall and maxWidth wide. Provided by the renderer (it owns the fonts).
using TextStamp = std::function<void(Raster& into, const std::string& text, int maxWidth, int maxHeight)>;

// The hint's shape in its colour (lit from the top), then its mark. Shapes:
// rect, round, circle, diamond, star, ring, none (mark only); anything else is rect.
// Marks drawn as symbols: row, col (stripes), area (a wrapper frame), bomb (sprinkles),
// cage (bars), lock; any other mark is drawn as text.
Raster rasterPlaceholder(const engine::PictureHint& hint, int width, int height, const TextStamp& stamp);

// A soft white dot (alpha falls off to the edge), for particles without a picture.
Raster rasterSoftDot(int size);

// Source-over blend of a straight-alpha colour into a raster pixel.
void blendPixel(uint8_t* dst, uint8_t r, uint8_t g, uint8_t b, float alpha);

} // namespace host
