/*
 * Counts references and defers releases. A new object has a count of one; autorelease leaves that
 * reference to the pool, and clear gives it up. A watched object reports its own destruction to
 * the registered hooks.
 */
#include "engine/scene/Ref.h"

#include <algorithm>
#include <cassert>

namespace engine {

namespace {
std::vector<std::function<void(Ref*)>>& destructionHooks()
{
    static auto* hooks = new std::vector<std::function<void(Ref*)>>();
    return *hooks;
}
} // namespace

Ref::~Ref()
{
    if (m_watched) {
        // Derived parts are already destroyed here, so a hook may use the pointer only as an
        // identity.
        for (auto& hook : destructionHooks()) {
            hook(this);
        }
    }
}

void Ref::addDestructionHook(std::function<void(Ref*)> hook)
{
    destructionHooks().push_back(std::move(hook));
}

void Ref::watchDestruction(Ref* object)
{
    if (object) {
        object->m_watched = true;
    }
}

void Ref::retain()
{
    ++m_refCount;
}

void Ref::release()
{
    assert(m_refCount > 0);
    if (--m_refCount == 0) {
        delete this;
    }
}

Ref* Ref::autorelease()
{
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

AutoreleasePool& AutoreleasePool::getInstance()
{
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::addObject(Ref* object)
{
    m_objects.push_back(object);
}

void AutoreleasePool::clear()
{
    // Swapped out first: a destructor run by release may autorelease more objects, and growing the
    // vector being walked would invalidate the loop.
    std::vector<Ref*> objects;
    objects.swap(m_objects);
    for (Ref* o : objects) {
        o->release();
    }
}

bool AutoreleasePool::contains(const Ref* object) const
{
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

} // namespace engine
