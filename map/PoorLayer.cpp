#include "map/PoorLayer.h"

bool PoorLayer::init()
{
    return BaseLayer::init();
}
