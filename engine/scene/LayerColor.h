#pragma once
// Layers filled with a colour: LayerColor (one colour) and LayerGradient (two
// colours along a direction). Window-sized unless given a size. The fill's
// colour is the node's colour and its alpha the node's opacity, so tints and
// fades act on it like on any node.
#include "engine/scene/Scene.h"

namespace engine {

class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    bool initWithColor(const Color4B& color);
    bool initWithColor(const Color4B& color, float width, float height);
    const char* getKind() const override { return "LayerColor"; }

    // The fill as set (colour and opacity).
    Color4B getColor4B() const { return Color4B(m_realColor, m_realOpacity); }
    // The fill as drawn (with the parents' cascaded colour and opacity).
    Color4B getDisplayedColor4B() const { return Color4B(m_displayedColor, m_displayedOpacity); }

    void changeWidth(float w) { setContentSize(Size(w, m_contentSize.height)); }
    void changeHeight(float h) { setContentSize(Size(m_contentSize.width, h)); }
    void changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }
    // Additive blending (source alpha, one): the fill brightens what lies below.
    void setAdditive(bool additive) { m_additive = additive; }
    bool isAdditive() const { return m_additive; }

private:
    bool m_additive = false;
};

class LayerGradient : public LayerColor {
public:
    static LayerGradient* create();
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    // v points from the start colour to the end colour; (0, -1) is top to bottom.
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& v);
    bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& v);
    const char* getKind() const override { return "LayerGradient"; }

    void setStartColor(const Color3B& c) { setColor(c); }
    Color3B getStartColor() const { return m_realColor; }
    void setStartOpacity(uint8_t o) { setOpacity(o); }
    uint8_t getStartOpacity() const { return m_realOpacity; }
    void setEndColor(const Color3B& c) { m_endColor = c; }
    const Color3B& getEndColor() const { return m_endColor; }
    void setEndOpacity(uint8_t o) { m_endOpacity = o; }
    uint8_t getEndOpacity() const { return m_endOpacity; }
    void setVector(const Vec2& v) { m_vector = v; }
    const Vec2& getVector() const { return m_vector; }

private:
    Color3B m_endColor = Color3B::BLACK;
    uint8_t m_endOpacity = 255;
    Vec2 m_vector{0, -1};
};

} // namespace engine
