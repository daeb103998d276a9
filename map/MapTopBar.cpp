// The map's top bar: lives with their countdowns, coins rolling toward the
// wallet, and the wheel's countdown.
#include "map/LevelScene.h"

void LevelScene::initTop() {}

void LevelScene::updata(float) {}

void LevelScene::updataCoin(float) {}

void LevelScene::updateSpinTime(float) {}

void LevelScene::popGiftLayer() {}

void LevelScene::payEstimateAnswer(int) {}
