#include "desktop/Renderer.h"

#include "desktop/RendererShapes.h"
#include "engine/animation/Armature.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/FontMetrics.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/particles/Particles.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/animation/Skeleton.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "platform/Log.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

namespace host {
using engine::AffineTransform;
using engine::Color4B;
using engine::Node;
using engine::Rect;
using engine::Vec2;

namespace {

constexpr float kPi = 3.14159265f;
// Cached text and placeholder textures unused for this many frames are dropped.
constexpr unsigned kEvictAfterFrames = 240;
constexpr const char* kMarkFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Every live renderer, so that destroyed textures leave their caches. Never
// freed: pictures may die during the process's exit.
std::mutex& liveMutex()
{
    static auto* m = new std::mutex;
    return *m;
}
std::set<Renderer::Impl*>& liveRenderers()
{
    static auto* s = new std::set<Renderer::Impl*>;
    return *s;
}

uint8_t mul8(int a, int b)
{
    return static_cast<uint8_t>((a * b + 127) / 255);
}

SDL_Color toSdl(Color4B c)
{
    return SDL_Color{c.r, c.g, c.b, c.a};
}

Color4B tinted(Color4B c, engine::Color3B tint, uint8_t opacity)
{
    return {mul8(c.r, tint.r), mul8(c.g, tint.g), mul8(c.b, tint.b), mul8(c.a, opacity)};
}

Color4B fromFloat(const engine::Color4F& c)
{
    auto f = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {f(c.r), f(c.g), f(c.b), f(c.a)};
}

// Where a picture lies in a node's content space, and which part of which texture it shows.
struct Picture {
    SDL_Texture* tex = nullptr;
    Rect quad;                       // content space
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    bool rotated = false;            // stored turned a quarter clockwise in its atlas
    bool flipX = false, flipY = false;

    // Texture coordinates of a content-space point.
    SDL_FPoint uv(Vec2 p) const
    {
        float s = quad.size.width > 0 ? (p.x - quad.getMinX()) / quad.size.width : 0;
        float t = quad.size.height > 0 ? (quad.getMaxY() - p.y) / quad.size.height : 0;
        if (flipX) {
            s = 1 - s;
        }
        if (flipY) {
            t = 1 - t;
        }
        if (rotated) {
            return {u0 + (1 - t) * (u1 - u0), v0 + s * (v1 - v0)};
        }
        return {u0 + s * (u1 - u0), v0 + t * (v1 - v0)};
    }
};

struct CachedTexture {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    unsigned lastUsed = 0;
};

} // namespace

struct Renderer::Impl {
    SDL_Renderer* sdl = nullptr;
    Renderer::Stats* stats = nullptr;
    bool ttfOwned = false;
    int width = 0, height = 0;        // the output in pixels
    AffineTransform toPixels;         // design points -> pixels
    float pixelsPerPoint = 1;
    unsigned frame = 0;

    enum class Mask { NONE, WHOLE, ALPHA };
    Mask mask = Mask::NONE;

    std::unordered_map<const engine::Ref*, CachedTexture> pixelTextures; // by the texture
    std::unordered_map<std::string, CachedTexture> placeholders;
    std::unordered_map<std::string, CachedTexture> texts;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts; // (file, pixel size * 64 + outline)
    SDL_Texture* softDot = nullptr;
    std::set<SDL_Texture*> opaque; // textures without a transparent pixel

    struct ClipLayer {
        SDL_Texture* content = nullptr;
        SDL_Texture* mask = nullptr;
    };
    std::vector<ClipLayer> clipLayers; // one per nesting depth
    int clipDepth = 0;
    SDL_Texture* upload = nullptr;
    std::vector<uint8_t> bufContent, bufMask;
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;

    explicit Impl(SDL_Renderer* r) : sdl(r)
    {
        if (!TTF_WasInit()) {
            if (TTF_Init() != 0) {
                platform::log("window: SDL_ttf cannot start (%s), text is not drawn", TTF_GetError());
            } else {
                ttfOwned = true;
            }
        }
        std::lock_guard<std::mutex> lock(liveMutex());
        static std::once_flag hookOnce;
        std::call_once(hookOnce, [] {
            engine::Ref::addDestructionHook([](engine::Ref* r) {
                std::lock_guard<std::mutex> l(liveMutex());
                for (Impl* impl : liveRenderers()) {
                    impl->forget(r);
                }
            });
        });
        liveRenderers().insert(this);
    }

    ~Impl()
    {
        {
            std::lock_guard<std::mutex> lock(liveMutex());
            liveRenderers().erase(this);
        }
        for (auto& [k, t] : pixelTextures) {
            SDL_DestroyTexture(t.tex);
        }
        for (auto& [k, t] : placeholders) {
            SDL_DestroyTexture(t.tex);
        }
        for (auto& [k, t] : texts) {
            SDL_DestroyTexture(t.tex);
        }
        for (auto& l : clipLayers) {
            SDL_DestroyTexture(l.content);
            SDL_DestroyTexture(l.mask);
        }
        if (upload) {
            SDL_DestroyTexture(upload);
        }
        if (softDot) {
            SDL_DestroyTexture(softDot);
        }
        for (auto& [k, f] : fonts) {
            TTF_CloseFont(f);
        }
        if (ttfOwned) {
            TTF_Quit();
        }
    }

    void forget(engine::Ref* r)
    {
        auto it = pixelTextures.find(r);
        if (it != pixelTextures.end()) {
            destroy(it->second.tex);
            pixelTextures.erase(it);
        }
    }

    void evict()
    {
        for (auto* cache : {&placeholders, &texts}) {
            for (auto it = cache->begin(); it != cache->end();) {
                if (frame - it->second.lastUsed > kEvictAfterFrames) {
                    destroy(it->second.tex);
                    it = cache->erase(it);
                } else {
                    ++it;
                }
            }
        }
    }

    // ------------------------------------------------------------ textures

    // Textures are kept in the output's own format, so copies take SDL's fast blitters.
    SDL_Texture* makeTexture(const uint8_t* rgba, int w, int h)
    {
        SDL_Texture* t = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!t) {
            platform::log("window: cannot create a %dx%d texture (%s)", w, h, SDL_GetError());
            return nullptr;
        }
        std::vector<uint8_t> native(static_cast<size_t>(w) * h * 4);
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ABGR8888, rgba, w * 4, SDL_PIXELFORMAT_ARGB8888, native.data(), w * 4);
        SDL_UpdateTexture(t, nullptr, native.data(), w * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        bool solid = true;
        for (size_t i = 3; i < native.size() && solid; i += 4) {
            solid = rgba[i] == 255;
        }
        if (solid) {
            opaque.insert(t);
        }
        return t;
    }

    SDL_Texture* fromRaster(const Raster& r) { return makeTexture(r.rgba.data(), r.width, r.height); }

    void destroy(SDL_Texture* t)
    {
        if (t) {
            opaque.erase(t);
            SDL_DestroyTexture(t);
        }
    }

    TTF_Font* font(const std::string& file, int px, int outline)
    {
        px = std::clamp(px, 1, 512);
        auto key = std::make_pair(file, px * 64 + std::min(outline, 63));
        auto it = fonts.find(key);
        if (it != fonts.end()) {
            return it->second;
        }
        TTF_Font* f = TTF_WasInit() ? TTF_OpenFont(file.c_str(), px) : nullptr;
        if (!f && TTF_WasInit()) {
            platform::log("window: cannot open the font %s (%s)", file.c_str(), TTF_GetError());
        }
        if (f && outline > 0) {
            TTF_SetFontOutline(f, outline);
        }
        fonts[key] = f;
        return f;
    }

    // White text (or its outline) as a texture, cached by font, size and text.
    CachedTexture* text(const std::string& file, int px, int outline, const std::string& line)
    {
        std::string key = file + '\x1f' + std::to_string(px) + '\x1f' + std::to_string(outline) + '\x1f' + line;
        auto it = texts.find(key);
        if (it != texts.end()) {
            it->second.lastUsed = frame;
            return &it->second;
        }
        TTF_Font* f = font(file, px, outline);
        if (!f || line.empty()) {
            return nullptr;
        }
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, line.c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) {
            return nullptr;
        }
        CachedTexture c;
        c.tex = SDL_CreateTextureFromSurface(sdl, s);
        c.w = s->w;
        c.h = s->h;
        c.lastUsed = frame;
        SDL_FreeSurface(s);
        if (!c.tex) {
            return nullptr;
        }
        SDL_SetTextureBlendMode(c.tex, SDL_BLENDMODE_BLEND);
        return &(texts[key] = c);
    }

    // Marks on placeholders: white text with a dark outline, centred.
    void stampText(Raster& into, const std::string& text, int maxWidth, int maxHeight)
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
                px = std::max(6, px * maxWidth / std::max(1, w));
                continue;
            }
            SDL_Surface* o = TTF_RenderUTF8_Blended(outer, text.c_str(), SDL_Color{40, 30, 40, 255});
            SDL_Surface* t = TTF_RenderUTF8_Blended(inner, text.c_str(), SDL_Color{255, 255, 255, 255});
            auto put = [&](SDL_Surface* s, int dx, int dy) {
                if (!s) {
                    return;
                }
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

    SDL_Texture* placeholder(const engine::PictureHint& hint, float pointsW, float pointsH)
    {
        // Rasterised at the size the picture has on screen at scale 1, whole pixels.
        int w = std::clamp(static_cast<int>(std::lround(pointsW * pixelsPerPoint)), 1, 2048);
        int h = std::clamp(static_cast<int>(std::lround(pointsH * pixelsPerPoint)), 1, 2048);
        char colour[16];
        std::snprintf(colour, sizeof colour, "%02x%02x%02x%02x", hint.color.r, hint.color.g, hint.color.b, hint.color.a);
        std::string key = std::string(colour) + '\x1f' + hint.shape + '\x1f' + hint.mark + '\x1f' + std::to_string(w) +
                          'x' + std::to_string(h);
        auto it = placeholders.find(key);
        if (it != placeholders.end()) {
            it->second.lastUsed = frame;
            return it->second.tex;
        }
        Raster r = rasterPlaceholder(hint, w, h, [this](Raster& into, const std::string& t, int mw, int mh) {
            stampText(into, t, mw, mh);
        });
        CachedTexture c;
        c.tex = fromRaster(r);
        c.w = w;
        c.h = h;
        c.lastUsed = frame;
        placeholders[key] = c;
        return c.tex;
    }

    SDL_Texture* pixels(const engine::Texture2D* t)
    {
        const engine::Ref* key = t;
        auto it = pixelTextures.find(key);
        if (it != pixelTextures.end()) {
            return it->second.tex;
        }
        const auto& px = t->getPixels();
        CachedTexture c;
        c.w = t->getPixelsWide();
        c.h = t->getPixelsHigh();
        if (c.w > 0 && c.h > 0 && px.size() >= static_cast<size_t>(c.w) * c.h * 4) {
            c.tex = makeTexture(px.data(), c.w, c.h);
        }
        engine::Ref::watchDestruction(const_cast<engine::Texture2D*>(t));
        pixelTextures[key] = c;
        return c.tex;
    }

    // What a sprite shows, in its content space. False when it shows nothing.
    bool spritePicture(const engine::Sprite* s, Picture& out)
    {
        engine::Texture2D* t = s->getTexture();
        if (!t) {
            return false;
        }
        engine::Size content = s->getContentSize();
        Rect rect = s->getTextureRect();
        engine::SpriteFrame* frame = s->getSpriteFrame();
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
            out.quad = Rect((content.width - w) / 2 + off.x * sx, (content.height - h) / 2 + off.y * sy, w, h);
        } else {
            out.quad = Rect(0, 0, content.width, content.height);
        }
        out.rotated = s->isTextureRectRotated();
        out.flipX = s->isFlippedX();
        out.flipY = s->isFlippedY();
        if (t->hasPixels()) {
            out.tex = pixels(t);
            float tw = static_cast<float>(t->getPixelsWide()), th = static_cast<float>(t->getPixelsHigh());
            float rw = out.rotated ? rect.size.height : rect.size.width;
            float rh = out.rotated ? rect.size.width : rect.size.height;
            out.u0 = rect.origin.x / tw;
            out.v0 = rect.origin.y / th;
            out.u1 = (rect.origin.x + rw) / tw;
            out.v1 = (rect.origin.y + rh) / th;
        } else {
            out.tex = placeholder(t->getHint(), out.quad.size.width, out.quad.size.height);
            out.rotated = false;
        }
        return out.tex != nullptr && out.quad.size.width > 0 && out.quad.size.height > 0;
    }

    // A whole texture (armatures, skeletons, particles) over a content-space rectangle.
    bool texturePicture(engine::Texture2D* t, Rect quad, Picture& out)
    {
        if (!t || quad.size.width <= 0 || quad.size.height <= 0) {
            return false;
        }
        out.quad = quad;
        out.tex = t->hasPixels() ? pixels(t) : placeholder(t->getHint(), quad.size.width, quad.size.height);
        return out.tex != nullptr;
    }

    // ------------------------------------------------------------ geometry

    SDL_FPoint px(const AffineTransform& m, Vec2 p) const
    {
        Vec2 q = m.apply(p);
        return {q.x, q.y};
    }

    // Hands triangles to SDL; in a stencil pass colours (and, for whole shapes, textures) are replaced.
    void submit(SDL_Texture* tex, SDL_BlendMode blend)
    {
        if (verts.empty()) {
            return;
        }
        // Skip what lies wholly outside the output.
        float minX = verts[0].position.x, maxX = minX, minY = verts[0].position.y, maxY = minY;
        for (const SDL_Vertex& v : verts) {
            minX = std::min(minX, v.position.x);
            maxX = std::max(maxX, v.position.x);
            minY = std::min(minY, v.position.y);
            maxY = std::max(maxY, v.position.y);
        }
        if (maxX < 0 || maxY < 0 || minX > static_cast<float>(width) || minY > static_cast<float>(height)) {
            verts.clear();
            indices.clear();
            return;
        }
        if (mask != Mask::NONE) {
            for (SDL_Vertex& v : verts) {
                v.color.r = v.color.g = v.color.b = 255;
                if (mask == Mask::WHOLE) {
                    v.color.a = 255;
                }
            }
            if (mask == Mask::WHOLE) {
                tex = nullptr;
            }
            blend = SDL_BLENDMODE_BLEND;
        }
        if (tex) {
            SDL_SetTextureBlendMode(tex, blend);
        } else {
            SDL_SetRenderDrawBlendMode(sdl, blend);
        }
        SDL_RenderGeometry(sdl, tex, verts.data(), static_cast<int>(verts.size()), indices.empty() ? nullptr : indices.data(),
                           static_cast<int>(indices.size()));
        ++stats->draws;
        verts.clear();
        indices.clear();
    }

    void addQuad(const AffineTransform& m, const Picture* pic, Rect r, SDL_Color c)
    {
        Vec2 corners[4] = {{r.getMinX(), r.getMinY()}, {r.getMaxX(), r.getMinY()}, {r.getMaxX(), r.getMaxY()},
                           {r.getMinX(), r.getMaxY()}};
        int base = static_cast<int>(verts.size());
        for (const Vec2& p : corners) {
            SDL_Vertex v;
            v.position = px(m, p);
            v.color = c;
            v.tex_coord = pic ? pic->uv(p) : SDL_FPoint{0, 0};
            verts.push_back(v);
        }
        if (std::fabs(m.b) > 1e-4f || std::fabs(m.c) > 1e-4f) {
            // Turned quads go as four triangles around their centre: SDL's software renderer
            // takes a pair of triangles forming an upright rectangle for a plain copy, and a
            // quarter turn would then show the picture transposed.
            Vec2 mid((r.getMinX() + r.getMaxX()) / 2, (r.getMinY() + r.getMaxY()) / 2);
            SDL_Vertex v;
            v.position = px(m, mid);
            v.color = c;
            v.tex_coord = pic ? pic->uv(mid) : SDL_FPoint{0, 0};
            verts.push_back(v);
            for (int i = 0; i < 4; ++i) {
                indices.insert(indices.end(), {base + 4, base + i, base + (i + 1) % 4});
            }
            return;
        }
        for (int i : {0, 1, 2, 0, 2, 3}) {
            indices.push_back(base + i);
        }
    }

    // A convex fan: the first point is the centre.
    void addFan(const AffineTransform& m, const Picture* pic, const std::vector<Vec2>& pts, SDL_Color c, bool closed)
    {
        if (pts.size() < 3) {
            return;
        }
        int base = static_cast<int>(verts.size());
        for (const Vec2& p : pts) {
            SDL_Vertex v;
            v.position = px(m, p);
            v.color = c;
            v.tex_coord = pic ? pic->uv(p) : SDL_FPoint{0, 0};
            verts.push_back(v);
        }
        int n = static_cast<int>(pts.size());
        for (int i = 1; i + 1 < n; ++i) {
            indices.insert(indices.end(), {base, base + i, base + i + 1});
        }
        if (closed) {
            indices.insert(indices.end(), {base, base + n - 1, base + 1});
        }
    }

    // A line of a width in pixels, between two content-space points.
    void addLine(const AffineTransform& m, Vec2 a, Vec2 b, float widthPx, SDL_Color c)
    {
        SDL_FPoint pa = px(m, a), pb = px(m, b);
        float dx = pb.x - pa.x, dy = pb.y - pa.y;
        float len = std::hypot(dx, dy);
        if (len <= 0) {
            return;
        }
        float hw = std::max(0.5f, widthPx / 2);
        float nx = -dy / len * hw, ny = dx / len * hw;
        int base = static_cast<int>(verts.size());
        SDL_FPoint q[4] = {{pa.x + nx, pa.y + ny}, {pb.x + nx, pb.y + ny}, {pb.x - nx, pb.y - ny}, {pa.x - nx, pa.y - ny}};
        for (const SDL_FPoint& p : q) {
            verts.push_back(SDL_Vertex{p, c, {0, 0}});
        }
        for (int i : {0, 1, 2, 0, 2, 3}) {
            indices.push_back(base + i);
        }
    }

    // ------------------------------------------------------------ node kinds

    void drawPicture(const AffineTransform& m, const Picture& pic, Color4B c, bool additive, const Rect* part = nullptr)
    {
        Rect r = pic.quad;
        if (part) {
            float x0 = std::max(r.getMinX(), part->getMinX()), x1 = std::min(r.getMaxX(), part->getMaxX());
            float y0 = std::max(r.getMinY(), part->getMinY()), y1 = std::min(r.getMaxY(), part->getMaxY());
            if (x1 <= x0 || y1 <= y0) {
                return;
            }
            r = Rect(x0, y0, x1 - x0, y1 - y0);
        }
        if (!copyUpright(m, &pic, r, c, additive)) {
            addQuad(m, &pic, r, toSdl(c));
            submit(pic.tex, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        }
    }

    // Pictures and fills that stay upright (no turn, no skew) are plain copies: SDL's
    // blitters do them many times faster than triangles. Edges are snapped to whole
    // pixels, and a copy within a pixel of its picture's size is not stretched.
    bool copyUpright(const AffineTransform& m, const Picture* pic, Rect r, Color4B c, bool additive)
    {
        if (std::fabs(m.b) > 1e-4f || std::fabs(m.c) > 1e-4f || (pic && pic->rotated)) {
            return false;
        }
        Vec2 tl(r.getMinX(), r.getMaxY()), br(r.getMaxX(), r.getMinY());
        SDL_FPoint a = px(m, tl), b = px(m, br);
        SDL_Rect dst;
        dst.x = static_cast<int>(std::lround(std::min(a.x, b.x)));
        dst.y = static_cast<int>(std::lround(std::min(a.y, b.y)));
        dst.w = static_cast<int>(std::lround(std::max(a.x, b.x))) - dst.x;
        dst.h = static_cast<int>(std::lround(std::max(a.y, b.y))) - dst.y;
        if (dst.w <= 0 || dst.h <= 0 || dst.x >= width || dst.y >= height || dst.x + dst.w <= 0 || dst.y + dst.h <= 0) {
            return true; // nothing to see
        }
        ++stats->draws;
        SDL_BlendMode blend = additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        if (mask != Mask::NONE) {
            c = Color4B(255, 255, 255, mask == Mask::WHOLE ? 255 : c.a);
            blend = SDL_BLENDMODE_BLEND;
        }
        if (!pic || mask == Mask::WHOLE) {
            SDL_SetRenderDrawBlendMode(sdl, c.a == 255 && !additive ? SDL_BLENDMODE_NONE : blend);
            SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, c.a);
            SDL_RenderFillRect(sdl, &dst);
            return true;
        }
        int tw = 0, th = 0;
        SDL_QueryTexture(pic->tex, nullptr, nullptr, &tw, &th);
        SDL_FPoint ua = pic->uv(tl), ub = pic->uv(br);
        SDL_Rect src;
        src.x = static_cast<int>(std::lround(std::min(ua.x, ub.x) * static_cast<float>(tw)));
        src.y = static_cast<int>(std::lround(std::min(ua.y, ub.y) * static_cast<float>(th)));
        src.w = std::max(1, static_cast<int>(std::lround(std::max(ua.x, ub.x) * static_cast<float>(tw))) - src.x);
        src.h = std::max(1, static_cast<int>(std::lround(std::max(ua.y, ub.y) * static_cast<float>(th))) - src.y);
        if (std::abs(dst.w - src.w) <= 1) {
            dst.w = src.w;
        }
        if (std::abs(dst.h - src.h) <= 1) {
            dst.h = src.h;
        }
        int flip = SDL_FLIP_NONE;
        if ((a.x > b.x) != (ua.x > ub.x)) {
            flip |= SDL_FLIP_HORIZONTAL;
        }
        if ((a.y > b.y) != (ua.y > ub.y)) {
            flip |= SDL_FLIP_VERTICAL;
        }
        bool plain = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
        SDL_SetTextureColorMod(pic->tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(pic->tex, c.a);
        SDL_SetTextureBlendMode(pic->tex, plain && !additive && opaque.count(pic->tex) ? SDL_BLENDMODE_NONE : blend);
        if (flip == SDL_FLIP_NONE) {
            SDL_RenderCopy(sdl, pic->tex, &src, &dst);
        } else {
            SDL_RenderCopyEx(sdl, pic->tex, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        }
        return true;
    }

    void drawSprite(engine::Sprite* s, const AffineTransform& m, const Rect* part)
    {
        Picture pic;
        if (!spritePicture(s, pic)) {
            return;
        }
        drawPicture(m, pic, Color4B(s->getDisplayedColor(), s->getDisplayedOpacity()), s->isAdditive(), part);
    }

    void drawLayerColor(engine::LayerColor* l, const AffineTransform& m)
    {
        engine::Size sz = l->getContentSize();
        Color4B start = l->getDisplayedColor4B();
        if (auto* g = dynamic_cast<engine::LayerGradient*>(l)) {
            // The end colour takes the same cascaded fade as the start.
            uint8_t endA = l->getOpacity() > 0 ? static_cast<uint8_t>(std::min(
                                                      255, g->getEndOpacity() * l->getDisplayedOpacity() / l->getOpacity()))
                                               : 0;
            Color4B end(g->getEndColor(), endA);
            Vec2 v = g->getVector();
            float len = v.length();
            Vec2 n = len > 0 ? v / len : Vec2(0, -1);
            float span = std::fabs(n.x) + std::fabs(n.y);
            if (std::fabs(n.x) < 1e-3f || std::fabs(n.y) < 1e-3f) {
                // Along an axis: a ramp texture stretched over the layer.
                bool vertical = std::fabs(n.x) < 1e-3f;
                bool reverse = vertical ? n.y > 0 : n.x < 0;
                char key[64];
                std::snprintf(key, sizeof key, "ramp%d%d:%02x%02x%02x%02x:%02x%02x%02x%02x", vertical, reverse, start.r,
                              start.g, start.b, start.a, end.r, end.g, end.b, end.a);
                SDL_Texture* ramp = nullptr;
                if (auto it = placeholders.find(key); it != placeholders.end()) {
                    it->second.lastUsed = frame;
                    ramp = it->second.tex;
                } else {
                    constexpr int kSteps = 256;
                    Raster r;
                    r.width = vertical ? 1 : kSteps;
                    r.height = vertical ? kSteps : 1;
                    r.rgba.resize(kSteps * 4);
                    for (int i = 0; i < kSteps; ++i) {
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
                    c.tex = ramp = fromRaster(r);
                    c.lastUsed = frame;
                    placeholders[key] = c;
                }
                if (ramp) {
                    Picture pic;
                    pic.tex = ramp;
                    pic.quad = Rect(0, 0, sz.width, sz.height);
                    drawPicture(m, pic, Color4B::WHITE, false);
                    return;
                }
            }
            Vec2 corners[4] = {{0, 0}, {sz.width, 0}, {sz.width, sz.height}, {0, sz.height}};
            Vec2 unit[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            int base = static_cast<int>(verts.size());
            for (int i = 0; i < 4; ++i) {
                float t = std::clamp(0.5f + ((unit[i].x - 0.5f) * n.x + (unit[i].y - 0.5f) * n.y) / span, 0.0f, 1.0f);
                auto lerp = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); };
                SDL_Color c{lerp(start.r, end.r), lerp(start.g, end.g), lerp(start.b, end.b), lerp(start.a, end.a)};
                verts.push_back(SDL_Vertex{px(m, corners[i]), c, {0, 0}});
            }
            for (int i : {0, 1, 2, 0, 2, 3}) {
                indices.push_back(base + i);
            }
        } else {
            copyUpright(m, nullptr, Rect(0, 0, sz.width, sz.height), start, false) ||
                (addQuad(m, nullptr, Rect(0, 0, sz.width, sz.height), toSdl(start)), true);
        }
        submit(nullptr, SDL_BLENDMODE_BLEND);
    }

    void drawLayoutBackground(engine::ui::Layout* l, const AffineTransform& m)
    {
        using T = engine::ui::Layout::BackGroundColorType;
        if (l->getBackGroundColorType() == T::NONE) {
            return;
        }
        engine::Size sz = l->getContentSize();
        uint8_t a = mul8(l->getBackGroundColorOpacity(), l->getDisplayedOpacity());
        Color4B top = tinted(Color4B(l->getBackGroundColor(), 255), l->getDisplayedColor(), a);
        Color4B bottom = l->getBackGroundColorType() == T::GRADIENT
                             ? tinted(Color4B(l->getBackGroundEndColor(), 255), l->getDisplayedColor(), a)
                             : top;
        Vec2 corners[4] = {{0, 0}, {sz.width, 0}, {sz.width, sz.height}, {0, sz.height}};
        Color4B cs[4] = {bottom, bottom, top, top};
        int base = static_cast<int>(verts.size());
        for (int i = 0; i < 4; ++i) {
            verts.push_back(SDL_Vertex{px(m, corners[i]), toSdl(cs[i]), {0, 0}});
        }
        for (int i : {0, 1, 2, 0, 2, 3}) {
            indices.push_back(base + i);
        }
        submit(nullptr, SDL_BLENDMODE_BLEND);
    }

    void drawLabel(engine::Label* l, const AffineTransform& m)
    {
        const auto& lines = l->getLines();
        if (lines.empty()) {
            return;
        }
        const std::string fontFile = engine::FontMetrics::resolveFont(l->getFontFile());
        float size = l->getFontSize();
        float lineH = l->getLineHeight();
        int outline = l->getOutlineWidth();
        engine::Size sz = l->getContentSize();
        float blockH = lineH * static_cast<float>(lines.size()) + 2.0f * static_cast<float>(outline);
        float top = sz.height;
        switch (l->getVerticalAlignment()) {
        case engine::TextVAlignment::TOP:
            top = sz.height;
            break;
        case engine::TextVAlignment::CENTER:
            top = (sz.height + blockH) / 2;
            break;
        case engine::TextVAlignment::BOTTOM:
            top = blockH;
            break;
        }
        // Text is rasterised at its size on screen at scale 1; node scales stretch it.
        int pxSize = std::max(1, static_cast<int>(std::lround(size * pixelsPerPoint)));
        float pointsPerPixel = size > 0 ? size / static_cast<float>(pxSize) : 1;
        int outlinePx = outline > 0 ? std::max(1, static_cast<int>(std::lround(outline * pixelsPerPoint))) : 0;
        engine::Color3B tint = l->getDisplayedColor();
        uint8_t opacity = l->getDisplayedOpacity();
        Color4B textC = tinted(l->getTextColor(), tint, opacity);
        Color4B outlineC = tinted(l->getOutlineColor(), tint, opacity);
        Color4B shadowC = tinted(l->getShadowColor(), tint, opacity);

        for (size_t i = 0; i < lines.size(); ++i) {
            CachedTexture* t = text(fontFile, pxSize, 0, lines[i]);
            if (!t) {
                continue;
            }
            float w = engine::FontMetrics::textWidth(l->getFontFile(), size, lines[i]);
            float x = static_cast<float>(outline);
            if (l->getHorizontalAlignment() == engine::TextHAlignment::CENTER) {
                x = (sz.width - w) / 2;
            } else if (l->getHorizontalAlignment() == engine::TextHAlignment::RIGHT) {
                x = sz.width - static_cast<float>(outline) - w;
            }
            float lineTop = top - static_cast<float>(outline) - lineH * static_cast<float>(i);
            auto place = [&](CachedTexture* ct, float dx, float dy, Color4B c) {
                Picture p;
                p.tex = ct->tex;
                float w2 = static_cast<float>(ct->w) * pointsPerPixel, h2 = static_cast<float>(ct->h) * pointsPerPixel;
                p.quad = Rect(x + dx, lineTop - h2 + dy, w2, h2);
                drawPicture(m, p, c, false);
            };
            if (l->hasShadow()) {
                engine::Size off = l->getShadowOffset();
                CachedTexture* st = outlinePx > 0 ? text(fontFile, pxSize, outlinePx, lines[i]) : t;
                float o = outlinePx > 0 ? -static_cast<float>(outlinePx) * pointsPerPixel : 0;
                if (st) {
                    place(st, off.width + o, off.height - o, shadowC);
                }
            }
            if (outlinePx > 0) {
                if (CachedTexture* ot = text(fontFile, pxSize, outlinePx, lines[i])) {
                    float o = static_cast<float>(outlinePx) * pointsPerPixel;
                    place(ot, -o, o, outlineC);
                }
            }
            place(t, 0, 0, textC);
        }
    }

    void drawProgress(engine::ProgressTimer* p, const AffineTransform& m)
    {
        engine::Sprite* s = p->getSprite();
        Picture pic;
        if (!s || !spritePicture(s, pic)) {
            return;
        }
        // The sprite's picture laid over the timer's content (its size is the sprite's).
        Color4B c = tinted(Color4B(s->getColor(), s->getOpacity()), p->getDisplayedColor(), p->getDisplayedOpacity());
        bool additive = s->isAdditive();
        if (p->getType() == engine::ProgressTimer::Type::BAR) {
            Rect r = p->getBarRect();
            drawPicture(m, pic, c, additive, &r);
        } else {
            std::vector<Vec2> fan = p->getRadialPolygon();
            if (fan.size() >= 3) {
                addFan(m, &pic, fan, toSdl(c), false);
                submit(pic.tex, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
            }
        }
    }

    void drawDrawNode(engine::DrawNode* d, const AffineTransform& m)
    {
        using K = engine::DrawNode::Kind;
        engine::Color3B tint = d->getDisplayedColor();
        uint8_t opacity = d->getDisplayedOpacity();
        auto col = [&](const engine::Color4F& c) { return toSdl(tinted(fromFloat(c), tint, opacity)); };
        // Line widths are in points, as the node's other sizes.
        float lineScale = pixelsPerPoint;
        for (const auto& prim : d->getPrimitives()) {
            const auto& pts = prim.points;
            switch (prim.kind) {
            case K::SOLID_RECT:
            case K::POLYGON:
                if (pts.size() >= 3 && prim.fillColor.a > 0) {
                    // Fans from the centroid: fine for the convex shapes this is used for.
                    Vec2 c;
                    for (const Vec2& p : pts) {
                        c += p;
                    }
                    std::vector<Vec2> fan{c / static_cast<float>(pts.size())};
                    fan.insert(fan.end(), pts.begin(), pts.end());
                    addFan(m, nullptr, fan, col(prim.fillColor), true);
                    submit(nullptr, SDL_BLENDMODE_BLEND);
                }
                if (prim.kind == K::POLYGON && prim.lineWidth > 0 && prim.lineColor.a > 0) {
                    for (size_t i = 0; i < pts.size(); ++i) {
                        addLine(m, pts[i], pts[(i + 1) % pts.size()], prim.lineWidth * lineScale, col(prim.lineColor));
                    }
                    submit(nullptr, SDL_BLENDMODE_BLEND);
                }
                break;
            case K::RECT:
                for (size_t i = 0; i < pts.size(); ++i) {
                    addLine(m, pts[i], pts[(i + 1) % pts.size()], prim.lineWidth * lineScale, col(prim.lineColor));
                }
                submit(nullptr, SDL_BLENDMODE_BLEND);
                break;
            case K::DOT:
            case K::SOLID_CIRCLE:
            case K::CIRCLE: {
                if (pts.empty()) {
                    break;
                }
                unsigned n = prim.kind == K::DOT ? 24 : std::max(3u, prim.segments);
                std::vector<Vec2> ring;
                for (unsigned i = 0; i < n; ++i) {
                    float a = prim.angle + 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
                    ring.push_back(pts[0] + Vec2(std::cos(a) * prim.radius * prim.scaleX, std::sin(a) * prim.radius * prim.scaleY));
                }
                if (prim.kind == K::CIRCLE) {
                    for (unsigned i = 0; i < n; ++i) {
                        addLine(m, ring[i], ring[(i + 1) % n], prim.lineWidth * lineScale, col(prim.lineColor));
                    }
                    if (prim.drawLineToCenter) {
                        addLine(m, ring[0], pts[0], prim.lineWidth * lineScale, col(prim.lineColor));
                    }
                } else {
                    std::vector<Vec2> fan{pts[0]};
                    fan.insert(fan.end(), ring.begin(), ring.end());
                    addFan(m, nullptr, fan, col(prim.fillColor), true);
                }
                submit(nullptr, SDL_BLENDMODE_BLEND);
                break;
            }
            case K::LINE:
                if (pts.size() >= 2) {
                    addLine(m, pts[0], pts[1], prim.lineWidth * lineScale, col(prim.lineColor));
                    submit(nullptr, SDL_BLENDMODE_BLEND);
                }
                break;
            case K::SEGMENT:
                if (pts.size() >= 2) {
                    Vec2 a = pts[0], b = pts[1];
                    SDL_FPoint pa = px(m, a), pb = px(m, b), pr = px(m, a + Vec2(prim.radius, 0));
                    float radiusPx = std::hypot(pr.x - pa.x, pr.y - pa.y);
                    (void)pb;
                    SDL_Color c = col(prim.fillColor.a > 0 ? prim.fillColor : prim.lineColor);
                    addLine(m, a, b, radiusPx * 2, c);
                    // Round ends.
                    for (const Vec2& e : {a, b}) {
                        std::vector<Vec2> fan{e};
                        for (int i = 0; i < 16; ++i) {
                            float ang = 2 * kPi * static_cast<float>(i) / 16;
                            fan.push_back(e + Vec2(std::cos(ang) * prim.radius, std::sin(ang) * prim.radius));
                        }
                        addFan(m, nullptr, fan, c, true);
                    }
                    submit(nullptr, SDL_BLENDMODE_BLEND);
                }
                break;
            }
        }
    }

    void drawParticles(engine::ParticleSystemQuad* ps, const AffineTransform& m)
    {
        auto particles = ps->getParticles();
        if (particles.empty()) {
            return;
        }
        Picture pic;
        engine::Texture2D* t = ps->getTexture();
        if (t && t->hasPixels()) {
            pic.tex = pixels(t);
        }
        if (!pic.tex) {
            if (!softDot) {
                softDot = fromRaster(rasterSoftDot(32));
            }
            pic.tex = softDot;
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
            addQuad(m, &pic, pic.quad, toSdl(tinted(fromFloat(p.color), tint, opacity)));
        }
        submit(pic.tex, ps->isBlendAdditive() ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    }

    void drawWholePicture(engine::Texture2D* t, Node* n, const AffineTransform& m)
    {
        engine::Size sz = n->getContentSize();
        if (sz.width <= 0 || sz.height <= 0) {
            sz = t ? t->getContentSize() : sz;
        }
        Picture pic;
        if (texturePicture(t, Rect(0, 0, sz.width, sz.height), pic)) {
            drawPicture(m, pic, Color4B(n->getDisplayedColor(), n->getDisplayedOpacity()), false);
        }
    }

    void drawSelf(Node* n, const AffineTransform& m)
    {
        if (auto* s = dynamic_cast<engine::Sprite*>(n)) {
            // A loading bar's picture shows only the bar's shown part.
            if (auto* bar = dynamic_cast<engine::ui::LoadingBar*>(n->getParent()); bar && bar->getVirtualRenderer() == s) {
                Rect shown = bar->getShownRect();
                // From the bar's space into the sprite's.
                AffineTransform inv = s->getNodeToParentTransform().inverse();
                Rect part = inv.applyRect(shown);
                drawSprite(s, m, &part);
            } else {
                drawSprite(s, m, nullptr);
            }
        } else if (auto* l = dynamic_cast<engine::Label*>(n)) {
            drawLabel(l, m);
        } else if (auto* lc = dynamic_cast<engine::LayerColor*>(n)) {
            drawLayerColor(lc, m);
        } else if (auto* lay = dynamic_cast<engine::ui::Layout*>(n)) {
            drawLayoutBackground(lay, m);
        } else if (auto* p = dynamic_cast<engine::ProgressTimer*>(n)) {
            drawProgress(p, m);
        } else if (auto* d = dynamic_cast<engine::DrawNode*>(n)) {
            drawDrawNode(d, m);
        } else if (auto* ps = dynamic_cast<engine::ParticleSystemQuad*>(n)) {
            drawParticles(ps, m);
        } else if (auto* a = dynamic_cast<engine::Armature*>(n)) {
            drawWholePicture(a->getTexture(), n, m);
        } else if (auto* sk = dynamic_cast<engine::SkeletonAnimation*>(n)) {
            drawWholePicture(sk->getTexture(), n, m);
        }
    }

    // ------------------------------------------------------------ the walk

    void visit(Node* n, const AffineTransform& parentToPixels)
    {
        if (!n->isVisible()) {
            return;
        }
        ++stats->nodes;
        AffineTransform m = parentToPixels * n->getNodeToParentTransform();
        if (auto* clip = dynamic_cast<engine::ClippingNode*>(n)) {
            visitClip(clip, m);
            return;
        }
        const auto& children = n->getChildren();
        size_t i = 0;
        for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
            visit(children[i], m);
        }
        drawSelf(n, m);
        for (; i < children.size(); ++i) {
            visit(children[i], m);
        }
    }

    void visitChildren(Node* n, const AffineTransform& m)
    {
        for (Node* c : n->getChildren()) {
            visit(c, m);
        }
    }

    // Pixel bounds of a subtree's shapes (for the part of the screen a stencil touches).
    void bounds(Node* n, const AffineTransform& parentToPixels, float& x0, float& y0, float& x1, float& y1)
    {
        if (!n->isVisible()) {
            return;
        }
        AffineTransform m = parentToPixels * n->getNodeToParentTransform();
        engine::Size sz = n->getContentSize();
        Rect r = m.applyRect(Rect(0, 0, sz.width, sz.height));
        if (auto* d = dynamic_cast<engine::DrawNode*>(n)) {
            for (const auto& prim : d->getPrimitives()) {
                for (const Vec2& p : prim.points) {
                    float rad = prim.radius * std::max(prim.scaleX, prim.scaleY) + prim.lineWidth;
                    Rect pr = m.applyRect(Rect(p.x - rad, p.y - rad, 2 * rad, 2 * rad));
                    x0 = std::min(x0, pr.getMinX());
                    y0 = std::min(y0, pr.getMinY());
                    x1 = std::max(x1, pr.getMaxX());
                    y1 = std::max(y1, pr.getMaxY());
                }
            }
        }
        if (sz.width > 0 && sz.height > 0) {
            x0 = std::min(x0, r.getMinX());
            y0 = std::min(y0, r.getMinY());
            x1 = std::max(x1, r.getMaxX());
            y1 = std::max(y1, r.getMaxY());
        }
        for (Node* c : n->getChildren()) {
            bounds(c, m, x0, y0, x1, y1);
        }
    }

    ClipLayer* layerAt(int depth)
    {
        while (static_cast<int>(clipLayers.size()) <= depth) {
            ClipLayer l;
            l.content = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
            l.mask = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
            if (!l.content || !l.mask) {
                platform::log("window: cannot create clipping targets (%s), clipped content is drawn unclipped",
                              SDL_GetError());
                SDL_DestroyTexture(l.content);
                SDL_DestroyTexture(l.mask);
                return nullptr;
            }
            SDL_SetTextureBlendMode(l.content, SDL_BLENDMODE_BLEND);
            SDL_SetTextureBlendMode(l.mask, SDL_BLENDMODE_BLEND);
            clipLayers.push_back(l);
        }
        return &clipLayers[depth];
    }

    void visitClip(engine::ClippingNode* clip, const AffineTransform& m)
    {
        Node* stencil = clip->getStencil();
        bool inverted = clip->isInverted();
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        if (stencil) {
            bounds(stencil, m, x0, y0, x1, y1);
        }
        SDL_Rect box{std::max(0, static_cast<int>(std::floor(x0))), std::max(0, static_cast<int>(std::floor(y0))), 0, 0};
        box.w = std::min(width, static_cast<int>(std::ceil(x1))) - box.x;
        box.h = std::min(height, static_cast<int>(std::ceil(y1))) - box.y;
        bool emptyStencil = box.w <= 0 || box.h <= 0;
        if (emptyStencil) {
            if (inverted) {
                visitChildren(clip, m); // nothing cut out
            }
            return;
        }
        if (mask != Mask::NONE) {
            // Inside a stencil: the clipped content counts as stencil shapes.
            visitChildren(clip, m);
            return;
        }
        ClipLayer* layer = layerAt(clipDepth);
        if (!layer) {
            visitChildren(clip, m);
            return;
        }
        ++stats->clips;
        SDL_Texture* parent = SDL_GetRenderTarget(sdl);
        // The content, on its own transparent layer.
        SDL_SetRenderTarget(sdl, layer->content);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
        SDL_RenderClear(sdl);
        ++clipDepth;
        visitChildren(clip, m);
        --clipDepth;
        // The stencil's shapes.
        SDL_SetRenderTarget(sdl, layer->mask);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
        SDL_RenderClear(sdl);
        float threshold = clip->getAlphaThreshold();
        Mask saved = mask;
        mask = threshold >= 1 ? Mask::WHOLE : Mask::ALPHA;
        ++clipDepth;
        visit(stencil, m);
        --clipDepth;
        mask = saved;
        // Inverted clips keep everything outside the stencil: the whole output is composed.
        SDL_Rect area = inverted ? SDL_Rect{0, 0, width, height} : box;
        size_t bytes = static_cast<size_t>(area.w) * area.h * 4;
        bufContent.resize(bytes);
        bufMask.resize(bytes);
        SDL_RenderReadPixels(sdl, &area, SDL_PIXELFORMAT_ABGR8888, bufMask.data(), area.w * 4);
        SDL_SetRenderTarget(sdl, layer->content);
        SDL_RenderReadPixels(sdl, &area, SDL_PIXELFORMAT_ABGR8888, bufContent.data(), area.w * 4);
        int cut = threshold >= 1 ? 0 : static_cast<int>(threshold * 255);
        for (size_t i = 0; i < bytes; i += 4) {
            bool in = bufMask[i + 3] > cut;
            uint8_t* c = &bufContent[i];
            if (in == inverted) {
                c[0] = c[1] = c[2] = c[3] = 0;
                continue;
            }
            // The layer holds premultiplied colour (drawn over transparent black); additive light
            // left colour without alpha: give it the alpha of its brightest channel.
            int a = std::max<int>({c[3], c[0], c[1], c[2]});
            if (a > 0 && a < 255) {
                c[0] = static_cast<uint8_t>(std::min(255, c[0] * 255 / a));
                c[1] = static_cast<uint8_t>(std::min(255, c[1] * 255 / a));
                c[2] = static_cast<uint8_t>(std::min(255, c[2] * 255 / a));
            }
            c[3] = static_cast<uint8_t>(a);
        }
        if (!upload) {
            upload = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, width, height);
            if (upload) {
                SDL_SetTextureBlendMode(upload, SDL_BLENDMODE_BLEND);
            }
        }
        SDL_SetRenderTarget(sdl, parent);
        if (upload) {
            SDL_UpdateTexture(upload, &area, bufContent.data(), area.w * 4);
            SDL_RenderCopy(sdl, upload, &area, &area);
            ++stats->draws;
        }
    }

    void render(engine::Scene* scene, const engine::GLView* view)
    {
        ++frame;
        if (SDL_GetRendererOutputSize(sdl, &width, &height) != 0 || width <= 0 || height <= 0) {
            return;
        }
        if (!clipLayers.empty()) {
            int tw = 0, th = 0;
            SDL_QueryTexture(clipLayers[0].content, nullptr, nullptr, &tw, &th);
            if (tw != width || th != height) {
                for (auto& l : clipLayers) {
                    SDL_DestroyTexture(l.content);
                    SDL_DestroyTexture(l.mask);
                }
                clipLayers.clear();
                if (upload) {
                    SDL_DestroyTexture(upload);
                    upload = nullptr;
                }
            }
        }
        engine::Director* d = engine::Director::getInstance();
        if (!view) {
            view = d->getOpenGLView();
        }
        engine::Size visible = view ? view->getVisibleSize() : d->getVisibleSize();
        Vec2 origin = view ? view->getVisibleOrigin() : Vec2::ZERO;
        if (visible.width <= 0 || visible.height <= 0) {
            visible = engine::Size(static_cast<float>(width), static_cast<float>(height));
        }
        // The visible area onto the whole output, y up.
        float sx = static_cast<float>(width) / visible.width;
        float sy = static_cast<float>(height) / visible.height;
        toPixels = AffineTransform{sx, 0, 0, -sy, -origin.x * sx, static_cast<float>(height) + origin.y * sy};
        pixelsPerPoint = sy;

        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        mask = Mask::NONE;
        clipDepth = 0;
        if (scene) {
            visit(scene, toPixels);
        }
        evict();
        stats->cachedTextures = pixelTextures.size() + placeholders.size() + texts.size();
    }
};

Renderer::Renderer(SDL_Renderer* renderer) : m_impl(std::make_unique<Impl>(renderer))
{
    m_impl->stats = &m_stats;
}

Renderer::~Renderer() = default;

void Renderer::render(engine::Scene* scene, const engine::GLView* view)
{
    m_stats = Stats{};
    m_impl->render(scene, view);
}

bool Renderer::readPixels(int& width, int& height, std::vector<uint8_t>& rgba)
{
    if (SDL_GetRendererOutputSize(m_impl->sdl, &width, &height) != 0 || width <= 0 || height <= 0) {
        platform::log("window: cannot read the picture (%s)", SDL_GetError());
        return false;
    }
    rgba.resize(static_cast<size_t>(width) * height * 4);
    if (SDL_RenderReadPixels(m_impl->sdl, nullptr, SDL_PIXELFORMAT_ABGR8888, rgba.data(), width * 4) != 0) {
        platform::log("window: cannot read the picture (%s)", SDL_GetError());
        return false;
    }
    return true;
}

bool savePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba)
{
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
        platform::log("window: screenshot %s: no picture", path.c_str());
        return false;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32, width * 4,
                                                        SDL_PIXELFORMAT_ABGR8888);
    if (!s) {
        platform::log("window: screenshot %s: %s", path.c_str(), SDL_GetError());
        return false;
    }
    int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) {
        platform::log("window: cannot write the screenshot %s (%s)", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

} // namespace host
