/*
 * Drives actions that last some time. Each step adds dt to the elapsed seconds, turns them into a
 * fraction of the duration and passes that to updateAt; the last step passes exactly 1. Starting
 * again resets the clock.
 */
#include "engine/actions/ActionInterval.h"

#include "engine/actions/FrameRemainder.h"
#include "platform/Log.h"

#include <algorithm>

namespace engine {

bool ActionInterval::initWithDuration(float duration)
{
    if (!(duration >= 0)) {
        platform::log("action: duration %g is not valid, using 0", static_cast<double>(duration));
        duration = 0;
    }
    m_duration = duration;
    return true;
}

void ActionInterval::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    m_elapsed = 0;
    m_done = false;
}

void ActionInterval::step(float dt)
{
    if (m_done) {
        return;
    }
    m_elapsed += dt;
    const double d = m_duration;
    const bool finished = m_elapsed >= d - kActionTimeTolerance;
    // With duration 0 a step of dt >= 0 is already finished, so the division is not reached.
    const double t = finished ? 1.0 : std::max(0.0, m_elapsed / d);
    // The overshoot past our end is what the frame has left after it.
    FrameRemainderScope remainder(finished ? m_elapsed - d : 0.0);
    updateAt(t);
    if (finished) {
        m_done = true;
    }
}

DelayTime* DelayTime::create(float duration)
{
    return createWithInit<DelayTime>(duration);
}

} // namespace engine
