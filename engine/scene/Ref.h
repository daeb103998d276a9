#pragma once
// Reference counting. create() hands an object to the autorelease pool, which
// the director drains at the end of every frame: an object nobody retained by
// then is freed.
#include <functional>
#include <new>
#include <vector>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    Ref* autorelease();
    unsigned getReferenceCount() const { return m_refCount; }

    // Services that hold plain pointers to objects (observers, callback
    // registrations) learn here when a watched object is destroyed.
    static void addDestructionHook(std::function<void(Ref*)> hook);
    static void watchDestruction(Ref* object);

protected:
    Ref() = default;

private:
    unsigned m_refCount = 1;
    bool m_watched = false;
};

class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();
    void addObject(Ref* object);
    // Releases every object added so far (objects added while clearing wait for the next clear).
    void clear();
    size_t size() const { return m_objects.size(); }
    bool contains(const Ref* object) const;

private:
    std::vector<Ref*> m_objects;
};

// Allocate with every member value-initialised, run init(); false deletes and
// returns null, true autoreleases. T::init may take arguments.
template <class T, class... Args>
T* createWithInit(Args&&... args)
{
    T* obj = new (std::nothrow) T();
    if (obj && obj->init(std::forward<Args>(args)...)) {
        obj->autorelease();
        return obj;
    }
    delete obj;
    return nullptr;
}

// The usual static create() of a class whose init() takes no arguments.
#define PRALINOR_CREATE(T) \
    static T* create() { return ::engine::createWithInit<T>(); }

// Keeps a Ref alive for a scope (or a member's lifetime).
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : m_p(p) { if (m_p) m_p->retain(); }
    RefPtr(const RefPtr& o) : RefPtr(o.m_p) {}
    RefPtr(RefPtr&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    ~RefPtr() { if (m_p) m_p->release(); }
    RefPtr& operator=(RefPtr o) { std::swap(m_p, o.m_p); return *this; }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(m_p, o.m_p); }
private:
    T* m_p = nullptr;
};

} // namespace engine
