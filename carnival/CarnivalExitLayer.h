#pragma once
// The carnival's quit confirmation during a run: quit to the map, or stay.
#include "app/BaseLayer.h"

class CarnivalExitLayer : public BaseLayer {
public:
    PRALINOR_CREATE(CarnivalExitLayer)
    bool init() override;
};
