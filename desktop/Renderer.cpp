// The renderer and its walk over the scene. The parts: render/TextureCache
// and render/FontCache (what is kept between frames), render/Batcher (the
// geometry SDL gets), render/*Drawer (one per node kind), render/Clipper
// (clipping nodes) and render/ReadBack (the picture read back and saved).
#include "desktop/Renderer.h"

#include "desktop/render/RendererImpl.h"
#include "engine/animation/Armature.h"
#include "engine/animation/Skeleton.h"
#include "engine/particles/Particles.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"

namespace host {
using engine::AffineTransform;
using engine::Node;
using engine::Rect;
using engine::Vec2;

// The texture cache, the batcher and the canvas are handed references to other members, so the
// order in which Impl declares them matters. The canvas scale of 1 is only a start value; render
// sets it each frame.
Renderer::Impl::Impl(SDL_Renderer* r, Renderer::Stats* s)
    : sdl(r), stats(s), textures(r, fonts), batch(r, textures, s), clipper(r), canvas{batch, textures, 1}
{
}

void Renderer::Impl::render(engine::Scene* scene, const engine::GLView* view)
{
    textures.beginFrame();
    // A target without a size has nothing to draw on, and stopping here also keeps zero out of the
    // scales below.
    if (SDL_GetRendererOutputSize(sdl, &width, &height) != 0 || width <= 0 || height <= 0) {
        return;
    }
    clipper.beginFrame(width, height);
    batch.setOutput(width, height);
    engine::Director* d = engine::Director::getInstance();
    if (!view) {
        view = d->getOpenGLView();
    }
    engine::Size visible = view ? view->getVisibleSize() : d->getVisibleSize();
    Vec2 origin = view ? view->getVisibleOrigin() : Vec2::ZERO;
    // With no usable visible size, one point becomes one pixel, which avoids dividing by zero.
    if (visible.width <= 0 || visible.height <= 0) {
        visible = engine::Size(static_cast<float>(width), static_cast<float>(height));
    }
    // The visible area onto the whole output, y up.
    float sx = static_cast<float>(width) / visible.width;
    float sy = static_cast<float>(height) / visible.height;
    // Pixel rows grow downwards and points upwards, hence -sy and the shift by the height. With
    // 540x960 points on 1080x1920 pixels and origin (0, 0), both scales are 2: point (0, 0) lands
    // at y = 1920, the bottom, and (0, 960) at y = 0.
    toPixels = AffineTransform{sx, 0, 0, -sy, -origin.x * sx, static_cast<float>(height) + origin.y * sy};
    canvas.pixelsPerPoint = sy;

    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    batch.setMask(render::Mask::NONE);
    if (scene) {
        visit(scene, toPixels);
    }
    // Runs after the walk, once this frame's drawing has asked for its textures; the count below
    // is what remains.
    textures.evict();
    stats->cachedTextures = textures.size();
}

// Draws n and its subtree. The transform is built up on the way down, so each node needs only its
// parent's matrix.
void Renderer::Impl::visit(Node* n, const AffineTransform& parentToPixels)
{
    if (!n->isVisible()) {
        return;
    }
    ++stats->nodes;
    AffineTransform m = parentToPixels * n->getNodeToParentTransform();
    // A clipping node is handed over whole, with its matrix and this walker; its children must not
    // be visited again here.
    if (auto* clip = dynamic_cast<engine::ClippingNode*>(n)) {
        clipper.draw(clip, m, *this);
        return;
    }
    const auto& children = n->getChildren();
    size_t i = 0;
    // Relies on the children being sorted by z: with -2, -1, 0, 3 the first two go under the
    // node's own content and the loop stops at 0. i carries on in the second loop, so each child
    // is drawn once.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        visit(children[i], m);
    }
    drawSelf(n, m);
    for (; i < children.size(); ++i) {
        visit(children[i], m);
    }
}

// m is n's own matrix, not its parent's. The content of n itself is not drawn.
void Renderer::Impl::visitChildren(Node* n, const AffineTransform& m)
{
    for (Node* c : n->getChildren()) {
        visit(c, m);
    }
}

// The first cast that fits decides, so a type derived from another one listed here has to be
// tested before it. A plain node matches none and draws nothing itself.
void Renderer::Impl::drawSelf(Node* n, const AffineTransform& m)
{
    if (auto* s = dynamic_cast<engine::Sprite*>(n)) {
        // A loading bar's picture shows only the bar's shown part.
        if (auto* bar = dynamic_cast<engine::ui::LoadingBar*>(n->getParent()); bar && bar->getVirtualRenderer() == s) {
            Rect shown = bar->getShownRect();
            // From the bar's space into the sprite's.
            AffineTransform inv = s->getNodeToParentTransform().inverse();
            // The sprite is the bar's child, so the inverse of its node-to-parent transform takes
            // the bar's rectangle into the space drawSprite works in.
            Rect part = inv.applyRect(shown);
            render::drawSprite(canvas, s, m, &part);
        } else {
            render::drawSprite(canvas, s, m, nullptr);
        }
    } else if (auto* l = dynamic_cast<engine::Label*>(n)) {
        render::drawLabel(canvas, l, m);
    } else if (auto* lc = dynamic_cast<engine::LayerColor*>(n)) {
        render::drawLayerColor(canvas, lc, m);
    } else if (auto* lay = dynamic_cast<engine::ui::Layout*>(n)) {
        render::drawLayoutBackground(canvas, lay, m);
    } else if (auto* p = dynamic_cast<engine::ProgressTimer*>(n)) {
        render::drawProgress(canvas, p, m);
    } else if (auto* d = dynamic_cast<engine::DrawNode*>(n)) {
        render::drawDrawNode(canvas, d, m);
    } else if (auto* ps = dynamic_cast<engine::ParticleSystemQuad*>(n)) {
        render::drawParticles(canvas, ps, m);
    } else if (auto* a = dynamic_cast<engine::Armature*>(n)) {
        render::drawWholePicture(canvas, a->getTexture(), n, m);
    } else if (auto* sk = dynamic_cast<engine::SkeletonAnimation*>(n)) {
        render::drawWholePicture(canvas, sk->getTexture(), n, m);
    }
}

// m_impl is declared before m_stats, so Impl is built while m_stats is not yet constructed and
// destroyed after it is gone. Impl may keep the pointer but must not use the counters in its
// constructor or destructor.
Renderer::Renderer(SDL_Renderer* renderer) : m_impl(std::make_unique<Impl>(renderer, &m_stats))
{
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
Renderer::~Renderer() = default;

void Renderer::render(engine::Scene* scene, const engine::GLView* view)
{
    // Cleared in place, so the pointer Impl holds stays good and the counts cover one frame only.
    m_stats = Stats{};
    m_impl->render(scene, view);
}

} // namespace host
