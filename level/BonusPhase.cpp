// The bonus phase: the moves left of a won level are cashed in before the
// win pop-up.
#include "board/GameKernel.h"

void GameKernel::levelComplete()
{
    coverBoard();
    showWin();
}

void GameKernel::harvestTime() {}

void GameKernel::doHarvest()
{
    coverBoard();
    showWin();
}

void GameKernel::rewardGift(int) {}
