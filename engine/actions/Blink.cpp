/*
 * Switches a node's visibility on and off over the action's time and puts the starting value back
 * on stop.
 */
#include "engine/actions/Blink.h"

#include "engine/scene/Node.h"
#include "platform/Log.h"

#include <cmath>

namespace engine {

Blink* Blink::create(float duration, int blinks)
{
    return createWithInit<Blink>(duration, blinks);
}

bool Blink::init(float duration, int blinks)
{
    if (blinks < 1) {
        platform::log("Blink: %d blinks, using 1", blinks);
        blinks = 1;
    }
    m_blinks = blinks;
    return initWithDuration(duration);
}

void Blink::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_originalVisible = target->isVisible();
    m_restore = true;
}

// m_restore lets only the first stop() after a start write the visibility.
void Blink::stop()
{
    if (m_restore && m_target) {
        m_target->setVisible(m_originalVisible);
    }
    m_restore = false;
    ActionInterval::stop();
}

void Blink::update(float t)
{
    if (!m_target) {
        return;
    }
    float slice = 1.0f / static_cast<float>(m_blinks);
    // With 2 blinks a slice is 0.5: t = 0.2 hides the node, t = 0.3 shows it.
    float m = std::fmod(t, slice);
    m_target->setVisible(m > slice / 2);
}

} // namespace engine
