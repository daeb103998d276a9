// The duel: turn banners, the opponent's move, cell ownership and the win show.
#include "board/GameKernel.h"

void GameKernel::doAI(int) {}
void GameKernel::yourRound() { releaseInput(turnHold()); }
void GameKernel::showAiAction(BaseBox*, BaseBox*) {}
void GameKernel::setPkBackguand(int, int) {}
void GameKernel::pkShowWin() {}
void GameKernel::setMengbang() {}
