/*
 * Holds the static contents record that SpecialOffer hands to GiftPack's panel, grant and prize
 * show; its five icons play in list order.
 */
#include "map/EasterOffer.h"

const GiftPackContents SpecialOffer::kContents = {
    .layout = "csb/special_layer.csb",
    .unlimitedSeconds = 7200,
    .hammers = 2,
    .crosses = 2,
    .colourBalls = 1,
    .coins = 300,
    .boughtKey = "easter_offer",
    .mapButton = "special_btn",
    .prizeIcons = {"super/s_goods_5.png", "super/s_goods_4.png", "super/s_goods_3.png", "super/s_goods_2.png",
                   "super/s_goods_1.png"},
};
