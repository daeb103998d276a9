// Big obstacles: one blocker in a 2 x 2 block of cells, collected in stages.
#include "board/GameKernel.h"

void GameKernel::initBigObs() {}
engine::Vec2 GameKernel::getBigObsPoint(int) { return {}; }
void GameKernel::resetBigObs(int) {}
void GameKernel::setBigObjCan() {}
bool GameKernel::doBigObj() { return false; }
