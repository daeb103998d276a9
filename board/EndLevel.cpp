// Deciding whether the level has ended, and ending it.
#include "board/GameKernel.h"

bool GameKernel::checkWin() { return false; }
bool GameKernel::checkLose() { return false; }
bool GameKernel::hasSpecial() { return false; }
bool GameKernel::checkGame() { return false; }
void GameKernel::showWin() {}
void GameKernel::finishLost() {}
void GameKernel::finishWon() {}
