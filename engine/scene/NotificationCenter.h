#pragma once
// Synchronous named notifications. Posting is safe when an observer removes
// itself or another observer, or is destroyed, during the post: removed
// observers are not called any more.
#include "engine/scene/Ref.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class NotificationCenter {
public:
    static NotificationCenter* getInstance();

    void addObserver(Ref* target, std::function<void(Ref*)> callback, const std::string& name, Ref* sender = nullptr);
    template <class T>
    void addObserver(T* target, void (T::*selector)(Ref*), const std::string& name, Ref* sender = nullptr)
    {
        addObserver(target, [target, selector](Ref* obj) { (target->*selector)(obj); }, name, sender);
    }
    void removeObserver(Ref* target, const std::string& name);
    // Every observation of this target; returns how many were removed.
    int removeAllObservers(Ref* target);
    void postNotification(const std::string& name, Ref* object = nullptr);
    size_t observerCount(const std::string& name) const;

private:
    NotificationCenter();
    struct Observer {
        Ref* target;
        std::function<void(Ref*)> callback;
        std::string name;
        Ref* sender;
        bool dead = false;
    };
    std::vector<std::shared_ptr<Observer>> m_observers;
};

} // namespace engine
