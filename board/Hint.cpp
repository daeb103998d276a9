// The idle hint: every 6 s while the board waits for a touch, the two pieces
// of a good move wobble. A strong or special move is shown before a plain one.
#include "board/BaseBox.h"
#include "board/GameKernel.h"

#include "engine/actions/ActionEase.h"
#include "engine/actions/Actions.h"

namespace {

// Tag of the wobble on a hinted piece.
constexpr int kTipActionTag = 4102;
constexpr float kTipInterval = 6.0f;

} // namespace

void GameKernel::startTipTimer()
{
    // Scheduled again while it runs, the timer keeps its phase.
    schedule(&GameKernel::showTip, kTipInterval);
}

void GameKernel::stopTipTimer()
{
    unschedule(&GameKernel::showTip);
}

void GameKernel::showTip(float)
{
    // Off while input is off; the timer keeps running.
    if (!canTouch) {
        return;
    }
    if (!checkTip(false, 1)) {
        return;
    }
    if (!checkTip(true, 2)) {
        checkTip(true, 1);
    }
}

void GameKernel::showTipAction(BaseBox* a, BaseBox* b)
{
    if (!canTouch || !a || !b) {
        return;
    }
    stopTipAction();
    BaseBox* pair[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        BaseBox* p = pair[i];
        if (onBoard(p->x, p->y)) {
            tipMarks[p->x][p->y] = 0;
        }
        auto* swing = engine::Sequence::create(engine::RotateTo::create(0.15f, -12), engine::RotateTo::create(0.3f, 12),
                                               engine::RotateTo::create(0.15f, 0), engine::DelayTime::create(0.1f));
        auto* wobble = engine::EaseIn::create(engine::Repeat::create(swing, 2), 1.5f);
        wobble->setTag(kTipActionTag);
        p->runAction(wobble);
        tipPieces[i] = p;
    }
}

void GameKernel::stopTipAction()
{
    for (engine::RefPtr<engine::Node>& p : tipPieces) {
        if (p) {
            p->stopActionByTag(kTipActionTag);
            p->setRotation(0);
            p.reset();
        }
    }
}
