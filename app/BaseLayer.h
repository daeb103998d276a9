#pragma once
// The modal base of the pop-ups: a dark full-screen shade and a touch
// listener that swallows every touch, so nothing under the pop-up can be
// tapped while its own buttons (drawn above the shade) still work.
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"

class BaseLayer : public engine::Layer {
public:
    PRALINOR_CREATE(BaseLayer)
    bool init() override;

    // Press feedback of buttons inside pop-ups; handlers call one for every
    // touch phase and act themselves on ENDED only.
    void TouchCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void TouchCallBack2(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
};
