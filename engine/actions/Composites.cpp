/*
 * Runs groups of actions as one: in order, side by side or in repeated rounds. A composite works
 * out how many seconds it has reached, finds which sub-actions start or end up to that moment, and
 * gives them the frame time left after that point. startWithTarget() has to come before the first
 * step, since it resets the progress and the stop guard. The step bodies run inside the guard, so
 * a stop() from within a sub-action only marks the composite, and the clean-up waits for the step
 * to end.
 */
#include "engine/actions/Composites.h"

#include "engine/actions/FrameRemainder.h"
#include "platform/Log.h"

#include <algorithm>

namespace engine {
namespace {

void retainAll(const std::vector<FiniteTimeAction*>& v)
{
    for (auto* a : v) {
        a->retain();
    }
}

void releaseAll(std::vector<FiniteTimeAction*>& v)
{
    for (auto* a : v) {
        a->release();
    }
    v.clear();
}

// The frame's time left after `point` of a composite whose step reaches `now`
// and has `extra` left after that.
double after(double now, double point, double extra)
{
    // With now = 1.2, point = 1.0 and extra = 0.1 the result is 0.3. A point finished early
    // through the tolerance lies after now and counts as no time, not as negative time.
    return std::max(0.0, now - point) + extra;
}

// A sub-action starts at a point of its composite's time.
void startAt(FiniteTimeAction* a, Node* target, double remainder)
{
    FrameRemainderScope scope(remainder);
    a->startWithTarget(target);
}

// A sub-action's time has come: its last update and its stop, at that point.
void finishAt(FiniteTimeAction* a, double remainder)
{
    // The scope covers both calls, so an action started from a callback in either of them sees the
    // time left after this point.
    FrameRemainderScope scope(remainder);
    a->updateAt(1.0);
    a->stop();
}

} // namespace

// Keeps the order of the remaining actions and takes no reference; the callers retain the result.
// A null in the last place is silent only if something precedes it: a list holding just one null
// is logged.
std::vector<FiniteTimeAction*> detail::collectActions(std::vector<FiniteTimeAction*> actions, const char* who)
{
    std::vector<FiniteTimeAction*> out;
    out.reserve(actions.size());
    for (size_t i = 0; i < actions.size(); ++i) {
        if (actions[i]) {
            out.push_back(actions[i]);
        } else if (i + 1 < actions.size() || i == 0) {
            platform::log("%s: null action skipped", who);
        }
    }
    return out;
}

// ------------------------------------------------------------------ Sequence

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions)
{
    return createWithInit<Sequence>(actions);
}

// Durations of 1 and 2 seconds give the ends 1 and 3. A negative duration counts as 0, so the ends
// never decrease and the search in updateAt() can move forward only. An empty list gives a
// duration of 0.
bool Sequence::init(const std::vector<FiniteTimeAction*>& actions)
{
    m_actions = detail::collectActions(actions, "Sequence");
    retainAll(m_actions);
    double total = 0;
    for (auto* a : m_actions) {
        total += std::max(0.0f, a->getDuration());
        m_ends.push_back(total);
    }
    return initWithDuration(static_cast<float>(total));
}

Sequence::~Sequence()
{
    releaseAll(m_actions);
}

// Starts no sub-action yet: updateAt() starts the first one too, so that it gets the remainder
// belonging to its start.
void Sequence::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_index = 0;
    m_currentStarted = false;
    m_guard.restart();
}

// Stops at most the one sub-action that is under way. Finished ones had their stop() in
// finishAt(), and later ones were not started.
void Sequence::stopRunning()
{
    if (m_currentStarted && m_index < m_actions.size()) {
        m_actions[m_index]->stop();
        m_currentStarted = false;
    }
}

void Sequence::stop()
{
    m_guard.stop([this] { stopRunning(); });
    ActionInterval::stop();
}

// With durations 1 and 2 and t = 0.5, now is 1.5: the first action finishes with 0.5 seconds left,
// the second starts with the same 0.5 and is then updated to 0.5 / 2 = 0.25.
void Sequence::updateAt(double t)
{
    m_guard.step(
        [&] {
            // Read once, so the sub-actions started later in this step get the same node even if a
            // stop in between changes the field.
            Node* target = m_originalTarget;
            const double now = t * m_duration; // where the frame ends, in our time
            const double extra = frameRemainder();
            while (m_index < m_actions.size()) {
                FiniteTimeAction* a = m_actions[m_index];
                const double start = m_index == 0 ? 0.0 : m_ends[m_index - 1];
                const double end = m_ends[m_index];
                if (!m_currentStarted) {
                    startAt(a, target, after(now, start, extra));
                    m_currentStarted = true;
                }
                // The tolerance keeps a rounding error in t * m_duration from holding back an
                // action that is due. An action without length passes this test in the round that
                // starts it.
                if (now >= end - kActionTimeTolerance) {
                    finishAt(a, after(now, end, extra));
                    m_currentStarted = false;
                    ++m_index;
                    continue;
                }
                // After an early finish through the tolerance, now can lie just before start; the
                // lower bound turns that into 0.
                a->updateAt(std::max(0.0, (now - start) / (end - start)));
                break;
            }
        },
        [this] { stopRunning(); });
}

// ------------------------------------------------------------------ Spawn

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions)
{
    return createWithInit<Spawn>(actions);
}

// The search for the longest starts at 0, so an empty list or one of instant actions only gives a
// duration of 0.
bool Spawn::init(const std::vector<FiniteTimeAction*>& actions)
{
    m_actions = detail::collectActions(actions, "Spawn");
    retainAll(m_actions);
    float longest = 0;
    for (auto* a : m_actions) {
        longest = std::max(longest, a->getDuration());
    }
    m_finished.assign(m_actions.size(), 0);
    return initWithDuration(longest);
}

Spawn::~Spawn()
{
    releaseAll(m_actions);
}

void Spawn::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_guard.restart();
    m_finished.assign(m_actions.size(), 0);
    // Unlike in a Sequence, all sub-actions start here, under the frame remainder that is current
    // for the spawn itself.
    for (auto* a : m_actions) {
        a->startWithTarget(target);
    }
}

// Skips what finishAt() has already stopped and flags the rest, so no sub-action is stopped twice
// in one run.
void Spawn::stopRunning()
{
    for (size_t i = 0; i < m_actions.size(); ++i) {
        if (!m_finished[i]) {
            m_actions[i]->stop();
            m_finished[i] = 1;
        }
    }
}

void Spawn::stop()
{
    m_guard.stop([this] { stopRunning(); });
    ActionInterval::stop();
}

void Spawn::updateAt(double t)
{
    m_guard.step(
        [&] {
            const double now = t * m_duration;
            const double extra = frameRemainder();
            for (size_t i = 0; i < m_actions.size(); ++i) {
                if (m_finished[i]) {
                    continue;
                }
                FiniteTimeAction* a = m_actions[i];
                const double d = a->getDuration();
                // Actions taking this branch are not flagged as finished, even at t = 1;
                // stopRunning() stops them when the spawn stops. The test d > 0 sends instant
                // actions on to finishAt(), which they need to run once.
                if (d > 0 && d >= m_duration - kActionTimeTolerance) {
                    // As long as the spawn: follows its time as it is, overshoot of an ease included.
                    a->updateAt(t);
                    continue;
                }
                if (now >= d - kActionTimeTolerance) {
                    finishAt(a, after(now, d, extra));
                    m_finished[i] = 1;
                    continue;
                }
                // An ease around the spawn can hand in a t below 0; shorter actions then stay at
                // their start.
                a->updateAt(std::max(0.0, now / d));
            }
        },
        [this] { stopRunning(); });
}

// ------------------------------------------------------------------ Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times)
{
    return createWithInit<Repeat>(action, times);
}

// On failure m_inner stays null, which the destructor checks for. With 0 times the duration is 0
// and no round runs.
bool Repeat::init(FiniteTimeAction* action, unsigned times)
{
    if (!action) {
        platform::log("Repeat: no action to repeat");
        return false;
    }
    action->retain();
    m_inner = action;
    m_times = times;
    return initWithDuration(action->getDuration() * static_cast<float>(times));
}

Repeat::~Repeat()
{
    if (m_inner) {
        m_inner->release();
    }
}

void Repeat::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_cycle = 0;
    m_innerStarted = false;
    m_guard.restart();
}

void Repeat::stopRunning()
{
    if (m_innerStarted) {
        m_inner->stop();
        m_innerStarted = false;
    }
}

void Repeat::stop()
{
    m_guard.stop([this] { stopRunning(); });
    ActionInterval::stop();
}

// With an inner duration of 1, 3 times and t = 0.75, now is 2.25: the rounds still open up to 2
// finish, the third starts with 0.25 seconds left and is updated to 0.25. Rounds without length
// all run in the first update.
void Repeat::updateAt(double t)
{
    m_guard.step(
        [&] {
            Node* target = m_originalTarget;
            const double now = t * m_duration;
            const double extra = frameRemainder();
            const double d = std::max(0.0f, m_inner->getDuration());
            while (m_cycle < m_times) {
                const double start = d * m_cycle;
                const double end = start + d;
                if (!m_innerStarted) {
                    if (m_guard.stopped()) {
                        break; // stopped from inside: no new rounds
                    }
                    startAt(m_inner, target, after(now, start, extra));
                    m_innerStarted = true;
                }
                if (now >= end - kActionTimeTolerance) {
                    finishAt(m_inner, after(now, end, extra));
                    m_innerStarted = false;
                    ++m_cycle;
                    continue;
                }
                m_inner->updateAt(std::max(0.0, (now - start) / d));
                break;
            }
        },
        [this] { stopRunning(); });
}

// ------------------------------------------------------------------ RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action)
{
    return createWithInit<RepeatForever>(action);
}

bool RepeatForever::init(ActionInterval* action)
{
    if (!action) {
        platform::log("RepeatForever: no action to repeat");
        return false;
    }
    action->retain();
    m_inner = action;
    return true;
}

RepeatForever::~RepeatForever()
{
    if (m_inner) {
        m_inner->release();
    }
}

// The inner action starts at once, so step() can begin each time with a running round.
void RepeatForever::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    m_elapsed = 0;
    m_guard.restart();
    m_inner->startWithTarget(target);
    m_innerStarted = true;
}

void RepeatForever::stopRunning()
{
    if (m_innerStarted) {
        m_inner->stop();
        m_innerStarted = false;
    }
}

void RepeatForever::stop()
{
    m_guard.stop([this] { stopRunning(); });
    Action::stop();
}

// Adds up dt itself, as there is no total duration to take a fraction of. With an inner duration
// of 1 and a first dt of 2.5, two rounds finish, with 1.5 and 0.5 seconds left, and the third is
// updated to 0.5.
void RepeatForever::step(float dt)
{
    if (m_guard.stopped() || !m_innerStarted) {
        return;
    }
    m_guard.step(
        [&] {
            Node* target = m_originalTarget;
            m_elapsed += dt;
            const double d = m_inner->getDuration();
            // Without this branch the loop below would never end for a duration of 0, since
            // finishing a round would use up no time.
            if (d <= kActionTimeTolerance) {
                // Nothing to wait for: one round per step.
                const double left = m_elapsed;
                finishAt(m_inner, left);
                m_elapsed = 0;
                if (m_guard.stopped()) {
                    // finishAt() has already stopped this round; clearing the flag keeps the
                    // guard's clean-up from stopping it again.
                    m_innerStarted = false;
                } else {
                    startAt(m_inner, target, left);
                }
                return;
            }
            while (m_elapsed >= d - kActionTimeTolerance) {
                const double over = std::max(0.0, m_elapsed - d);
                finishAt(m_inner, over);
                // The overshoot becomes the new round's elapsed time, so rounds do not drift
                // against the clock. It is set before the stop check and the restart.
                m_elapsed = over;
                if (m_guard.stopped()) {
                    m_innerStarted = false;
                    return;
                }
                startAt(m_inner, target, over);
            }
            FrameRemainderScope scope(0); // the frame ends where our time does
            m_inner->updateAt(m_elapsed / d);
        },
        [this] { stopRunning(); });
}

} // namespace engine
