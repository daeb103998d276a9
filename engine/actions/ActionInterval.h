#pragma once
// Actions that take time: elapsed seconds are kept in double precision, and an
// action is done once elapsed >= duration - kActionTimeTolerance, so
// DelayTime(1) stepped at 1/48 s ends in exactly the 48th frame. A duration of
// 0 completes in the first step.
#include "engine/actions/Action.h"

namespace engine {

// Frame deltas that do not add up exactly in floating point still end an
// action on the right frame.
constexpr double kActionTimeTolerance = 1e-6;

class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return m_done; }
    void step(float dt) override;
    void update(float t) override { (void)t; }
    double getElapsed() const { return m_elapsed; }

protected:
    // A negative or NaN duration is logged and taken as 0.
    bool initWithDuration(float duration);

    double m_elapsed = 0;
    bool m_done = false;
};

// Waits.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    bool init(float duration) { return initWithDuration(duration); }
};

} // namespace engine
