// Firing special candies and combining two of them.
#include "board/GameKernel.h"

// Returning -1 reports that nothing fired at the cell, so there is no effect time to wait for.
float GameKernel::matchSpecial(int, int, int) { return -1; }
void GameKernel::matchRow(int, int, int, bool) {}
void GameKernel::matchCol(int, int, int, bool) {}
void GameKernel::matchArea(int, int, int) {}
void GameKernel::markAvail(int, int) {}
void GameKernel::shakeAll(int, int) {}
// False means the two pieces did not combine, and both keep their specials.
bool GameKernel::matchSuper(BaseBox*, BaseBox*) { return false; }
void GameKernel::markAllClear() {}
void GameKernel::markColorAndCol(int, int, int) {}
void GameKernel::markColorAndArea(int, int, int) {}
// Zero asks for no wait, since no rays are sent.
float GameKernel::matchColor(int, int, int, int) { return 0; }
void GameKernel::markAreaAndArea(int, int) {}
void GameKernel::markAreaAndCol(int, int, int, int) {}
void GameKernel::markColAndCol(int, int) {}
void GameKernel::buildSquare(int, int, int) {}
bool GameKernel::hasBoxType(int) { return false; }
bool GameKernel::hasBoxTypeAndKind(int, int) { return false; }
