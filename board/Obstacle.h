#pragma once
// A blocker that occupies a cell: plain obstacles (clouds among them), kala
// and milk bottles, popcorn machines, bottles, gift boxes, sugar bottles, and
// the big obstacle that spans a block of cells.
#include "board/BoardTypes.h"
#include "engine/scene/Node.h"
#include "engine/scene/Types.h"

namespace engine {
class SkeletonAnimation;
class Sprite;
} // namespace engine

class Obstacle : public engine::Node {
public:
    int level = 0; // hits left, or the charge of a charging blocker
    int type = 0;  // picture number, colour of a bottle, group of a gift box
    int kind = 0;  // ObstacleKind
    engine::Sprite* sprite = nullptr;
    engine::SkeletonAnimation* skeleton = nullptr;

    // Scales up a little and back.
    virtual void click();

    static Obstacle* create(int type, int level);
    static Obstacle* create(int type, int level, int kind);
    using engine::Node::init;
    virtual bool init(int type, int level, int kind);
    // The 78 x 78 square centred on the node.
    virtual engine::Rect getBoxRect();

    void setLevel();
    void guangxiao2();
    void extends(int direction);
    void collectLuobo();
    void doPopcorn();
    void doBottle();
    void doSugarBottle();
    void readying();
    void doGiftBox();
    void explose();

    const char* getKind() const override { return "Obstacle"; }
};

// The big obstacle: one node at the centre of its block of cells, stored in
// each of them; it goes through the stages of its animation as it is collected.
class BigObstacle : public Obstacle {
public:
    int stage = 0;           // level - 1 at creation; complete at 8
    bool collectable = true; // may still be collected in the current clear pass

    static BigObstacle* create(int type, int level, int kind);
    bool init(int type, int level, int kind) override;
    engine::Rect getBoxRect() override;
    void collect();

    const char* getKind() const override { return "BigObstacle"; }
};
