#pragma once
// A dialog text typed out one byte per frame with a keyboard sound (tutorial
// dialogs, story scenes). A cut inside a multi-byte character shows the last
// complete prefix. Each text gets its own label: the reveal runs once.
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"

#include <string>

class MyLabel : public engine::Node {
public:
    static MyLabel* create(const std::string& text);
    bool init(const std::string& text);

    // Empties the label and starts the reveal.
    void typeType();
    void update(float dt) override;

    void setTextWidth(float width);
    void setTextHeight(float lineHeight);
    void setTextColor(const engine::Color4B& color);

    engine::Label* label = nullptr;
    std::string text;
    int shown = 0;
};
