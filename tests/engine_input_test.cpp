/*
 * Checks how the event dispatcher hands touches and key releases to listeners: their order,
 * claiming, swallowing, and changes made while a dispatch is running. The tests build a small node
 * tree, attach listeners that append short codes to a shared log string, queue input on the
 * director, and call step() before they read the log. Expected strings therefore pin down both who
 * was called and in what order.
 */
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "support/EngineFixture.h"

#include <string>

using namespace engine;

namespace {

// Counts its live instances, so a test can see from inside a callback whether a node has already
// been destroyed.
struct Counted : Node {
    static int alive;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
    PRALINOR_CREATE(Counted)
};
int Counted::alive = 0;

class Input : public EngineTest {
protected:
    // A listener on node that records "<label><phase>" into the log; claims when claim says so.
    EventListenerTouchOneByOne* listen(Node* node, const std::string& label, bool claim = true, bool swallow = false)
    {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [=, this](Touch*, Event*) { log += label + "b "; return claim; };
        l->onTouchMoved = [=, this](Touch*, Event*) { log += label + "m "; };
        l->onTouchEnded = [=, this](Touch*, Event*) { log += label + "e "; };
        l->onTouchCancelled = [=, this](Touch*, Event*) { log += label + "c "; };
        // A null node leaves the listener unregistered; the caller must then register it, as the
        // fixed-priority test does.
        if (node) {
            director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        }
        return l;
    }
    void tap(Vec2 p = Vec2(10, 10))
    {
        // Press and release go through separate steps but share touch id 1, which makes the
        // release part of the same touch.
        director()->queueTouchBegan(1, p);
        step();
        director()->queueTouchEnded(1, p);
        step();
    }
    Node* add(Node* parent, int z)
    {
        Node* n = Node::create();
        parent->addChild(n, z);
        return n;
    }
    std::string log;
};

TEST_F(Input, SceneGraphOrderIsTopmostFirstWithFixedPrioritiesAround)
{
    Node* low = add(scene, 1);
    Node* high = add(scene, 2);
    Node* child = add(low, 0);
    Node* under = add(low, -1);
    // The expected order follows the tree, not the order of these calls: high has z 2 against
    // low's 1, child lies above its parent, and under, with z -1, lies below it. Claiming without
    // swallowing lets the press reach all of them.
    listen(low, "low");
    listen(high, "high");
    listen(child, "child");
    listen(under, "under");
    auto* before = listen(nullptr, "fixedNeg");
    auto* after = listen(nullptr, "fixedPos");
    director()->getEventDispatcher()->addEventListenerWithFixedPriority(before, -5);
    director()->getEventDispatcher()->addEventListenerWithFixedPriority(after, 5);
    director()->queueTouchBegan(1, Vec2(1, 1));
    step();
    EXPECT_EQ(log, "fixedNegb highb childb lowb underb fixedPosb ");
}

TEST_F(Input, ClaimersOnlyGetTheRestAndSwallowingStopsTheTouch)
{
    Node* top = add(scene, 2);
    Node* mid = add(scene, 1);
    Node* bottom = add(scene, 0);
    listen(top, "t", /*claim*/ false);
    listen(mid, "m", /*claim*/ true, /*swallow*/ false); // the board claims but does not swallow
    listen(bottom, "b", /*claim*/ true, /*swallow*/ true);
    // The three phases wait in the queue together and one step delivers them in order. top returns
    // false, so it gets no moved or ended; bottom swallows, but as the last in line it cuts nobody
    // off.
    director()->queueTouchBegan(1, Vec2(1, 1));
    director()->queueTouchMoved(1, Vec2(2, 2));
    director()->queueTouchEnded(1, Vec2(3, 3));
    step();
    EXPECT_EQ(log, "tb mb bb mm bm me be ");
}

TEST_F(Input, SwallowingCanBeDecidedInsideBegan)
{
    Node* gate = add(scene, 2);
    Node* below = add(scene, 1);
    listen(below, "below");
    auto* l = EventListenerTouchOneByOne::create();
    bool block = true;
    l->onTouchBegan = [&](Touch*, Event*) {
        // The swallow flag counts as it stands after this callback, so the first tap hides both
        // press and release from below. block is captured by reference, so clearing it later
        // changes the second tap.
        l->setSwallowTouches(block);
        return true;
    };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, gate);
    tap();
    EXPECT_EQ(log, "");
    block = false;
    tap();
    EXPECT_EQ(log, "belowb belowe ");
}

TEST_F(Input, HiddenNodesStillListenButDetachedOnesDoNot)
{
    Node* hidden = add(scene, 2);
    hidden->setVisible(false);
    listen(hidden, "hidden", true, true);
    Node* detached = Node::create();
    // The node has no parent to hold it, so the test keeps its own reference until the release at
    // the end.
    detached->retain();
    listen(detached, "detached");
    Node* below = add(scene, 1);
    listen(below, "below");
    tap();
    EXPECT_EQ(log, "hiddenb hiddene ");
    detached->release();
}

TEST_F(Input, ListenersAddedOrRemovedDuringDispatch)
{
    Node* top = add(scene, 2);
    Node* victim = add(scene, 1);
    auto* doomed = listen(victim, "v");
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        log += "tb ";
        // The new node has z 3, above top, yet gets no part of the touch being dispatched. The
        // listener of victim, still waiting for its turn, is dropped at once, so the log holds
        // just "tb ".
        listen(add(scene, 3), "new");
        director()->getEventDispatcher()->removeEventListener(doomed);
        return false;
    };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, top);
    director()->queueTouchBegan(1, Vec2(1, 1));
    step();
    EXPECT_EQ(log, "tb ");
    director()->queueTouchEnded(1, Vec2(1, 1));
    step();
    log.clear();
    // Replaced so that the next tap does not add another node and remove doomed a second time. The
    // added listener now comes first and claims, top declines, and the release goes to the claimer
    // alone.
    l->onTouchBegan = [&](Touch*, Event*) { log += "tb "; return false; };
    tap();
    EXPECT_EQ(log, "newb tb newe ");
}

TEST_F(Input, NodeRemovedInsideItsTouchCallbackSurvivesTheCall)
{
    Counted* n = Counted::create();
    scene->addChild(n);
    auto* l = EventListenerTouchOneByOne::create();
    // A live count cannot be -1, so this value would show that the callback did not run.
    int aliveInside = -1;
    l->onTouchBegan = [&](Touch*, Event*) {
        // Removes the node while its own listener is still executing. The count must be 1 here and
        // 0 after the tap, so whatever keeps the node alive lets go of it again.
        n->removeFromParent();
        aliveInside = Counted::alive;
        return true;
    };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    tap();
    EXPECT_EQ(aliveInside, 1);
    EXPECT_EQ(Counted::alive, 0);
}

TEST_F(Input, BackKeyReachesKeyboardListeners)
{
    auto* k = EventListenerKeyboard::create();
    int released = -1;
    k->onKeyReleased = [&](KeyCode code, Event*) { released = static_cast<int>(code); };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(k, scene);
    director()->queueKey(KeyCode::KEY_BACK, true);
    director()->queueKey(KeyCode::KEY_BACK, false);
    step();
    // Compared as a raw number, so renumbering KEY_BACK would fail here even if the key still
    // arrived.
    EXPECT_EQ(released, 6);
}

} // namespace
