// Sugar background cells: they sugar-coat the plain candy standing on them.
#include "board/GameKernel.h"

void GameKernel::initSugarBg() {}
void GameKernel::doSugarBg() {}
