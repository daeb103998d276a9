#pragma once
// The super gift pack offer.
#include "app/BaseLayer.h"

class SuperLayer : public BaseLayer {
public:
    PRALINOR_CREATE(SuperLayer)
    bool init() override;
};
