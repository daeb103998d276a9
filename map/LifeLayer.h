#pragma once
// The lives refill pop-up.
#include "app/BaseLayer.h"

class LifeLayer : public BaseLayer {
public:
    PRALINOR_CREATE(LifeLayer)
    bool init() override;
};
