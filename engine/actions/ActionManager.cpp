#include "engine/actions/ActionManager.h"

#include "engine/scene/Node.h"

#include <algorithm>

namespace engine {
namespace {
float g_carry = -1; // < 0: not inside an action step
}

float currentActionCarry()
{
    return g_carry < 0 ? 0 : g_carry;
}

void setCurrentActionCarry(float carry)
{
    if (g_carry >= 0) {
        g_carry = carry;
    }
}

void Action::startWithTarget(Node* target)
{
    m_target = target;
    m_originalTarget = target;
}

void Action::stop()
{
    m_target = nullptr;
}

void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    if (!action || !target) {
        return;
    }
    action->retain();
    target->retain();
    auto e = std::make_unique<Entry>();
    e->action = action;
    e->target = target;
    e->paused = paused;
    e->fresh = m_updating;
    e->carry = m_updating ? currentActionCarry() : 0;
    action->startWithTarget(target);
    m_entries.push_back(std::move(e));
}

void ActionManager::kill(Entry& e)
{
    if (e.dead) {
        return;
    }
    e.dead = true;
    e.action->stop();
    if (!m_updating) {
        auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& p) { return p.get() == &e; });
        Action* a = e.action;
        Node* t = e.target;
        if (it != m_entries.end()) {
            m_entries.erase(it);
        }
        a->release();
        t->release();
    }
}

void ActionManager::removeAction(Action* action)
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i]->action == action && !m_entries[i]->dead) {
            kill(*m_entries[i]);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    for (size_t i = 0; i < m_entries.size();) {
        Entry& e = *m_entries[i];
        if (e.target == target && !e.dead) {
            size_t before = m_entries.size();
            kill(e);
            if (m_entries.size() < before) {
                continue; // erased in place
            }
        }
        ++i;
    }
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& e = *m_entries[i];
        if (e.target == target && !e.dead && e.action->getTag() == tag) {
            kill(e);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target)
{
    while (getActionByTag(tag, target)) {
        removeActionByTag(tag, target);
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    for (const auto& e : m_entries) {
        if (e->target == target && !e->dead && e->action->getTag() == tag) {
            return e->action;
        }
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const
{
    return static_cast<size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e->target == target && !e->dead; }));
}

size_t ActionManager::getNumberOfRunningActions() const
{
    return static_cast<size_t>(std::count_if(m_entries.begin(), m_entries.end(), [](const auto& e) { return !e->dead; }));
}

void ActionManager::pauseTarget(Node* target)
{
    for (auto& e : m_entries) {
        if (e->target == target) {
            e->paused = true;
        }
    }
}

void ActionManager::resumeTarget(Node* target)
{
    for (auto& e : m_entries) {
        if (e->target == target) {
            e->paused = false;
        }
    }
}

void ActionManager::removeAllActions()
{
    for (size_t i = 0; i < m_entries.size();) {
        size_t before = m_entries.size();
        kill(*m_entries[i]);
        if (m_entries.size() == before) {
            ++i;
        }
    }
}

void ActionManager::stepEntry(Entry& e, float dt)
{
    Action* a = e.action;
    Node* t = e.target;
    a->retain();
    t->retain();
    float saved = g_carry;
    g_carry = 0; // the action sets the time left after each point where it calls back
    a->step(dt);
    g_carry = saved;
    if (!e.dead && a->isDone()) {
        e.dead = true;
        a->stop();
    }
    a->release();
    t->release();
}

void ActionManager::update(float dt)
{
    m_updating = true;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& e = *m_entries[i];
        if (e.dead || e.paused) {
            continue;
        }
        if (e.fresh) {
            // Started inside an earlier action's step of this frame: run the time left after that point.
            e.fresh = false;
            stepEntry(e, e.carry);
            continue;
        }
        stepEntry(e, dt);
    }
    m_updating = false;
    std::vector<std::unique_ptr<Entry>> dead;
    for (auto& e : m_entries) {
        if (e->dead) {
            dead.push_back(std::move(e));
        }
    }
    m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), nullptr), m_entries.end());
    for (auto& e : dead) {
        e->action->release();
        e->target->release(); // may free the node; its destructor may call back into us (not updating now)
    }
    for (auto& e : m_entries) {
        e->fresh = false;
    }
}

} // namespace engine
