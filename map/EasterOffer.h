#pragma once
// The special gift pack, bought once (its mark is "easter_offer"): 2 hours
// of unlimited lives, two hammers, two crosses, a colour ball and 300 coins.
#include "map/GiftPack.h"

class SpecialOffer : public GiftPack {
public:
    PRALINOR_CREATE(SpecialOffer)

    static const GiftPackContents kContents;

protected:
    const GiftPackContents& contents() const override { return kContents; }
    const char* who() const override { return "SpecialOffer"; }
};
