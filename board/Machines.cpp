// Charged popcorn machines, bottles, jam bottles and sugar bottles throw their load.
#include "board/GameKernel.h"

bool GameKernel::sprayPopcorn() { return false; }
