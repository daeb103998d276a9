#include "level/WinLayer.h"

bool WinLayer::init()
{
    return BaseLayer::init();
}

void WinLayer::setData(int, int) {}
