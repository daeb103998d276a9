#pragma once
// What the drawers hand to the batcher: colours as SDL takes them, and
// pictures (which part of which texture lies where in a node's content space).
#include "engine/scene/Types.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace host::render {

// a * b / 255, rounded: one 8-bit channel scaled by another.
inline uint8_t mul8(int a, int b)
{
    return static_cast<uint8_t>((a * b + 127) / 255);
}

inline SDL_Color toSdl(engine::Color4B c)
{
    return SDL_Color{c.r, c.g, c.b, c.a};
}

inline engine::Color4B tinted(engine::Color4B c, engine::Color3B tint, uint8_t opacity)
{
    return {mul8(c.r, tint.r), mul8(c.g, tint.g), mul8(c.b, tint.b), mul8(c.a, opacity)};
}

inline engine::Color4B fromFloat(const engine::Color4F& c)
{
    auto f = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {f(c.r), f(c.g), f(c.b), f(c.a)};
}

// Where a picture lies in a node's content space, and which part of which texture it shows.
struct Picture {
    SDL_Texture* tex = nullptr;
    engine::Rect quad;               // content space
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    bool rotated = false;            // stored turned a quarter clockwise in its atlas
    bool flipX = false, flipY = false;

    // Texture coordinates of a content-space point.
    SDL_FPoint uv(engine::Vec2 p) const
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

} // namespace host::render
