// The clear pass and the damage blockers take.
#include "board/GameKernel.h"

void GameKernel::doClear(bool) {}
float GameKernel::doSpecial() { return -1; }
void GameKernel::makeCombine(int, int, int) {}
void GameKernel::markObstacle() {}
void GameKernel::markObstacle(int, int) {}
void GameKernel::doPaoPao() {}
void GameKernel::clearPaoPao(int, int) {}
void GameKernel::doFloor() {}
void GameKernel::clearFloor(int, int) {}
void GameKernel::doCage() {}
void GameKernel::clearCage(int, int) {}
void GameKernel::doObstacle() {}
void GameKernel::clearObstacle(int, int) {}
void GameKernel::checkGiftBox(int) {}
void GameKernel::removeObstacleUi(int, int) {}
void GameKernel::doSugar() {}
void GameKernel::doSugar(int, int) {}
void GameKernel::sugarLizi(int, int) {}
