#pragma once
// The pop-up that ends a won level: stars, the coin reward, the unlock, and the road on.
#include "app/BaseLayer.h"

class WinLayer : public BaseLayer {
public:
    PRALINOR_CREATE(WinLayer)
    bool init() override;
    // The stars reached and the score of the level just won.
    void setData(int stars, int score);
};
