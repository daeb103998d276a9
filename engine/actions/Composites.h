#pragma once
// Composites: a sequence, a spawn (all at once), a repeat and a repeat for
// ever.
//
// They work on elapsed time, not on per-step fractions: in one step a
// Sequence runs through every sub-action whose time has come, calling each
// finished interval action's update(1) exactly once and each instant action
// once, and the overshoot of one sub-action carries into the next. Repeat and
// RepeatForever restart their inner action the same way. At each point where
// a sub-action starts or finishes inside the frame the frame remainder is the
// time left after that point (engine/actions/FrameRemainder.h).
//
// A composite stopped during its own step (by its own RemoveSelf, which cleans
// the node up, or a callback) still runs the sub-actions whose time has come
// in that step; it is never stepped after that, so later ones never run. The
// ActionManager keeps the node alive until the step returns.
#include "engine/actions/ActionInterval.h"

#include <type_traits>
#include <vector>

namespace engine {

namespace detail {
// Null entries are dropped with a log line; a single trailing nullptr (the
// old terminator style) is accepted silently.
std::vector<FiniteTimeAction*> collectActions(std::vector<FiniteTimeAction*> actions, const char* who);

// What a composite does when it is stopped inside its own step: the step goes
// on, and the sub-actions left running are stopped when the outermost step
// returns. stopRunning stops them.
class StopGuard {
public:
    void restart() { m_stopped = false; }
    bool stopped() const { return m_stopped; }
    template <class StopRunning>
    void stop(StopRunning&& stopRunning)
    {
        m_stopped = true;
        if (!m_inStep) {
            stopRunning();
        }
    }
    template <class Body, class StopRunning>
    void step(Body&& body, StopRunning&& stopRunning)
    {
        const bool nested = m_inStep;
        m_inStep = true;
        body();
        m_inStep = nested;
        if (!m_inStep && m_stopped) {
            stopRunning();
        }
    }

private:
    bool m_stopped = false;
    bool m_inStep = false;
};
} // namespace detail

// One action after the other, as a flat list.
class Sequence : public ActionInterval {
public:
    template <class... A>
        requires(sizeof...(A) > 0 && (std::is_convertible_v<A, FiniteTimeAction*> && ...))
    static Sequence* create(A... actions)
    {
        return create(std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(actions)...});
    }
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override { updateAt(t); }
    void updateAt(double t) override;
    size_t size() const { return m_actions.size(); }

private:
    void stopRunning();

    std::vector<FiniteTimeAction*> m_actions; // retained
    std::vector<double> m_ends;               // cumulative end time of each
    size_t m_index = 0;                       // the first sub-action not finished
    bool m_currentStarted = false;
    detail::StopGuard m_guard;
};

// All actions at once; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    template <class... A>
        requires(sizeof...(A) > 0 && (std::is_convertible_v<A, FiniteTimeAction*> && ...))
    static Spawn* create(A... actions)
    {
        return create(std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(actions)...});
    }
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override { updateAt(t); }
    void updateAt(double t) override;

private:
    void stopRunning();

    std::vector<FiniteTimeAction*> m_actions; // retained
    std::vector<char> m_finished;
    detail::StopGuard m_guard;
};

// Runs the action `times` times back to back.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    bool init(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override { updateAt(t); }
    void updateAt(double t) override;
    FiniteTimeAction* getInnerAction() const { return m_inner; }

private:
    void stopRunning();

    FiniteTimeAction* m_inner = nullptr; // retained
    unsigned m_times = 1;
    unsigned m_cycle = 0;
    bool m_innerStarted = false;
    detail::StopGuard m_guard;
};

// Runs the action again and again; never done (stop it, or remove the node).
// Not a FiniteTimeAction: it cannot go inside a Sequence or an ease.
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    bool init(ActionInterval* action);
    ~RepeatForever() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    void step(float dt) override;
    ActionInterval* getInnerAction() const { return m_inner; }

private:
    void stopRunning();

    ActionInterval* m_inner = nullptr; // retained
    double m_elapsed = 0;
    bool m_innerStarted = false;
    detail::StopGuard m_guard;
};

} // namespace engine
