// Dye cells: they recolour or transform the candy standing on them.
#include "board/GameKernel.h"

void GameKernel::doRanSe() { continueDye(); }
void GameKernel::continueDye() { settleTail(); }
