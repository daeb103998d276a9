#pragma once
// The level map. Only the statics that other screens share live here so far;
// the map screen itself comes with its own work.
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
};
