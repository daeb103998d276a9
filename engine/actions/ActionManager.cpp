#include "engine/actions/ActionManager.h"

#include "engine/actions/FrameRemainder.h"
#include "engine/scene/Node.h"

#include <algorithm>

namespace engine {
namespace {
// Below this many stale entries outside an update, the next update compacts the running list.
constexpr size_t kCompactAtLeast = 64;
}

ActionManager::~ActionManager() = default; // at exit the objects are not released (their owners may be gone)

void ActionManager::EntryList::push_back(Entry* e)
{
    e->nextOfTarget = nullptr;
    (m_last ? m_last->nextOfTarget : m_first) = e;
    m_last = e;
    ++m_count;
}

void ActionManager::EntryList::erase(Entry* e)
{
    // A node has a few actions at a time: the walk is short.
    Entry* before = nullptr;
    for (Entry* at = m_first; at && at != e; at = at->nextOfTarget) {
        before = at;
    }
    (before ? before->nextOfTarget : m_first) = e->nextOfTarget;
    if (m_last == e) {
        m_last = before;
    }
    e->nextOfTarget = nullptr;
    --m_count;
}

ActionManager::Entry* ActionManager::newEntry()
{
    if (m_free.empty()) {
        return &m_pool.emplace_back();
    }
    Entry* e = m_free.back();
    m_free.pop_back();
    *e = Entry();
    return e;
}

void ActionManager::freeEntry(Entry* e)
{
    m_free.push_back(e);
}

void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    if (!action || !target) {
        return;
    }
    action->retain();
    Entry* e = newEntry();
    e->action = action;
    e->target = target;
    e->order = m_nextOrder++;
    e->addedInUpdate = m_updating ? m_updateNo : 0;
    e->carry = m_updating ? static_cast<float>(frameRemainder()) : 0;
    e->paused = paused;
    action->startWithTarget(target);
    Target& t = m_targets[target];
    t.entries.push_back(e);
    ++m_live;
    if (!paused) {
        list(e);
        if (!t.held) {
            t.held = true;
            target->retain();
        }
    }
}

void ActionManager::compactRunning()
{
    // Paused and dead entries leave the running list; a dead one whose action is let go already is freed.
    size_t kept = 0;
    for (Entry* e : m_running) {
        if (!e->dead && !e->paused) {
            m_running[kept++] = e;
            continue;
        }
        e->listed = false;
        if (e->released) {
            freeEntry(e);
        }
    }
    m_running.resize(kept);
    m_stale = 0;
}

void ActionManager::list(Entry* e)
{
    // Without frames (loading, tests) stale entries would pile up: compact once they are half the list.
    if (!m_updating && m_stale > kCompactAtLeast && m_stale * 2 > m_running.size()) {
        compactRunning();
    }
    auto at = std::lower_bound(m_running.begin(), m_running.end(), e->order,
                               [](const Entry* x, uint64_t order) { return x->order < order; });
    const size_t index = static_cast<size_t>(at - m_running.begin());
    m_running.insert(at, e);
    e->listed = true;
    if (m_updating && index <= m_cursor) {
        ++m_cursor; // the entry being stepped moved up by one
    }
}

void ActionManager::kill(Entry* e)
{
    if (e->dead) {
        return;
    }
    e->dead = true;
    --m_live;
    m_stale += e->listed ? 1 : 0;
    auto it = m_targets.find(e->target);
    if (it != m_targets.end()) {
        it->second.entries.erase(e);
    }
    m_touched.push_back(e->target);
    m_dropped.push_back(e);
    e->action->stop();
}

void ActionManager::flush()
{
    if (m_updating) {
        return; // done once the update's walk is over
    }
    while (!m_dropped.empty() || !m_touched.empty()) {
        // Releasing may free actions and nodes whose destructors call back in here.
        std::vector<Entry*> dropped;
        dropped.swap(m_dropped);
        std::vector<Node*> touched;
        touched.swap(m_touched);
        for (Entry* e : dropped) {
            Action* a = e->action;
            e->released = true;
            if (!e->listed) {
                freeEntry(e);
            }
            a->release();
        }
        for (Node* t : touched) {
            settle(t, false);
        }
    }
}

void ActionManager::settle(Node* target, bool releaseLater)
{
    auto it = m_targets.find(target);
    if (it == m_targets.end()) {
        return; // gone (forgotten), or a dead node's address: nothing of ours
    }
    Target& t = it->second;
    const bool wants = std::any_of(t.entries.begin(), t.entries.end(), [](const Entry* e) { return !e->paused; });
    if (wants && !t.held) {
        t.held = true;
        target->retain();
        return;
    }
    const bool release = !wants && t.held;
    if (release) {
        t.held = false;
    }
    if (t.entries.empty()) {
        m_targets.erase(it);
    }
    if (release) {
        // Inside Node::pause() the node is still in use: let go at the end of the frame.
        if (releaseLater) {
            target->autorelease();
        } else {
            target->release();
        }
    }
}

void ActionManager::removeAction(Action* action)
{
    if (!action) {
        return;
    }
    Entry* found = nullptr;
    auto it = m_targets.find(action->getOriginalTarget());
    if (it != m_targets.end()) {
        for (Entry* e : it->second.entries) {
            if (e->action == action) {
                found = e;
                break;
            }
        }
    }
    if (!found) {
        // Started again elsewhere since: the earliest entry of it.
        for (auto& [node, t] : m_targets) {
            for (Entry* e : t.entries) {
                if (e->action == action && (!found || e->order < found->order)) {
                    found = e;
                }
            }
        }
    }
    if (found) {
        kill(found);
        flush();
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    auto it = m_targets.find(target);
    if (it == m_targets.end()) {
        return;
    }
    const std::vector<Entry*> entries(it->second.entries.begin(), it->second.entries.end());
    for (Entry* e : entries) {
        kill(e);
    }
    flush();
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    auto it = m_targets.find(target);
    if (it == m_targets.end()) {
        return;
    }
    for (Entry* e : it->second.entries) {
        if (e->action->getTag() == tag) {
            kill(e);
            flush();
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
    auto it = m_targets.find(target);
    if (it == m_targets.end()) {
        return nullptr;
    }
    for (const Entry* e : it->second.entries) {
        if (e->action->getTag() == tag) {
            return e->action;
        }
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const
{
    auto it = m_targets.find(target);
    return it == m_targets.end() ? 0 : it->second.entries.size();
}

size_t ActionManager::getNumberOfRunningActions() const
{
    return m_live;
}

void ActionManager::pauseTarget(Node* target)
{
    auto it = m_targets.find(target);
    if (it == m_targets.end()) {
        return;
    }
    for (Entry* e : it->second.entries) {
        e->paused = true; // left in the running list until the next update's end
        m_stale += e->listed ? 1 : 0;
    }
    if (m_updating) {
        m_touched.push_back(target);
    } else {
        settle(target, true);
    }
}

void ActionManager::resumeTarget(Node* target)
{
    auto it = m_targets.find(target);
    if (it == m_targets.end()) {
        return;
    }
    for (Entry* e : it->second.entries) {
        e->paused = false;
        if (!e->listed) {
            list(e);
        }
    }
    settle(target, false);
}

void ActionManager::removeAllActions()
{
    std::vector<Entry*> all;
    all.reserve(m_live);
    for (auto& [node, t] : m_targets) {
        all.insert(all.end(), t.entries.begin(), t.entries.end());
    }
    std::sort(all.begin(), all.end(), [](const Entry* a, const Entry* b) { return a->order < b->order; });
    for (Entry* e : all) {
        kill(e);
    }
    flush();
}

void ActionManager::forgetTarget(Node* target)
{
    auto it = m_targets.find(target);
    if (it == m_targets.end()) {
        return;
    }
    const std::vector<Entry*> entries(it->second.entries.begin(), it->second.entries.end());
    m_targets.erase(it);
    for (Entry* e : entries) {
        e->dead = true;
        --m_live;
        m_stale += e->listed ? 1 : 0;
        m_dropped.push_back(e);
    }
    flush();
}

void ActionManager::stepEntry(Entry& e, float dt)
{
    // No retains needed here: while updating, nothing the step does lets go of
    // the entry's action or of the node's hold before the walk is over.
    Action* a = e.action;
    {
        FrameRemainderScope remainder(0); // the action sets it at each point it reaches inside the frame
        a->step(dt);
    }
    if (!e.dead && a->isDone()) {
        kill(&e);
    }
}

void ActionManager::update(float dt)
{
    m_updating = true;
    if (++m_updateNo == 0) {
        m_updateNo = 1; // 0 marks entries added outside an update
    }
    for (m_cursor = 0; m_cursor < m_running.size(); ++m_cursor) {
        Entry& e = *m_running[m_cursor];
        if (e.dead || e.paused) {
            continue;
        }
        if (e.addedInUpdate == m_updateNo) {
            // Started inside an earlier action's step of this update: run the time left after that point.
            stepEntry(e, e.carry);
            continue;
        }
        stepEntry(e, dt);
    }
    m_updating = false;
    if (m_stale > 0) {
        compactRunning();
    }
    flush();
}

} // namespace engine
