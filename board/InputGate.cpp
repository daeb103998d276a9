// The input gate: `canTouch` opens only for whoever closed it last.
//
// A delayed step (an action callback, a timer, a pop-up's close) that gives
// input back checks that what it ends is still the newest thing that closed
// the gate. Otherwise a menu folding away could open the gate in the middle
// of a move started meanwhile, and two moves would run on one grid. Nothing
// opens it while a level-start booster's comet is on its way: the last
// conversion retries what was refused then.
#include "board/GameKernel.h"

void GameKernel::takeInput()
{
    // Whatever the board starts (a swap, a reshuffle, the end of the level),
    // a hint still wobbling stops first.
    stopTipAction();
    canTouch = false;
    ++inputTurn;
}

GameKernel::InputHold GameKernel::holdInput()
{
    InputHold hold{canTouch && !levelEnded, inputTurn};
    canTouch = false;
    return hold;
}

void GameKernel::releaseInput(const InputHold& hold)
{
    if (!hold.boardWaiting || hold.turn != inputTurn || levelEnded) {
        return;
    }
    if (boosterConversions > 0) {
        // A booster comet is on its way to a piece: the board is not at rest
        // until it has landed, and its landing gives input back.
        releaseDeferred = true;
        deferredHold = hold;
        return;
    }
    canTouch = true;
}
