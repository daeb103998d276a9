#pragma once
// A cage over a cell's piece: the piece cannot be swapped until the cage breaks.
#include "board/BoardTypes.h"
#include "engine/scene/Node.h"
#include "engine/scene/Types.h"

namespace engine {
class Sprite;
}

class Cage : public engine::Node {
public:
    int level = 0; // hits left
    int type = 0;  // always 1
    engine::Sprite* sprite = nullptr;

    // The first argument is ignored: every cage is of type 1.
    static Cage* create(int ignored, int level);
    using engine::Node::init;
    bool init(int ignored, int level);
    engine::Rect getBoxRect();
    void setLevel();
    // The shake played when a touch lands on the cage.
    void click();

    const char* getKind() const override { return "Cage"; }
};
