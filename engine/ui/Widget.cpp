/*
 * Turns touches from the event dispatcher into a pressed look and callbacks for a scene node.
 * Enabling touch registers a listener whose four handlers lead back into the widget; a claimed
 * touch updates the highlight, which reports through onLookChanged(), and fire() then runs the
 * stored callbacks. Parts added through addRenderer() are both children and entries of
 * m_renderers, and that list is what spares them when children are cleared. A free helper fills a
 * sprite from a file or an atlas frame.
 */
#include "engine/ui/Widget.h"

#include "engine/scene/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Sprite.h"
#include "engine/readers/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/input/Touch.h"
#include "platform/Log.h"

#include <algorithm>

namespace engine::ui {

Widget* Widget::create()
{
    return createWithInit<Widget>();
}

bool Widget::init()
{
    if (!Node::init()) {
        return false;
    }
    // Fading or tinting a widget fades or tints its pictures and text with it.
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

Widget::~Widget()
{
    // The listener's lambdas capture a bare this, so it has to leave the dispatcher before the
    // widget is gone. The release pairs with the retain in setTouchEnabled().
    if (m_listener) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(m_listener);
        m_listener->release();
        m_listener = nullptr;
    }
}

void Widget::setTouchEnabled(bool enabled)
{
    if (enabled == m_touchEnabled) {
        return;
    }
    m_touchEnabled = enabled;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (m_listener) {
        dispatcher->removeEventListener(m_listener);
        m_listener->release();
        m_listener = nullptr;
    }
    if (!enabled) {
        // Touch may be switched off in the middle of a press, and with the listener gone no end
        // event would clear the highlight.
        m_highlighted = false;
        onLookChanged();
        return;
    }
    m_listener = EventListenerTouchOneByOne::create();
    // m_listener is a plain pointer, so this retain is the widget's own reference.
    m_listener->retain();
    // setSwallowTouches() may have been called while there was no listener; m_swallow kept the
    // choice until now.
    m_listener->setSwallowTouches(m_swallow);
    m_listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    m_listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    m_listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    m_listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    dispatcher->addEventListenerWithSceneGraphPriority(m_listener, this);
}

void Widget::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled) {
        // Written directly instead of through setHighlighted(), because setBright() below reports
        // the change anyway: the look is refreshed once, with both flags already set.
        m_highlighted = false;
    }
    setBright(enabled);
}

void Widget::setBright(bool bright)
{
    m_bright = bright;
    onLookChanged();
}

void Widget::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted) {
        return;
    }
    m_highlighted = highlighted;
    onLookChanged();
}

void Widget::setSwallowTouches(bool swallow)
{
    m_swallow = swallow;
    if (m_listener) {
        m_listener->setSwallowTouches(swallow);
    }
}

bool Widget::hitTest(const Vec2& worldPoint) const
{
    // In node space the content rectangle starts at zero whatever the anchor, and the conversion
    // accounts for the position and scale of the widget and its ancestors.
    Vec2 p = convertToNodeSpace(worldPoint);
    return Rect(Vec2::ZERO, m_contentSize).containsPoint(p);
}

bool Widget::isTakingTouches() const
{
    if (!m_enabled || !m_touchEnabled) {
        return false;
    }
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    return true;
}

void Widget::fire(TouchEventType type)
{
    // A callback may drop the last outside reference to this widget; this one keeps the members
    // read below valid until the end.
    RefPtr<Widget> keep(this);
    if (m_touchCallback) {
        // A copy: the callback may replace itself.
        TouchCallback cb = m_touchCallback;
        cb(this, type);
    }
    // Read after the touch callback has run, so a click callback set or cleared there already
    // counts for this same event.
    if (type == TouchEventType::ENDED && m_clickCallback) {
        ClickCallback cb = m_clickCallback;
        cb(this);
    }
}

bool Widget::onTouchBegan(Touch* touch, Event*)
{
    if (!isTakingTouches() || !hitTest(touch->getLocation())) {
        return false;
    }
    m_touchBegan = touch->getLocation();
    setHighlighted(true);
    fire(TouchEventType::BEGAN);
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*)
{
    m_touchMoved = touch->getLocation();
    // Sliding off the widget drops the pressed look but not the touch: MOVED still fires, and
    // sliding back on highlights it again.
    setHighlighted(hitTest(m_touchMoved));
    fire(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch, Event*)
{
    m_touchEnded = touch->getLocation();
    // Tested before the highlight is cleared, so a subclass that resizes itself in onLookChanged()
    // cannot change the outcome.
    bool inside = hitTest(m_touchEnded);
    setHighlighted(false);
    fire(inside ? TouchEventType::ENDED : TouchEventType::CANCELED);
}

void Widget::onTouchCancelled(Touch* touch, Event*)
{
    m_touchEnded = touch->getLocation();
    setHighlighted(false);
    fire(TouchEventType::CANCELED);
}

void Widget::addRenderer(Node* renderer, int z)
{
    if (!renderer) {
        return;
    }
    // The list holds its own reference, so a renderer's address cannot be reused by another node
    // while isRenderer() compares against it.
    m_renderers.emplace_back(renderer);
    addChild(renderer, z);
}

bool Widget::isRenderer(const Node* node) const
{
    return std::any_of(m_renderers.begin(), m_renderers.end(), [&](const RefPtr<Node>& r) { return r.get() == node; });
}

void Widget::removeAllChildrenWithCleanup(bool cleanup)
{
    // Collected first, because removeChild() changes the very list the loop walks.
    std::vector<Node*> gone;
    for (Node* c : getChildren()) {
        if (!isRenderer(c)) {
            gone.push_back(c);
        }
    }
    for (Node* c : gone) {
        removeChild(c, cleanup);
    }
}

bool loadPicture(Sprite* sprite, const std::string& name, TextureResType type, const char* who)
{
    if (!sprite) {
        return false;
    }
    if (name.empty()) {
        // An empty name is a request for no picture: the sprite is cleared without a log line,
        // though the result is still false.
        sprite->setTexture(static_cast<Texture2D*>(nullptr));
        return false;
    }
    if (type == TextureResType::PLIST) {
        SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
        if (frame) {
            sprite->setSpriteFrame(frame);
            return true;
        }
        platform::log("%s: no sprite frame named '%s'", who, name.c_str());
    } else {
        Texture2D* texture = TextureCache::getInstance().addImage(name);
        if (texture) {
            sprite->setTexture(texture);
            return true;
        }
        platform::log("%s: cannot load picture '%s'", who, name.c_str());
    }
    // Both kinds of failure end here, so a sprite that is reused does not go on showing its
    // previous picture.
    sprite->setTexture(static_cast<Texture2D*>(nullptr));
    return false;
}

} // namespace engine::ui
