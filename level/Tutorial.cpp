// The guided lessons of the first levels.
#include "board/GameKernel.h"

void GameKernel::showGrade() {}
