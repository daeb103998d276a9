// The map's pop-up queue: what is due as the map opens, and one pop-up per run.
#include "map/LevelScene.h"

void LevelScene::checkPopLayer() {}

void LevelScene::initPopLayer() {}
