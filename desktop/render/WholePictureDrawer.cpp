// Nodes that show one whole texture over their content: armatures and skeletons.
#include "desktop/render/Drawers.h"

#include "engine/scene/Node.h"

namespace host::render {

using engine::AffineTransform;
using engine::Color4B;
using engine::Node;
using engine::Rect;

// A whole texture (armatures, skeletons) over a content-space rectangle.
static bool texturePicture(Canvas& canvas, engine::Texture2D* t, Rect quad, Picture& out)
{
    if (!t || quad.size.width <= 0 || quad.size.height <= 0) {
        return false;
    }
    out.quad = quad;
    out.tex = t->hasPixels()
                  ? canvas.textures.pixels(t)
                  : canvas.textures.placeholder(t->getHint(), quad.size.width, quad.size.height, canvas.pixelsPerPoint);
    return out.tex != nullptr;
}

void drawWholePicture(Canvas& canvas, engine::Texture2D* t, Node* n, const AffineTransform& m)
{
    engine::Size sz = n->getContentSize();
    if (sz.width <= 0 || sz.height <= 0) {
        sz = t ? t->getContentSize() : sz;
    }
    Picture pic;
    if (texturePicture(canvas, t, Rect(0, 0, sz.width, sz.height), pic)) {
        canvas.batch.drawPicture(m, pic, Color4B(n->getDisplayedColor(), n->getDisplayedOpacity()), false);
    }
}

} // namespace host::render
