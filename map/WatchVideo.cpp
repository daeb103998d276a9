#include "map/WatchVideo.h"

bool WatchVideo::init()
{
    return BaseLayer::init();
}
