/*
 * Puts up the shade and touch barrier of a pop-up and gives its buttons two styles of press
 * feedback. init builds the barrier once; after that the two callbacks work only on the sender
 * they are handed and keep no state in the layer. Both set absolute scales and end at scale 1 and
 * white, so they suit buttons that rest that way.
 */
#include "app/BaseLayer.h"

#include "app/AudioUtils.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/LayerColor.h"

using engine::ui::Widget;

namespace {
constexpr engine::Color3B kPressTint{250, 250, 255};
}

bool BaseLayer::init()
{
    if (!Layer::init()) {
        return false;
    }
    // Black at alpha 160 of 255 hides roughly 63 percent of the screen below.
    addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 160)));

    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Returning true claims the touch wherever it lands; an unclaimed touch would not be
    // swallowed.
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    // Lifting the finger on the shade does nothing, so a tap beside the buttons does not close the
    // pop-up.
    listener->onTouchEnded = [](engine::Touch*, engine::Event*) {};
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

// The animated style: a press bounces through 0.8, 0.9 and 0.8 in 0.3 s and then stays small until
// the touch ends or is cancelled.
void BaseLayer::TouchCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) {
        return;
    }
    switch (type) {
    case Widget::TouchEventType::BEGAN:
        node->setColor(kPressTint);
        // Stops a bounce left from an earlier press, so two sequences never pull at the scale
        // together. This also ends other actions running on the node.
        node->stopAllActions();
        node->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 0.8f), engine::ScaleTo::create(0.1f, 0.9f),
                                                 engine::ScaleTo::create(0.1f, 0.8f)));
        break;
    case Widget::TouchEventType::ENDED:
        AudioUtils::playClickSound();
        // A tap can be shorter than the 0.3 s bounce, which would go on and shrink the button
        // again after the scale is put back to 1.
        node->stopAllActions();
        node->setScale(1);
        node->setColor(engine::Color3B::WHITE);
        break;
    case Widget::TouchEventType::CANCELED:
        node->stopAllActions();
        node->setScale(1);
        node->setColor(engine::Color3B::WHITE);
        // A cancelled press makes no click; the button dips to 0.85 and is back at exactly 1 after
        // 0.2 s.
        node->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 0.85f), engine::ScaleTo::create(0.1f, 1.0f)));
        break;
    case Widget::TouchEventType::MOVED:
        break;
    }
}

// The plain style sets the scale directly and starts or stops no actions, so an animation already
// running on the button carries on.
void BaseLayer::TouchCallBack2(engine::Ref* sender, Widget::TouchEventType type)
{
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) {
        return;
    }
    switch (type) {
    case Widget::TouchEventType::BEGAN:
        node->setColor(kPressTint);
        node->setScale(1.08f);
        break;
    case Widget::TouchEventType::ENDED:
        AudioUtils::playClickSound();
        node->setScale(1);
        node->setColor(engine::Color3B::WHITE);
        break;
    case Widget::TouchEventType::CANCELED:
        node->setScale(1);
        node->setColor(engine::Color3B::WHITE);
        break;
    case Widget::TouchEventType::MOVED:
        break;
    }
}
