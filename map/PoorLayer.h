#pragma once
// The not-enough-coins notice.
#include "app/BaseLayer.h"

class PoorLayer : public BaseLayer {
public:
    PRALINOR_CREATE(PoorLayer)
    bool init() override;
};
