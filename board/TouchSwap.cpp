// Touch handling and the swap of two pieces.
//
// A touch picks a piece; a drag of more than 5 points towards a free
// neighbour swaps the two. The swap is kept when it combines two specials or
// makes a match (the move is spent and the clear pass starts); otherwise both
// pieces go back and input comes back on.
#include "board/GameKernel.h"

#include "app/AudioUtils.h"
#include "board/BaseBox.h"
#include "board/Cage.h"
#include "board/Obstacle.h"
#include "board/PaoPao.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Sprite.h"
#include "engine/input/Touch.h"

#include <cstdio>
#include <cstdlib>

namespace {

const engine::Vec2 kNoCell(-1, -1);

// The 0.2 s move of a swapping piece with its bump.
engine::ActionInterval* swapMove(const engine::Vec2& to)
{
    return engine::Spawn::create(engine::MoveTo::create(0.2f, to),
                                 engine::Sequence::create(engine::ScaleTo::create(0.1f, 1.25f),
                                                          engine::ScaleTo::create(0.1f, 1.0f)));
}

} // namespace

void GameKernel::initListen()
{
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchesBegan(t, e); };
    listener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchesMoved(t, e); };
    listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchesEnded(t, e); };
    // A touch the system takes away must not leave a piece picked.
    listener->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { onTouchesEnded(t, e); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

bool GameKernel::onTouchesBegan(engine::Touch* touch, engine::Event*)
{
    // Whatever the last touch left picked is gone: a new finger starts afresh.
    pieceSelected = false;
    selectedCell = kNoCell;
    if (!canTouch) {
        return false;
    }
    engine::Vec2 p = boardRoot->convertToNodeSpace(touch->getLocation());
    touchStart = p;
    if (selectedTool != -1 && toolHighlight) {
        // An aimed tool takes the touch: the first piece or obstacle under
        // the finger is its cell. A cell the tool can not act on leaves it aimed.
        for (int x = 0; x < cols; ++x) {
            for (int y = 0; y < rows; ++y) {
                bool hit = false;
                int hx = x;
                int hy = y;
                if (BaseBox* box = boxes[x][y]; box && box->getBoxRect().containsPoint(p)) {
                    hit = true;
                    if (!toolTakes(x, y)) {
                        return false;
                    }
                } else if (Obstacle* obstacle = obstacles[x][y]) {
                    if (obstacle->kind == OBSTACLE_BIG) {
                        // The square around the block's middle, shifted by
                        // half a cell towards each corner, finds the quarter
                        // touched; (x, y) is the block's lower-left cell, the
                        // first of its cells in this scan.
                        static const int quarters[4][4] = {
                            {39, 39, 0, 0}, {39, -39, 0, 1}, {-39, 39, 1, 0}, {-39, -39, 1, 1}};
                        const engine::Rect square = obstacle->getBoxRect();
                        for (const auto& q : quarters) {
                            if (square.containsPoint(p + engine::Vec2(static_cast<float>(q[0]), static_cast<float>(q[1])))) {
                                hit = true;
                                hx = x + q[2];
                                hy = y + q[3];
                                break;
                            }
                        }
                    } else {
                        hit = obstacle->getBoxRect().containsPoint(p);
                    }
                    if (hit && selectedTool == TOOL_COLOR_BALL) {
                        return false;
                    }
                }
                if (hit) {
                    takeInput();
                    useTool(hx, hy);
                    toolOver();
                    return false;
                }
            }
        }
    }
    lastTouched.clear();
    for (int x = 0; x < cols; ++x) {
        for (int y = 0; y < rows; ++y) {
            if (BaseBox* box = boxes[x][y]) {
                if (box->getBoxRect().containsPoint(p) && !cages[x][y] && !bubbles[x][y]) {
                    AudioUtils::playSound("music/ElementFall.mp3");
                    pieceSelected = true;
                    selectedCell = engine::Vec2(static_cast<float>(x), static_cast<float>(y));
                    box->setLocalZOrder(kTouchedZ);
                    lastTouched.emplace_back(box);
                    box->click();
                } else {
                    box->setLocalZOrder(kPieceZ);
                }
            }
            if (Cage* cage = cages[x][y]) {
                if (cage->getBoxRect().containsPoint(p)) {
                    cage->click();
                    AudioUtils::playSound("music/ElementFall.mp3");
                }
            }
        }
    }
    return true;
}

void GameKernel::onTouchesMoved(engine::Touch* touch, engine::Event*)
{
    if (!canTouch || !pieceSelected || selectedCell == kNoCell) {
        return;
    }
    int sx = static_cast<int>(selectedCell.x);
    int sy = static_cast<int>(selectedCell.y);
    if (sx < 0 || sx >= cols || sy < 0 || sy >= rows) {
        return;
    }
    BaseBox* a = boxes[sx][sy];
    if (!a) {
        return;
    }
    engine::Vec2 p = boardRoot->convertToNodeSpace(touch->getLocation());
    int dx = static_cast<int>(p.x - touchStart.x);
    int dy = static_cast<int>(p.y - touchStart.y);
    if (std::abs(dx) < 4 && std::abs(dy) < 4) {
        return;
    }
    // Ties go vertical.
    char direction = std::abs(dx) > std::abs(dy) ? (dx < 0 ? 'a' : 'd') : (dy > 0 ? 'w' : 's');
    BaseBox* b = getBox2ByDirection(a, direction);
    if (!b) {
        return;
    }
    swapTargetCell = engine::Vec2(static_cast<float>(b->x), static_cast<float>(b->y));
    if (std::abs(dx) > 5 || std::abs(dy) > 5) {
        pieceSelected = false;
        takeInput();
        stopTipTimer();
        a->stopAllActions();
        a->setScale(1.0f);
        a->setRotation(0);
        swapCenter(a, b);
    }
}

void GameKernel::onTouchesEnded(engine::Touch*, engine::Event*)
{
    selectedCell = kNoCell;
    swapTargetCell = kNoCell;
    toolOver();
}

BaseBox* GameKernel::getBox2ByDirection(BaseBox* piece, char direction)
{
    if (!piece) {
        return nullptr;
    }
    int x = piece->x;
    int y = piece->y;
    switch (direction) {
    case 'a': --x; break;
    case 'd': ++x; break;
    case 's': --y; break;
    case 'w': ++y; break;
    default: break;
    }
    if (x < 0 || x >= cols || y < 0 || y >= rows) {
        return nullptr;
    }
    if (!boxes[x][y] || cages[x][y] || bubbles[x][y]) {
        return nullptr;
    }
    return boxes[x][y];
}

void GameKernel::swapCenter(BaseBox* a, BaseBox* b)
{
    if (!a || !b) {
        return;
    }
    AudioUtils::playSound("music/swap.mp3");
    if (guideActive) {
        int step = guideStep >= 0 && guideStep < kGuideSteps ? guideStep : 0;
        bool inA = a->x >= 0 && a->x < kBoardCols && a->y >= 0 && a->y < kBoardRows;
        bool inB = b->x >= 0 && b->x < kBoardCols && b->y >= 0 && b->y < kBoardRows;
        if (!inA || !inB || guideValues[a->x][a->y][step] < 2 || guideValues[b->x][b->y][step] < 2) {
            // Not the swap this tutorial step asks for: the finger may try again.
            canTouch = true;
            pieceSelected = true;
            return;
        }
    }
    swapUnderWay = true;
    lastTouched.emplace_back(a);
    a->stopAllActions();
    b->stopAllActions();
    engine::Vec2 pa = getPoint(a->x, a->y);
    engine::Vec2 pb = getPoint(b->x, b->y);
    a->runAction(engine::EaseOut::create(swapMove(pb), 2.0f));
    engine::RefPtr<BaseBox> ra(a);
    engine::RefPtr<BaseBox> rb(b);
    b->runAction(engine::Sequence::create(engine::EaseOut::create(swapMove(pa), 2.0f),
                                          engine::CallFunc::create([this, ra, rb] { swapEnd(ra.get(), rb.get()); })));
    changeBoxWithBox(a, b);
    if (a->type >= BOX_FIRST_COLOR && a->type <= BOX_LAST_COLOR) {
        char name[32];
        std::snprintf(name, sizeof name, "box/yingzi%d.png", a->type);
        if (engine::Sprite* shadow = engine::Sprite::create(name)) {
            shadow->setPosition((pa.x + pb.x) / 2, (pa.y + pb.y) / 2);
            shadow->setOpacity(0);
            boardRoot->addChild(shadow, kSwapShadowZ);
            shadow->runAction(engine::Sequence::create(engine::FadeIn::create(0.2f), engine::DelayTime::create(0.2f),
                                                       engine::FadeOut::create(0.2f), engine::RemoveSelf::create()));
        }
    }
}

void GameKernel::changeBoxWithBox(BaseBox* a, BaseBox* b)
{
    if (!a || !b) {
        return;
    }
    std::swap(a->x, b->x);
    std::swap(a->y, b->y);
    boxes[a->x][a->y] = a;
    boxes[b->x][b->y] = b;
}

void GameKernel::swapEnd(BaseBox* a, BaseBox* b)
{
    swapUnderWay = false;
    if (guideActive && boardRoot->getChildByName("grade_clip")) {
        guideActive = false;
        boardRoot->removeChildByName("grade_clip");
        if (boardRoot->getChildByName("grade_hand")) {
            boardRoot->removeChildByName("grade_hand");
        }
    }
    // The opponent's raised piece is back among the others once its swap is played.
    if (isDuel && aiTurn) {
        a->setLocalZOrder(kPieceZ);
    }
    if (matchSuper(a, b)) {
        spendMove();
        // A negative delay: the combination runs its own passes.
        if (comboDelay >= 0) {
            runAction(engine::Sequence::create(engine::DelayTime::create(comboDelay), engine::CallFunc::create([this] {
                                                   comboDelay = 0;
                                                   doClear(true);
                                               })));
        }
        return;
    }
    if (matchItem(a->x, a->y, false) || matchItem(b->x, b->y, false)) {
        spendMove();
        a->runAction(engine::EaseIn::create(engine::ScaleTo::create(0.1f, 1.0f), 2.0f));
        matchItem(a->x, a->y, true);
        matchItem(b->x, b->y, true);
        markObstacle();
        AudioUtils::playClearSound(comboCount + 1);
        doClear(true);
        return;
    }
    // No match: both go back where they came from.
    engine::Vec2 pa = getPoint(a->x, a->y);
    engine::Vec2 pb = getPoint(b->x, b->y);
    changeBoxWithBox(a, b);
    startTipTimer();
    engine::RefPtr<BaseBox> ra(a);
    const InputHold turn = turnHold();
    // The opponent's turn never gives input back: an opponent's swap that
    // makes nothing hands the turn to the player instead.
    const bool opponent = isDuel && aiTurn;
    engine::ActionInterval* back = engine::EaseIn::create(swapMove(pb), 2.0f);
    const float length = back->getDuration();
    a->runAction(back);
    b->runAction(engine::EaseIn::create(swapMove(pa), 2.0f));
    runAction(engine::Sequence::create(engine::DelayTime::create(length),
                                       engine::CallFunc::create([this, ra, turn, opponent] {
                                           AudioUtils::playSound("music/changeFailed.mp3");
                                           ra->setLocalZOrder(kPieceZ);
                                           if (opponent) {
                                               opponentSwapFailed("it makes no match");
                                           } else {
                                               releaseInput(turn);
                                           }
                                       })));
}

void GameKernel::spendMove()
{
    --movesLeft;
    setMove(movesLeft);
    dyeDone = false;
    sugarBgDone = false;
    bubbleMachineDone = false;
    conveyorPending = true;
    if (grow) {
        spreadArmed = true;
    }
}
