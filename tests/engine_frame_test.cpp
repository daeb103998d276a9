/*
 * Checks what happens within a frame and between frames: scene changes, timers, work posted from
 * other threads and notifications. The tests drive the director by step(), where 48 frames make
 * one second, so expected call counts follow from frame numbers. Callbacks append to lists, which
 * are then compared to prove the order and not just the number of calls. Several tests remove
 * timers, nodes or observers from inside a running callback, because the loops that call them must
 * survive that.
 */
#include "engine/actions/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/NotificationCenter.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "platform/FrameQueue.h"
#include "support/EngineFixture.h"

#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace {

// A scene that writes down its own life: entering, leaving and being destroyed. Comparing the list
// afterwards shows the order in which the director does these steps.
struct Probe : Scene {
    // Shared by all probes and used without a null check, the destructor included. It must point
    // to a living list from before the first probe enters until the last one is freed.
    static std::vector<std::string>* events;
    std::string label;
    static Probe* make(const std::string& l)
    {
        Probe* p = createWithInit<Probe>();
        p->label = l;
        return p;
    }
    // The entry is written before the base class runs, so it precedes whatever the base call sets
    // off.
    void onEnter() override { events->push_back(label + ".enter"); Scene::onEnter(); }
    void onExit() override { events->push_back(label + ".exit"); Scene::onExit(); }
    ~Probe() override { events->push_back(label + ".freed"); }
};
std::vector<std::string>* Probe::events = nullptr;

using Frame = EngineTest;

TEST_F(Frame, ReplaceTakesEffectAtTheNextReplacePointInAFixedOrder)
{
    std::vector<std::string> events;
    Probe::events = &events;
    Probe* a = Probe::make("a");
    director()->replaceScene(a);
    step();
    ASSERT_EQ(director()->getRunningScene(), a);
    // Drops the entry for a's own entrance, so the list below holds the replacement alone.
    events.clear();

    // A timer replaces the scene; code later in that frame still sees the old one.
    Scene* seenByAction = nullptr;
    a->scheduleOnce([&](float) {
        director()->replaceScene(Probe::make("b"));
        events.push_back("replace called");
    }, 0, "go");
    Node* watcher = Node::create();
    a->addChild(watcher);
    // Finishes after a single step and notes which scene the director reports as running at that
    // moment, later in the same frame as the timer that asked for the replacement.
    struct Peek : Action {
        Scene** out;
        void step(float) override { *out = Director::getInstance()->getRunningScene(); }
        bool isDone() const override { return true; }
    };
    auto* peek = new Peek();
    peek->out = &seenByAction;
    peek->autorelease();
    watcher->runAction(peek);
    step();
    EXPECT_EQ(seenByAction, a);
    // The old scene leaves and is freed before the new one enters, so the two never overlap. The
    // replacement waits until the timer callback has returned.
    EXPECT_EQ(events, (std::vector<std::string>{"replace called", "a.exit", "a.freed", "b.enter"}));
    EXPECT_EQ(static_cast<Probe*>(director()->getRunningScene())->label, "b");
    // Frees scene b while the list still exists, because its destructor writes to it. Clearing the
    // pointer or leaving the test first would break that write.
    director()->reset();
    Probe::events = nullptr;
}

// Stops the loop, lets frames pass, then starts it again with a huge time step. Neither the frames
// while stopped nor the time away may reach the timers.
TEST_F(Frame, StoppedLoopRunsNothingAndTheFirstFrameBackIgnoresTimeAway)
{
    int ticks = 0;
    std::vector<float> deltas;
    scene->schedule([&](float) { ++ticks; }, 0.5f, "half");
    scene->schedule([&](float dt) { deltas.push_back(dt); }, "every");
    // 24 frames at 48 per second are half a second, exactly one interval.
    step(24);
    EXPECT_EQ(ticks, 1);
    director()->stopAnimation();
    // Ten seconds of frames, which would be 20 more ticks if the loop were running.
    step(480);
    EXPECT_EQ(ticks, 1);
    deltas.clear();
    director()->startAnimation();
    // Passed on unchanged, 30 seconds would fire the half-second timer 60 times. The first frame
    // after a start must report 0 instead, and the second one counts normally again.
    director()->mainLoop(30.0f); // a real clock would report the whole time away
    director()->mainLoop(1.0f / 48);
    ASSERT_EQ(deltas.size(), 2u);
    EXPECT_EQ(deltas[0], 0.0f);
    EXPECT_EQ(ticks, 1);
}

// Each row runs one timer in a new scene for a number of frames and compares the number of calls.
TEST_F(Frame, TimerRules)
{
    struct Case {
        const char* what;
        float interval;
        // Counts the calls after the first one, so 2 gives three calls and 0 gives one.
        unsigned repeat;
        float delay;
        int frames;
        int expectedCalls;
    };
    // In the second row 47 frames are one short of a second, so nothing fires. With a delay of 0.5
    // s the first call comes when the delay ends and the next an interval later, at 1.5 s, which
    // is frame 72: two calls. An interval of 0.01 s is shorter than a frame, so a frame makes
    // several calls, and 48 frames give 100.
    const Case cases[] = {
        {"one-second timer over 2 s", 1.0f, REPEAT_FOREVER, 0, 96, 2},
        {"first call after one interval", 1.0f, REPEAT_FOREVER, 0, 47, 0},
        {"delay then interval", 1.0f, REPEAT_FOREVER, 0.5f, 72, 2},
        {"repeat 2 fires 3 times", 0.1f, 2, 0, 96, 3},
        {"shorter than a frame fires per interval", 0.01f, REPEAT_FOREVER, 0, 48, 100},
        {"interval 0 fires every frame", 0, REPEAT_FOREVER, 0, 10, 10},
        {"once after a delay", 0, 0, 0.25f, 48, 1},
    };
    for (const Case& c : cases) {
        // Takes away the scene and timer of the previous row, whose callback refers to a counter
        // that no longer exists.
        director()->reset();
        Scene* s = Scene::create();
        director()->runWithScene(s);
        // Lets the scene become the running one first, so that the frames counted below belong to
        // the timer alone.
        step();
        int calls = 0;
        s->schedule([&](float) { ++calls; }, c.interval, c.repeat, c.delay, "t");
        step(c.frames);
        EXPECT_EQ(calls, c.expectedCalls) << c.what;
    }
}

// Schedules the same key twice, which must leave one timer, and has that timer remove itself on
// its third call.
TEST_F(Frame, SameKeyKeepsOneTimerAndUnscheduleFromInsideWorks)
{
    int calls = 0;
    auto fn = [&](float) {
        if (++calls == 3) {
            scene->unschedule("k");
        }
    };
    scene->schedule(fn, 0.1f, "k");
    scene->schedule(fn, 0.1f, "k");
    EXPECT_EQ(director()->getScheduler()->timerCount(), 1u);
    // Two seconds leave room for many more than three calls at this interval, so a count of 3
    // shows that the removal took effect.
    step(96);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(scene->isScheduled("k"));
}

// The target is a plain Ref and no node, so it belongs to no scene, and replacing the scene must
// leave its timer running.
TEST_F(Frame, SchedulerTargetsOutsideAnySceneRunEveryFrame)
{
    struct Counter : Ref {
        int n = 0;
    };
    auto* c = new Counter();
    director()->getScheduler()->schedule([c](float) { ++c->n; }, c, 1.0f, false, "play");
    director()->replaceScene(Scene::create());
    step(48 * 3);
    EXPECT_EQ(c->n, 3);
    // Comes before the release, since the callback uses the target through a raw pointer.
    director()->getScheduler()->unscheduleAllForTarget(c);
    c->release();
}

// Timers of several targets, each appending its name when it fires, so the
// order of a frame can be read back.
class TimerOrder : public EngineTest {
protected:
    // The timer has no interval and so fires on every frame. Its key is the node's name, which
    // lets a test remove it by that name.
    Node* add(const std::string& name)
    {
        Node* n = Node::create();
        scene->addChild(n);
        n->schedule([this, name](float) { fired.push_back(name); }, name);
        return n;
    }
    // Returns the names fired during this one frame, in order, by clearing the list before the
    // step.
    std::vector<std::string> frame()
    {
        fired.clear();
        step();
        return fired;
    }
    std::vector<std::string> fired;
};

TEST_F(TimerOrder, TimersRemovedInsideACallbackFireNoMoreAndTheRestKeepTheirOrder)
{
    Node* a = add("a");
    add("b");
    Node* c = add("c");
    add("d");
    // b's second timer removes itself, an earlier timer (a's) and a later one (c's).
    Node* b2 = Node::create();
    scene->addChild(b2);
    // This timer was scheduled last, so a and c have already fired when it removes them. The first
    // frame therefore still lists all five names, and the removals show in the second.
    b2->schedule([&](float) {
        fired.push_back("b2");
        b2->unschedule("b2");
        a->unschedule("a");
        c->unschedule("c");
    }, "b2");
    EXPECT_EQ(frame(), (std::vector<std::string>{"a", "b", "c", "d", "b2"}));
    EXPECT_EQ(frame(), (std::vector<std::string>{"b", "d"}));
    EXPECT_EQ(director()->getScheduler()->timerCount(), 2u);

    // A timer scheduled again under its old key after its removal fires last, from the next frame.
    fired.clear();
    a->schedule([&](float) {
        fired.push_back("a again");
        // The callback goes on using what it captured after removing its own timer, so the
        // scheduler must keep a callback alive while it is running.
        a->unschedule("a again");
        a->schedule([&](float) { fired.push_back("a third"); }, "a third");
    }, "a again");
    EXPECT_EQ(frame(), (std::vector<std::string>{"b", "d", "a again"}));
    EXPECT_EQ(frame(), (std::vector<std::string>{"b", "d", "a third"}));
}

// Frees nodes from inside callbacks, first another target whose timers are still to come in that
// frame, then the target whose callback is running.
TEST_F(TimerOrder, ATargetFreedDuringAFrameFiresNoMore)
{
    add("a");
    // Scheduled before the doomed node's timers: it frees the node before they come up.
    struct Holder : Ref {};
    auto* holder = new Holder();
    // Captured by reference and filled in further down, once the killer is scheduled. The null
    // check in the callback keeps it from acting again in later frames.
    Node* doomed = nullptr;
    director()->getScheduler()->schedule([&](float) {
        fired.push_back("killer");
        if (doomed) {
            doomed->removeFromParent(); // the last reference: freed here
            doomed = nullptr;
        }
    }, holder, 0, false, "killer");
    doomed = add("doomed");
    // A second timer on the same node, to show that freeing the target silences both and not just
    // the next in line.
    doomed->schedule([&](float) { fired.push_back("doomed 2"); }, "doomed 2");
    add("c");
    EXPECT_EQ(frame(), (std::vector<std::string>{"a", "killer", "c"}));
    EXPECT_EQ(frame(), (std::vector<std::string>{"a", "killer", "c"}));

    // Freed inside its own callback: the rest of the frame still runs.
    Node* self = add("self");
    self->schedule([&](float) {
        fired.push_back("self frees itself");
        self->removeFromParent();
    }, "self 2");
    add("after");
    EXPECT_EQ(frame(), (std::vector<std::string>{"a", "killer", "c", "self", "self frees itself", "after"}));
    EXPECT_EQ(frame(), (std::vector<std::string>{"a", "killer", "c", "after"}));
    // The killer's callback refers to a local variable, so its timer has to be gone before the
    // test returns.
    director()->getScheduler()->unscheduleAllForTarget(holder);
    holder->release();
}

TEST_F(TimerOrder, ManyTargetsFreedBetweenFramesLeaveTheOthersInOrder)
{
    // Enough freed at once that the dead timers are purged before the next frame.
    std::vector<std::string> expected;
    // Holds the nodes after they have left their parent, so that they are freed together by the
    // clear below and not one at a time in the loop.
    std::vector<RefPtr<Node>> doomed;
    for (int i = 0; i < 300; ++i) {
        const std::string name = "n" + std::to_string(i);
        Node* n = add(name);
        // Keeps every third node: 100 of the 300 stay and 200 are freed, with survivors spread
        // over the whole range so that a wrong order would show.
        if (i % 3 == 0) {
            expected.push_back(name);
        } else {
            doomed.emplace_back(n);
        }
    }
    EXPECT_EQ(frame().size(), 300u);
    for (auto& n : doomed) {
        n->removeFromParent();
    }
    doomed.clear(); // freed: their destructors unschedule them
    EXPECT_EQ(director()->getScheduler()->timerCount(), 100u);
    Node* late = add("late"); // scheduling after the removals purges the dead ones
    expected.push_back("late");
    EXPECT_EQ(frame(), expected);

    // Pausing and resuming a target touches only its own timers.
    late->pause();
    expected.pop_back();
    EXPECT_EQ(frame(), expected);
    // Resuming gives the target its old place at the end again; it is not scheduled anew.
    late->resume();
    expected.push_back("late");
    EXPECT_EQ(frame(), expected);
}

// Pausing belongs to the target and not to its timers, so it can come before the first timer
// exists. Removing the target's timers must also clear that state, or timer "b" would never start.
TEST_F(Frame, UnschedulingATargetForgetsThatItWasPaused)
{
    struct Target : Ref {};
    auto* t = new Target();
    Scheduler* s = director()->getScheduler();
    int calls = 0;
    s->pauseTarget(t);
    s->schedule([&](float) { ++calls; }, t, 0, false, "a");
    EXPECT_TRUE(s->isTargetPaused(t));
    step(2);
    EXPECT_EQ(calls, 0) << "a timer of a paused target starts paused";
    s->unscheduleAllForTarget(t);
    EXPECT_FALSE(s->isTargetPaused(t));
    s->schedule([&](float) { ++calls; }, t, 0, false, "b");
    step(2);
    EXPECT_EQ(calls, 2);
    s->unscheduleAllForTarget(t);
    EXPECT_FALSE(s->isScheduled("b", t));
    t->release();
}

TEST_F(Frame, WorkFromOtherThreadsRunsAtTheStartOfTheNextFrameInOrder)
{
    std::vector<int> order;
    // The loop index is captured by value, since the thread has finished before the first task
    // runs.
    std::thread t([&] {
        for (int i = 0; i < 5; ++i) {
            platform::FrameQueue::shared().post([&order, i] { order.push_back(i); });
        }
    });
    // After the join all five tasks are posted for certain, so the empty list below shows that
    // posting does not run them.
    t.join();
    EXPECT_TRUE(order.empty());
    step();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

// Observers remove each other and themselves while a notification is being sent to them.
TEST_F(Frame, NotificationsSurviveObserversLeavingDuringThePost)
{
    auto* nc = NotificationCenter::getInstance();
    struct Obs : Ref {};
    auto* a = new Obs();
    auto* b = new Obs();
    auto* c = new Obs();
    std::string log;
    // b is registered but a, called first, removes it before its turn. It must be skipped in this
    // same post, which gives "ac". c takes itself out during its own call, and that must not upset
    // the loop.
    nc->addObserver(a, [&](Ref*) { log += "a"; nc->removeObserver(b, "VideoCallBack"); }, "VideoCallBack");
    nc->addObserver(b, [&](Ref*) { log += "b"; }, "VideoCallBack");
    nc->addObserver(c, [&](Ref*) { log += "c"; nc->removeAllObservers(c); }, "VideoCallBack");
    nc->postNotification("VideoCallBack");
    EXPECT_EQ(log, "ac");
    // An observer destroyed without removing itself is never called again.
    a->release();
    log.clear();
    nc->postNotification("VideoCallBack");
    EXPECT_EQ(log, "");
    // b and c were removed during the first post and a has been destroyed, so no observer is left
    // to count.
    EXPECT_EQ(nc->observerCount("VideoCallBack"), 0u);
    b->release();
    c->release();
}

} // namespace
