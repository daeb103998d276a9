#include "engine/actions/ActionInstant.h"

#include "engine/actions/FrameRemainder.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {

void ActionInstant::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    m_done = false;
}

void ActionInstant::step(float dt)
{
    if (m_done) {
        return;
    }
    m_done = true;
    FrameRemainderScope remainder(dt); // it happens at the start of its step: the whole step is left
    update(1);
}

CallFunc* CallFunc::create(std::function<void()> fn)
{
    return createWithInit<CallFunc>(std::move(fn));
}

bool CallFunc::init(std::function<void()> fn)
{
    m_fn = std::move(fn);
    return true;
}

void CallFunc::update(float)
{
    if (m_fn) {
        m_fn();
    }
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn)
{
    return createWithInit<CallFuncN>(std::move(fn));
}

bool CallFuncN::init(std::function<void(Node*)> fn)
{
    m_fn = std::move(fn);
    return true;
}

void CallFuncN::update(float)
{
    if (m_fn && m_target) {
        m_fn(m_target);
    }
}

RemoveSelf* RemoveSelf::create(bool cleanup)
{
    return createWithInit<RemoveSelf>(cleanup);
}

void RemoveSelf::update(float)
{
    if (m_target) {
        m_target->removeFromParentAndCleanup(m_cleanup);
    }
}

Show* Show::create()
{
    return createWithInit<Show>();
}

void Show::update(float)
{
    if (m_target) {
        m_target->setVisible(true);
    }
}

Hide* Hide::create()
{
    return createWithInit<Hide>();
}

void Hide::update(float)
{
    if (m_target) {
        m_target->setVisible(false);
    }
}

ToggleVisibility* ToggleVisibility::create()
{
    return createWithInit<ToggleVisibility>();
}

void ToggleVisibility::update(float)
{
    if (m_target) {
        m_target->setVisible(!m_target->isVisible());
    }
}

Place* Place::create(const Vec2& position)
{
    return createWithInit<Place>(position);
}

void Place::update(float)
{
    if (m_target) {
        m_target->setPosition(m_position);
    }
}

FlipX* FlipX::create(bool flipped)
{
    return createWithInit<FlipX>(flipped);
}

void FlipX::update(float)
{
    if (auto* s = dynamic_cast<Sprite*>(m_target)) {
        s->setFlippedX(m_flipped);
    }
}

FlipY* FlipY::create(bool flipped)
{
    return createWithInit<FlipY>(flipped);
}

void FlipY::update(float)
{
    if (auto* s = dynamic_cast<Sprite*>(m_target)) {
        s->setFlippedY(m_flipped);
    }
}

} // namespace engine
