#include "map/ShopLayer.h"

bool ShopLayer::init()
{
    return BaseLayer::init();
}
