#pragma once
// The level map: an empty layer that registers itself as the live map, and
// the statics that other screens share (the level to play, the map's flags).
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"

class LevelScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    PRALINOR_CREATE(LevelScene)
    bool init() override;
    ~LevelScene() override;

    static int curLevel;
    static LevelScene* myLevelScene; // the live map, not owned
    static bool popLayer;
    static bool rewarding;
    static bool gameLose;
    static bool tryPopDaily;
    static bool tryPopSpin;
    static bool unlockNew;
    static bool popPuzzle;
    static bool playNext;
    static bool videoToos;
    static bool gameExit;
    static int newPiecesIndex;
    static int freeBoots;
    static bool g_bringBoots[3];
    static int gameMode;
    static bool refuseLife; // the life gift pack was declined
    static int unplacedPieces; // won puzzle pieces not yet placed (counted from the store as the map opens)

    // The map's queue of pop-ups runs again here (after a pop-up closes).
    void initPopLayer();

    // The top bar's coin panel; the map's top bar builds it.
    engine::Node* coinPanel = nullptr;
    // The count on the puzzle button's badge; its parent is the badge. Null: no badge.
    engine::Label* pieceBadgeLabel = nullptr;
};
