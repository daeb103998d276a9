// The rewarded videos a level offers, and the answers of the remote switches
// the board asks.
#include "board/GameKernel.h"

bool GameKernel::switchWork(const std::string&, int)
{
    return false;
}

void GameKernel::videoResult(engine::Ref*) {}
