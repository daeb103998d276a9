#pragma once
// Clipping nodes: the children are drawn on a transparent layer of their own,
// the stencil's shapes on a mask layer, and the children's pixels where the
// mask says (outside it when inverted) are composed onto the target. Nested
// clips take one pair of layers per depth; inside a stencil, clipped content
// counts as stencil shapes.
#include "desktop/Renderer.h"
#include "engine/scene/Types.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace engine {
class ClippingNode;
}

namespace host::render {

class Clipper {
public:
    explicit Clipper(SDL_Renderer* sdl) : m_sdl(sdl) {}
    ~Clipper();
    Clipper(const Clipper&) = delete;
    Clipper& operator=(const Clipper&) = delete;

    // The output of this frame in pixels; layers of another size are dropped.
    void beginFrame(int width, int height);

    // Draws the clipping node's children through its stencil; the walk draws the subtrees.
    void draw(engine::ClippingNode* clip, const engine::AffineTransform& m, Renderer::Impl& walk);

private:
    struct ClipLayer {
        SDL_Texture* content = nullptr;
        SDL_Texture* mask = nullptr;
    };
    ClipLayer* layerAt(int depth);
    void dropLayers();

    SDL_Renderer* m_sdl;
    int m_width = 0, m_height = 0;
    std::vector<ClipLayer> m_layers; // one per nesting depth
    int m_depth = 0;
    SDL_Texture* m_upload = nullptr;
    std::vector<uint8_t> m_bufContent, m_bufMask;
};

} // namespace host::render
