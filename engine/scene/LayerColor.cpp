/*
 * Builds solid and two-colour layers on top of the node's own colour, opacity and size. Each init
 * path here ends in the sized LayerColor::initWithColor, which runs Layer::init before it stores
 * anything in the node. The create functions that take colours autorelease only a layer whose init
 * succeeded, and otherwise return null.
 */
#include "engine/scene/LayerColor.h"

#include "engine/scene/Director.h"

namespace engine {

LayerColor* LayerColor::create()
{
    return createWithInit<LayerColor>();
}

LayerColor* LayerColor::create(const Color4B& color)
{
    auto* l = new (std::nothrow) LayerColor();
    if (l && l->initWithColor(color)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height)
{
    auto* l = new (std::nothrow) LayerColor();
    if (l && l->initWithColor(color, width, height)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

// Goes through initWithColor, which calls Layer::init by its qualified name, so this override
// isn't entered again.
bool LayerColor::init()
{
    // A plain LayerColor is transparent black, like an empty window.
    return initWithColor(Color4B(0, 0, 0, 0));
}

bool LayerColor::initWithColor(const Color4B& color)
{
    // The window size is read once, here; the layer doesn't follow later changes of it.
    Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height)
{
    if (!Layer::init()) {
        return false;
    }
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

LayerGradient* LayerGradient::create()
{
    return create(Color4B::BLACK, Color4B::BLACK, Vec2(0, -1));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end)
{
    return create(start, end, Vec2(0, -1));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& v)
{
    auto* l = new (std::nothrow) LayerGradient();
    if (l && l->initWithColor(start, end, v)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

// The start colour becomes the node's colour and opacity, so it takes part in cascading, while the
// end colour and vector are plain fields that cascading doesn't touch.
bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& v)
{
    m_endColor = Color3B(end.r, end.g, end.b);
    m_endOpacity = end.a;
    m_vector = v;
    return LayerColor::initWithColor(start);
}

} // namespace engine
