#pragma once
// The step a coin label takes towards the wallet on each tick: down by 5
// (it may undershoot; the next steps climb back), up by an amount that
// grows with the gap.
inline int coinCounterStep(int shown, int coins)
{
    if (shown > coins) {
        return shown - 5;
    }
    if (shown < coins) {
        const int gap = coins - shown;
        return shown + (gap > 1000 ? 200 : gap > 500 ? 100 : gap >= 101 ? 20 : gap >= 51 ? 5 : gap > 5 ? 2 : 1);
    }
    return shown;
}
