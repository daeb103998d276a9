#include "map/LibaoLayer.h"

bool LibaoLayer::init()
{
    return BaseLayer::init();
}
