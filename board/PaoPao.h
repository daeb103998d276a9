#pragma once
// A bubble over a cell: its piece does not match until the bubble bursts.
#include "board/BoardTypes.h"
#include "engine/scene/Node.h"
#include "engine/scene/Types.h"

namespace engine {
class Sprite;
}

class PaoPao : public engine::Node {
public:
    int level = 0; // hits left
    int kind = 0;
    engine::Sprite* sprite = nullptr;

    static PaoPao* create(int kind, int level);
    using engine::Node::init;
    bool init(int kind, int level);
    engine::Rect getBoxRect();
    void setLevel();

    const char* getKind() const override { return "PaoPao"; }
};
