#pragma once
// Draws the running scene's node tree with an SDL_Renderer (the software
// renderer: no GPU needed, the same pictures everywhere).
//
// The walk follows the engine's draw order: children sorted by (z, arrival),
// negative z below the parent's own content, hidden subtrees skipped. Every
// node is drawn through its node-to-world transform, then design points are
// mapped to pixels as the view does it (visible area onto the whole target,
// origin bottom left). Colour and opacity are the node's displayed ones, so
// tints, fades and cascades show as the engine computed them.
//
// Pictures without pixels (manifest placeholders) are drawn as clean shapes
// in their hint's colour with their mark; they are rasterised once per hint
// and pixel size and then drawn like any texture.
#include "engine/scene/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Renderer;

namespace engine {
class GLView;
class Node;
class Scene;
} // namespace engine

namespace host {

class Renderer {
public:
    // The renderer is not owned. TTF is initialised (and quit) with the Renderer.
    explicit Renderer(SDL_Renderer* renderer);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the current target to the background colour and draws the scene
    // (null: only the clear). view null: the Director's view, else the visible
    // size of the Director.
    void render(engine::Scene* scene, const engine::GLView* view = nullptr);

    struct Stats {
        int nodes = 0;      // nodes visited (drawn or not)
        int draws = 0;      // geometry submissions
        int clips = 0;      // clipping nodes composed
        size_t cachedTextures = 0;
    };
    const Stats& lastStats() const { return m_stats; }

    // Reads the current target: RGBA8 rows, top to bottom. False (logged) on failure.
    bool readPixels(int& width, int& height, std::vector<uint8_t>& rgba);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
    Stats m_stats;
};

// Writes RGBA8 rows as a PNG. False (logged) on failure.
bool savePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

} // namespace host
