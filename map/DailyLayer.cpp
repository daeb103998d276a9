#include "map/DailyLayer.h"

bool DailyLayer::init()
{
    return BaseLayer::init();
}
