#include "map/PropLayer.h"

bool PropLayer::init()
{
    return BaseLayer::init();
}

void PropLayer::setTools(int) {}

void PropLayer::setTools(int, std::function<void(int)>) {}
