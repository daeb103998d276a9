#pragma once
// The video gift: five prizes a day for watching videos.
#include "app/BaseLayer.h"

class WatchVideo : public BaseLayer {
public:
    PRALINOR_CREATE(WatchVideo)
    bool init() override;
};
