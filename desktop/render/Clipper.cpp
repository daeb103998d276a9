/*
 * Clips by working on pixels in memory: draw renders a node's children and its stencil into two
 * layers, reads both back, clears the content pixels the stencil rules out and puts the rest on
 * the target that was active before. beginFrame has to come first, since it sets the size the
 * layers are made with. m_depth keeps the layers of nested clips apart, while the pixel buffers
 * and the upload texture are shared, being used only once the subtrees are drawn.
 */
#include "desktop/render/Clipper.h"

#include "desktop/render/RendererImpl.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>

namespace host::render {

using engine::AffineTransform;
using engine::Node;
using engine::Rect;
using engine::Vec2;

namespace {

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
                // Shapes may reach past the node's content size, so each point is widened by its
                // radius and line width: a point at 10 with radius 5, scale 1 and lineWidth 1
                // covers 4 to 16.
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

} // namespace

Clipper::~Clipper()
{
    dropLayers();
}

void Clipper::dropLayers()
{
    for (auto& l : m_layers) {
        SDL_DestroyTexture(l.content);
        SDL_DestroyTexture(l.mask);
    }
    m_layers.clear();
    if (m_upload) {
        SDL_DestroyTexture(m_upload);
        m_upload = nullptr;
    }
}

void Clipper::beginFrame(int width, int height)
{
    m_width = width;
    m_height = height;
    m_depth = 0;
    // The layers and the upload texture are made at the frame size and dropped together, so
    // checking the first layer is enough.
    if (!m_layers.empty()) {
        int tw = 0, th = 0;
        SDL_QueryTexture(m_layers[0].content, nullptr, nullptr, &tw, &th);
        if (tw != width || th != height) {
            dropLayers();
        }
    }
}

// The pointer holds only until another layer is added. When a pair cannot be made, its half is
// freed, the shallower pairs stay and the caller gets null.
Clipper::ClipLayer* Clipper::layerAt(int depth)
{
    while (static_cast<int>(m_layers.size()) <= depth) {
        ClipLayer l;
        l.content = SDL_CreateTexture(m_sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, m_width, m_height);
        l.mask = SDL_CreateTexture(m_sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, m_width, m_height);
        if (!l.content || !l.mask) {
            platform::log("window: cannot create clipping targets (%s), clipped content is drawn unclipped",
                          SDL_GetError());
            SDL_DestroyTexture(l.content);
            SDL_DestroyTexture(l.mask);
            return nullptr;
        }
        SDL_SetTextureBlendMode(l.content, SDL_BLENDMODE_BLEND);
        SDL_SetTextureBlendMode(l.mask, SDL_BLENDMODE_BLEND);
        m_layers.push_back(l);
    }
    return &m_layers[depth];
}

void Clipper::draw(engine::ClippingNode* clip, const AffineTransform& m, Renderer::Impl& walk)
{
    Node* stencil = clip->getStencil();
    bool inverted = clip->isInverted();
    // Reversed limits, which the first shape found replaces. With no shape or no stencil, box gets
    // a negative size and counts as empty: a normal clip then shows nothing, an inverted one
    // everything.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    if (stencil) {
        bounds(stencil, m, x0, y0, x1, y1);
    }
    SDL_Rect box{std::max(0, static_cast<int>(std::floor(x0))), std::max(0, static_cast<int>(std::floor(y0))), 0, 0};
    box.w = std::min(m_width, static_cast<int>(std::ceil(x1))) - box.x;
    box.h = std::min(m_height, static_cast<int>(std::ceil(y1))) - box.y;
    bool emptyStencil = box.w <= 0 || box.h <= 0;
    if (emptyStencil) {
        if (inverted) {
            walk.visitChildren(clip, m); // nothing cut out
        }
        return;
    }
    if (walk.batch.mask() != Mask::NONE) {
        // Inside a stencil: the clipped content counts as stencil shapes.
        walk.visitChildren(clip, m);
        return;
    }
    const ClipLayer* made = layerAt(m_depth);
    if (!made) {
        walk.visitChildren(clip, m);
        return;
    }
    // Held by value: a clip nested below may add layers, and the vector then moves.
    const ClipLayer layer = *made;
    ++walk.stats->clips;
    // Inside another clip this is that clip's content layer, so the result has to go back there
    // and not straight to the screen.
    SDL_Texture* parent = SDL_GetRenderTarget(m_sdl);
    // The content, on its own transparent layer.
    SDL_SetRenderTarget(m_sdl, layer.content);
    SDL_SetRenderDrawColor(m_sdl, 0, 0, 0, 0);
    SDL_RenderClear(m_sdl);
    // A clip among the children must take the next pair of layers, or it would clear this one.
    ++m_depth;
    walk.visitChildren(clip, m);
    --m_depth;
    // The stencil's shapes.
    SDL_SetRenderTarget(m_sdl, layer.mask);
    SDL_SetRenderDrawColor(m_sdl, 0, 0, 0, 0);
    SDL_RenderClear(m_sdl);
    float threshold = clip->getAlphaThreshold();
    Mask saved = walk.batch.mask();
    walk.batch.setMask(threshold >= 1 ? Mask::WHOLE : Mask::ALPHA);
    ++m_depth;
    walk.visit(stencil, m);
    --m_depth;
    walk.batch.setMask(saved);
    // Inverted clips keep everything outside the stencil: the whole output is composed.
    SDL_Rect area = inverted ? SDL_Rect{0, 0, m_width, m_height} : box;
    size_t bytes = static_cast<size_t>(area.w) * area.h * 4;
    m_bufContent.resize(bytes);
    m_bufMask.resize(bytes);
    // SDL reads from the current target: the mask is still bound here, while the content has to be
    // bound again before its turn.
    SDL_RenderReadPixels(m_sdl, &area, SDL_PIXELFORMAT_ABGR8888, m_bufMask.data(), area.w * 4);
    SDL_SetRenderTarget(m_sdl, layer.content);
    SDL_RenderReadPixels(m_sdl, &area, SDL_PIXELFORMAT_ABGR8888, m_bufContent.data(), area.w * 4);
    // A threshold of 0.5 gives 127, so alpha 128 is in and 127 is out; at 1 or more, any alpha
    // above 0 is in.
    int cut = threshold >= 1 ? 0 : static_cast<int>(threshold * 255);
    for (size_t i = 0; i < bytes; i += 4) {
        bool in = m_bufMask[i + 3] > cut;
        uint8_t* c = &m_bufContent[i];
        if (in == inverted) {
            c[0] = c[1] = c[2] = c[3] = 0;
            continue;
        }
        // The layer holds premultiplied colour (drawn over transparent black); additive light
        // left colour without alpha: give it the alpha of its brightest channel.
        int a = std::max<int>({c[3], c[0], c[1], c[2]});
        // Blending multiplies by alpha once more, so the colours are divided by it first:
        // (100,50,0) with alpha 128 becomes (199,99,0), which lands near (100,50,0) again over
        // black. Light of (200,100,0) with alpha 0 gets alpha 200 and becomes (255,127,0).
        if (a > 0 && a < 255) {
            c[0] = static_cast<uint8_t>(std::min(255, c[0] * 255 / a));
            c[1] = static_cast<uint8_t>(std::min(255, c[1] * 255 / a));
            c[2] = static_cast<uint8_t>(std::min(255, c[2] * 255 / a));
        }
        c[3] = static_cast<uint8_t>(a);
    }
    if (!m_upload) {
        m_upload = SDL_CreateTexture(m_sdl, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, m_width, m_height);
        if (m_upload) {
            SDL_SetTextureBlendMode(m_upload, SDL_BLENDMODE_BLEND);
        }
    }
    SDL_SetRenderTarget(m_sdl, parent);
    if (m_upload) {
        SDL_UpdateTexture(m_upload, &area, m_bufContent.data(), area.w * 4);
        // Source and destination are the same rectangle because the upload texture is as large as
        // the output. Its pixels outside area may stem from an earlier clip and must not be
        // copied.
        SDL_RenderCopy(m_sdl, m_upload, &area, &area);
        ++walk.stats->draws;
    }
}

} // namespace host::render
