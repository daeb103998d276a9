// The banner that shows a level's targets once at its start.
#include "board/GameKernel.h"

void GameKernel::showTarget(float) {}
void GameKernel::showPkTarget() {}
