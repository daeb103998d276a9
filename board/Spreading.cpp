// Growing obstacles spread onto a neighbouring candy once a move.
#include "board/GameKernel.h"

void GameKernel::extendObstacle() {}
bool GameKernel::extendObstacle(int, int, int, int) { return false; }
bool GameKernel::hasEmptyFloor() { return false; }
