// The out-of-moves offers: more moves for coins or a video, or the lose pop-up.
#include "board/GameKernel.h"

void GameKernel::showOutOfMove()
{
    showLose();
}
