/*
 * Runs actions on nodes of a live scene, steps the director frame by frame and compares what the
 * nodes show with values worked out by hand. Most tests rely on a frame of 1/48 s, so 24 frames
 * are half a second; those that need other frame lengths set the interval first. Probe nodes
 * report their death and hold a percentage, and Recorder actions keep the progress values they are
 * given. Many tests walk a table of cases, each on a fresh node that is removed at the end so that
 * nothing carries over to the next. The ease curves are also checked as plain functions, without a
 * scene.
 */
#include "engine/actions/Actions.h"

#include "engine/actions/ActionManager.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "platform/Log.h"

#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// A node that reports its death and shows a percentage.
class Probe : public Node, public PercentageTarget {
public:
    static Probe* create() { return createWithInit<Probe>(); }
    ~Probe() override
    {
        // The flag belongs to the test and has to outlive the node; nodes that are not watched
        // leave it null.
        if (deathFlag) {
            *deathFlag = true;
        }
    }
    // Stores the value unclamped, so a test sees exactly what the action wrote.
    void setPercentage(float p) override { percent = p; }
    float getPercentage() const override { return percent; }

    bool* deathFlag = nullptr;
    float percent = 0;
};

// Records every update(t) it gets.
class Recorder : public ActionInterval {
public:
    static Recorder* create(float d, std::vector<float>* out)
    {
        auto* r = createWithInit<Recorder>(d);
        // Set after init and before the first step, the earliest moment at which update needs it.
        // The vector is borrowed and has to outlive the action.
        r->m_out = out;
        return r;
    }
    bool init(float d) { return initWithDuration(d); }
    void update(float t) override { m_out->push_back(t); }

private:
    std::vector<float>* m_out = nullptr;
};

class ActionsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Counts start from here, so frames stepped before the test body do not shift the expected
        // frame numbers.
        startFrame = d->getTotalFrames();
        startTime = d->getTotalTime();
    }
    Probe* addProbe()
    {
        Probe* p = Probe::create();
        // The scene holds the node and the caller gets a borrowed pointer, which may dangle once
        // the node is removed; the death flag tells.
        scene->addChild(p);
        return p;
    }
    // Frames stepped since the fixture's scene started (the first is 1).
    int frame() const { return static_cast<int>(d->getTotalFrames() - startFrame); }
    double elapsed() const { return d->getTotalTime() - startTime; }

    Director* d = director();
    unsigned startFrame = 0;
    double startTime = 0;
};

// ------------------------------------------------------------------ removal, stop, tags

TEST_F(ActionsTest, StepsAfterOwnRemoveSelfRunInTheSameStepAndNoLater)
{
    bool dead = false;
    Probe* node = addProbe();
    node->deathFlag = &dead;
    int calledAt = -1;
    bool detachedAtCall = false;
    int opacityAtCall = -1;
    bool laterRan = false;
    // The fade uses up 9.6 frames, and the removal and the first callback take no time, so all
    // three finish in frame 10. The delay after them outlasts that step, and the removal has
    // stopped the sequence by then, so the second callback is never reached.
    node->runAction(Sequence::create(FadeOut::create(0.2f), RemoveSelf::create(), CallFunc::create([&] {
                                         calledAt = frame();
                                         // The callback still reads the node after its removal:
                                         // the running step keeps it alive until it is over.
                                         detachedAtCall = node->getParent() == nullptr;
                                         opacityAtCall = node->getOpacity();
                                     }),
                                     DelayTime::create(0.1f), CallFunc::create([&] { laterRan = true; })));
    for (int i = 0; i < 9; ++i) {
        d->stepFrame();
    }
    EXPECT_EQ(calledAt, -1);
    EXPECT_FALSE(dead);
    d->stepFrame(); // 0.2 s is 9.6 frames: the fade ends in frame 10
    EXPECT_EQ(calledAt, 10);
    EXPECT_TRUE(detachedAtCall);
    EXPECT_EQ(opacityAtCall, 0);
    EXPECT_TRUE(dead); // freed once the step let go of it
    // The 0.1 s delay is 4.8 frames, so 20 frames would bring out the second callback if the
    // sequence were still running.
    d->stepFrames(20);
    EXPECT_FALSE(laterRan);
}

TEST_F(ActionsTest, RemoveSelfInsideNestedActionsStillFinishesItsStep)
{
    struct Case {
        const char* name;
        // Each case puts `now` where it runs in the same step as the removal, and `later` behind
        // time that is still to pass.
        std::function<Action*(std::function<void()> now, std::function<void()> later)> make;
    };
    const Case cases[] = {
        {"eased sequence",
         [](auto now, auto later) {
             // The sequence lasts 0.6 s and is eased by t squared, so its first 0.1 s is over when
             // t squared reaches 1/6, at about 0.245 s or frame 12. Removal and `now` both fall in
             // that frame.
             return EaseIn::create(Sequence::create(MoveBy::create(0.1f, Vec2(5, 0)), RemoveSelf::create(),
                                                    CallFunc::create(now), MoveBy::create(0.5f, Vec2(5, 0)),
                                                    CallFunc::create(later)),
                                   2);
         }},
        {"spawn in a sequence",
         [](auto now, auto later) {
             // The removal is the first child: its siblings must still get this step. The
             // half-second fade keeps the spawn from finishing, so `later` is not due.
             return Sequence::create(Spawn::create(RemoveSelf::create(), CallFunc::create(now), FadeOut::create(0.5f)),
                                     CallFunc::create(later));
         }},
        {"repeat",
         [](auto now, auto later) {
             // The next round is not due in the step of the removal.
             return Sequence::create(Repeat::create(Sequence::create(CallFunc::create(now), RemoveSelf::create(),
                                                                     DelayTime::create(0.1f)),
                                                    3),
                                     CallFunc::create(later));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool dead = false;
        Probe* node = addProbe();
        node->deathFlag = &dead;
        int now = 0;
        bool later = false;
        node->runAction(c.make([&] { ++now; }, [&] { later = true; }));
        // 1.25 s outlasts the longest case, 0.6 s, so a sequence that survived the removal would
        // have reached `later`.
        d->stepFrames(60);
        // Exactly one call: the callback was not lost with the removal, and the repeat did not
        // begin another round.
        EXPECT_EQ(now, 1);
        EXPECT_FALSE(later);
        EXPECT_TRUE(dead);
    }
}

TEST_F(ActionsTest, StoppedActionsNeverRunTheirPendingCallbacks)
{
    struct Case {
        const char* name;
        std::function<void(Probe*)> stopIt;
    };
    const Case cases[] = {
        {"removed with cleanup", [](Probe* p) { p->removeFromParent(); }},
        {"stopAllActions", [](Probe* p) { p->stopAllActions(); }},
        {"stopActionByTag", [](Probe* p) { p->stopActionByTag(7); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool dead = false;
        Probe* node = addProbe();
        node->deathFlag = &dead;
        bool fired = false;
        Action* a = Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { fired = true; }));
        // All cases carry the tag, though only the third stops by it.
        a->setTag(7);
        node->runAction(a);
        // A quarter of a second is half the delay, so the callback is still pending when the
        // action is stopped.
        d->stepFrames(12);
        c.stopIt(node); // may free the node (removal)
        // Checked before another frame is stepped: the stop takes effect at once.
        EXPECT_EQ(d->getActionManager()->getNumberOfRunningActions(), 0u);
        d->stepFrames(48);
        EXPECT_FALSE(fired);
        // The removal case has already freed the node, so the pointer may be used only while the
        // flag is still false.
        if (!dead) {
            node->removeFromParent();
        }
        EXPECT_TRUE(dead);
    }
}

TEST_F(ActionsTest, TagsFindAndStopOneActionOthersKeepRunning)
{
    Probe* node = addProbe();
    // The move covers 48 points and the turn 48 degrees in one second, one unit a frame, so the
    // expected values below equal the number of frames each action ran.
    Action* move = MoveBy::create(1, Vec2(48, 0));
    move->setTag(1);
    Action* turn = RotateBy::create(1, 48);
    turn->setTag(2);
    node->runAction(move);
    node->runAction(turn);
    EXPECT_EQ(node->getActionByTag(1), move);
    EXPECT_EQ(node->getActionByTag(2), turn);
    EXPECT_EQ(node->getActionByTag(3), nullptr);
    d->stepFrames(10);
    node->stopActionByTag(1);
    EXPECT_EQ(node->getActionByTag(1), nullptr);
    d->stepFrames(10);
    // The stopped move stays where it was after 10 frames: it neither jumps to its end nor goes
    // back. The turn has run for all 20.
    EXPECT_NEAR(node->getPositionX(), 10, 1e-4);
    EXPECT_NEAR(node->getRotation(), 20, 1e-4);
    node->stopAllActions();
    d->stepFrames(10);
    EXPECT_NEAR(node->getRotation(), 20, 1e-4);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RunningActionKeepsAnOtherwiseUnownedTargetAlive)
{
    bool dead = false;
    Probe* node = addProbe();
    node->deathFlag = &dead;
    bool fired = false;
    // Detached without cleanup and resumed by hand: only the action owns it now.
    node->retain();
    node->removeFromParentAndCleanup(false);
    // Added while the node is off the scene, so the action waits until the resume below. The
    // callback is handed the node it ran on, which shows that the target still existed then.
    node->runAction(Sequence::create(DelayTime::create(0.25f), CallFuncN::create([&](Node* n) { fired = n == node; })));
    // Resuming comes before the release: only a running action holds the node, and releasing first
    // would drop the last hold.
    node->resume();
    node->release();
    d->stepFrames(11);
    EXPECT_FALSE(dead);
    d->stepFrame();
    EXPECT_TRUE(fired);
    EXPECT_TRUE(dead);
}

// ------------------------------------------------------------------ sequencing in one step

TEST_F(ActionsTest, ConsecutiveInstantStepsAllRunInTheFirstStep)
{
    Probe* node = addProbe();
    std::string order;
    // Nothing here takes time, so one step goes through the whole list. The delay and the move of
    // zero length must not each cost a frame, and the order shows in the position: Place comes
    // after the move, hence (5, 5) and not (10, 0).
    node->runAction(Sequence::create(CallFunc::create([&] { order += 'a'; }), DelayTime::create(0),
                                     CallFunc::create([&] { order += 'b'; }), MoveBy::create(0, Vec2(10, 0)),
                                     Place::create(Vec2(5, 5)), Hide::create(), CallFunc::create([&] { order += 'c'; })));
    d->stepFrame();
    EXPECT_EQ(order, "abc");
    EXPECT_EQ(node->getPosition(), Vec2(5, 5));
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // A further frame must not call anything again.
    d->stepFrame();
    EXPECT_EQ(order, "abc");
}

TEST_F(ActionsTest, EachFinishedIntervalGetsUpdateOneExactlyOnce)
{
    std::vector<float> first, second, third;
    Probe* node = addProbe();
    // One long frame covers all three.
    d->setAnimationInterval(1.0);
    // The three parts need 0.1 + 0.1 + 2 x 0.1 = 0.4 s, less than the one-second frame.
    node->runAction(Sequence::create(Recorder::create(0.1f, &first), Recorder::create(0.1f, &second),
                                     Repeat::create(Recorder::create(0.1f, &third), 2)));
    d->stepFrame();
    // Parts that are skipped over in one frame still get their final update, and just that one.
    // The repeated recorder gets one for each round.
    EXPECT_EQ(first, std::vector<float>{1.0f});
    EXPECT_EQ(second, std::vector<float>{1.0f});
    EXPECT_EQ(third, (std::vector<float>{1.0f, 1.0f}));

    // At 1/48 s the second starts with the first's overshoot.
    d->setAnimationInterval(1.0 / 48);
    first.clear();
    second.clear();
    node->runAction(Sequence::create(Recorder::create(0.1f, &first), Recorder::create(0.1f, &second)));
    d->stepFrames(5); // 5/48 s = 0.104 s
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.back(), 1.0f);
    // The final value is sent when the sequence moves on, and not once more in the same frame or a
    // later one.
    EXPECT_EQ(std::count(first.begin(), first.end(), 1.0f), 1);
    ASSERT_EQ(second.size(), 1u);
    // Five frames are 0.10417 s, which leaves 0.00417 s for the second recorder: a progress of
    // about 0.0417, not 0.
    EXPECT_NEAR(second[0], (5.0 / 48 - 0.1) / 0.1, 1e-4);
}

TEST_F(ActionsTest, SpawnRunsTogetherAndLastsAsTheLongest)
{
    Probe* node = addProbe();
    int calledAt = -1;
    // The children last 1, 0.25 and 0.5 s. At frame 24 the shorter two are over while the move is
    // halfway, 96 x 0.5 = 48, and the spawn counts as one running action whatever it holds.
    node->runAction(Spawn::create(MoveBy::create(1, Vec2(96, 0)),
                                  Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { calledAt = frame(); })),
                                  FadeOut::create(0.5f)));
    d->stepFrames(24);
    EXPECT_EQ(calledAt, 12);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_NEAR(node->getPositionX(), 48, 1e-3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    d->stepFrames(24);
    EXPECT_EQ(node->getPosition(), Vec2(96, 0));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, NullEntriesAreDroppedATrailingOneSilently)
{
    platform::LogCapture cap;
    // A closing null is accepted as an end mark and leaves no log entry; a null between actions is
    // dropped too but logged, and the actions around it still play.
    auto* a = Sequence::create(DelayTime::create(1), DelayTime::create(2), nullptr);
    EXPECT_EQ(a->size(), 2u);
    EXPECT_FLOAT_EQ(a->getDuration(), 3);
    EXPECT_FALSE(cap.contains("null action"));
    auto* b = Sequence::create(DelayTime::create(1), nullptr, DelayTime::create(2));
    EXPECT_EQ(b->size(), 2u);
    EXPECT_TRUE(cap.contains("Sequence: null action skipped"));
    // A wrapper with nothing to wrap is not created at all, so callers get null back.
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
    EXPECT_EQ(EaseIn::create(nullptr, 2), nullptr);
}

// ------------------------------------------------------------------ exact time and carry

TEST_F(ActionsTest, DelayEndsOnTheFrameThatReachesItsDuration)
{
    // `frame` is the first frame whose time reaches the duration: 0.11 s at 1/60 s is 6.6 frames,
    // so 7. A duration of zero still needs one frame, because an action ends in a step and not
    // when it is started.
    struct Case {
        float duration;
        double interval;
        int frame;
    };
    const Case cases[] = {{1, 1.0 / 48, 48}, {1, 1.0 / 60, 60}, {0.5f, 1.0 / 30, 15}, {0.1f, 1.0 / 60, 6},
                          {0.11f, 1.0 / 60, 7}, {0, 1.0 / 60, 1},
                          // 1/50 s is a little short as a float: only the tolerance ends these on time
                          {1, 1.0 / 50, 50}, {0.3f, 1.0 / 50, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.duration << " s at " << c.interval);
        d->setAnimationInterval(c.interval);
        Probe* node = addProbe();
        // Taken for each case, as the frame counter runs on from case to case.
        unsigned base = d->getTotalFrames();
        int doneAt = -1;
        node->runAction(DelayTime::create(c.duration));
        // The same delay alone and inside a sequence: both have to end in the same frame.
        node->runAction(Sequence::create(DelayTime::create(c.duration),
                                         CallFunc::create([&] { doneAt = static_cast<int>(d->getTotalFrames() - base); })));
        // The bound lets an action that does not end fail the checks below rather than loop for
        // good.
        for (int i = 1; i <= c.frame + 2 && node->getNumberOfRunningActions() > 0; ++i) {
            // Looked at before each step, so either delay ending early shows here with its frame.
            EXPECT_EQ(node->getNumberOfRunningActions(), 2u) << "frame " << i;
            d->stepFrame();
        }
        EXPECT_EQ(doneAt, c.frame);
        EXPECT_EQ(static_cast<int>(d->getTotalFrames() - base), c.frame);
        node->removeFromParent();
    }
}

TEST_F(ActionsTest, OvershootCarriesThroughSequencesAndCallbackChains)
{
    struct Case {
        float delay;
        int count;
        int frame; // at 1/48 s: the frame that contains delay * count
    };
    // 7 x 0.13 s is 0.91 s or 43.7 frames, so frame 44. Were each delay rounded up to whole
    // frames, it would take 7 x 7 = 49. In the third row a frame is longer than two delays, so
    // several have to finish within one step.
    const Case cases[] = {{0.5f, 2, 48}, {0.13f, 7, 44}, {0.01f, 5, 3}, {1.0f / 48, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " x " << c.delay);
        Probe* node = addProbe();
        unsigned base = d->getTotalFrames();
        double baseTime = d->getTotalTime();
        auto now = [&] { return static_cast<int>(d->getTotalFrames() - base); };

        // Each delay started from the previous one's callback.
        int chainedAt = -1;
        double chainedTime = -1;
        // Started again from inside the callback, so each new sequence has to take over the time
        // the last one did not use. The function refers to itself and to the case's variables by
        // reference and must stay alive until the chain is done.
        std::function<void(int)> hop = [&](int left) {
            if (left == 0) {
                chainedAt = now();
                chainedTime = d->getTotalTime() - baseTime;
                return;
            }
            // `left` is captured by value because the parameter is gone by the time the callback
            // runs.
            node->runAction(Sequence::create(DelayTime::create(c.delay), CallFunc::create([&, left] { hop(left - 1); })));
        };
        hop(c.count);

        // The same delays in one flat sequence.
        int flatAt = -1;
        std::vector<FiniteTimeAction*> steps;
        for (int i = 0; i < c.count; ++i) {
            steps.push_back(DelayTime::create(c.delay));
        }
        steps.push_back(CallFunc::create([&] { flatAt = now(); }));
        node->runAction(Sequence::create(steps));

        // Three spare frames let a late finish be reported as a wrong number and not as a missing
        // call.
        d->stepFrames(c.frame + 3);
        EXPECT_EQ(chainedAt, c.frame);
        EXPECT_EQ(flatAt, c.frame);
        // Inside a callback the director's time is that of the whole frame, not the moment the
        // delay ran out: 44 / 48 = 0.9167 s for the second row, not 0.91.
        EXPECT_NEAR(chainedTime, c.frame / 48.0, 1e-6);
        node->removeFromParent();
    }
}

TEST_F(ActionsTest, RepeatRestartsWithTheOvershootAndForeverNeverEnds)
{
    Probe* node = addProbe();
    std::vector<int> repeatFrames;
    node->runAction(Repeat::create(
        Sequence::create(DelayTime::create(0.13f), CallFunc::create([&] { repeatFrames.push_back(frame()); })), 3));
    std::vector<int> foreverFrames;
    node->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.13f), CallFunc::create([&] { foreverFrames.push_back(frame()); }))));
    int instant = 0;
    // Rounds that take no time all run in the first step.
    node->runAction(Repeat::create(CallFunc::create([&] { ++instant; }), 3));
    d->stepFrame();
    EXPECT_EQ(instant, 3);
    d->stepFrames(43); // 44 frames: 0.9167 s
    // 0.13, 0.26, 0.39 s fall in frames 7, 13, 19 (not 7, 14, 21).
    EXPECT_EQ(repeatFrames, (std::vector<int>{7, 13, 19}));
    // The rounds fall at multiples of 0.13 s: the fourth at 0.52 s, 24.96 frames, so frame 25, and
    // the seventh at 0.91 s, frame 44.
    EXPECT_EQ(foreverFrames, (std::vector<int>{7, 13, 19, 25, 32, 38, 44}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    d->stepSeconds(100);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    // 100.9167 / 0.13 is 776.3, and 776 less the 7 rounds already seen gives 769. Losing even a
    // small part of the overshoot each round would soon make the count fall short.
    EXPECT_EQ(foreverFrames.size(), 7u + 769u); // floor(100.9167 / 0.13) rounds in all
}

// ------------------------------------------------------------------ moves and composition

TEST_F(ActionsTest, PositionActionsFollowTheirCurves)
{
    struct Check {
        // Counted from the start of the action, not from the check before.
        int frame;
        Vec2 at;
    };
    struct Case {
        const char* name;
        Vec2 start;
        std::function<FiniteTimeAction*()> make;
        std::vector<Check> checks;
    };
    // Frame 24 is halfway. The dipping jump makes two hops, so frame 12 is the lowest point of the
    // first and frame 24 lies between them. JumpTo is then at half its rise plus the full height,
    // 5 + 30 = 35. The Bezier curve gives y = 0.375 x 100 + 0.375 x 100 = 75; BezierTo takes
    // absolute points and draws the same curve shifted by its start, (10, 10).
    const Case cases[] = {
        {"MoveBy", {0, 0}, [] { return MoveBy::create(1, Vec2(48, 0)); }, {{24, {24, 0}}, {48, {48, 0}}}},
        {"MoveBy instant", {1, 1}, [] { return MoveBy::create(0, Vec2(5, 5)); }, {{1, {6, 6}}}},
        {"MoveTo", {10, 10}, [] { return MoveTo::create(1, Vec2(0.3f, 20.7f)); }, {{24, {5.15f, 15.35f}}, {48, {0.3f, 20.7f}}}},
        {"JumpBy dips", {0, 0}, [] { return JumpBy::create(1, Vec2(100, 0), -40, 2); }, {{12, {25, -40}}, {24, {50, 0}}, {48, {100, 0}}}},
        {"JumpTo", {0, 0}, [] { return JumpTo::create(1, Vec2(100, 10), 30, 1); }, {{24, {50, 35}}, {48, {100, 10}}}},
        {"BezierBy", {0, 0}, [] { return BezierBy::create(1, BezierConfig{{0, 100}, {100, 100}, {100, 0}}); },
         {{24, {50, 75}}, {48, {100, 0}}}},
        {"BezierTo", {10, 10}, [] { return BezierTo::create(1, BezierConfig{{10, 110}, {110, 110}, {110, 10}}); },
         {{24, {60, 85}}, {48, {110, 10}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe* node = addProbe();
        node->setPosition(c.start);
        node->runAction(c.make());
        int at = 0;
        for (const Check& k : c.checks) {
            d->stepFrames(k.frame - at);
            at = k.frame;
            EXPECT_NEAR(node->getPositionX(), k.at.x, 1e-3) << "frame " << k.frame;
            EXPECT_NEAR(node->getPositionY(), k.at.y, 1e-3) << "frame " << k.frame;
        }
        // Compared without tolerance: adding up many small float steps, as towards 0.3 and 20.7,
        // must leave no remainder at the end.
        EXPECT_EQ(node->getPosition(), c.checks.back().at); // ends exactly
        node->removeFromParent();
    }
}

TEST_F(ActionsTest, MovesOnOneNodeAddUp)
{
    // A dropping piece that also bobs: both movements show.
    Probe* piece = addProbe();
    piece->setPosition(0, 100);
    piece->runAction(EaseOut::create(MoveTo::create(1, Vec2(0, 0)), 2));
    piece->runAction(RepeatForever::create(
        Sequence::create(MoveBy::create(0.25f, Vec2(0, 10)), MoveBy::create(0.25f, Vec2(0, -10)))));
    d->stepFrames(12);
    // At a quarter of the second the eased drop is half done, since the square root of 0.25 is
    // 0.5, and the bob is at its top: 100 - 50 + 10 = 60.
    EXPECT_NEAR(piece->getPositionY(), 100 - 100 * ease::out(0.25, 2) + 10, 1e-3);
    d->stepFrames(36);
    // The drop has ended and the bob has finished two full rounds, so neither adds anything.
    EXPECT_NEAR(piece->getPositionY(), 0, 1e-3);
    d->stepFrames(12);
    // The bob goes on alone from where the drop left the piece.
    EXPECT_NEAR(piece->getPositionY(), 10, 1e-3);

    struct Case {
        const char* name;
        // Plain function pointers, so the lambdas below must capture nothing and have to name the
        // base class as their return type; a lambda that returned MoveTo* would not convert.
        FiniteTimeAction* (*a)();
        FiniteTimeAction* (*b)();
        Vec2 mid, end;
    };
    // Each move adds its own change to the position, so the expected values are sums. In the last
    // pair, halfway is (50, 75 - 50) = (50, 25), and the end is (100, -100): a MoveTo travels the
    // distance it had at its start and does not hold the node to its target against another move.
    const Case cases[] = {
        {"MoveTo + MoveBy", []() -> FiniteTimeAction* { return MoveTo::create(1, Vec2(100, 0)); },
         []() -> FiniteTimeAction* { return MoveBy::create(1, Vec2(0, 50)); }, {50, 25}, {100, 50}},
        {"MoveBy + MoveBy", []() -> FiniteTimeAction* { return MoveBy::create(1, Vec2(10, 0)); },
         []() -> FiniteTimeAction* { return MoveBy::create(0.5f, Vec2(0, 10)); }, {5, 10}, {10, 10}},
        {"JumpBy + MoveBy", []() -> FiniteTimeAction* { return JumpBy::create(1, Vec2(100, 0), 20, 1); },
         []() -> FiniteTimeAction* { return MoveBy::create(1, Vec2(0, 100)); }, {50, 70}, {100, 100}},
        {"BezierBy + MoveTo", []() -> FiniteTimeAction* { return BezierBy::create(1, BezierConfig{{0, 100}, {100, 100}, {100, 0}}); },
         []() -> FiniteTimeAction* { return MoveTo::create(1, Vec2(0, -100)); }, {50, 25}, {100, -100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe* node = addProbe();
        node->runAction(c.a());
        node->runAction(c.b());
        d->stepFrames(24);
        EXPECT_NEAR(node->getPositionX(), c.mid.x, 1e-3);
        EXPECT_NEAR(node->getPositionY(), c.mid.y, 1e-3);
        // Six frames past the end of the longest move: finished moves must add nothing more.
        d->stepFrames(30);
        EXPECT_NEAR(node->getPositionX(), c.end.x, 1e-3);
        EXPECT_NEAR(node->getPositionY(), c.end.y, 1e-3);
        node->removeFromParent();
    }
}

// ------------------------------------------------------------------ look

TEST_F(ActionsTest, LookActionsGoFromTheValueAtStart)
{
    struct Case {
        const char* name;
        // Sets the value the action has to start from, so it runs before the action is given to
        // the node.
        std::function<void(Probe*)> setup;
        std::function<FiniteTimeAction*()> make;
        std::function<float(Probe*)> read;
        float mid, end;
    };
    auto opacity = [](Probe* p) { return static_cast<float>(p->getOpacity()); };
    auto scaleY = [](Probe* p) { return p->getScaleY(); };
    auto rotation = [](Probe* p) { return p->getRotation(); };
    auto percent = [](Probe* p) { return p->getPercentage(); };
    // Opacity and colour are whole numbers, so halfway from 100 to 255, 177.5, reads as 178.
    // RotateTo takes the shorter way: 350 to 10 is +20, passing 360 halfway and then reading 10,
    // while 10 to -80 is -90 with -35 in between. ScaleBy multiplies the scale it finds, 3 x 2 =
    // 6. ProgressFromTo ignores the 20 already there and starts from its own 100.
    const Case cases[] = {
        {"FadeIn", [](Probe* p) { p->setOpacity(100); }, [] { return FadeIn::create(1); }, opacity, 178, 255},
        {"FadeOut", [](Probe* p) { p->setOpacity(200); }, [] { return FadeOut::create(1); }, opacity, 100, 0},
        {"FadeTo", [](Probe*) {}, [] { return FadeTo::create(1, 55); }, opacity, 155, 55},
        {"TintTo green", [](Probe*) {}, [] { return TintTo::create(1, 0, 100, 255); },
         [](Probe* p) { return static_cast<float>(p->getColor().g); }, 178, 100},
        {"ScaleTo", [](Probe*) {}, [] { return ScaleTo::create(1, 2, 3); }, scaleY, 2, 3},
        {"ScaleBy", [](Probe* p) { p->setScale(3); }, [] { return ScaleBy::create(1, 2); }, scaleY, 4.5f, 6},
        {"RotateTo the short way", [](Probe* p) { p->setRotation(350); }, [] { return RotateTo::create(1, 10); },
         rotation, 360, 10},
        {"RotateTo backwards", [](Probe* p) { p->setRotation(10); }, [] { return RotateTo::create(1, -80); }, rotation,
         -35, -80},
        {"RotateBy", [](Probe* p) { p->setRotation(45); }, [] { return RotateBy::create(1, 90); }, rotation, 90, 135},
        {"ProgressTo", [](Probe* p) { p->percent = 20; }, [] { return ProgressTo::create(1, 100); }, percent, 60, 100},
        {"ProgressFromTo", [](Probe* p) { p->percent = 20; }, [] { return ProgressFromTo::create(1, 100, 0); }, percent,
         50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe* node = addProbe();
        c.setup(node);
        node->runAction(c.make());
        d->stepFrames(24);
        EXPECT_NEAR(c.read(node), c.mid, 1e-3);
        d->stepFrames(24);
        EXPECT_FLOAT_EQ(c.read(node), c.end);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        node->removeFromParent();
    }
}

TEST_F(ActionsTest, ProgressTimerReadsTheAnimatedPercentageWhileItRuns)
{
    ProgressTimer* bar = ProgressTimer::create(Sprite::create());
    ASSERT_NE(bar, nullptr);
    bar->setType(ProgressTimer::Type::BAR);
    scene->addChild(bar);
    bar->setPercentage(0);
    bar->runAction(ProgressTo::create(1, 150)); // past the end: the bar clamps
    // 75 is half of 150. The action heads for its unclamped target and the limit applies to what
    // the bar accepts; a target cut to 100 would give 50 here.
    d->stepFrames(24);
    EXPECT_NEAR(bar->getPercentage(), 75, 1e-3);
    d->stepFrames(24);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 100);
}

TEST_F(ActionsTest, ProgressOnANodeWithoutPercentageLogsAndDoesNothing)
{
    platform::LogCapture cap;
    Node* plain = Node::create();
    scene->addChild(plain);
    plain->runAction(ProgressTo::create(0.5f, 50));
    // A second outlasts the 0.5 s action, which still has to end and leave the manager although it
    // had nothing to write to.
    d->stepSeconds(1);
    EXPECT_TRUE(cap.contains("ProgressTo: a Node has no percentage"));
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, BlinkTogglesAndGivesBackTheVisibility)
{
    Probe* node = addProbe();
    node->runAction(Blink::create(1, 2)); // each half second: hidden, then shown
    std::string seen;
    for (int f = 1; f <= 48; ++f) {
        d->stepFrame();
        // Sampled every 6 frames, two samples to each quarter second. The one at exactly 0.25 s
        // still reads hidden, and the one at 0.5 s already belongs to the next blink and is hidden
        // as well.
        if (f % 6 == 0) {
            seen += node->isVisible() ? 'v' : '-';
        }
    }
    EXPECT_EQ(seen, "--v---vv"); // every 1/8 s; the last step restores it
    node->setVisible(true);
    node->runAction(Blink::create(1, 2));
    d->stepFrames(6);
    // Has to be hidden at this point, or the visible node after the stop would prove nothing.
    ASSERT_FALSE(node->isVisible());
    // Stopping in the middle of a blink must give back the visibility from before it, or the node
    // would stay hidden.
    node->stopAllActions();
    EXPECT_TRUE(node->isVisible());
}

// ------------------------------------------------------------------ frame animation

class AnimateTest : public ActionsTest {
protected:
    void SetUp() override
    {
        ActionsTest::SetUp();
        Texture2D* tex = Texture2D::createPlaceholder("atlas.png", Size(40, 10), PictureHint{});
        // Three 10x10 frames at x = 0, 10 and 20 of a 40x10 sheet; the idle picture takes the last
        // slot at x = 30.
        for (int i = 0; i < 3; ++i) {
            frames.push_back(SpriteFrame::create("f" + std::to_string(i), tex, Rect(10.0f * i, 0, 10, 10)));
        }
        original = SpriteFrame::create("idle", tex, Rect(30, 0, 10, 10));
        for (SpriteFrame* f : frames) {
            // The fixture keeps these pointers for the whole test, so it takes its own holds,
            // which TearDown gives back.
            f->retain();
        }
        original->retain();
    }
    void TearDown() override
    {
        // The base goes first, so the frames outlast whatever it tears down.
        ActionsTest::TearDown();
        for (SpriteFrame* f : frames) {
            f->release();
        }
        original->release();
    }
    std::vector<SpriteFrame*> frames;
    SpriteFrame* original = nullptr;
};

TEST_F(AnimateTest, ShowsEachFrameInTurnAndRestoresTheOriginal)
{
    for (bool restore : {true, false}) {
        SCOPED_TRACE(restore ? "restore" : "keep last");
        // As long as one animation frame, so each step lands on a change of picture.
        d->setAnimationInterval(0.1);
        Sprite* sprite = Sprite::createWithSpriteFrame(original);
        scene->addChild(sprite);
        // 3 frames x 0.1 s x 2 rounds = 0.6 s, which is six steps.
        Animation* anim = Animation::createWithSpriteFrames(frames, 0.1f, 2);
        anim->setRestoreOriginalFrame(restore);
        sprite->runAction(Animate::create(anim));
        std::string seen;
        for (int i = 0; i < 6; ++i) {
            d->stepFrame();
            seen += sprite->getPictureName() + " ";
        }
        // Samples are taken after a step, when the first 0.1 s is already over, so the list opens
        // with f1. The sixth step ends the animation: it either puts the idle picture back or
        // leaves the last frame, f2, showing.
        EXPECT_EQ(seen, restore ? "f1 f2 f0 f1 f2 idle " : "f1 f2 f0 f1 f2 f2 ");
        EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
        sprite->removeFromParent();
    }
}

TEST_F(AnimateTest, BadInputIsLoggedAndSkipped)
{
    platform::LogCapture cap;
    Animation* anim = Animation::create();
    // A picture that cannot be loaded adds no frame, and the animation stays usable but empty.
    EXPECT_FALSE(anim->addSpriteFrameWithFile("no/such/picture.png"));
    EXPECT_TRUE(cap.contains("Animation: cannot load picture 'no/such/picture.png'"));
    EXPECT_TRUE(anim->getFrames().empty());
    EXPECT_EQ(Animate::create(nullptr), nullptr);

    Node* plain = Node::create();
    scene->addChild(plain);
    plain->runAction(Animate::create(Animation::createWithSpriteFrames(frames, 0.1f)));
    // The animation lasts 0.3 s; on a node that cannot show it, the action still has to run out
    // and be dropped.
    d->stepSeconds(1);
    EXPECT_TRUE(cap.contains("Animate: a Node is not a sprite"));
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
}

// ------------------------------------------------------------------ eases

TEST(EaseCurves, ValuesAtStartMiddleEnd)
{
    struct Case {
        const char* name;
        // A plain function pointer takes no default arguments, so curves with a further parameter
        // are wrapped in a lambda while the others are named directly.
        double (*fn)(double);
        double at0, at25, at50, at100;
    };
    // The quarter point tells the curves apart: for power 2, in gives 0.25 x 0.25 = 0.0625 and out
    // gives the square root, 0.5. The back and elastic rows leave the range 0 to 1 on purpose,
    // backIn falling below 0 and backOut rising above 1, so a caller must not assume a clamped
    // result.
    const Case cases[] = {
        {"in 2", [](double t) { return ease::in(t, 2); }, 0, 0.0625, 0.25, 1},
        {"out 2", [](double t) { return ease::out(t, 2); }, 0, 0.5, 0.70710678, 1},
        {"inOut 2", [](double t) { return ease::inOut(t, 2); }, 0, 0.125, 0.5, 1},
        {"in 3", [](double t) { return ease::in(t, 3); }, 0, 0.015625, 0.125, 1},
        {"sineIn", ease::sineIn, 0, 0.07612047, 0.29289322, 1},
        {"sineOut", ease::sineOut, 0, 0.38268343, 0.70710678, 1},
        {"sineInOut", ease::sineInOut, 0, 0.14644661, 0.5, 1},
        {"backIn", ease::backIn, 0, -0.06413656, -0.08769750, 1},
        {"backOut", ease::backOut, 0, 0.81740969, 1.08769750, 1},
        {"backInOut", ease::backInOut, 0, -0.09968184, 0.5, 1},
        {"elasticIn", [](double t) { return ease::elasticIn(t); }, 0, -0.00552427, -0.015625, 1},
        {"elasticOut", [](double t) { return ease::elasticOut(t); }, 0, 0.91161165, 1.015625, 1},
        {"elasticInOut", [](double t) { return ease::elasticInOut(t); }, 0, -0.0078125, 0.5, 1},
        {"bounceIn", ease::bounceIn, 0, 0.02734375, 0.234375, 1},
        {"bounceOut", ease::bounceOut, 0, 0.47265625, 0.765625, 1},
        {"bounceInOut", ease::bounceInOut, 0, 0.1171875, 0.5, 1},
        {"exponentialIn", ease::exponentialIn, 0, 0.00552427, 0.03125, 1},
        {"exponentialOut", ease::exponentialOut, 0, 0.82322330, 0.96875, 1},
        {"exponentialInOut", ease::exponentialInOut, 0, 0.015625, 0.5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both ends must be exact for practical purposes. A bare power of two would give the
        // exponential curve 2^-10, about 0.001, at the start, well outside this tolerance.
        EXPECT_NEAR(c.fn(0), c.at0, 1e-7);
        EXPECT_NEAR(c.fn(0.25), c.at25, 1e-7);
        EXPECT_NEAR(c.fn(0.5), c.at50, 1e-7);
        EXPECT_NEAR(c.fn(1), c.at100, 1e-7);
    }
}

TEST_F(ActionsTest, EveryEaseEndsOnTheTarget)
{
    using Make = ActionInterval* (*)(ActionInterval*);
    // The parameters of some rows, such as the power 3 or the period 0.45, change the path only;
    // the end is the same for all rows.
    const std::pair<const char*, Make> eases[] = {
        {"EaseIn", [](ActionInterval* a) -> ActionInterval* { return EaseIn::create(a, 3); }},
        {"EaseOut", [](ActionInterval* a) -> ActionInterval* { return EaseOut::create(a, 3); }},
        {"EaseInOut", [](ActionInterval* a) -> ActionInterval* { return EaseInOut::create(a, 3); }},
        {"EaseSineIn", [](ActionInterval* a) -> ActionInterval* { return EaseSineIn::create(a); }},
        {"EaseSineOut", [](ActionInterval* a) -> ActionInterval* { return EaseSineOut::create(a); }},
        {"EaseSineInOut", [](ActionInterval* a) -> ActionInterval* { return EaseSineInOut::create(a); }},
        {"EaseBackIn", [](ActionInterval* a) -> ActionInterval* { return EaseBackIn::create(a); }},
        {"EaseBackOut", [](ActionInterval* a) -> ActionInterval* { return EaseBackOut::create(a); }},
        {"EaseBackInOut", [](ActionInterval* a) -> ActionInterval* { return EaseBackInOut::create(a); }},
        {"EaseElasticIn", [](ActionInterval* a) -> ActionInterval* { return EaseElasticIn::create(a); }},
        {"EaseElasticOut", [](ActionInterval* a) -> ActionInterval* { return EaseElasticOut::create(a, 0.45f); }},
        {"EaseElasticInOut", [](ActionInterval* a) -> ActionInterval* { return EaseElasticInOut::create(a); }},
        {"EaseBounceIn", [](ActionInterval* a) -> ActionInterval* { return EaseBounceIn::create(a); }},
        {"EaseBounceOut", [](ActionInterval* a) -> ActionInterval* { return EaseBounceOut::create(a); }},
        {"EaseBounceInOut", [](ActionInterval* a) -> ActionInterval* { return EaseBounceInOut::create(a); }},
        {"EaseExponentialIn", [](ActionInterval* a) -> ActionInterval* { return EaseExponentialIn::create(a); }},
        {"EaseExponentialOut", [](ActionInterval* a) -> ActionInterval* { return EaseExponentialOut::create(a); }},
        {"EaseExponentialInOut", [](ActionInterval* a) -> ActionInterval* { return EaseExponentialInOut::create(a); }},
    };
    for (const auto& [name, make] : eases) {
        SCOPED_TRACE(name);
        Probe* node = addProbe();
        node->setPosition(10, 10);
        // Start and target differ in both coordinates, and the half second is exactly 24 frames,
        // so position and removal are checked in the very frame the ease ends.
        node->runAction(make(MoveTo::create(0.5f, Vec2(110, 60))));
        d->stepFrames(24);
        EXPECT_EQ(node->getPosition(), Vec2(110, 60));
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        node->removeFromParent();
    }
}

TEST_F(ActionsTest, EaseReshapesAWholeSequenceAndMovesFollowOvershoot)
{
    Probe* node = addProbe();
    int calledAt = -1;
    // The ease bends the time of the sequence as a whole, not of each move. After half a second
    // the sequence has had 0.5 x 0.5 = 0.25 s of its own time, which is 50 of the 200 points.
    node->runAction(EaseIn::create(Sequence::create(MoveBy::create(0.5f, Vec2(100, 0)),
                                                    CallFunc::create([&] { calledAt = frame(); }),
                                                    MoveBy::create(0.5f, Vec2(100, 0))),
                                   2));
    d->stepFrames(24);
    EXPECT_NEAR(node->getPositionX(), 200 * 0.25, 1e-3);
    d->stepFrames(24);
    // The square root of 0.5 is 0.7071 s, or 33.9 frames, hence frame 34.
    EXPECT_EQ(calledAt, 34); // eased time reaches 0.5 at sqrt(0.5) s
    EXPECT_NEAR(node->getPositionX(), 200, 1e-3);

    Probe* popper = addProbe();
    popper->runAction(EaseBackOut::create(ScaleTo::create(1, 2)));
    float peak = 0;
    for (int i = 0; i < 48; ++i) {
        d->stepFrame();
        // The highest scale is passed on the way and not at the end, so each frame is looked at.
        peak = std::max(peak, popper->getScale());
    }
    EXPECT_GT(peak, 2.09f); // back-out overshoots by about a tenth
    // However far the curve overshot, the last step sets the target scale itself.
    EXPECT_EQ(popper->getScale(), 2.0f);
}

} // namespace
