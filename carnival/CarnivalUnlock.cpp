/*
 * Shows a card with a close button and removes the whole layer when that button is tapped. init
 * builds the card once the base layer is up, and a missing card picture does not make it fail: an
 * empty node takes its place, so the button still has a parent.
 */
#include "carnival/CarnivalUnlock.h"

#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "platform/Log.h"

using engine::ui::Widget;

namespace {

constexpr const char* kCard = "jiannianhua/bg12.png";
constexpr const char* kClose = "jiannianhua/closeButton.png";
constexpr float kCardLift = 50;
constexpr float kDesignWidth = 720;

} // namespace

bool CarnivalUnlock::init()
{
    if (!BaseLayer::init()) {
        return false;
    }
    initUi();
    return true;
}

void CarnivalUnlock::initUi()
{
    const engine::Size win = engine::Director::getInstance()->getVisibleSize();
    engine::Sprite* card = engine::Sprite::create(kCard);
    if (!card) {
        platform::log("CarnivalUnlock: missing picture %s, an empty card stands in", kCard);
        card = engine::Sprite::create();
    }
    card->setPosition(win.width / 2, win.height / 2 + kCardLift);
    // At 540 wide the scale is 0.75. The button is the card's child and shrinks with it.
    if (win.width < kDesignWidth) {
        card->setScale(win.width / kDesignWidth);
    }
    addChild(card);

    closeButton = engine::ui::Button::create(kClose);
    const engine::Size size = card->getContentSize();
    // Fractions of the card's unscaled size: on a card of 640 by 400 the button sits at (560,
    // 250).
    closeButton->setPosition(size.width * 7 / 8, size.height * 5 / 8);
    card->addChild(closeButton);
    closeButton->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) {
        TouchCallBack(s, t);
        if (t == Widget::TouchEventType::ENDED) {
            // Comes before the removal, which may destroy this layer and the button with it; no
            // member may be used after that.
            closeButton->setTouchEnabled(false);
            removeFromParent();
        }
    });
}
