// Task pictures: uncovered when the floor tiles over their cells are cleared.
#include "board/GameKernel.h"

void GameKernel::initOrange() {}
void GameKernel::doOrange() {}
void GameKernel::checkOrange(int) {}
int GameKernel::orangeIndex(int) { return 0; }
engine::Vec2 GameKernel::getOrangePoint(int) { return {}; }
