// Deciding whether the level has ended, and ending it.
//
// A decided level logs its outcome as its pop-up opens on the board:
//   "level %d won: %d stars, score %d"   (the win pop-up; a won duel has 3 stars)
//   "level %d lost: score %d"            (the lose pop-up)
// Nothing is saved here: the level's records belong to the win and lose pop-ups.
#include "board/GameKernel.h"

#include "app/AudioUtils.h"
#include "app/JumpScene.h"
#include "board/BaseBox.h"
#include "level/LoseLayer.h"
#include "level/WinLayer.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "map/LevelScene.h"
#include "platform/Log.h"

bool GameKernel::checkWin()
{
    if (levelMode == MODE_COLLECT) {
        for (int i = 0; i < targetCount && i < kMaxTargets; ++i) {
            if (targetLeft[i] > 0) {
                return false;
            }
        }
        return true;
    }
    return playerCells >= duelGoal;
}

bool GameKernel::checkLose()
{
    if (levelMode == MODE_COLLECT) {
        return movesLeft < 1;
    }
    return opponentCells >= duelGoal;
}

bool GameKernel::hasSpecial()
{
    for (int x = 0; x < cols; ++x) {
        for (int y = 0; y < rows; ++y) {
            if (boxes[x][y] && boxes[x][y]->special > 0) {
                return true;
            }
        }
    }
    return false;
}

bool GameKernel::checkGame()
{
    // The win pop-up is up (a skip during a bonus pass leaves that pass's
    // refill and settle step running under it): the level is over.
    if (winShown) {
        return true;
    }
    if (checkWin()) {
        levelWon = true;
        takeInput();
        if (levelMode == MODE_DUEL) {
            pkShowWin();
        } else if (movesLeft >= 0) {
            levelComplete();
        } else if (hasSpecial()) {
            doHarvest();
        } else {
            // The label catches up at once, so the pop-up gets the stars of the real score.
            showFinalScore();
            coverAndShowWin();
        }
        return true;
    }
    // A duel is decided by cells alone; its moves count nothing.
    bool lost = levelMode == MODE_COLLECT ? movesLeft < 1 : opponentCells >= duelGoal;
    if (lost) {
        platform::log("----- you are Lose ! -------");
        takeInput();
        // A lost duel goes straight to the lose pop-up: no move can undo it.
        loseSoon();
        return true;
    }
    return false;
}

void GameKernel::coverBoard()
{
    if (!background) {
        platform::log("GameKernel: level %d has no background to cover the board with", levelNumber);
        return;
    }
    engine::Sprite* cover = engine::Sprite::createWithTexture(background->getTexture());
    if (!cover) {
        platform::log("GameKernel: the board cover could not be made");
        return;
    }
    addChild(cover, 99);
    cover->setPosition(winSize.width / 2, winSize.height / 2);
    cover->setOpacity(0);
    cover->setScale(winSize.width > 720 ? 2 * winSize.width / 720 : 2);
    cover->runAction(engine::FadeIn::create(0.5f));
}

void GameKernel::showWin()
{
    AudioUtils::playWinMusic();
    openWinLayer(kWinLayerZ);
}

void GameKernel::openWinLayer(int z)
{
    if (levelEnded) {
        return;
    }
    levelEnded = true;
    takeInput();
    platform::log("level %d won: %d stars, score %d", levelNumber, starCount, score);
    WinLayer* win = WinLayer::create();
    if (!win) {
        platform::log("GameKernel: the win pop-up could not be made, back to the map");
        leaveForMap();
        return;
    }
    addChild(win, z);
    win->setData(starCount, score);
}

void GameKernel::loseSoon()
{
    runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::CallFunc::create([this] {
                                           if (levelMode == MODE_DUEL) {
                                               showLose();
                                           } else {
                                               showOutOfMove();
                                           }
                                       })));
}

void GameKernel::showLose()
{
    if (levelEnded) {
        return;
    }
    levelEnded = true;
    takeInput();
    platform::log("level %d lost: score %d", levelNumber, score);
    LoseLayer* lose = LoseLayer::create();
    if (!lose) {
        platform::log("GameKernel: the lose pop-up could not be made, back to the map");
        LevelScene::gameLose = true;
        leaveForMap();
        return;
    }
    addChild(lose, kLoseLayerZ);
}

void GameKernel::leaveForMap()
{
    JumpScene::leaveUi(engine::CallFunc::create(
        [] { engine::Director::getInstance()->replaceScene(LevelScene::createScene()); }));
}
