#include "level/PlayLayer.h"

bool PlayLayer::init()
{
    return BaseLayer::init();
}
