#include "desktop/RendererShapes.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace {

constexpr int kSamples = 4; // per axis, for the anti-aliased edges
constexpr float kPi = 3.14159265f;

using Inside = std::function<bool(float x, float y)>; // x, y in [-1, 1], y up

// Coverage of a shape given by an inside test, 4x4 samples per pixel.
void fillShape(Raster& r, const Inside& inside, engine::Color4B c, bool lit)
{
    const float inv = 1.0f / (kSamples * kSamples);
    for (int y = 0; y < r.height; ++y) {
        // A soft light from the top: +12 % at the top edge, -18 % at the bottom.
        float shade = lit ? 1.12f - 0.30f * (static_cast<float>(y) + 0.5f) / static_cast<float>(r.height) : 1.0f;
        // The light can push a channel past 255 (250 * 1.12 = 280), which would not fit the byte
        // without the cap.
        uint8_t cr = static_cast<uint8_t>(std::min(255.0f, c.r * shade));
        uint8_t cg = static_cast<uint8_t>(std::min(255.0f, c.g * shade));
        uint8_t cb = static_cast<uint8_t>(std::min(255.0f, c.b * shade));
        for (int x = 0; x < r.width; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                // Takes the middle of each sample cell and flips the axis, since row 0 is the top
                // and y points up. In a raster 4 pixels high the first sample is at 1 - 2 * 0.125
                // / 4 = 0.9375.
                float py = 1.0f - 2.0f * (static_cast<float>(y) + (sy + 0.5f) / kSamples) / static_cast<float>(r.height);
                for (int sx = 0; sx < kSamples; ++sx) {
                    float px = 2.0f * (static_cast<float>(x) + (sx + 0.5f) / kSamples) / static_cast<float>(r.width) - 1.0f;
                    hits += inside(px, py) ? 1 : 0;
                }
            }
            if (hits) {
                // The share of samples hit scales the alpha: 8 of 16 on an opaque colour blends at
                // 0.5.
                blendPixel(r.at(x, y), cr, cg, cb, static_cast<float>(hits) * inv * (c.a / 255.0f));
            }
        }
    }
}

// Even-odd test: counts the edges crossed by a ray running right from the point, and an odd count
// is inside. An edge counts only when its ends lie on different sides of y, which also leaves out
// level edges and so a division by zero.
bool inPolygon(float x, float y, const std::vector<float>& xs, const std::vector<float>& ys)
{
    bool in = false;
    for (size_t i = 0, j = xs.size() - 1; i < xs.size(); j = i++) {
        if ((ys[i] > y) != (ys[j] > y) && x < (xs[j] - xs[i]) * (y - ys[i]) / (ys[j] - ys[i]) + xs[i]) {
            in = !in;
        }
    }
    return in;
}

// Returns the inside test for a shape, or an empty function for a name it does not know, which the
// caller must check before calling. aspect is width over height; only "round" uses it.
Inside shapeTest(const std::string& shape, float aspect)
{
    // Shapes keep a small margin so neighbouring pieces do not touch.
    const float m = 0.92f;
    if (shape == "round") {
        // Rounded rectangle; the corner radius is a fifth of the shorter side.
        float rx = 0.4f / std::max(1.0f, aspect);
        // The radii differ per axis because both axes run from -1 to 1 whatever the size. At
        // 200x100 the aspect is 2, so rx is 0.2 of 100 pixels and ry 0.4 of 50: 20 pixels each
        // way, a fifth of 100.
        float ry = 0.4f * std::min(1.0f, aspect);
        return [=](float x, float y) {
            float ax = std::fabs(x) / m, ay = std::fabs(y) / m;
            if (ax > 1 || ay > 1) {
                return false;
            }
            float dx = ax - (1 - rx), dy = ay - (1 - ry);
            // Only a point past the corner's centre on both axes can be cut off by the rounding;
            // the rest of the rectangle is inside.
            if (dx <= 0 || dy <= 0) {
                return true;
            }
            return (dx / rx) * (dx / rx) + (dy / ry) * (dy / ry) <= 1;
        };
    }
    if (shape == "circle") {
        return [=](float x, float y) { return x * x + y * y <= m * m; };
    }
    if (shape == "ring") {
        return [=](float x, float y) {
            float d = x * x + y * y;
            return d <= m * m && d >= (m * 0.62f) * (m * 0.62f);
        };
    }
    if (shape == "diamond") {
        return [=](float x, float y) { return std::fabs(x) + std::fabs(y) <= m; };
    }
    if (shape == "star") {
        std::vector<float> xs, ys;
        // Ten corners, 36 degrees apart from the top, alternate between the outer and the inner
        // radius. The shift of 0.06 evens out the height: the tip is at 0.86 and the two feet at
        // about -0.80, where they would be at 0.92 and -0.74.
        for (int i = 0; i < 10; ++i) {
            float a = kPi / 2 + static_cast<float>(i) * kPi / 5;
            float rr = (i % 2 == 0 ? 1.0f : 0.45f) * m;
            xs.push_back(std::cos(a) * rr);
            ys.push_back(std::sin(a) * rr - 0.06f);
        }
        return [xs, ys](float x, float y) { return inPolygon(x, y, xs, ys); };
    }
    return {};
}

// x1 and y1 are exclusive. Callers may pass corners outside the raster, as bar does with its edge;
// they are clamped, and an empty or reversed range draws nothing.
void fillRect(Raster& r, int x0, int y0, int x1, int y1, engine::Color4B c)
{
    x0 = std::clamp(x0, 0, r.width);
    x1 = std::clamp(x1, 0, r.width);
    y0 = std::clamp(y0, 0, r.height);
    y1 = std::clamp(y1, 0, r.height);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            blendPixel(r.at(x, y), c.r, c.g, c.b, c.a / 255.0f);
        }
    }
}

// Bars with a dark edge, so they read on light and dark colours alike.
void bar(Raster& r, int x0, int y0, int x1, int y1)
{
    int e = std::max(1, std::min(r.width, r.height) / 40);
    // The dark rectangle is larger by e on each side and goes first, so that only its rim shows
    // around the light one.
    fillRect(r, x0 - e, y0 - e, x1 + e, y1 + e, {40, 30, 40, 170});
    fillRect(r, x0, y0, x1, y1, {255, 255, 255, 235});
}

void disc(Raster& r, float cx, float cy, float radius, engine::Color4B c)
{
    int x0 = static_cast<int>(cx - radius) - 1, x1 = static_cast<int>(cx + radius) + 2;
    int y0 = static_cast<int>(cy - radius) - 1, y1 = static_cast<int>(cy + radius) + 2;
    for (int y = std::max(0, y0); y < std::min(r.height, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(r.width, x1); ++x) {
            float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
            // Fades over one pixel at the rim: with radius 5, a pixel centre at distance 4.5 is
            // fully covered, at 5 half and at 5.5 not at all.
            float cover = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
            if (cover > 0) {
                blendPixel(r.at(x, y), c.r, c.g, c.b, cover * c.a / 255.0f);
            }
        }
    }
}

// Returns false, with nothing drawn, for a mark it has no symbol for; the caller then falls back
// to text.
bool drawSymbol(Raster& r, const std::string& mark)
{
    int w = r.width, h = r.height;
    int s = std::min(w, h);
    if (mark == "row" || mark == "col") {
        // Three stripes across the piece, as a striped candy.
        int thick = std::max(2, s / 10);
        for (int i = -1; i <= 1; ++i) {
            if (mark == "row") {
                // i * s / 4 spaces the stripes by a quarter of the shorter side. In a 100x100
                // raster they centre on 25, 50 and 75, each 11 pixels thick before its edge: from
                // cy - 5 up to, not including, cy + 6.
                int cy = h / 2 + i * s / 4;
                bar(r, w / 6, cy - thick / 2, w - w / 6, cy + thick / 2 + 1);
            } else {
                int cx = w / 2 + i * s / 4;
                bar(r, cx - thick / 2, h / 6, cx + thick / 2 + 1, h - h / 6);
            }
        }
        return true;
    }
    if (mark == "area") {
        // A wrapper: a frame inside the piece and a dot in its middle.
        int t = std::max(2, s / 12);
        int x0 = w / 4, x1 = w - w / 4, y0 = h / 4, y1 = h - h / 4;
        bar(r, x0, y0, x1, y0 + t);
        bar(r, x0, y1 - t, x1, y1);
        bar(r, x0, y0, x0 + t, y1);
        bar(r, x1 - t, y0, x1, y1);
        disc(r, w / 2.0f, h / 2.0f, s / 10.0f, {255, 255, 255, 240});
        return true;
    }
    if (mark == "bomb") {
        // Sprinkles of every candy colour on the piece.
        static const engine::Color4B colours[] = {{235, 60, 60, 255},  {250, 170, 40, 255}, {250, 230, 60, 255},
                                                  {70, 200, 90, 255},  {60, 130, 240, 255}, {170, 90, 220, 255}};
        for (int i = 0; i < 12; ++i) {
            // Even dots form an outer ring and odd ones an inner ring, turned by 0.3 radians. Dots
            // i and i + 6 share a colour and a ring, so each colour appears twice, on opposite
            // sides.
            float a = static_cast<float>(i) * kPi * 2 / 12 + (i % 2) * 0.3f;
            float rr = (i % 2 == 0 ? 0.30f : 0.17f) * s;
            disc(r, w / 2.0f + std::cos(a) * rr, h / 2.0f + std::sin(a) * rr, s / 14.0f, colours[i % 6]);
        }
        return true;
    }
    if (mark == "cage") {
        int t = std::max(2, s / 16);
        for (int i = 1; i <= 3; ++i) {
            int x = w * i / 4;
            bar(r, x - t / 2, 0, x + t / 2 + 1, h);
        }
        bar(r, 0, h / 3 - t / 2, w, h / 3 + t / 2 + 1);
        bar(r, 0, 2 * h / 3 - t / 2, w, 2 * h / 3 + t / 2 + 1);
        return true;
    }
    if (mark == "lock") {
        int t = std::max(2, s / 12);
        bar(r, w / 3, h / 2, w - w / 3, h - h / 5);
        bar(r, w / 3 + t, h / 4, w / 3 + 2 * t, h / 2);
        bar(r, w - w / 3 - 2 * t, h / 4, w - w / 3 - t, h / 2);
        bar(r, w / 3 + t, h / 4, w - w / 3 - t, h / 4 + t);
        return true;
    }
    return false;
}

} // namespace

// Draws a colour over a pixel whose colour is not multiplied by its alpha. Dividing by the
// resulting alpha keeps the colour pure on a transparent buffer: white at 0.5 over nothing stays
// 255 with alpha 128. Over an opaque 100, a 200 at 0.5 gives 150.
void blendPixel(uint8_t* dst, uint8_t r, uint8_t g, uint8_t b, float alpha)
{
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    float da = dst[3] / 255.0f;
    float oa = alpha + da * (1 - alpha);
    // Both alphas are zero here, and mix would divide by zero.
    if (oa <= 0) {
        return;
    }
    auto mix = [&](uint8_t s, uint8_t d) {
        return static_cast<uint8_t>(std::lround((s * alpha + d * da * (1 - alpha)) / oa));
    };
    dst[0] = mix(r, dst[0]);
    dst[1] = mix(g, dst[1]);
    dst[2] = mix(b, dst[2]);
    dst[3] = static_cast<uint8_t>(std::lround(oa * 255));
}

// The result is at least 1x1 pixel, whatever size is asked for. The shape "none" leaves the body
// out, so only the mark shows.
Raster rasterPlaceholder(const engine::PictureHint& hint, int width, int height, const TextStamp& stamp)
{
    Raster r;
    r.width = std::max(1, width);
    r.height = std::max(1, height);
    // The cast comes first so that the product is computed in size_t and not in int.
    r.rgba.assign(static_cast<size_t>(r.width) * r.height * 4, 0);
    const engine::Color4B c = hint.color;
    const std::string& shape = hint.shape;
    if (shape != "none") {
        Inside test = shapeTest(shape, static_cast<float>(r.width) / static_cast<float>(r.height));
        if (test) {
            fillShape(r, test, c, true);
        } else {
            // A plain rectangle; small ones (tiles, buttons) get a darker edge.
            fillRect(r, 0, 0, r.width, r.height, c);
            if (std::max(r.width, r.height) < 400) {
                int e = std::max(1, std::min(r.width, r.height) / 30);
                engine::Color4B edge{static_cast<uint8_t>(c.r * 0.7f), static_cast<uint8_t>(c.g * 0.7f),
                                     static_cast<uint8_t>(c.b * 0.7f), c.a};
                // The edge strips are blended over the body, so they come after it; they also
                // overlap in the corners.
                fillRect(r, 0, 0, r.width, e, edge);
                fillRect(r, 0, r.height - e, r.width, r.height, edge);
                fillRect(r, 0, 0, e, r.height, edge);
                fillRect(r, r.width - e, 0, r.width, r.height, edge);
            }
        }
    }
    // drawSymbol is called for its drawing as well as its answer. The stamp is used only when the
    // mark is no known symbol and a stamp was given; otherwise such a mark is left out.
    if (!hint.mark.empty() && !drawSymbol(r, hint.mark) && stamp) {
        stamp(r, hint.mark, r.width * 4 / 5, r.height / 2);
    }
    return r;
}

Raster rasterSoftDot(int size)
{
    Raster r;
    r.width = r.height = std::max(2, size);
    r.rgba.assign(static_cast<size_t>(r.width) * r.height * 4, 0);
    float c = r.width / 2.0f;
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            float d = std::hypot(static_cast<float>(x) + 0.5f - c, static_cast<float>(y) + 0.5f - c) / c;
            float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            uint8_t* p = r.at(x, y);
            p[0] = p[1] = p[2] = 255;
            // Squaring makes the dot fade faster towards its rim: halfway out a is 0.5 and the
            // alpha 63. Fully transparent pixels are white too, so smooth scaling mixes no dark
            // colour into the rim.
            p[3] = static_cast<uint8_t>(a * a * 255);
        }
    }
    return r;
}

} // namespace host
