#pragma once
#include "engine/actions/ActionInterval.h"

namespace engine {

// Toggles visibility `blinks` times; the node's visibility comes back when it stops.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int blinks);
    bool init(float duration, int blinks);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    int m_blinks = 1;
    bool m_originalVisible = true;
    bool m_restore = false;
};

} // namespace engine
