#pragma once
// Base classes of actions. The library of concrete actions (moves, tweens,
// instant actions, composites, eases) is gathered in engine/actions/Actions.h.
//
// An action's destructor never touches its target: a node destroyed with
// actions queued on it lets go of them without stopping them.
#include "engine/scene/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    virtual void startWithTarget(Node* target);
    // Called when the action ends or is removed. The base forgets the target.
    virtual void stop();
    virtual bool isDone() const { return true; }
    // dt in seconds since the last step.
    virtual void step(float dt) = 0;
    // t in [0, 1].
    virtual void update(float t) { (void)t; }

    Node* getTarget() const { return m_target; }
    Node* getOriginalTarget() const { return m_originalTarget; }
    void setTarget(Node* target) { m_target = target; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    Node* m_target = nullptr;
    Node* m_originalTarget = nullptr;
    int m_tag = INVALID_TAG;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return m_duration; }
    void setDuration(float d) { m_duration = d; }
    // update(t) in double precision: composites and eases call this, so long
    // sequences keep exact sub-action boundaries. Leaf actions override update().
    virtual void updateAt(double t) { update(static_cast<float>(t)); }

protected:
    float m_duration = 0;
};

} // namespace engine
