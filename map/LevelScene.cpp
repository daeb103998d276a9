#include "map/LevelScene.h"

#include "level/GameScene.h"
#include "puzzle/PuzzleProgress.h"

int LevelScene::curLevel = 1;
LevelScene* LevelScene::myLevelScene = nullptr;
bool LevelScene::popLayer = false;
bool LevelScene::rewarding = false;
bool LevelScene::gameLose = false;
bool LevelScene::tryPopDaily = false;
bool LevelScene::tryPopSpin = false;
bool LevelScene::unlockNew = false;
bool LevelScene::popPuzzle = false;
bool LevelScene::playNext = false;
bool LevelScene::videoToos = false;
bool LevelScene::gameExit = false;
int LevelScene::newPiecesIndex = -1;
int LevelScene::freeBoots = 0;
bool LevelScene::g_bringBoots[3] = {false, false, false};
int LevelScene::gameMode = 0;
bool LevelScene::popDaily = false;
bool LevelScene::popSpin = false;
bool LevelScene::popRate = false;
bool LevelScene::popWeek = false;
bool LevelScene::refuseLife = false;
int LevelScene::unplacedPieces = 0;

engine::Scene* LevelScene::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(LevelScene::create());
    return scene;
}

LevelScene::LevelScene() = default;

void LevelScene::onEnter()
{
    engine::Layer::onEnter();
}

void LevelScene::onExit()
{
    engine::Layer::onExit();
}

bool LevelScene::init()
{
    if (!engine::Layer::init()) {
        return false;
    }
    myLevelScene = this;
    // A visit to the map ends any level or carnival run.
    GameScene::myGameScene = nullptr;
    GameScene::g_sceneType = 0;
    unplacedPieces = PuzzleProgress::readIndex() > PuzzleProgress::kPictureCount
                         ? 0
                         : PuzzleProgress::countUnplaced(PuzzleProgress::readPieces());
    return true;
}

LevelScene::~LevelScene()
{
    if (myLevelScene == this) {
        myLevelScene = nullptr;
    }
}

void LevelScene::initScroll() {}

void LevelScene::initButton() {}

bool LevelScene::switchWork(const std::string&, int)
{
    return true;
}

void LevelScene::onKeyReleased(engine::KeyCode, engine::Event*) {}
