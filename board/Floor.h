#pragma once
// A floor tile under a cell; its kind names its target family (30 + kind).
#include "board/BoardTypes.h"
#include "engine/scene/Node.h"
#include "engine/scene/Types.h"

namespace engine {
class Sprite;
}

class Floor : public engine::Node {
public:
    int level = 0; // hits left
    int kind = 0;
    engine::Sprite* sprite = nullptr;

    static Floor* create(int kind, int level);
    using engine::Node::init;
    bool init(int kind, int level);
    engine::Rect getBoxRect();
    void setLevel();

    const char* getKind() const override { return "Floor"; }
};
