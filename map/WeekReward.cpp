#include "map/WeekReward.h"

bool WeekReward::init()
{
    return BaseLayer::init();
}
