/*
 * Builds the board layer, lays out its coordinates and resets its state. The constructor gives the
 * arrays neutral values; init then loads the level, rejects one it cannot use, and sets up the
 * map, clipping, interface and listeners in that order. Pieces are placed with getPoint in
 * unscaled board coordinates under boardRoot, which setClip shrinks on narrow windows;
 * getActualPoint converts such a point for nodes placed directly on the layer.
 */
#include "board/GameKernel.h"

#include "app/AudioUtils.h"
#include "app/SDKUtil.h"
#include "board/BaseBox.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/NotificationCenter.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TMXTiledMap.h"
#include "platform/HostControl.h"
#include "platform/Log.h"

// Static, so it is shared between boards; neither the constructor nor resetAllStatus clears it.
int GameKernel::ProbType[10] = {};

GameKernel::GameKernel()
{
    // Covers the full array size, not cols and rows, because no level has been read yet.
    for (int x = 0; x < kBoardCols; ++x) {
        for (int y = 0; y < kBoardRows; ++y) {
            boxes[x][y] = nullptr;
            clearMarks[x][y] = MARK_IDLE;
            cellTypes[x][y] = CELL_PLAYABLE;
            hitMarks[x][y] = MARK_IDLE;
            floors[x][y] = nullptr;
            obstacles[x][y] = nullptr;
            cages[x][y] = nullptr;
            conveyorSteps[x][y] = 0;
            taskNumbers[x][y] = 0;
            taskImages[x][y] = 0;
            duelTiles[x][y] = nullptr;
            for (int s = 0; s < kGuideSteps; ++s) {
                guideValues[x][y][s] = 0;
            }
            tipMarks[x][y] = 0;
            portalExits[x][y] = 0;
            for (int k = 0; k < 3; ++k) {
                linkSprites[x][y][k] = nullptr;
            }
            bigObstacleIds[x][y] = 0;
            sugarBackground[x][y] = false;
            bubbles[x][y] = nullptr;
            dyeValues[x][y] = 0;
            bubbleMachineCounters[x][y] = -1;
            spawnSpecs[x][y] = 0;
        }
    }
    for (engine::Vec2& p : portalEntries) {
        // This lies outside the board, so an unused entry can't be mistaken for the real cell (0,
        // 0).
        p = engine::Vec2(-1, -1);
    }
    for (int& n : spawnCounts) {
        n = 0;
    }
    for (bool& b : taskUncovered) {
        b = true;
    }
    for (int i = 0; i < kMaxConveyors; ++i) {
        conveyorLengths[i] = 0;
        for (int s = 0; s < kMaxSteps; ++s) {
            conveyorPaths[i][s] = engine::Vec2(0, 0);
        }
    }
    for (int i = 0; i < kMaxTargets; ++i) {
        targets[i] = CollectTarget{};
        targetLabels[i] = nullptr;
        targetIcons[i] = nullptr;
        targetLeft[i] = 0;
        targetShown[i] = 0;
    }
    for (int i = 0; i < 3; ++i) {
        starMarkers[i] = nullptr;
        starScores[i] = 0;
        toolButtons[i] = nullptr;
        toolCounts[i] = 0;
        toolBadges[i] = nullptr;
        toolLockLabels[i] = nullptr;
        toolCountLabels[i] = nullptr;
        offerButtons[i] = nullptr;
    }
}

GameKernel::~GameKernel()
{
    // The notification center would otherwise go on calling videoResult on a destroyed board.
    engine::NotificationCenter::getInstance()->removeObserver(this, "VideoCallBack");
    // A landing sound's 0.06 s clear may never run once the board is gone.
    AudioUtils::isBuzy = false;
}

GameKernel* GameKernel::create()
{
    return engine::createWithInit<GameKernel>();
}

bool GameKernel::init()
{
    if (!engine::Layer::init()) {
        return false;
    }
    // Must come before any layout, since getPoint, getActualPoint and setClip all compute from
    // winSize.
    winSize = engine::Director::getInstance()->getWinSize();
    SDKUtil::getInstance()->firstReviveShown = false;
    initClip();
    initData();
    // A level that can not be read does not start: the scene takes the player
    // back to the map instead.
    if (levelLoadFailed || !tmxMap) {
        platform::log("GameKernel: level %d can not start", levelNumber);
        return false;
    }
    // The cell arrays have fixed dimensions, and loops such as the one in playableStencil run to
    // cols and rows. A larger board would index past their ends, so this check has to precede
    // setClip.
    if (cols < 3 || cols > kBoardCols || rows < 3 || rows > kBoardRows) {
        platform::log("GameKernel: level %d can not start: its board is %d x %d cells (3 x 3 to %d x %d)",
                      levelNumber, cols, rows, kBoardCols, kBoardRows);
        return false;
    }
    initMap();
    setClip();
    initUi();
    initListen();
    initMoveBoard();
    initOrange();
    initTool();
    initPause_old();
    initTpHole();
    obstacleUi();
    initSugarBg();
    schedule(&GameKernel::updateScore);
    if (platform::invariantChecks()) {
        schedule(&GameKernel::checkRestEachFrame);
    }
    // the board listens for the rewarded-video answers here
    engine::NotificationCenter::getInstance()->addObserver(this, &GameKernel::videoResult, "VideoCallBack");
    return true;
}

void GameKernel::initClip()
{
    // The board's scale is applied to this node and not to the layer, so children added to the
    // layer itself keep their full size.
    boardRoot = engine::Node::create();
    addChild(boardRoot, 0);
    boardClip = engine::ClippingNode::create();
    boardClip->setAlphaThreshold(0.5f);
    boardClip->setInverted(false);
    boardRoot->addChild(boardClip, kClipZ);
}

engine::Layer* GameKernel::playableStencil(float size)
{
    engine::Layer* stencil = engine::Layer::create();
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            // A cell with a conveyor step is shown even when its type is not playable, so pieces
            // riding over it are not clipped away.
            if (cellTypes[x][y] == CELL_PLAYABLE || conveyorSteps[x][y] != 0) {
                if (engine::Sprite* cell = engine::Sprite::create("grade/bai.png")) {
                    cell->setPosition(getPoint(x, y));
                    // Cell centres are 78 apart, so the size is taken relative to that: 98 gives a
                    // scale of about 1.26, which makes the shape larger than at size 78.
                    cell->setScale(size / 78.0f);
                    stencil->addChild(cell);
                }
            }
        }
    }
    return stencil;
}

void GameKernel::setClip()
{
    boardClip->setStencil(playableStencil(98.0f));
    if (winSize.width < 720) {
        boardScale = winSize.width / 720;
    }
    if (boardScale < 1) {
        // Shrinks the board about the window's centre. At 640 x 1280 the scale is 0.889 and the
        // root moves to about (35.6, 71.1), the same offset getActualPoint adds. Change the two
        // together.
        boardRoot->setScale(boardScale);
        boardRoot->setPosition(boardScale * (720 - winSize.width) / 2, (1 - boardScale) * 1280 / 2);
    }
}

// Returns the centre of a cell. The map is centred in the window and lowered by 10, and 117 is one
// and a half cells (78 + 39) in from its edge. With a map and window both 720 wide, column 0 is at
// x = 117 and column 1 at 195.
engine::Vec2 GameKernel::getPoint(int x, int y) const
{
    engine::Size map = tmxMap ? tmxMap->getContentSize() : engine::Size();
    return engine::Vec2(x * 78 + 117 - map.width / 2 + winSize.width / 2,
                        y * 78 + 117 - (map.height / 2 + 10) + winSize.height / 2);
}

// Pulls a point towards the window's centre by the share the board has shrunk. At width 640, x =
// 100 becomes 100 + 220 * 0.111, about 124.4; at scale 1 the point is unchanged.
engine::Vec2 GameKernel::getActualPoint(const engine::Vec2& p) const
{
    return engine::Vec2(p.x + (winSize.width / 2 - p.x) * (1 - boardScale),
                        p.y + (winSize.height / 2 - p.y) * (1 - boardScale));
}

// Forgets the pointers without removing any node from its parent, so sprites still attached stay
// in the scene.
void GameKernel::resetAllStatus()
{
    for (int x = 0; x < kBoardCols; ++x) {
        for (int y = 0; y < kBoardRows; ++y) {
            boxes[x][y] = nullptr;
            clearMarks[x][y] = MARK_IDLE;
            cellTypes[x][y] = CELL_PLAYABLE;
            hitMarks[x][y] = MARK_IDLE;
            floors[x][y] = nullptr;
            obstacles[x][y] = nullptr;
            cages[x][y] = nullptr;
            conveyorSteps[x][y] = 0;
            taskNumbers[x][y] = 0;
            taskImages[x][y] = 0;
            duelTiles[x][y] = nullptr;
            tipMarks[x][y] = 0;
            for (int s = 0; s < kGuideSteps; ++s) {
                guideValues[x][y][s] = 0;
            }
        }
    }
    for (int& n : conveyorLengths) {
        n = 0;
    }
    guideStep = 0;
    guideActive = false;
    comboCount = 0;
    reshufflesInRow = 0;
    bonusPhase = false;
    for (int& n : targetLeft) {
        n = 0;
    }
}
