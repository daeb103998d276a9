#pragma once
// A movable piece of the board: a candy of one of eight colours, the jam
// piece, an item box, or (by its special kind) a stripe, area bomb or colour
// bomb. The board keeps `x`, `y` equal to the piece's place in GameKernel::boxes.
#include "board/BoardTypes.h"
#include "engine/actions/Action.h"
#include "engine/scene/Node.h"
#include "engine/scene/Types.h"

#include <string>
#include <utility>
#include <vector>

namespace engine {
class Armature;
class ClippingNode;
class Sprite;
} // namespace engine

class BaseBox : public engine::Node {
public:
    // Tag of the action move() runs (the fall path as one sequence).
    static constexpr int kMoveActionTag = 4101;

    int x = 0;
    int y = 0;
    int type = 0;    // BoxType
    int special = 0; // SpecialKind
    int level = 0;   // item boxes: the stage shown; 1 for pieces made by create
    int kind = 0;    // BoxKind
    bool bombArmed = false;      // an area bomb that blasted once and waits for its second blast
    bool isSugar = false;        // sugar-coated candy
    bool comboConverted = false; // made by a colour-bomb combination, still has to fire
    // Moves recorded by the refill, in cells: (0,0) wait a step, (0,-k) fall k
    // cells, (+-1,-1) slide diagonally, anything else a jump through a portal.
    std::vector<engine::Vec2> path;
    engine::Sprite* sprite = nullptr;     // the picture (null for the jam piece)
    engine::Armature* armature = nullptr; // the jam piece's animated picture
    engine::ClippingNode* shineClip = nullptr; // made by the first light()
    std::string imagePath;                     // picture file, the shape of the flash

    // The 78 x 78 square centred on the piece (touch hit tests).
    virtual engine::Rect getBoxRect();
    // Item boxes: the picture follows `level`.
    virtual void setLevel();
    // The touched piece grows a little and back.
    virtual void click();

    static BaseBox* create(int type, int x, int y);
    // A piece of a type drawn from GameKernel::ProbType.
    static BaseBox* createRandomBox(int x, int y);
    using engine::Node::init;
    bool init(int type, int x, int y);

    // Draws a type of 1..8 from the level's weights, stores and returns it.
    int getRandomType();
    void setType(int type);
    void setSpecial(int kind);
    void setSugar(bool sugar);
    void willBomb();
    // Plays `path`; returns how long it takes in seconds.
    float move();
    void light();
    void hudiefei();
    void jump();

    void onEnter() override;
    const char* getKind() const override { return "BaseBox"; }

private:
    // Runs `action` on `node` (this piece or one of its children) now if the
    // piece is in a running scene, else when it enters one. A piece made off
    // the board (a fired stripe's flyer) may never be placed; its actions
    // must not wait in the action manager for a node that never runs.
    void runWhenPlaced(engine::Node* node, engine::Action* action);

    std::vector<std::pair<engine::RefPtr<engine::Node>, engine::RefPtr<engine::Action>>> m_startOnEnter;
};
