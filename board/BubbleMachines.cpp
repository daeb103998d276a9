// Bubble machines blow a bubble every few moves.
#include "board/GameKernel.h"

void GameKernel::doPPBg() {}
