// What a cleared piece or a hit blocker shows and sounds like.
#include "board/GameKernel.h"

void GameKernel::boxAction(int, int, int) {}
void GameKernel::floorAction(int, int, int) {}
void GameKernel::obstacleAction(int, int, int) {}
void GameKernel::cageAction(int, int, int) {}
void GameKernel::paopaoAction(int, int, int) {}
void GameKernel::lightBoard(int, int) {}
