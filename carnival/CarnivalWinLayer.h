#pragma once
// The carnival's mission-won pop-up: the mission's coins, the double by video, Next to the hub.
#include "app/BaseLayer.h"

class CarnivalWinLayer : public BaseLayer {
public:
    PRALINOR_CREATE(CarnivalWinLayer)
    bool init() override;
};
