/*
 * Delivers named events to observers at once, in the order they were added. Removal marks an
 * observer dead before erasing it, because a post in progress walks a copy of the list that shares
 * the same observer objects and tests that mark. Destruction of a target enters through the hook
 * and takes the same removal path.
 */
#include "engine/scene/NotificationCenter.h"

#include <algorithm>

namespace engine {

NotificationCenter* NotificationCenter::getInstance()
{
    // Never deleted, so the this pointer captured by the hook stays valid for objects destroyed
    // while the program exits.
    static NotificationCenter* c = new NotificationCenter();
    return c;
}

NotificationCenter::NotificationCenter()
{
    // An observer that forgot to remove itself is dropped when it is destroyed, never called afterwards.
    Ref::addDestructionHook([this](Ref* r) { removeAllObservers(r); });
}

void NotificationCenter::addObserver(Ref* target, std::function<void(Ref*)> callback, const std::string& name,
                                     Ref* sender)
{
    // Target and name alone identify an observation, so adding the pair again with another sender
    // or callback keeps the first.
    for (const auto& o : m_observers) {
        if (!o->dead && o->target == target && o->name == name) {
            return; // already observing
        }
    }
    // Without this mark the target's destructor skips the hooks, and the list would keep a
    // dangling pointer.
    Ref::watchDestruction(target);
    m_observers.push_back(std::make_shared<Observer>(Observer{target, std::move(callback), name, sender}));
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name)
{
    for (auto& o : m_observers) {
        if (!o->dead && o->target == target && o->name == name) {
            o->dead = true;
        }
    }
    m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(), [](const auto& o) { return o->dead; }),
                      m_observers.end());
}

int NotificationCenter::removeAllObservers(Ref* target)
{
    int n = 0;
    for (auto& o : m_observers) {
        if (!o->dead && o->target == target) {
            o->dead = true;
            ++n;
        }
    }
    if (n) {
        m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(), [](const auto& o) { return o->dead; }),
                          m_observers.end());
    }
    return n;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object)
{
    // Callbacks may add or erase entries, which would invalidate iterators into m_observers. An
    // observer added during the post is not in the copy and first hears the next one.
    std::vector<std::shared_ptr<Observer>> snapshot = m_observers;
    for (auto& o : snapshot) {
        if (o->dead || o->name != name) {
            continue;
        }
        // A null sender accepts every object.
        if (o->sender && o->sender != object) {
            continue;
        }
        auto cb = o->callback;
        cb(object);
    }
}

size_t NotificationCenter::observerCount(const std::string& name) const
{
    return static_cast<size_t>(std::count_if(m_observers.begin(), m_observers.end(),
                                             [&](const auto& o) { return !o->dead && o->name == name; }));
}

} // namespace engine
