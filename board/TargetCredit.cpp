// Counting targets and flying them to their icons.
#include "board/GameKernel.h"

void GameKernel::setTarget(int, int, int, engine::Node*) {}
