// Reading a level: its catalogue record, its map and the first fill.
#include "board/GameKernel.h"

void GameKernel::initData() {}
void GameKernel::initMap() {}
