#pragma once
// Geometry for SDL: triangles gathered in design-to-pixel space and handed
// over in one submission per texture and blend, and upright pictures and
// fills sent as plain copies instead. Whatever lies wholly outside the output
// is dropped before SDL sees it.
//
// While a stencil is drawn (mask set) colours become white: its alpha, or
// for whole shapes (alpha threshold 1) the full shape, marks what shows.
#include "desktop/Renderer.h"
#include "desktop/render/Paint.h"

#include <SDL.h>

#include <vector>

namespace host::render {

class TextureCache;

enum class Mask { NONE, WHOLE, ALPHA };

class Batcher {
public:
    Batcher(SDL_Renderer* sdl, const TextureCache& textures, Renderer::Stats* stats);

    // The output of this frame, in pixels.
    void setOutput(int width, int height)
    {
        m_width = width;
        m_height = height;
    }
    Mask mask() const { return m_mask; }
    void setMask(Mask mask) { m_mask = mask; }

    static SDL_FPoint px(const engine::AffineTransform& m, engine::Vec2 p)
    {
        engine::Vec2 q = m.apply(p);
        return {q.x, q.y};
    }

    // A picture, or the part of it inside `part` (content space), tinted by c.
    void drawPicture(const engine::AffineTransform& m, const Picture& pic, engine::Color4B c, bool additive,
                     const engine::Rect* part = nullptr);
    // Pictures and fills that stay upright (no turn, no skew) as plain copies.
    // False when the transform turns them: then they go as triangles.
    bool copyUpright(const engine::AffineTransform& m, const Picture* pic, engine::Rect r, engine::Color4B c,
                     bool additive);

    void addQuad(const engine::AffineTransform& m, const Picture* pic, engine::Rect r, SDL_Color c);
    // Four corners with a colour each (counter-clockwise from the first).
    void addShadedQuad(const engine::AffineTransform& m, const engine::Vec2 (&corners)[4],
                       const SDL_Color (&colours)[4]);
    // A convex fan: the first point is the centre.
    void addFan(const engine::AffineTransform& m, const Picture* pic, const std::vector<engine::Vec2>& pts,
                SDL_Color c, bool closed);
    // A line of a width in pixels, between two content-space points.
    void addLine(const engine::AffineTransform& m, engine::Vec2 a, engine::Vec2 b, float widthPx, SDL_Color c);

    // Hands the gathered triangles to SDL.
    void submit(SDL_Texture* tex, SDL_BlendMode blend);

private:
    SDL_Renderer* m_sdl;
    const TextureCache& m_textures;
    Renderer::Stats* m_stats;
    int m_width = 0, m_height = 0;
    Mask m_mask = Mask::NONE;
    std::vector<SDL_Vertex> m_verts;
    std::vector<int> m_indices;
};

} // namespace host::render
