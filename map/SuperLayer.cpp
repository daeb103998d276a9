#include "map/SuperLayer.h"

bool SuperLayer::init()
{
    return BaseLayer::init();
}
