#include "map/SpinLayer.h"

bool SpinLayer::init()
{
    return BaseLayer::init();
}
