// The map's fold-out settings menu: music, sound and quit to the title.
#include "map/LevelScene.h"

void LevelScene::initSetting_old() {}
