// The carnival mission's board. The variant drawn first is lrand48() % 3 + 1;
// one that can not be played hands over to the next in turn, so a sound pack
// plays exactly the drawn variant. With none left the board does not start.
#include "carnival/CarnivalGame.h"

#include "app/AudioUtils.h"
#include "app/JumpScene.h"
#include "carnival/Carnival.h"
#include "carnival/CarnivalWinLayer.h"
#include "carnival/MissionMap.h"
#include "engine/assets/FileUtils.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TMXTiledMap.h"
#include "platform/Log.h"

#include <cstdlib>

CarnivalGame* CarnivalGame::create()
{
    return engine::createWithInit<CarnivalGame>();
}

bool CarnivalGame::init()
{
    return GameKernel::init();
}

// Tries the variants in turn and commits to the first that passes three checks: the file exists,
// it parses as a map, and its mission values can be read. Apart from levelNumber, no board field
// is written before the checks are through, so a rejected variant leaves no trace. Falling out of
// the loop is the one path that marks the load as failed.
void CarnivalGame::initData()
{
    levelNumber = Carnival::g_curLevel;
    // lrand48() is not negative, so the remainder plus one lies in 1..kVariants. The draw stands
    // outside the loop: later passes step on from it instead of drawing again, which could repeat
    // a variant and miss another.
    int variant = static_cast<int>(lrand48() % mission::kVariants) + 1;
    for (int tried = 0; tried < mission::kVariants; ++tried, variant = mission::nextVariant(variant)) {
        const std::string file = mission::mapPath(levelNumber, variant);
        if (!engine::FileUtils::getInstance().isFileExist(file)) {
            platform::log("CarnivalGame: %s is missing", file.c_str());
            continue;
        }
        engine::TMXTiledMap* map = engine::TMXTiledMap::create(file);
        if (!map) {
            platform::log("CarnivalGame: %s is unreadable or not a map", file.c_str());
            continue;
        }
        // Declared inside the loop so that a read which stops halfway can not carry its numbers
        // over into the next variant.
        MissionValues values;
        if (!mission::read(*map, file, values)) {
            continue;
        }
        // From here on the variant is taken. No later step goes back to the loop, so a second map
        // is not placed over the first.
        placeMap(map);
        levelMode = MODE_COLLECT;
        movesLeft = initialMoves = values.move;
        targetCount = values.targetCount;
        for (int i = 0; i < kMaxTargets; ++i) {
            targets[i] = values.targets[i];
        }
        sugarPercent = values.sugar;
        eggPercent = values.egg;
        for (int i = 0; i < 3; ++i) {
            starScores[i] = values.star[i];
        }
        isDuel = false;
        grow = values.grow;
        for (int i = 0; i < 10; ++i) {
            ProbType[i] = values.show[i];
        }
        // Unusable weights do not cost the variant its turn: the map, moves and targets are kept
        // and only the colours are replaced. The test has to follow the copy into ProbType above.
        if (!spawnWeightsUsable()) {
            platform::log("CarnivalGame: %s: \"show\" is missing or draws no piece, the first six colours instead",
                          file.c_str());
            firstSixColours();
        }
        loadToolCounts();
        return;
    }
    platform::log("CarnivalGame: mission %d has no variant that can be played", levelNumber);
    levelLoadFailed = true;
}

void CarnivalGame::initUi()
{
    showTopBar("jiannianhua/game_top.png", engine::Sprite::create("jiannianhua/bg.png"));
    showScore(30, 0.44f);
    showMovesAndStars(0.45f);
}

void CarnivalGame::showWin()
{
    // The bonus phase's end and a skip can both arrive here: one pop-up, one pay.
    if (levelEnded) {
        return;
    }
    // Set before the pop-up is made, because making it pays the mission. A second call then
    // returns early even if the first one ended without a pop-up.
    levelEnded = true;
    takeInput();
    platform::log("carnival mission %d won: score %d", levelNumber, score);
    AudioUtils::playWinMusic();
    // A null for a missing layout or next button comes after the pop-up has already paid and
    // stored the path, so the way back to the hub below loses nothing of the win.
    CarnivalWinLayer* win = CarnivalWinLayer::create();
    if (!win) {
        platform::log("CarnivalGame: the win pop-up could not be made, back to the hub");
        JumpScene::leaveUi(engine::CallFunc::create(
            [] { engine::Director::getInstance()->replaceScene(Carnival::createScene()); }));
        return;
    }
    addChild(win, kWinLayerZ);
}
