#include "carnival/CarnivalUnlock.h"

bool CarnivalUnlock::init()
{
    return BaseLayer::init();
}
