// The won piece's reveal and the newly reached level's unlock on the map.
#include "map/LevelScene.h"

void LevelScene::getNewPiece() {}

void LevelScene::changeBtnPlay() {}

int LevelScene::checkUnfinishedPieces()
{
    return 0;
}

int LevelScene::checkTotalPieces()
{
    return 0;
}
