#pragma once
// The notice that the carnival opens at a higher level.
#include "app/BaseLayer.h"

class CarnivalUnlock : public BaseLayer {
public:
    PRALINOR_CREATE(CarnivalUnlock)
    bool init() override;
};
