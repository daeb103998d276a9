#pragma once
// One drawer per node kind. Each draws the node's own content (never its
// children) through m, its node-to-pixels transform, in the node's displayed
// colour and opacity, and hands its geometry to the canvas's batcher.
#include "desktop/render/Batcher.h"
#include "desktop/render/TextureCache.h"

namespace engine {
class DrawNode;
class Label;
class LayerColor;
class Node;
class ParticleSystemQuad;
class ProgressTimer;
class Sprite;
class Texture2D;
namespace ui {
class Layout;
}
} // namespace engine

namespace host::render {

// What every drawer draws with.
struct Canvas {
    Batcher& batch;
    TextureCache& textures;
    float pixelsPerPoint = 1; // design points to output pixels, vertically
};

// What a sprite shows, in its content space. False when it shows nothing.
bool spritePicture(Canvas& canvas, const engine::Sprite* s, Picture& out);

// part: only this rectangle of the sprite's content shows (a loading bar's fill).
void drawSprite(Canvas& canvas, engine::Sprite* s, const engine::AffineTransform& m, const engine::Rect* part);
void drawLabel(Canvas& canvas, engine::Label* l, const engine::AffineTransform& m);
void drawLayerColor(Canvas& canvas, engine::LayerColor* l, const engine::AffineTransform& m);
void drawLayoutBackground(Canvas& canvas, engine::ui::Layout* l, const engine::AffineTransform& m);
void drawProgress(Canvas& canvas, engine::ProgressTimer* p, const engine::AffineTransform& m);
void drawDrawNode(Canvas& canvas, engine::DrawNode* d, const engine::AffineTransform& m);
void drawParticles(Canvas& canvas, engine::ParticleSystemQuad* ps, const engine::AffineTransform& m);
// A whole texture over the node's content (armatures and skeletons).
void drawWholePicture(Canvas& canvas, engine::Texture2D* t, engine::Node* n, const engine::AffineTransform& m);

} // namespace host::render
