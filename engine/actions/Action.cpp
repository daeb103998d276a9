/*
 * Keeps the action's target; stopping clears it but leaves the original target, by which
 * ActionManager::removeAction looks first.
 */
#include "engine/actions/Action.h"

namespace engine {

void Action::startWithTarget(Node* target)
{
    m_target = target;
    m_originalTarget = target;
}

void Action::stop()
{
    m_target = nullptr;
}

} // namespace engine
