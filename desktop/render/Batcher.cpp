/*
 * Turns pictures, quads, fans and lines into SDL draw calls. The add functions gather pixel-space
 * vertices and their indices in two shared buffers; submit sends the lot with one texture and
 * blend mode and empties them, so shapes with different textures need a submit between them.
 * drawPicture first tries copyUpright, which bypasses the buffers and would overtake geometry
 * still waiting there, and falls back to addQuad and submit. Both routes apply the current mask
 * and count their draws.
 */
#include "desktop/render/Batcher.h"

#include "desktop/render/TextureCache.h"

#include <algorithm>
#include <cmath>

namespace host::render {

using engine::AffineTransform;
using engine::Color4B;
using engine::Rect;
using engine::Vec2;

Batcher::Batcher(SDL_Renderer* sdl, const TextureCache& textures, Renderer::Stats* stats)
    : m_sdl(sdl), m_textures(textures), m_stats(stats)
{
}

void Batcher::submit(SDL_Texture* tex, SDL_BlendMode blend)
{
    if (m_verts.empty()) {
        return;
    }
    // Skip what lies wholly outside the output.
    float minX = m_verts[0].position.x, maxX = minX, minY = m_verts[0].position.y, maxY = minY;
    for (const SDL_Vertex& v : m_verts) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
        minY = std::min(minY, v.position.y);
        maxY = std::max(maxY, v.position.y);
    }
    // One box covers everything gathered, so a shape outside still goes to SDL when another in the
    // batch is visible. Both buffers must be emptied here too, or the dropped vertices would join
    // the next shape.
    if (maxX < 0 || maxY < 0 || minX > static_cast<float>(m_width) || minY > static_cast<float>(m_height)) {
        m_verts.clear();
        m_indices.clear();
        return;
    }
    if (m_mask != Mask::NONE) {
        // ALPHA keeps the vertex alpha and the texture, because Clipper::draw reads only the alpha
        // of the mask layer. WHOLE gives up both, so that even see-through parts of a picture mark
        // the full shape.
        for (SDL_Vertex& v : m_verts) {
            v.color.r = v.color.g = v.color.b = 255;
            if (m_mask == Mask::WHOLE) {
                v.color.a = 255;
            }
        }
        if (m_mask == Mask::WHOLE) {
            tex = nullptr;
        }
        // Additive blending leaves the target's alpha as it was, and the mask would miss the
        // shape.
        blend = SDL_BLENDMODE_BLEND;
    }
    if (tex) {
        SDL_SetTextureBlendMode(tex, blend);
    } else {
        SDL_SetRenderDrawBlendMode(m_sdl, blend);
    }
    SDL_RenderGeometry(m_sdl, tex, m_verts.data(), static_cast<int>(m_verts.size()),
                       m_indices.empty() ? nullptr : m_indices.data(), static_cast<int>(m_indices.size()));
    ++m_stats->draws;
    m_verts.clear();
    m_indices.clear();
}

void Batcher::addQuad(const AffineTransform& m, const Picture* pic, Rect r, SDL_Color c)
{
    Vec2 corners[4] = {{r.getMinX(), r.getMinY()}, {r.getMaxX(), r.getMinY()}, {r.getMaxX(), r.getMaxY()},
                       {r.getMinX(), r.getMaxY()}};
    int base = static_cast<int>(m_verts.size());
    for (const Vec2& p : corners) {
        SDL_Vertex v;
        v.position = px(m, p);
        v.color = c;
        v.tex_coord = pic ? pic->uv(p) : SDL_FPoint{0, 0};
        m_verts.push_back(v);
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
        m_verts.push_back(v);
        for (int i = 0; i < 4; ++i) {
            // Vertex base + 4 is the centre just added and % 4 closes the ring; with base 0 the
            // triangles are (4,0,1), (4,1,2), (4,2,3) and (4,3,0).
            m_indices.insert(m_indices.end(), {base + 4, base + i, base + (i + 1) % 4});
        }
        return;
    }
    for (int i : {0, 1, 2, 0, 2, 3}) {
        m_indices.push_back(base + i);
    }
}

// SDL blends the corner colours across each triangle, which gives a gradient. The texture
// coordinates are all zero, so this geometry is for a submit without a texture.
void Batcher::addShadedQuad(const AffineTransform& m, const Vec2 (&corners)[4], const SDL_Color (&colours)[4])
{
    int base = static_cast<int>(m_verts.size());
    for (int i = 0; i < 4; ++i) {
        m_verts.push_back(SDL_Vertex{px(m, corners[i]), colours[i], {0, 0}});
    }
    for (int i : {0, 1, 2, 0, 2, 3}) {
        m_indices.push_back(base + i);
    }
}

void Batcher::addFan(const AffineTransform& m, const Picture* pic, const std::vector<Vec2>& pts, SDL_Color c, bool closed)
{
    if (pts.size() < 3) {
        return;
    }
    int base = static_cast<int>(m_verts.size());
    for (const Vec2& p : pts) {
        SDL_Vertex v;
        v.position = px(m, p);
        v.color = c;
        v.tex_coord = pic ? pic->uv(p) : SDL_FPoint{0, 0};
        m_verts.push_back(v);
    }
    int n = static_cast<int>(pts.size());
    // Five points give (0,1,2), (0,2,3) and (0,3,4); closed adds (0,4,1), joining the last rim
    // point to the first.
    for (int i = 1; i + 1 < n; ++i) {
        m_indices.insert(m_indices.end(), {base, base + i, base + i + 1});
    }
    if (closed) {
        m_indices.insert(m_indices.end(), {base, base + n - 1, base + 1});
    }
}

void Batcher::addLine(const AffineTransform& m, Vec2 a, Vec2 b, float widthPx, SDL_Color c)
{
    SDL_FPoint pa = px(m, a), pb = px(m, b);
    float dx = pb.x - pa.x, dy = pb.y - pa.y;
    float len = std::hypot(dx, dy);
    if (len <= 0) {
        return;
    }
    // The width applies after the transform, so a node's scale does not thicken the line, and it
    // is at least one pixel. From (0,0) to (10,0) at width 4, hw is 2 and the normal (0,2), giving
    // the corners (0,2), (10,2), (10,-2), (0,-2).
    float hw = std::max(0.5f, widthPx / 2);
    float nx = -dy / len * hw, ny = dx / len * hw;
    int base = static_cast<int>(m_verts.size());
    SDL_FPoint q[4] = {{pa.x + nx, pa.y + ny}, {pb.x + nx, pb.y + ny}, {pb.x - nx, pb.y - ny}, {pa.x - nx, pa.y - ny}};
    for (const SDL_FPoint& p : q) {
        m_verts.push_back(SDL_Vertex{p, c, {0, 0}});
    }
    for (int i : {0, 1, 2, 0, 2, 3}) {
        m_indices.push_back(base + i);
    }
}

void Batcher::drawPicture(const AffineTransform& m, const Picture& pic, Color4B c, bool additive, const Rect* part)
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
bool Batcher::copyUpright(const AffineTransform& m, const Picture* pic, Rect r, Color4B c, bool additive)
{
    // A plain copy can neither turn nor skew, and a picture flagged rotated needs its own texture
    // coordinate at each corner, so these are left to the caller's triangles.
    if (std::fabs(m.b) > 1e-4f || std::fabs(m.c) > 1e-4f || (pic && pic->rotated)) {
        return false;
    }
    Vec2 tl(r.getMinX(), r.getMaxY()), br(r.getMaxX(), r.getMinY());
    SDL_FPoint a = px(m, tl), b = px(m, br);
    SDL_Rect dst;
    dst.x = static_cast<int>(std::lround(std::min(a.x, b.x)));
    dst.y = static_cast<int>(std::lround(std::min(a.y, b.y)));
    // Both edges are rounded and the size is their difference, so neighbours sharing an edge get
    // the same pixel for it: 10.4 to 20.6 becomes x 10 and w 11, and the next one starts at 21.
    dst.w = static_cast<int>(std::lround(std::max(a.x, b.x))) - dst.x;
    dst.h = static_cast<int>(std::lround(std::max(a.y, b.y))) - dst.y;
    // True means handled: false would make drawPicture build triangles for it.
    if (dst.w <= 0 || dst.h <= 0 || dst.x >= m_width || dst.y >= m_height || dst.x + dst.w <= 0 || dst.y + dst.h <= 0) {
        return true; // nothing to see
    }
    ++m_stats->draws;
    SDL_BlendMode blend = additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    if (m_mask != Mask::NONE) {
        c = Color4B(255, 255, 255, m_mask == Mask::WHOLE ? 255 : c.a);
        blend = SDL_BLENDMODE_BLEND;
    }
    if (!pic || m_mask == Mask::WHOLE) {
        SDL_SetRenderDrawBlendMode(m_sdl, c.a == 255 && !additive ? SDL_BLENDMODE_NONE : blend);
        SDL_SetRenderDrawColor(m_sdl, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(m_sdl, &dst);
        return true;
    }
    int tw = 0, th = 0;
    SDL_QueryTexture(pic->tex, nullptr, nullptr, &tw, &th);
    SDL_FPoint ua = pic->uv(tl), ub = pic->uv(br);
    SDL_Rect src;
    // Texture coordinates are fractions of the texture: 0.25 to 0.5 of 128 pixels gives src.x 32
    // and src.w 32. A sliver that rounds to nothing still takes one pixel.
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
    // Mirrored when screen and texture run in opposite directions along an axis; when both run
    // backwards the two cancel out. With a.x 90, b.x 40 and ua.x below ub.x the copy flips
    // horizontally.
    if ((a.x > b.x) != (ua.x > ub.x)) {
        flip |= SDL_FLIP_HORIZONTAL;
    }
    if ((a.y > b.y) != (ua.y > ub.y)) {
        flip |= SDL_FLIP_VERTICAL;
    }
    bool plain = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
    // These settings stay on the texture, so they are set for each copy, or it would take the tint
    // of the one before.
    SDL_SetTextureColorMod(pic->tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(pic->tex, c.a);
    SDL_SetTextureBlendMode(pic->tex, plain && !additive && m_textures.isOpaque(pic->tex) ? SDL_BLENDMODE_NONE : blend);
    if (flip == SDL_FLIP_NONE) {
        SDL_RenderCopy(m_sdl, pic->tex, &src, &dst);
    } else {
        SDL_RenderCopyEx(m_sdl, pic->tex, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    }
    return true;
}

} // namespace host::render
