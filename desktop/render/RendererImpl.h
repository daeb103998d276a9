#pragma once
// Inside host::Renderer: its caches, batcher and clipper, and the walk over
// the scene that hands each visible node to the drawer of its kind.
#include "desktop/Renderer.h"
#include "desktop/render/Batcher.h"
#include "desktop/render/Clipper.h"
#include "desktop/render/Drawers.h"
#include "desktop/render/FontCache.h"
#include "desktop/render/TextureCache.h"

#include <SDL.h>

namespace host {

struct Renderer::Impl {
    Impl(SDL_Renderer* r, Renderer::Stats* s);

    void render(engine::Scene* scene, const engine::GLView* view);
    // Draws a subtree in the engine's order: negative z below the node's own content.
    void visit(engine::Node* n, const engine::AffineTransform& parentToPixels);
    void visitChildren(engine::Node* n, const engine::AffineTransform& m);
    // The node's own content, by its kind.
    void drawSelf(engine::Node* n, const engine::AffineTransform& m);

    SDL_Renderer* sdl;
    Renderer::Stats* stats;
    // Destroyed in reverse: the clip layers and textures before the fonts and SDL_ttf.
    render::FontCache fonts;
    render::TextureCache textures;
    render::Batcher batch;
    render::Clipper clipper;
    render::Canvas canvas;
    int width = 0, height = 0;                // the output in pixels
    engine::AffineTransform toPixels;         // design points -> pixels
};

} // namespace host
