#pragma once
// The super gift pack: 1 hour of unlimited lives, two hammers, a colour ball
// and 30 coins, bought once ("super_offer").
#include "map/GiftPack.h"

class SuperLayer : public GiftPack {
public:
    PRALINOR_CREATE(SuperLayer)

    static const GiftPackContents kContents;

protected:
    const GiftPackContents& contents() const override { return kContents; }
    const char* who() const override { return "SuperLayer"; }
};
