// The swap scan and the board scan.
#include "board/GameKernel.h"

int GameKernel::matchX(int, int, bool) { return 0; }
int GameKernel::matchY(int, int, bool) { return 0; }
bool GameKernel::matchSquare(int, int, bool) { return false; }
bool GameKernel::matchItem(int, int, bool) { return false; }
bool GameKernel::matchAuto(int, int, bool) { return false; }
bool GameKernel::matchAll(bool) { return false; }
bool GameKernel::checkSame(int, int, int, int) { return false; }
bool GameKernel::matchAutoX(int, int) { return false; }
bool GameKernel::matchAutoY(int, int) { return false; }
bool GameKernel::matchAutoSquare(int, int) { return false; }
void GameKernel::buildEff(int, int, int) {}
