#pragma once
// The instant action: one deed done to the node at one point in time. Stepped
// alone it happens at the start of its step, so the whole step is the frame
// remainder; inside a composite it happens at the point its turn comes.
//
// The named instant actions are factories of it.
#include "engine/actions/Action.h"
#include "engine/scene/Types.h"

#include <functional>

namespace engine {

class ActionInstant : public FiniteTimeAction {
public:
    // The deed gets the node the action runs on; it is not done once the action is stopped.
    using Deed = std::function<void(Node*)>;
    static ActionInstant* create(Deed deed);
    // A plain callback.
    static ActionInstant* create(std::function<void()> call);
    bool init(Deed deed, std::function<void()> call);

    void startWithTarget(Node* target) override;
    bool isDone() const override { return m_done; }
    void step(float dt) override;
    void update(float t) override;

private:
    Deed m_deed;
    std::function<void()> m_call;
    bool m_done = false;
};

// Calls back; CallFuncN's callback gets the node.
using CallFunc = ActionInstant;
using CallFuncN = ActionInstant;

// Removes the node from its parent (with cleanup by default: its actions and timers stop).
struct RemoveSelf {
    static ActionInstant* create(bool cleanup = true);
};
struct Show {
    static ActionInstant* create();
};
struct Hide {
    static ActionInstant* create();
};
struct ToggleVisibility {
    static ActionInstant* create();
};
struct Place {
    static ActionInstant* create(const Vec2& position);
};
// Flip a Sprite (other targets: ignored).
struct FlipX {
    static ActionInstant* create(bool flipped);
};
struct FlipY {
    static ActionInstant* create(bool flipped);
};

} // namespace engine
