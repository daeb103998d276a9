#pragma once
// A pop-up's layout nodes (looked up with `layoutNode`), and the way out of
// a pop-up whose layout lacks its close button.
#include "app/LayoutNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/ui/Layout.h"
#include "platform/Log.h"

#include <functional>
#include <string>

// Above the base's dark shade (z 0, added first); the panel is lifted above it.
constexpr int kShadeCloseZ = 0;
constexpr int kPanelOverShadeZ = 1;

// A pop-up whose layout lacks its close button would trap the player under
// its touch-swallowing shade: a tap anywhere outside its panel closes it then.
inline void closeOnShade(engine::Node* popup, engine::Node* panel, const char* who, std::function<void()> close)
{
    platform::log("%s: no close button, a tap on the shade closes it", who);
    auto* shade = engine::ui::Layout::create();
    shade->setContentSize(engine::Director::getInstance()->getVisibleSize());
    shade->setTouchEnabled(true);
    shade->setName("shade_close");
    shade->addTouchEventListener([close = std::move(close)](engine::Ref*, engine::ui::Widget::TouchEventType t) {
        if (t == engine::ui::Widget::TouchEventType::ENDED) {
            close();
        }
    });
    popup->addChild(shade, kShadeCloseZ);
    if (panel && panel->getLocalZOrder() < kPanelOverShadeZ) {
        panel->setLocalZOrder(kPanelOverShadeZ);
    }
}
