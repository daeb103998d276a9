#pragma once
// Instant actions: callbacks, show and hide, place, flips, removal. Stepped
// alone one happens at the start of its step, so the whole step is the frame
// remainder; inside a composite it happens at the point its turn comes.
#include "engine/actions/Action.h"
#include "engine/scene/Types.h"

#include <functional>

namespace engine {

class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return m_done; }
    void step(float dt) override;

protected:
    bool m_done = false;
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    bool init(std::function<void()> fn);
    void update(float t) override;

protected:
    std::function<void()> m_fn;
};

// The callback gets the node the action runs on.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> fn);
    bool init(std::function<void(Node*)> fn);
    void update(float t) override;

protected:
    std::function<void(Node*)> m_fn;
};

// Removes the node from its parent (with cleanup by default: its actions and timers stop).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    bool init(bool cleanup) { m_cleanup = cleanup; return true; }
    void update(float t) override;

protected:
    bool m_cleanup = true;
};

class Show : public ActionInstant {
public:
    static Show* create();
    bool init() { return true; }
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    bool init() { return true; }
    void update(float t) override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    bool init() { return true; }
    void update(float t) override;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    bool init(const Vec2& position) { m_position = position; return true; }
    void update(float t) override;

protected:
    Vec2 m_position;
};

// Flips a Sprite horizontally (other targets: ignored).
class FlipX : public ActionInstant {
public:
    static FlipX* create(bool flipped);
    bool init(bool flipped) { m_flipped = flipped; return true; }
    void update(float t) override;

protected:
    bool m_flipped = false;
};

class FlipY : public ActionInstant {
public:
    static FlipY* create(bool flipped);
    bool init(bool flipped) { m_flipped = flipped; return true; }
    void update(float t) override;

protected:
    bool m_flipped = false;
};

} // namespace engine
