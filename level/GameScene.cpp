#include "level/GameScene.h"

GameScene* GameScene::myGameScene = nullptr;
int GameScene::g_sceneType = 0;
bool GameScene::propBuyVideo = false;

engine::Scene* GameScene::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(GameScene::create());
    return scene;
}

bool GameScene::init()
{
    if (!engine::Layer::init()) {
        return false;
    }
    myGameScene = this;
    return true;
}

GameScene::~GameScene()
{
    if (myGameScene == this) {
        myGameScene = nullptr;
    }
}
