#pragma once
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace engine {

// One finger. Locations are design points, origin at the bottom left.
class Touch : public Ref {
public:
    static Touch* create(int id, Vec2 location)
    {
        auto* t = new Touch();
        t->m_id = id;
        t->m_start = t->m_prev = t->m_location = location;
        t->autorelease();
        return t;
    }
    int getID() const { return m_id; }
    Vec2 getLocation() const { return m_location; }
    Vec2 getPreviousLocation() const { return m_prev; }
    Vec2 getStartLocation() const { return m_start; }
    Vec2 getDelta() const { return m_location - m_prev; }
    void moveTo(Vec2 location)
    {
        m_prev = m_location;
        m_location = location;
    }

private:
    int m_id = 0;
    Vec2 m_location;
    Vec2 m_prev;
    Vec2 m_start;
};

// The phases of one finger's touch, in the order they come.
enum class TouchPhase { BEGAN, MOVED, ENDED, CANCELLED };

class Event {
public:
    enum class Type { TOUCH, KEYBOARD, CUSTOM };
    explicit Event(Type t) : m_type(t) {}
    Type getType() const { return m_type; }
    void stopPropagation() { m_stopped = true; }
    bool isStopped() const { return m_stopped; }

private:
    Type m_type;
    bool m_stopped = false;
};

// Key codes as the phone's engine numbers them; the back key is 6.
enum class KeyCode : int {
    KEY_NONE = 0,
    KEY_PAUSE = 1,
    KEY_SCROLL_LOCK = 2,
    KEY_PRINT = 3,
    KEY_SYSREQ = 4,
    KEY_BREAK = 5,
    KEY_ESCAPE = 6,
    KEY_BACK = 6,
    KEY_BACKSPACE = 7,
    KEY_TAB = 8,
    KEY_RETURN = 35,
    KEY_SPACE = 59,
    KEY_MENU = 15,
};

} // namespace engine
