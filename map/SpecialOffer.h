#pragma once
// The special gift pack offer.
#include "app/BaseLayer.h"

class SpecialOffer : public BaseLayer {
public:
    PRALINOR_CREATE(SpecialOffer)
    bool init() override;
};
