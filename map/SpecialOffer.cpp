/*
 * Adds nothing to BaseLayer's setup and passes on its result.
 */
#include "map/SpecialOffer.h"

bool SpecialOffer::init()
{
    return BaseLayer::init();
}
