// The board's head-up display: top bar, score, moves, stars and targets.
#include "board/GameKernel.h"

void GameKernel::initUi() {}
void GameKernel::initStar(engine::Node*) {}
void GameKernel::initTarget() {}
void GameKernel::startPlay() {}
void GameKernel::updateScore(float) {}
void GameKernel::setMove(int) {}
void GameKernel::targetArrived(int, int, const engine::Vec2&) {}
