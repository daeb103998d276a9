#include "carnival/CarnivalWinLayer.h"

bool CarnivalWinLayer::init()
{
    return BaseLayer::init();
}
