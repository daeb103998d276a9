#pragma once
// The life gift pack offer: lives refilled and coins.
#include "app/BaseLayer.h"

class LibaoLayer : public BaseLayer {
public:
    PRALINOR_CREATE(LibaoLayer)
    bool init() override;
};
