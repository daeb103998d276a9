#pragma once
// Delivers touches and keys to listeners.
//
// Order: fixed-priority listeners below 0 (lowest first), then listeners tied
// to nodes in the reverse of draw order (the topmost node first, a child
// before its parent, negative-z children after their parent), then
// fixed-priority listeners above 0. Only listeners whose node is in the running
// scene take part; a hidden node's listener still does (widgets check
// visibility themselves). The list is taken when a touch begins: listeners
// added meanwhile wait for the next touch, removed ones get nothing more.
//
// Every node calls the ...ForTarget functions when it enters, leaves or is
// freed; a count of listeners per node lets the many nodes without one skip
// the walk over every listener.
#include "engine/input/EventListener.h"

#include <unordered_map>
#include <vector>

namespace engine {

class Node;

class EventDispatcher {
public:
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(const Node* node);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(const Node* node);
    void resumeEventListenersForTarget(const Node* node);
    bool hasListenersForTarget(const Node* node) const;
    size_t listenerCount() const;

    // Immediate delivery (the director's input phase calls these for queued input).
    void dispatchTouchBegan(Touch* touch);
    void dispatchTouchMoved(Touch* touch);
    void dispatchTouchEnded(Touch* touch);
    void dispatchTouchCancelled(Touch* touch);
    void dispatchKey(KeyCode code, bool pressed);

private:
    std::vector<EventListener*> orderedListeners(EventListener::Type type) const;
    void dispatchTouchPhase(Touch* touch, TouchPhase phase);
    void collect(Node* node, EventListener::Type type, std::vector<EventListener*>& out) const;

    std::vector<EventListener*> m_listeners;
    std::unordered_map<const Node*, size_t> m_perNode; // nodes with listeners, and how many
    unsigned m_nextOrder = 1;
};

} // namespace engine
