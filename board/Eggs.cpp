// Hatched eggs send two comets that turn candies into specials.
#include "board/GameKernel.h"

bool GameKernel::doNut() { return false; }
void GameKernel::buildSquare2(int, int) {}
