#pragma once
// The prize wheel: free, coin and video spins, the draw and the prize.
#include "app/BaseLayer.h"

class SpinLayer : public BaseLayer {
public:
    PRALINOR_CREATE(SpinLayer)
    bool init() override;
};
