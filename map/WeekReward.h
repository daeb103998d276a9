#pragma once
// The weekend challenge: two level goals over 48 hours.
#include "app/BaseLayer.h"

class WeekReward : public BaseLayer {
public:
    PRALINOR_CREATE(WeekReward)
    bool init() override;
};
