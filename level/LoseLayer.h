#pragma once
// The pop-up that ends a lost level.
#include "app/BaseLayer.h"

class LoseLayer : public BaseLayer {
public:
    PRALINOR_CREATE(LoseLayer)
    bool init() override;
};
