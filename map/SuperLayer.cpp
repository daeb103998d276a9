/*
 * Fills in the data of one gift pack, from prizes to pictures, which the GiftPack base reads
 * through contents().
 */
#include "map/SuperLayer.h"

const GiftPackContents SuperLayer::kContents = {
    .layout = "csb/super_layer.csb",
    .unlimitedSeconds = 3600,
    .hammers = 2,
    .crosses = 0,
    .colourBalls = 1,
    .coins = 30,
    .boughtKey = "super_offer",
    .mapButton = "super_btn",
    .prizeIcons = {"super/s_goods_5.png", "super/goods_2.png", "super/goods_3.png", "super/goods_1.png"},
};
