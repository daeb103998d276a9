// Conveyor belts: every path carries what stands on it one step along after a move.
#include "board/GameKernel.h"

void GameKernel::initMoveBoard() {}
void GameKernel::moveBoard() { fillBox(); }
void GameKernel::replaceBoard(int, int, int) {}
engine::Vec2 GameKernel::getMoveVec(int, int) { return {}; }
