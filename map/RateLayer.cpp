#include "map/RateLayer.h"

bool RateLayer::init()
{
    return BaseLayer::init();
}
