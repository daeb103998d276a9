#pragma once
// Widgets: nodes that take touches by themselves.
//
// A widget takes a touch only while it and all its ancestors are visible and
// it is both enabled and touch-enabled; its opacity does not matter (an
// invisible-looking but visible widget still blocks what is under it). The hit
// area is the content rectangle. A widget that claims a touch swallows it
// (setSwallowTouches(false) lets it through to listeners below).
//
// Events of a claimed touch: BEGAN, MOVED while the finger moves, then ENDED
// when it is lifted inside the hit area or CANCELED when lifted outside (or
// when the system cancels the touch). The click listener runs after the touch
// listener on ENDED.
//
// Pictures, labels and other parts a widget draws itself ("renderers") are
// ordinary unnamed children at negative z, so the window draws them like any
// other node and children added by the game draw on top. removeAllChildren()
// keeps them; isRenderer() tells them apart.
#include "engine/scene/Node.h"

#include <functional>
#include <string>

namespace engine {
class EventListenerTouchOneByOne;
class Event;
class Touch;
class Sprite;
} // namespace engine

namespace engine::ui {

// Where a picture name points: a file of the asset pack or a sprite frame of a loaded atlas.
enum class TextureResType { LOCAL, PLIST };

class Widget : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    using TextureResType = ui::TextureResType;
    using TouchCallback = std::function<void(Ref*, TouchEventType)>;
    using ClickCallback = std::function<void(Ref*)>;

    static Widget* create();
    bool init() override;
    ~Widget() override;
    const char* getKind() const override { return "Widget"; }

    // Registers (true) or removes (false) the widget's touch listener.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    // A disabled widget takes no touches and shows its disabled look.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    // Bright is the normal look; not bright is the disabled look.
    void setBright(bool bright);
    bool isBright() const { return m_bright; }
    // Held down by a touch that is inside the hit area.
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    void addTouchEventListener(TouchCallback callback) { m_touchCallback = std::move(callback); }
    void addClickEventListener(ClickCallback callback) { m_clickCallback = std::move(callback); }

    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return m_swallow; }

    // Whether a point in world space lies on the content rectangle.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // Whether the widget would claim a touch now, wherever it lands: visible
    // up to the root, enabled and touch-enabled.
    bool isTakingTouches() const;

    const Vec2& getTouchBeganPosition() const { return m_touchBegan; }
    const Vec2& getTouchMovePosition() const { return m_touchMoved; }
    const Vec2& getTouchEndPosition() const { return m_touchEnded; }

    // Keeps the renderers (see the top of this file).
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // For tests and tools: the listener while touch is enabled.
    EventListenerTouchOneByOne* getTouchListener() const { return m_listener; }

protected:
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // Called when the look should change (pressed, normal, disabled).
    virtual void onLookChanged() {}

    // Adds a part the widget draws itself: a child kept by removeAllChildren.
    void addRenderer(Node* renderer, int z);

public:
    bool isRenderer(const Node* node) const;

protected:
    void fire(TouchEventType type);

    bool m_touchEnabled = false;
    bool m_enabled = true;
    bool m_bright = true;
    bool m_highlighted = false;
    bool m_swallow = true;

private:
    EventListenerTouchOneByOne* m_listener = nullptr;
    TouchCallback m_touchCallback;
    ClickCallback m_clickCallback;
    Vec2 m_touchBegan;
    Vec2 m_touchMoved;
    Vec2 m_touchEnded;
    std::vector<RefPtr<Node>> m_renderers;
};

// Loads a picture into a sprite; a picture that cannot be found leaves the
// sprite empty, logs and returns false.
bool loadPicture(Sprite* sprite, const std::string& name, TextureResType type, const char* who);

} // namespace engine::ui
