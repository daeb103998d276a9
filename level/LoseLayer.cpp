#include "level/LoseLayer.h"

bool LoseLayer::init()
{
    return BaseLayer::init();
}
