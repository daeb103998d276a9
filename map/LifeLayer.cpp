#include "map/LifeLayer.h"

bool LifeLayer::init()
{
    return BaseLayer::init();
}
