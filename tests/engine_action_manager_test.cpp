// The action manager's bookkeeping: actions queued on nodes outside the
// running scene, what holds whom, and the order actions are stepped in.
#include "engine/actions/ActionManager.h"
#include "engine/actions/Actions.h"
#include "engine/assets/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace engine;

namespace {

// A sprite that reports its death.
class Mortal : public Sprite {
public:
    // A plain pointer comes back with no hold taken for the caller, so a test that needs the piece
    // past the next frames has to retain it or place it.
    static Mortal* create() { return createWithInit<Mortal>(); }
    ~Mortal() override
    {
        if (deathFlag) {
            *deathFlag = true;
        }
    }
    bool* deathFlag = nullptr;
};

// Never ends; writes its letter each step and reports its death.
class Tick : public FiniteTimeAction {
public:
    static Tick* create(char letter, std::string* out, bool* deathFlag = nullptr)
    {
        // Built by hand and autoreleased, so the creator keeps no hold. Once the manager lets go
        // too, the destructor sets the flag, which is how a test sees that an action was really
        // released.
        auto* t = new Tick();
        t->m_letter = letter;
        t->m_out = out;
        t->m_deathFlag = deathFlag;
        t->autorelease();
        return t;
    }
    ~Tick() override
    {
        if (m_deathFlag) {
            *m_deathFlag = true;
        }
    }
    // An action that is never done leaves the manager only by being stopped or cleaned up or by
    // losing its node, so a letter missing from the string cannot mean that it ran out.
    bool isDone() const override { return false; }
    void step(float) override { *m_out += m_letter; }

private:
    char m_letter = '?';
    std::string* m_out = nullptr;
    bool* m_deathFlag = nullptr;
};

class ActionManagerTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        manager = d->getActionManager();
    }
    // A grow-and-blink sequence with a frame animation, as the pieces run.
    Action* busyAction(bool* fired)
    {
        // The 20x10 placeholder holds two 10x10 frames side by side.
        Texture2D* tex = Texture2D::createPlaceholder("piece.png", Size(20, 10), PictureHint{});
        Animation* anim = Animation::createWithSpriteFrames(
            {SpriteFrame::create("a", tex, Rect(0, 0, 10, 10)), SpriteFrame::create("b", tex, Rect(10, 0, 10, 10))},
            0.1f, 3);
        anim->setRestoreOriginalFrame(true);
        // The animation is the longest part at 2 frames x 0.1 s x 3 rounds = 0.6 s, so the
        // callback would be due 0.6 s after the start, well inside the second that the test steps
        // at the end.
        return Sequence::create(Spawn::create(EaseBackOut::create(ScaleTo::create(0.3f, 1.2f)), Animate::create(anim),
                                              Blink::create(0.4f, 2)),
                                CallFunc::create([fired] { *fired = true; }));
    }

    Director* d = director();
    ActionManager* manager = nullptr;
};

TEST_F(ActionManagerTest, QueuedActionsGoWithANodeThatIsDropped)
{
    struct Case {
        const char* name;
        // Gives `piece` its actions and drops every hold the test has on it.
        std::function<void(Scene* scene, Mortal* piece, Action* action)> drop;
    };
    const Case cases[] = {
        {"never placed",
         [](Scene*, Mortal* piece, Action* action) { piece->runAction(action); }},
        {"placed, then taken off without cleanup",
         [](Scene* scene, Mortal* piece, Action* action) {
             scene->addChild(piece);
             piece->runAction(action);
             // One frame in the scene gets the actions started, so this case drops a node whose
             // actions have already run and not merely waited.
             Director::getInstance()->stepFrame();
             piece->removeFromParentAndCleanup(false);
         }},
        {"inside a parent that is never placed",
         [](Scene*, Mortal* piece, Action* action) {
             Node* holder = Node::create();
             holder->addChild(piece);
             piece->runAction(action);
             // The holder gets an endless action of its own: waiting actions must not keep either
             // node alive, however long they would last.
             holder->runAction(RepeatForever::create(RotateBy::create(1, 90)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool dead = false;
        bool fired = false;
        Mortal* piece = Mortal::create();
        piece->deathFlag = &dead;
        c.drop(scene, piece, busyAction(&fired));
        d->stepFrames(2);
        EXPECT_TRUE(dead);
        EXPECT_EQ(manager->getNumberOfRunningActions(), 0u);
        // Steps past the 0.6 s at which a surviving sequence would call back.
        d->stepSeconds(1);
        EXPECT_FALSE(fired);
    }
}

TEST_F(ActionManagerTest, CleanupReleasesTheQueuedActionsOfANodeOffTheScene)
{
    for (bool throughRemoval : {false, true}) {
        SCOPED_TRACE(throughRemoval ? "removed with cleanup" : "cleanup");
        std::string steps;
        bool actionGone = false;
        Node* holder = Node::create(); // not in the scene: its children's actions wait
        Node* piece = Node::create();
        holder->addChild(piece);
        // Without this hold the unplaced holder would go within the next frames and take the
        // piece's action along, before the cleanup under test is reached.
        holder->retain();
        piece->runAction(Tick::create('p', &steps, &actionGone));
        d->stepFrame();
        // A waiting action is counted as running although it is not stepped.
        EXPECT_EQ(manager->getNumberOfRunningActions(), 1u);
        if (throughRemoval) {
            piece->removeFromParent();
        } else {
            // Called on the holder, not on the piece: the cleanup has to reach the children.
            holder->cleanup();
        }
        EXPECT_EQ(manager->getNumberOfRunningActions(), 0u);
        // No frame is stepped in between, so the release has to happen inside the cleanup or the
        // removal itself.
        EXPECT_TRUE(actionGone);
        EXPECT_EQ(steps, "");
        holder->release();
    }
}

TEST_F(ActionManagerTest, ANodePlacedLaterRunsItsQueuedActionsFromThen)
{
    struct Case {
        const char* name;
        int framesBeforePlacing; // 0: placed in the frame the actions were given
    };
    const Case cases[] = {{"same frame", 0}, {"kept by its owner, placed later", 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool fired = false;
        Node* piece = Node::create();
        piece->retain(); // the owner that places it
        // 48 points in 0.5 s is 2 points a frame at 48 frames a second. Had the 10 waiting frames
        // counted, the piece would be 20 points ahead 12 frames after it was placed.
        piece->runAction(Sequence::create(MoveBy::create(0.5f, Vec2(48, 0)), CallFunc::create([&] { fired = true; })));
        d->stepFrames(c.framesBeforePlacing);
        EXPECT_EQ(piece->getPositionX(), 0);
        // The scene takes its hold before the owner gives up its own; the other way round the
        // piece could be freed in between.
        scene->addChild(piece);
        piece->release();
        d->stepFrames(12);
        EXPECT_NEAR(piece->getPositionX(), 24, 1e-3);
        EXPECT_FALSE(fired);
        d->stepFrames(12);
        EXPECT_TRUE(fired);
        EXPECT_EQ(manager->getNumberOfRunningActions(), 0u);
        piece->removeFromParent();
    }
}

TEST_F(ActionManagerTest, ActionsStepInTheOrderTheyWereStarted)
{
    std::string steps;
    Node* early = Node::create(); // started first, placed last
    early->retain();
    early->runAction(Tick::create('e', &steps));
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    for (Node* n : {a, b, c}) {
        scene->addChild(n);
    }
    a->runAction(Tick::create('a', &steps));
    b->runAction(Tick::create('b', &steps));
    c->runAction(Tick::create('c', &steps));
    // A second action on b, started after c's. The expected "abcB" shows one order over all nodes;
    // grouped by node it would be "abBc".
    b->runAction(Tick::create('B', &steps));
    d->stepFrame();
    EXPECT_EQ(steps, "abcB");

    steps.clear();
    // Pausing silences both of b's actions but keeps their places, as the later "eabcB" shows.
    b->pause();
    d->stepFrames(2);
    EXPECT_EQ(steps, "acac");

    steps.clear();
    b->resume();
    scene->addChild(early);
    early->release();
    d->stepFrame();
    EXPECT_EQ(steps, "eabcB");

    // A node that leaves and comes back keeps its place too.
    steps.clear();
    // Keeps the node alive while it is off the scene. Its removal goes without cleanup so that the
    // action stays queued: the frame without it writes "ebcB", the next "eabcB".
    a->retain();
    a->removeFromParentAndCleanup(false);
    d->stepFrame();
    scene->addChild(a);
    a->release();
    d->stepFrame();
    EXPECT_EQ(steps, "ebcBeabcB");
}

TEST_F(ActionManagerTest, ANodeWhoseOnlyHolderIsItsActionLivesUntilTheyEnd)
{
    bool dead = false;
    Mortal* piece = Mortal::create();
    piece->deathFlag = &dead;
    scene->addChild(piece);
    piece->runAction(Sequence::create(DelayTime::create(0.25f), RemoveSelf::create()));
    // Paused by hand while in the scene, then the scene lets go: nothing holds it but its paused actions.
    piece->pause();
    d->stepFrame();
    EXPECT_FALSE(dead);
    piece->retain();
    piece->removeFromParentAndCleanup(false);
    // Has to come before the release: a paused action does not hold its node, a running one does.
    piece->resume(); // running again: the action holds it
    piece->release();
    // 0.25 s is 12 frames. The frame stepped while paused does not count, or the node would be
    // gone in the 11th of these.
    d->stepFrames(11);
    EXPECT_FALSE(dead);
    d->stepFrame();
    EXPECT_TRUE(dead);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0u);
}

} // namespace
