#pragma once
// The pre-level pop-up: the level's number, its boosters and Play.
#include "app/BaseLayer.h"

class PlayLayer : public BaseLayer {
public:
    PRALINOR_CREATE(PlayLayer)
    bool init() override;
};
