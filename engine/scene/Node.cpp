/*
 * Implements the scene tree: ownership and draw order of children, transforms, cascaded opacity
 * and colour, and the enter/exit life cycle. A parent holds one reference to each child in its
 * list, taken in insertChild and given back in detachChild or the destructor; the child's parent
 * pointer holds none. Actions, timers and listeners live in the Director's managers, keyed by the
 * node, and m_running decides whether new actions and timers start paused. Entering resumes them,
 * exiting pauses them, and cleanup drops the actions and timers for the whole subtree. Life-cycle
 * callbacks may change the tree, so the order of steps around them matters.
 */
#include "engine/scene/Node.h"

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/scene/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/input/Touch.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// One counter for all nodes. It starts at 1, so an arrival of 0 marks a node that was never added
// to a parent.
unsigned g_nextArrival = 1;
constexpr float kPi = 3.14159265358979323846f;
}

Node::Node() = default;

Node* Node::create()
{
    return createWithInit<Node>();
}

bool Node::init()
{
    return true;
}

// The managers know this node by its address, so they must drop it before the memory goes. A child
// may outlive its parent if someone else retains it, hence its parent pointer is cleared before
// the release.
Node::~Node()
{
    Director* d = Director::getInstance();
    // Actions queued while the node was outside the running scene (they never held it).
    d->getActionManager()->forgetTarget(this);
    d->getEventDispatcher()->removeEventListenersForTarget(this);
    d->getScheduler()->unscheduleAllForTarget(this);
    for (Node* c : m_children) {
        c->setParent(nullptr);
        c->release();
    }
    m_children.clear();
    if (m_userObject) {
        m_userObject->release();
    }
}

// ---------------------------------------------------------------- children

void Node::addChild(Node* child)
{
    // Keeps the z the child already has. A null child gets a dummy 0 and is turned away by the
    // next overload.
    addChild(child, child ? child->m_localZOrder : 0);
}

void Node::addChild(Node* child, int localZOrder)
{
    if (!child) {
        return;
    }
    // A node sits in one child list at a time. To move it, remove it first, and retain it
    // meanwhile, since removal releases the old parent's reference.
    if (child->m_parent) {
        platform::log("addChild: node already has a parent, ignored");
        return;
    }
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag)
{
    if (!child) {
        return;
    }
    // Set before the add, because adding to a running parent calls onEnter at once, and that may
    // look at the tag.
    child->m_tag = tag;
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (!child) {
        return;
    }
    child->m_name = name;
    addChild(child, localZOrder);
}

// Parent, place and cascaded look are all settled before onEnter, so the child's callback sees a
// finished state. Under a running parent both enter callbacks come straight away, with no
// transition to wait for.
void Node::insertChild(Node* child, int z)
{
    child->retain();
    child->m_localZOrder = z;
    child->m_orderOfArrival = g_nextArrival++;
    child->setParent(this);
    placeChild(child);
    if (m_cascadeOpacity) {
        child->updateDisplayedOpacity(m_displayedOpacity);
    }
    if (m_cascadeColor) {
        child->updateDisplayedColor(m_displayedColor);
    }
    if (m_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

// Looks at direct children only and returns the first match in draw order, so with duplicate tags
// the lowest one wins. Asking for INVALID_TAG finds the first untagged child.
Node* Node::getChildByTag(int tag) const
{
    for (Node* c : m_children) {
        if (c->m_tag == tag) {
            return c;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    for (Node* c : m_children) {
        if (c->m_name == name) {
            return c;
        }
    }
    return nullptr;
}

Scene* Node::getScene() const
{
    const Node* n = this;
    while (n->m_parent) {
        n = n->m_parent;
    }
    // The topmost ancestor need not be a Scene: for a detached subtree the cast fails and the
    // result is null.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// If the parent held the last reference, this node is destroyed before the call returns, so
// callers must not touch it afterwards.
void Node::removeFromParentAndCleanup(bool cleanup)
{
    if (m_parent) {
        m_parent->removeChild(this, cleanup);
    }
}

// The child leaves the list before its callbacks run, so they see the parent without it, yet its
// parent pointer stays valid until they are done. Without cleanup its actions and timers stay
// registered, paused by onExit, and resume when it is added again.
void Node::detachChild(size_t index, bool cleanup)
{
    Node* child = m_children[index];
    m_children.erase(m_children.begin() + static_cast<long>(index));
    if (child->m_running) {
        child->onExit();
    }
    if (cleanup) {
        child->cleanup();
    }
    child->setParent(nullptr);
    // Someone inside a callback of this node may still be using it: the
    // dispatcher, scheduler and action manager retain it for the call.
    child->release();
}

// A node that isn't a direct child is silently ignored, unlike the tag and name versions, which
// log a miss.
void Node::removeChild(Node* child, bool cleanup)
{
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) {
        return;
    }
    detachChild(static_cast<size_t>(it - m_children.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    if (Node* c = getChildByTag(tag)) {
        removeChild(c, cleanup);
    } else {
        platform::log("removeChildByTag(tag = %d): child not found", tag);
    }
}

void Node::removeChildByName(const std::string& name, bool cleanup)
{
    if (Node* c = getChildByName(name)) {
        removeChild(c, cleanup);
    } else {
        platform::log("removeChildByName(name = %s): child not found", name.c_str());
    }
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    // The list is checked afresh each round because a child's onExit may change it. Children added
    // meanwhile are removed too.
    while (!m_children.empty()) {
        detachChild(m_children.size() - 1, cleanup);
    }
}

// ---------------------------------------------------------------- order

void Node::setLocalZOrder(int z)
{
    if (z == m_localZOrder) {
        return;
    }
    m_localZOrder = z;
    if (m_parent) {
        // A re-ordered node counts as the latest arrival: it goes on top of its new same-z siblings.
        m_orderOfArrival = g_nextArrival++;
        // The node only moves within the list, so the parent's reference carries over with no
        // retain or release. The new z must be set before placeChild, which searches by it.
        std::vector<Node*>& siblings = m_parent->m_children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
        m_parent->placeChild(this);
    }
}

// For siblings with z -1, 0, 0, 2 a new child of z 0 goes to index 3, after both zeros and before
// the 2.
void Node::placeChild(Node* child)
{
    // The children stay sorted by (z, arrival) and `child` is the latest
    // arrival: its place is after every sibling of its z or lower.
    auto at = std::upper_bound(m_children.begin(), m_children.end(), child->m_localZOrder,
                               [](int zOrder, const Node* sibling) { return zOrder < sibling->m_localZOrder; });
    m_children.insert(at, child);
}

// ---------------------------------------------------------------- transform

void Node::setPosition(const Vec2& p)
{
    m_position = p;
}

void Node::setAnchorPoint(const Vec2& a)
{
    m_anchorPoint = a;
}

void Node::setContentSize(const Size& s)
{
    m_contentSize = s;
}

// The translation is chosen so that the anchor lands exactly on the position. With position (100,
// 50), size 40x20, anchor (0.5, 0.5), scale 2 and no rotation, the anchor is (20, 10) in points
// and the translation is (60, 30). When the anchor is ignored, the local origin takes its place,
// for scaling and rotation as well.
AffineTransform Node::getNodeToParentTransform() const
{
    // parent = T(position) * R * S * T(-anchorInPoints)
    Vec2 anchor = m_ignoreAnchor ? Vec2::ZERO : getAnchorPointInPoints();
    float rad = -m_rotation * kPi / 180.0f; // positive rotation turns clockwise
    float c = std::cos(rad);
    float s = std::sin(rad);
    AffineTransform t;
    t.a = c * m_scaleX;
    t.b = s * m_scaleX;
    t.c = -s * m_scaleY;
    t.d = c * m_scaleY;
    t.tx = m_position.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = m_position.y - (t.b * anchor.x + t.d * anchor.y);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const
{
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = m_parent; p; p = p->m_parent) {
        // Each ancestor multiplies from the left, so the node's own transform acts on a point
        // first and the root's last.
        t = p->getNodeToParentTransform() * t;
    }
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const
{
    return getNodeToWorldTransform().inverse();
}

// Nothing is cached: each conversion walks up to the root and inverts the result. For many points,
// fetch the transform once and apply it to them.
Vec2 Node::convertToNodeSpace(const Vec2& world) const
{
    return getWorldToNodeTransform().apply(world);
}

Vec2 Node::convertToWorldSpace(const Vec2& local) const
{
    return getNodeToWorldTransform().apply(local);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const
{
    return convertToNodeSpace(touch->getLocation());
}

Rect Node::getBoundingBox() const
{
    return getNodeToParentTransform().applyRect(Rect(0, 0, m_contentSize.width, m_contentSize.height));
}

// ---------------------------------------------------------------- look

void Node::setOpacity(uint8_t opacity)
{
    m_realOpacity = opacity;
    // A parent that doesn't cascade counts as fully opaque (255), and so does a missing one.
    uint8_t parentOpacity = (m_parent && m_parent->m_cascadeOpacity) ? m_parent->m_displayedOpacity : 255;
    updateDisplayedOpacity(parentOpacity);
}

// The set opacity stays untouched and the displayed one is derived from it, so repeated parent
// fades don't add up rounding errors. A node set to 200 under a parent displayed at 128 shows 200
// * 128 / 255 = 100. The product is computed as int, so it can't overflow a byte.
void Node::updateDisplayedOpacity(uint8_t parentOpacity)
{
    m_displayedOpacity = static_cast<uint8_t>(m_realOpacity * parentOpacity / 255);
    if (m_cascadeOpacity) {
        for (Node* c : m_children) {
            c->updateDisplayedOpacity(m_displayedOpacity);
        }
    }
}

void Node::setColor(const Color3B& color)
{
    m_realColor = color;
    // White is the neutral tint: multiplying by 255 and dividing by 255 leaves the node's own
    // colour.
    Color3B parentColor = (m_parent && m_parent->m_cascadeColor) ? m_parent->m_displayedColor : Color3B::WHITE;
    updateDisplayedColor(parentColor);
}

// Works per channel like the opacity: (255, 100, 0) under a parent shown as (128, 128, 128)
// becomes (128, 50, 0).
void Node::updateDisplayedColor(const Color3B& parentColor)
{
    m_displayedColor = Color3B(static_cast<uint8_t>(m_realColor.r * parentColor.r / 255),
                               static_cast<uint8_t>(m_realColor.g * parentColor.g / 255),
                               static_cast<uint8_t>(m_realColor.b * parentColor.b / 255));
    if (m_cascadeColor) {
        for (Node* c : m_children) {
            c->updateDisplayedColor(m_displayedColor);
        }
    }
}

void Node::setCascadeOpacityEnabled(bool on)
{
    if (m_cascadeOpacity == on) {
        return;
    }
    m_cascadeOpacity = on;
    updateCascadeOpacity();
}

void Node::setCascadeColorEnabled(bool on)
{
    if (m_cascadeColor == on) {
        return;
    }
    m_cascadeColor = on;
    updateCascadeColor();
}

// Switching the cascade off passes 255, which returns the children to their own set opacity
// instead of leaving them at the last faded value.
void Node::updateCascadeOpacity()
{
    for (Node* c : m_children) {
        c->updateDisplayedOpacity(m_cascadeOpacity ? m_displayedOpacity : 255);
    }
}

void Node::updateCascadeColor()
{
    for (Node* c : m_children) {
        c->updateDisplayedColor(m_cascadeColor ? m_displayedColor : Color3B::WHITE);
    }
}

// ---------------------------------------------------------------- life

void Node::onEnter()
{
    // Set before the children enter, so that a child added from one of their callbacks is entered
    // by insertChild. The m_running test below then keeps a child from being entered twice.
    m_running = true;
    // A copy: a child's onEnter may add or remove siblings.
    std::vector<Node*> children = m_children;
    // The copy holds bare pointers, so each child is retained before the first callback runs;
    // otherwise a callback that removes a sibling could leave a dangling entry.
    for (Node* c : children) {
        c->retain();
    }
    for (Node* c : children) {
        if (c->m_parent == this && !c->m_running) {
            c->onEnter();
        }
        c->release();
    }
    // The node's own timers, actions and listeners wake only after its children have entered.
    resume();
}

void Node::onEnterTransitionDidFinish()
{
    std::vector<Node*> children = m_children;
    for (Node* c : children) {
        c->retain();
    }
    for (Node* c : children) {
        // An earlier sibling's callback may have removed this child, in which case it is skipped
        // but still released.
        if (c->m_parent == this) {
            c->onEnterTransitionDidFinish();
        }
        c->release();
    }
}

void Node::onExit()
{
    // Children first; a copy, since a child's onExit may add children here.
    std::vector<Node*> children = m_children;
    for (Node* c : children) {
        c->retain();
    }
    for (Node* c : children) {
        if (c->m_running) {
            c->onExit();
        }
        c->release();
    }
    pause();
    m_running = false;
}

// Ends actions and timers here and below, but leaves the children attached and event listeners
// registered; the destructor removes those.
void Node::cleanup()
{
    stopAllActions();
    unscheduleAllCallbacks();
    std::vector<Node*> children = m_children;
    for (Node* c : children) {
        c->cleanup();
    }
}

// Affects this node alone. Children have their own entries in the managers and keep going, and
// m_running doesn't change.
void Node::pause()
{
    Director* d = Director::getInstance();
    d->getScheduler()->pauseTarget(this);
    d->getActionManager()->pauseTarget(this);
    d->getEventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume()
{
    Director* d = Director::getInstance();
    d->getScheduler()->resumeTarget(this);
    d->getActionManager()->resumeTarget(this);
    d->getEventDispatcher()->resumeEventListenersForTarget(this);
}

// ---------------------------------------------------------------- actions

Action* Node::runAction(Action* action)
{
    if (!action) {
        return nullptr;
    }
    // The last argument is the paused flag: outside the running scene the action waits until
    // onEnter resumes it.
    Director::getInstance()->getActionManager()->addAction(action, this, !m_running);
    return action;
}

void Node::stopAllActions()
{
    Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action)
{
    Director::getInstance()->getActionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag)
{
    Director::getInstance()->getActionManager()->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag)
{
    Director::getInstance()->getActionManager()->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const
{
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const
{
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// ---------------------------------------------------------------- timers

void Node::scheduleUpdate()
{
    // The lambda holds a bare pointer to the node, which is why the destructor must unschedule it.
    // The call to update is virtual, so a subclass's override runs.
    Director::getInstance()->getScheduler()->scheduleUpdate(this, [this](float dt) { update(dt); }, !m_running);
}

void Node::unscheduleUpdate()
{
    Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

void Node::schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                    const std::string& key)
{
    Director::getInstance()->getScheduler()->schedule(std::move(callback), this, interval, repeat, delay, !m_running, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key)
{
    schedule(std::move(callback), interval, REPEAT_FOREVER, 0, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key)
{
    // Interval 0 with 0 repeats means a single call once the delay has passed.
    schedule(std::move(callback), 0, 0, delay, key);
}

void Node::unschedule(const std::string& key)
{
    Director::getInstance()->getScheduler()->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const
{
    return Director::getInstance()->getScheduler()->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks()
{
    Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

void Node::setUserObject(Ref* object)
{
    // Retain comes before release so that setting the same object again is harmless: its count
    // goes from 1 to 2 and back to 1, instead of touching 0. Null just drops the old object.
    if (object) {
        object->retain();
    }
    if (m_userObject) {
        m_userObject->release();
    }
    m_userObject = object;
}

bool Node::hasEventListeners() const
{
    return Director::getInstance()->getEventDispatcher()->hasListenersForTarget(this);
}

} // namespace engine
