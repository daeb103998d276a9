#pragma once
// The coin shop.
#include "app/BaseLayer.h"

class ShopLayer : public BaseLayer {
public:
    PRALINOR_CREATE(ShopLayer)
    bool init() override;
};
