#pragma once
// The daily sign-in reward: a seven-day calendar, the claim and its video doubles.
#include "app/BaseLayer.h"

class DailyLayer : public BaseLayer {
public:
    PRALINOR_CREATE(DailyLayer)
    bool init() override;
};
