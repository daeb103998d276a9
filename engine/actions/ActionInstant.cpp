/*
 * Runs one deed or callback at a single point in time. The factories fill either m_deed or m_call,
 * and the named ones supply a deed. step guards against a second run with m_done and then calls
 * update, which does the work and does not look at m_done itself.
 */
#include "engine/actions/ActionInstant.h"

#include "engine/actions/FrameRemainder.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {

// A lambda that takes a Node* picks this overload, since it cannot be called without arguments.
ActionInstant* ActionInstant::create(Deed deed)
{
    return createWithInit<ActionInstant>(std::move(deed), std::function<void()>());
}

ActionInstant* ActionInstant::create(std::function<void()> call)
{
    return createWithInit<ActionInstant>(Deed(), std::move(call));
}

bool ActionInstant::init(Deed deed, std::function<void()> call)
{
    m_deed = std::move(deed);
    m_call = std::move(call);
    return true;
}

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
    // Set before the call, so a step made from inside the callback returns at once.
    m_done = true;
    // With dt 0.016, an unpaused action that the callback adds to the updating manager is stepped
    // by 0.016 in the same update.
    FrameRemainderScope remainder(dt); // it happens at the start of its step: the whole step is left
    update(1);
}

void ActionInstant::update(float)
{
    // A callback runs even without a target; a deed needs one, and stop clears it.
    if (m_call) {
        m_call();
    } else if (m_deed && m_target) {
        m_deed(m_target);
    }
}

ActionInstant* RemoveSelf::create(bool cleanup)
{
    return ActionInstant::create([cleanup](Node* n) { n->removeFromParentAndCleanup(cleanup); });
}

ActionInstant* Show::create()
{
    return ActionInstant::create([](Node* n) { n->setVisible(true); });
}

ActionInstant* Hide::create()
{
    return ActionInstant::create([](Node* n) { n->setVisible(false); });
}

ActionInstant* ToggleVisibility::create()
{
    return ActionInstant::create([](Node* n) { n->setVisible(!n->isVisible()); });
}

ActionInstant* Place::create(const Vec2& position)
{
    return ActionInstant::create([position](Node* n) { n->setPosition(position); });
}

ActionInstant* FlipX::create(bool flipped)
{
    return ActionInstant::create([flipped](Node* n) {
        if (auto* s = dynamic_cast<Sprite*>(n)) {
            s->setFlippedX(flipped);
        }
    });
}

ActionInstant* FlipY::create(bool flipped)
{
    return ActionInstant::create([flipped](Node* n) {
        if (auto* s = dynamic_cast<Sprite*>(n)) {
            s->setFlippedY(flipped);
        }
    });
}

} // namespace engine
