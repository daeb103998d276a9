// The refill after a clear and the settle step once the pieces have landed.
#include "board/GameKernel.h"

void GameKernel::fillBox() {}
bool GameKernel::findNeedFill(int&, int&) { return false; }
bool GameKernel::fill(int, int, bool) { return false; }
bool GameKernel::isExistDown(int, int) { return false; }
void GameKernel::addNewBox(int, int) {}
void GameKernel::replare(int, int, int, int) {}
float GameKernel::runAllBoxAction() { return 0; }
void GameKernel::afterFill() {}
