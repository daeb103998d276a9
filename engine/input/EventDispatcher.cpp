/*
 * Keeps the registered listeners and calls them in order for each touch phase or key. Every
 * dispatch builds a fresh ordered list with orderedListeners, and Hold retains its listeners and
 * their nodes, so callbacks may add or remove listeners while it runs. The listener's own flags
 * are checked again just before its turn, which is how a removal or pause made by an earlier
 * callback takes effect at once. Touches also carry state between calls: a claim made in the began
 * phase decides who receives the later phases. m_listeners and m_perNode must change together,
 * because the ...ForTarget functions trust the count to skip their walk.
 */
#include "engine/input/EventDispatcher.h"

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <unordered_map>

namespace engine {

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node)
{
    // A listener can be registered once at a time. A second add is ignored, even with another node
    // or priority, until removeEventListener clears the flag.
    if (!listener || !node || listener->m_registered) {
        return;
    }
    // This reference belongs to the dispatcher and is given back in removeEventListener. Without
    // it a listener from create() would be left to the autorelease alone.
    listener->retain();
    listener->m_registered = true;
    listener->m_node = node;
    listener->m_fixedPriority = 0;
    listener->m_order = m_nextOrder++;
    // A listener added to a node that is not running starts paused and waits for
    // resumeEventListenersForTarget.
    listener->m_paused = !node->isRunning();
    m_listeners.push_back(listener);
    ++m_perNode[node];
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority)
{
    if (!listener || listener->m_registered) {
        return;
    }
    // With 0 turned into 1, the listener lands in the group that is called after the scene graph.
    if (fixedPriority == 0) {
        fixedPriority = 1; // 0 is the scene graph's
    }
    listener->retain();
    listener->m_registered = true;
    listener->m_node = nullptr;
    listener->m_fixedPriority = fixedPriority;
    listener->m_order = m_nextOrder++;
    m_listeners.push_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener)
{
    // The pointer is only compared until it is found, so null or an unregistered listener is
    // harmless here and simply returns.
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it == m_listeners.end()) {
        return;
    }
    m_listeners.erase(it);
    if (listener->m_node) {
        auto n = m_perNode.find(listener->m_node);
        // The entry must go when its count reaches zero, since hasListenersForTarget tests only
        // whether the node is present. With two listeners, the first removal leaves 1 and the
        // second erases the entry.
        if (n != m_perNode.end() && --n->second == 0) {
            m_perNode.erase(n);
        }
    }
    // The flag is what a running dispatch checks to skip a removed listener. The fields are
    // cleared before release() because that call may free the listener.
    listener->m_registered = false;
    listener->m_node = nullptr;
    listener->release();
}

void EventDispatcher::removeEventListenersForTarget(const Node* node)
{
    if (!hasListenersForTarget(node)) {
        return;
    }
    // Matches are gathered first, because removeEventListener erases from m_listeners and would
    // invalidate the iterators of a loop over it.
    std::vector<EventListener*> gone;
    for (EventListener* l : m_listeners) {
        if (l->m_node == node) {
            gone.push_back(l);
        }
    }
    for (EventListener* l : gone) {
        removeEventListener(l);
    }
}

void EventDispatcher::removeAllEventListeners()
{
    // Loops over a copy, for the same reason as removeEventListenersForTarget.
    std::vector<EventListener*> all = m_listeners;
    for (EventListener* l : all) {
        removeEventListener(l);
    }
}

void EventDispatcher::pauseEventListenersForTarget(const Node* node)
{
    if (!hasListenersForTarget(node)) {
        return;
    }
    for (EventListener* l : m_listeners) {
        if (l->m_node == node) {
            l->m_paused = true;
        }
    }
}

void EventDispatcher::resumeEventListenersForTarget(const Node* node)
{
    if (!hasListenersForTarget(node)) {
        return;
    }
    for (EventListener* l : m_listeners) {
        if (l->m_node == node) {
            l->m_paused = false;
        }
    }
}

bool EventDispatcher::hasListenersForTarget(const Node* node) const
{
    return m_perNode.find(node) != m_perNode.end();
}

size_t EventDispatcher::listenerCount() const
{
    return m_listeners.size();
}

namespace {
using ListenerMap = std::unordered_map<const Node*, std::vector<EventListener*>>;

// Appends listeners from back to front. The first loop stops at the first child whose z is not
// negative, so it relies on getChildren() being sorted by z. With children A (-1), B (0) and C (2)
// under P, the order is A, P, B, C, and the caller's reversal makes it C, B, P, A.
void visitDrawOrder(Node* node, const ListenerMap& byNode, std::vector<EventListener*>& out)
{
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        visitDrawOrder(children[i], byNode, out);
    }
    auto it = byNode.find(node);
    if (it != byNode.end()) {
        // Reversed here, so that after the final reversal a node's listeners keep their registration order.
        out.insert(out.end(), it->second.rbegin(), it->second.rend());
    }
    for (; i < children.size(); ++i) {
        visitDrawOrder(children[i], byNode, out);
    }
}
} // namespace

std::vector<EventListener*> EventDispatcher::orderedListeners(EventListener::Type type) const
{
    std::vector<EventListener*> before;
    std::vector<EventListener*> after;
    ListenerMap byNode;
    for (EventListener* l : m_listeners) {
        if (l->getType() != type) {
            continue;
        }
        if (l->m_node) {
            byNode[l->m_node].push_back(l);
        } else if (l->m_fixedPriority < 0) {
            before.push_back(l);
        } else {
            after.push_back(l);
        }
    }
    // Lower priorities come first. Equal ones fall back to registration order, which has to be
    // compared explicitly because std::sort is not stable.
    auto byPriority = [](const EventListener* a, const EventListener* b) {
        if (a->m_fixedPriority != b->m_fixedPriority) {
            return a->m_fixedPriority < b->m_fixedPriority;
        }
        return a->m_order < b->m_order;
    };
    std::sort(before.begin(), before.end(), byPriority);
    std::sort(after.begin(), after.end(), byPriority);

    std::vector<EventListener*> graph;
    // The tree is walked only when some listener of this type is tied to a node. Listeners whose
    // node is not reached from the running scene never enter the list, and without a running scene
    // none of the node listeners do.
    if (Scene* scene = Director::getInstance()->getRunningScene(); scene && !byNode.empty()) {
        visitDrawOrder(scene, byNode, graph);
        std::reverse(graph.begin(), graph.end());
    }
    std::vector<EventListener*> out = before;
    out.insert(out.end(), graph.begin(), graph.end());
    out.insert(out.end(), after.begin(), after.end());
    return out;
}

namespace {
// Keeps listeners and their nodes alive while a dispatch is calling into them.
struct Hold {
    std::vector<EventListener*> listeners;
    std::vector<Node*> nodes;
    explicit Hold(std::vector<EventListener*> ls) : listeners(std::move(ls))
    {
        for (EventListener* l : listeners) {
            l->retain();
            // The node is remembered here because removing the listener clears its m_node. The
            // destructor could not find it again through the listener.
            if (Node* n = l->getAssociatedNode()) {
                n->retain();
                nodes.push_back(n);
            }
        }
    }
    ~Hold()
    {
        for (Node* n : nodes) {
            n->release();
        }
        for (EventListener* l : listeners) {
            l->release();
        }
    }
};
} // namespace

void EventDispatcher::dispatchTouchPhase(Touch* touch, TouchPhase phase)
{
    RefPtr<Touch> keep(touch);
    Hold hold(orderedListeners(EventListener::Type::TOUCH_ONE_BY_ONE));
    Event event(Event::Type::TOUCH);
    for (EventListener* base : hold.listeners) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(base);
        // Tested for each listener at its turn, since a callback earlier in the same list may have
        // removed, paused or disabled it.
        if (!l->m_registered || l->m_paused || !l->m_enabled) {
            continue;
        }
        if (phase == TouchPhase::BEGAN) {
            // The swallow flag is read after the callback, so a change made inside onTouchBegan
            // counts for this very touch. A listener without onTouchBegan can never claim one.
            if (l->onTouchBegan && l->onTouchBegan(touch, &event)) {
                l->m_claimed.insert(touch);
                if (l->m_swallow) {
                    break;
                }
            }
        } else {
            if (!l->m_claimed.count(touch)) {
                continue;
            }
            // Here the flag is read before the callback, so a change made in onTouchMoved first
            // counts at the next phase.
            bool swallow = l->m_swallow;
            if (phase == TouchPhase::MOVED) {
                if (l->onTouchMoved) {
                    l->onTouchMoved(touch, &event);
                }
            } else {
                // The claim is dropped before the callback, so hasClaimed() is already false
                // inside onTouchEnded and onTouchCancelled.
                l->m_claimed.erase(touch);
                if (phase == TouchPhase::ENDED && l->onTouchEnded) {
                    l->onTouchEnded(touch, &event);
                } else if (phase == TouchPhase::CANCELLED && l->onTouchCancelled) {
                    l->onTouchCancelled(touch, &event);
                }
            }
            // If a listener starts swallowing after lower ones have also claimed the touch, those
            // get no further phases.
            if (swallow) {
                break;
            }
        }
        if (event.isStopped()) {
            break;
        }
    }
    // Claims are plain addresses. One left behind by a paused or skipped listener could match a
    // later touch created at the same address.
    if (phase == TouchPhase::ENDED || phase == TouchPhase::CANCELLED) {
        // Claims of listeners that were no longer reachable are dropped with the touch.
        for (EventListener* base : m_listeners) {
            if (base->getType() == EventListener::Type::TOUCH_ONE_BY_ONE) {
                static_cast<EventListenerTouchOneByOne*>(base)->m_claimed.erase(touch);
            }
        }
    }
}

void EventDispatcher::dispatchTouchBegan(Touch* touch)
{
    dispatchTouchPhase(touch, TouchPhase::BEGAN);
}

void EventDispatcher::dispatchTouchMoved(Touch* touch)
{
    dispatchTouchPhase(touch, TouchPhase::MOVED);
}

void EventDispatcher::dispatchTouchEnded(Touch* touch)
{
    dispatchTouchPhase(touch, TouchPhase::ENDED);
}

void EventDispatcher::dispatchTouchCancelled(Touch* touch)
{
    dispatchTouchPhase(touch, TouchPhase::CANCELLED);
}

void EventDispatcher::dispatchKey(KeyCode code, bool pressed)
{
    Hold hold(orderedListeners(EventListener::Type::KEYBOARD));
    Event event(Event::Type::KEYBOARD);
    for (EventListener* base : hold.listeners) {
        auto* l = static_cast<EventListenerKeyboard*>(base);
        if (!l->m_registered || l->m_paused || !l->m_enabled) {
            continue;
        }
        // Keys have no claims: the release goes to every active listener in order, whether or not
        // it handled the press, until one stops the event.
        auto& fn = pressed ? l->onKeyPressed : l->onKeyReleased;
        if (fn) {
            fn(code, &event);
        }
        if (event.isStopped()) {
            break;
        }
    }
}

} // namespace engine
