/*
 * Exercises the node tree by stepping a scene frame by frame: child lookup, sibling order, the
 * moment removed nodes are freed, when actions and timers run, transforms, and the cascade of
 * opacity and colour. Nodes start out owned by the autorelease pool and are handed to the
 * fixture's scene, so one that must last through steps while detached has to be retained first.
 * After supplies an action that calls back after a delay, and Tracked makes destruction visible
 * through a counter.
 */
#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/scene/Node.h"
#include "support/EngineFixture.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

// A node that counts itself, to see when it is really freed.
struct Tracked : Node {
    static int alive;
    Tracked() { ++alive; }
    ~Tracked() override { --alive; }
    PRALINOR_CREATE(Tracked)
};
int Tracked::alive = 0;

// The smallest action: calls back after a delay (actions proper live in their own library).
class After : public FiniteTimeAction {
public:
    static After* create(float d, std::function<void()> f)
    {
        auto* a = new After();
        a->m_duration = d;
        a->m_fn = std::move(f);
        // The caller gets no ownership: unless something retains the action, the next clearing of
        // the pool frees it.
        a->autorelease();
        return a;
    }
    void step(float dt) override
    {
        m_elapsed += dt;
        // The tolerance lets a sum that rounding leaves a hair short of m_duration count as
        // reached in this step instead of one step later.
        if (!m_done && m_elapsed + 1e-6 >= m_duration) {
            // Marked before the call, so m_fn runs at most once even if the callback leads back
            // into step.
            m_done = true;
            m_fn();
        }
    }
    bool isDone() const override { return m_done; }

private:
    std::function<void()> m_fn;
    double m_elapsed = 0;
    bool m_done = false;
};

using SceneGraph = EngineTest;

TEST_F(SceneGraph, LookupsFindFirstDirectChildOnly)
{
    Node* a = Node::create();
    Node* b = Node::create();
    Node* grandchild = Node::create();
    scene->addChild(a, 0, 7);
    scene->addChild(b, 0, 7);
    a->addChild(grandchild, 0, "deep");
    // b is named before a, yet a is found below: the order among the children decides, not the
    // order of naming.
    b->setName("twin");
    a->setName("twin");
    EXPECT_EQ(scene->getChildByTag(7), a);
    EXPECT_EQ(scene->getChildByName("twin"), a);
    EXPECT_EQ(scene->getChildByName("deep"), nullptr);
    scene->removeChildByTag(7);
    EXPECT_EQ(scene->getChildByTag(7), b);
}

TEST_F(SceneGraph, ZOrderSortsByZThenArrivalAndResortsAtRunTime)
{
    Node* n[4];
    for (int i = 0; i < 4; ++i) {
        n[i] = Node::create();
    }
    scene->addChild(n[0], 5);
    scene->addChild(n[1], 5);
    scene->addChild(n[2], -1);
    scene->addChild(n[3], 6);
    // Gives the children as their indices in n, so "2013" means n[2] comes first and n[3] last.
    auto order = [&] {
        std::string s;
        for (Node* c : scene->getChildren()) {
            for (int i = 0; i < 4; ++i) {
                if (c == n[i]) {
                    s += char('0' + i);
                }
            }
        }
        return s;
    };
    // The z values are 5, 5, -1 and 6: n[2] sorts first, n[0] and n[1] tie and keep their arrival
    // order, n[3] is last.
    EXPECT_EQ(order(), "2013");
    n[0]->setLocalZOrder(6); // "taken" pieces are marked by their z; the re-sort must follow
    EXPECT_EQ(n[0]->getLocalZOrder(), 6);
    EXPECT_EQ(order(), "2130");
    n[0]->setLocalZOrder(5);
    EXPECT_EQ(order(), "2103"); // a re-ordered node is the latest arrival of its z
}

TEST_F(SceneGraph, RemovedInsideOwnCallbackStaysAliveUntilItReturns)
{
    Tracked* node = Tracked::create();
    scene->addChild(node);
    bool sawAlive = false;
    // Removal drops the scene's claim while the action is still running on the node. The counter
    // read inside the callback shows that it has not been freed yet, the one read after the steps
    // that it has been by then.
    node->runAction(After::create(0.1f, [&] {
        node->removeFromParent();
        sawAlive = Tracked::alive == 1 && node->getParent() == nullptr;
        node->setPosition(1, 2); // still usable inside the callback
    }));
    step(10);
    EXPECT_TRUE(sawAlive);
    EXPECT_EQ(Tracked::alive, 0);

    Tracked* timed = Tracked::create();
    scene->addChild(timed);
    // The lambda writes to sawAlive after the removal that cancels its own timer, so its captures
    // must last until it returns, just as the node must.
    timed->schedule([&](float) { timed->removeFromParent(); sawAlive = Tracked::alive == 1; }, 0.05f, "t");
    // The first half left this true, which would hide a timer that never fires.
    sawAlive = false;
    step(5);
    EXPECT_TRUE(sawAlive);
    EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(SceneGraph, CleanupCancelsPendingCallbacksOfTheSubtree)
{
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    int fired = 0;
    child->runAction(After::create(0.2f, [&] { ++fired; }));
    child->schedule([&](float) { ++fired; }, 0.1f, "tick");
    step(2);
    // Both pieces of work are still pending here. They belong to the child, so they stop only if
    // cleanup goes down from the removed parent.
    parent->removeFromParent();
    step(30);
    EXPECT_EQ(fired, 0);

    // Without cleanup the node keeps its work and resumes it when added again.
    Node* kept = Node::create();
    scene->addChild(kept);
    kept->runAction(After::create(0.2f, [&] { ++fired; }));
    // The scene's claim goes with the removal; without this one the node would be freed before it
    // can be added again.
    kept->retain();
    kept->removeFromParentAndCleanup(false);
    // Thirty steps are enough for the action, as the second round below shows, so it stands still
    // while the node is detached.
    step(30);
    EXPECT_EQ(fired, 0);
    scene->addChild(kept);
    step(30);
    EXPECT_EQ(fired, 1);
    kept->removeFromParent();
    kept->removeFromParent(); // detached: nothing happens
    kept->release();
}

TEST_F(SceneGraph, WorkStartedBeforeEnteringWaitsForTheScene)
{
    int actionAt = -1;
    int timerAt = -1;
    Node* n = Node::create();
    n->runAction(After::create(0.0f, [&] { actionAt = static_cast<int>(director()->getTotalFrames()); }));
    n->scheduleOnce([&](float) { timerAt = static_cast<int>(director()->getTotalFrames()); }, 0.0f, "once");
    // Until it is added, n belongs to the pool alone and would not last through the steps below.
    n->retain();
    step(5);
    EXPECT_EQ(actionAt, -1);
    EXPECT_EQ(timerAt, -1);
    // Both delays are zero, so the work is due in the first frame stepped after the node enters:
    // addedAt + 1.
    unsigned addedAt = director()->getTotalFrames();
    scene->addChild(n);
    n->release();
    step(1);
    EXPECT_EQ(actionAt, static_cast<int>(addedAt + 1));
    EXPECT_EQ(timerAt, static_cast<int>(addedAt + 1));
}

TEST_F(SceneGraph, HiddenNodesKeepRunning)
{
    Node* n = Node::create();
    n->setVisible(false);
    scene->addChild(n);
    int ticks = 0;
    bool acted = false;
    n->schedule([&](float) { ++ticks; }, 0.25f, "tick");
    n->runAction(After::create(0.5f, [&] { acted = true; }));
    step(48);
    EXPECT_EQ(ticks, 4);
    EXPECT_TRUE(acted);
}

TEST_F(SceneGraph, AddingChildrenDuringOnExitIsSafe)
{
    struct Adder : Node {
        PRALINOR_CREATE(Adder)
        void onExit() override
        {
            // Done before the base onExit, so the child arrives while the node is in the middle of
            // leaving the scene.
            addChild(Node::create());
            Node::onExit();
        }
    };
    Adder* a = Adder::create();
    a->addChild(Node::create());
    scene->addChild(a);
    a->removeFromParent();
    step();
    // Nothing is compared: the test passes by getting through the removal and one more frame
    // without crashing.
    SUCCEED();
}

TEST_F(SceneGraph, TransformsScaleAndRotateAboutTheAnchor)
{
    Node* parent = Node::create();
    parent->setContentSize(Size(100, 50));
    // With a size of 100 x 50 the anchor is the local point (50, 25), and the position pins that
    // point to (200, 300).
    parent->setAnchorPoint(Vec2(0.5f, 0.5f));
    parent->setPosition(200, 300);
    parent->setScale(2);
    scene->addChild(parent);
    // The anchor stays put under scaling: the lower-left corner moves away from it.
    Vec2 corner = parent->convertToWorldSpace(Vec2(0, 0));
    // At scale 2 the corner lies 2 * 50 left of the anchor and 2 * 25 below it: 200 - 100 = 100
    // and 300 - 50 = 250.
    EXPECT_NEAR(corner.x, 100, 1e-3);
    EXPECT_NEAR(corner.y, 250, 1e-3);
    EXPECT_EQ(parent->getBoundingBox(), Rect(100, 250, 200, 100));

    parent->setScale(1);
    parent->setRotation(90); // clockwise
    // It lies 50 right of the anchor; a clockwise quarter turn carries it to 50 below, at (200,
    // 250).
    Vec2 right = parent->convertToWorldSpace(Vec2(100, 25)); // middle of the right edge
    EXPECT_NEAR(right.x, 200, 1e-3);
    EXPECT_NEAR(right.y, 250, 1e-3);
    Vec2 back = parent->convertToNodeSpace(right);
    EXPECT_NEAR(back.x, 100, 1e-3);
    EXPECT_NEAR(back.y, 25, 1e-3);

    parent->setRotation(0);
    parent->setScale(-1, 1); // mirrored
    // The left edge lies 50 left of the anchor, so mirroring puts it 50 to the right, at 250.
    EXPECT_NEAR(parent->convertToWorldSpace(Vec2(0, 25)).x, 250, 1e-3);
}

TEST_F(SceneGraph, OpacityAndColourCascadeOnlyWhenEnabled)
{
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    child->setOpacity(200);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 200);
    parent->setCascadeOpacityEnabled(true);
    // Enabling the cascade applies to opacities already set: 25600 / 255 is cut to 100.
    EXPECT_EQ(child->getDisplayedOpacity(), 200 * 128 / 255);
    parent->setCascadeColorEnabled(true);
    parent->setColor(Color3B(255, 0, 128));
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 128));
    EXPECT_EQ(child->getColor(), Color3B::WHITE);
}

} // namespace
