// Portal marks and the links drawn between linked obstacles.
#include "board/GameKernel.h"

void GameKernel::initTpHole() {}
void GameKernel::obstacleUi() {}
void GameKernel::extendObstacleUi(int, int) {}
