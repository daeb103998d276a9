// The map's side buttons: the gift packs, the weekend challenge, the
// carnival, the video gift and the native icon ad.
#include "map/LevelScene.h"

void LevelScene::initGift() {}

void LevelScene::initJnh() {}

void LevelScene::initVideo() {}

void LevelScene::hasVideo(bool) {}

void LevelScene::hasURLCallBack(const std::string&) {}
