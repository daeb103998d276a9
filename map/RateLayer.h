#pragma once
// The rate prompt: the store page and its prize.
#include "app/BaseLayer.h"

class RateLayer : public BaseLayer {
public:
    PRALINOR_CREATE(RateLayer)
    bool init() override;
};
