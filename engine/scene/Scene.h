#pragma once
#include "engine/scene/Node.h"

namespace engine {

// The root of a screen: window-sized, lower-left corner at its position.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    const char* getKind() const override { return "Scene"; }
};

// A window-sized container; screens and pop-ups derive from it.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    const char* getKind() const override { return "Layer"; }
};

} // namespace engine
