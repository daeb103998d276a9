#pragma once
// The scene that hosts a level. Only its shared statics so far.
#include "engine/Scene.h"

class GameScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    PRALINOR_CREATE(GameScene)
    bool init() override;
    ~GameScene() override;

    static GameScene* myGameScene; // the live level scene, not owned
    static int g_sceneType;        // 0 a level, 1 a carnival mission
    static bool propBuyVideo;
};
