// Touch handling and the swap of two pieces.
#include "board/GameKernel.h"

void GameKernel::initListen() {}
bool GameKernel::onTouchesBegan(engine::Touch*, engine::Event*) { return false; }
void GameKernel::onTouchesMoved(engine::Touch*, engine::Event*) {}
void GameKernel::onTouchesEnded(engine::Touch*, engine::Event*) {}
BaseBox* GameKernel::getBox2ByDirection(BaseBox*, char) { return nullptr; }
void GameKernel::swapCenter(BaseBox*, BaseBox*) {}
void GameKernel::changeBoxWithBox(BaseBox*, BaseBox*) {}
void GameKernel::swapEnd(BaseBox*, BaseBox*) {}
void GameKernel::spendMove() {}
