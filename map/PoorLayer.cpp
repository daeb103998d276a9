/*
 * Shows one picture in the middle of the screen with a close button on it, and removes itself when
 * that button is released. The button is a child of the picture, so both move together in the
 * pop-in and pop-out. m_closed lets the first release through and blocks later ones.
 */
#include "map/PoorLayer.h"

#include "app/MyUtils.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "platform/Log.h"

using engine::ui::Widget;

namespace {

// Where the close button sits on the notice's picture.
const engine::Vec2 kClosePosition(595, 540);
// The pop-out's pause before the notice goes.
constexpr float kHideDelay = 0.1f;

} // namespace

bool PoorLayer::init()
{
    if (!BaseLayer::init()) {
        return false;
    }
    initUi();
    return true;
}

void PoorLayer::initUi()
{
    const engine::Size win = engine::Director::getInstance()->getVisibleSize();
    notice = engine::Sprite::create(kPicture);
    if (!notice) {
        platform::log("PoorLayer: no picture %s, the notice shows only its close button", kPicture);
        notice = engine::Sprite::create();
        // An empty sprite has no size of its own. At twice the button's position, 1190 by 1080,
        // the button lands in its middle and so at the centre of the screen.
        notice->setContentSize(engine::Size(kClosePosition.x * 2, kClosePosition.y * 2));
    }
    notice->setPosition(win.width / 2, win.height / 2);
    addChild(notice);
    MyUtils::popLayer(notice);

    closeButton = engine::ui::Button::create(kCloseButton);
    if (!closeButton) {
        platform::log("PoorLayer: no picture %s for the close button", kCloseButton);
        closeButton = engine::ui::Button::create();
        // Gives a button without a picture an area that can be touched; otherwise the notice could
        // not be closed.
        closeButton->setContentSize(engine::Size(80, 80));
    }
    closeButton->setPosition(kClosePosition);
    notice->addChild(closeButton);
    closeButton->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType type) {
        TouchCallBack(sender, type);
        if (type != Widget::TouchEventType::ENDED || m_closed) {
            return;
        }
        // Acts once: a second tap during the pop-out does nothing.
        m_closed = true;
        closeButton->setTouchEnabled(false);
        // The layer is removed at the end of the sequence, since removing it earlier would cut the
        // pop-out short.
        notice->runAction(engine::Sequence::create(MyUtils::hideLayer(kHideDelay),
                                                   engine::CallFunc::create([this] { removeFromParent(); })));
    });
}
