#pragma once
// A player who gives up when the moves run out: an out-of-moves offer that
// has come to rest has its close button tapped, so a lost level goes on to
// its end. Uses no test framework.
#include "board/GameKernel.h"
#include "engine/scene/Director.h"
#include "engine/ui/Widget.h"

// Taps the close button of the offer on `k`, if one is up and at rest
// (stepping two frames); true when it did.
inline bool declineOffer(GameKernel* k)
{
    for (const char* name : {"fuhuo", "fuhuo2"}) {
        engine::Node* root = k->getChildByName(name);
        engine::Node* bg = root ? root->getChildByName("bg") : nullptr;
        auto* close = dynamic_cast<engine::ui::Widget*>(bg ? bg->getChildByName("btnClose") : nullptr);
        if (!close || !close->isTouchEnabled() || root->getNumberOfRunningActions() > 0 ||
            bg->getNumberOfRunningActions() > 0) {
            continue;
        }
        const engine::Size s = close->getContentSize();
        const engine::Vec2 at = close->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
        engine::Director* d = engine::Director::getInstance();
        d->queueTouchBegan(7, at);
        d->stepFrame();
        d->queueTouchEnded(7, at);
        d->stepFrame();
        return true;
    }
    return false;
}
