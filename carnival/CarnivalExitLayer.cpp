#include "carnival/CarnivalExitLayer.h"

bool CarnivalExitLayer::init()
{
    return BaseLayer::init();
}
