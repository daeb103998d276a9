/*
 * Looks up the percentage interface by dynamic cast, so a progress tween on another node stays
 * idle.
 */
#include "engine/actions/Tweens.h"

#include "platform/Log.h"

namespace engine {

PercentageTarget* property::Percentage::bind(Node* target)
{
    auto* p = dynamic_cast<PercentageTarget*>(target);
    if (!p) {
        platform::log("ProgressTo: a %s has no percentage, nothing to do", target->getKind());
    }
    return p;
}

} // namespace engine
