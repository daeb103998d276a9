/*
 * Runs timed callbacks from update, in the order they were scheduled. m_timers owns the timers,
 * while m_targets indexes the live ones by target and remembers which targets are paused.
 * Unscheduling marks a timer dead and drops it from the index, but the object stays in m_timers
 * until a purge, so a callback may unschedule itself or others during the walk. m_dead must match
 * the number of dead timers still in m_timers, because timerCount and the purge rule subtract it.
 */
#include "engine/scene/Scheduler.h"

#include "platform/Log.h"

#include <algorithm>

namespace engine {
namespace {
// Slack for rounding in summed frame times, so a timer a hair short of due does not wait another
// frame.
constexpr double kEpsilon = 1e-6;
// Dead timers below this many wait for the end of a frame even when they
// outnumber the live ones; purging a handful between frames gains nothing.
constexpr size_t kPurgeFloor = 64;
}

Scheduler::Timer* Scheduler::find(const std::string& key, const Ref* target) const
{
    auto it = m_targets.find(target);
    if (it == m_targets.end()) {
        return nullptr;
    }
    for (Timer* t : it->second.live) {
        if (t->key == key) {
            return t;
        }
    }
    return nullptr;
}

void Scheduler::kill(Timer& t)
{
    if (t.dead) {
        return;
    }
    t.dead = true;
    ++m_dead;
    auto it = m_targets.find(t.target);
    if (it == m_targets.end()) {
        return;
    }
    std::vector<Timer*>& live = it->second.live;
    auto at = std::find(live.begin(), live.end(), &t);
    if (at != live.end()) {
        *at = live.back();
        // Overwriting with the last entry avoids shifting; order here is irrelevant, since firing
        // follows m_timers.
        live.pop_back();
    }
    dropTargetIfUnused(it);
}

void Scheduler::dropTargetIfUnused(std::unordered_map<const Ref*, TargetTimers>::iterator it)
{
    // A paused target keeps its entry even without timers, so that ones scheduled later start
    // paused.
    if (it->second.live.empty() && !it->second.paused) {
        m_targets.erase(it);
    }
}

void Scheduler::purgeDead()
{
    // update holds an index and a raw pointer into the list, so nothing may be moved or freed
    // during it.
    if (m_updating || m_purging || m_dead == 0) {
        return;
    }
    m_purging = true;
    // Dead timers are moved aside first because destroying a callback can run code that calls back
    // into the scheduler.
    std::vector<std::unique_ptr<Timer>> gone;
    gone.reserve(m_dead);
    size_t kept = 0;
    for (size_t i = 0; i < m_timers.size(); ++i) {
        if (m_timers[i]->dead) {
            gone.push_back(std::move(m_timers[i]));
        } else {
            if (kept != i) {
                m_timers[kept] = std::move(m_timers[i]);
            }
            ++kept;
        }
    }
    // The tail holds only moved-from, empty pointers.
    m_timers.resize(kept);
    m_dead = 0;
    // The list is whole again: a callback freed here may schedule or unschedule.
    gone.clear();
    m_purging = false;
}

void Scheduler::schedule(Callback callback, Ref* target, float interval, unsigned repeat, float delay, bool paused,
                         const std::string& key)
{
    if (Timer* existing = find(key, target)) {
        // Scheduling the same callback twice keeps one timer; only the interval changes.
        existing->interval = std::max(0.0f, interval);
        return;
    }
    // Keeps repeated scheduling and unscheduling between frames from growing the list. With 100
    // dead, a list of 150 is purged (100 > 50) but one of 250 is not (100 < 150).
    if (m_dead >= kPurgeFloor && m_dead > m_timers.size() - m_dead) {
        purgeDead();
    }
    auto t = std::make_unique<Timer>();
    t->target = target;
    t->key = key;
    t->callback = std::move(callback);
    t->interval = std::max(0.0f, interval);
    t->delay = std::max(0.0f, delay);
    // Without a positive delay the first firing waits one interval.
    t->useDelay = delay > 0;
    t->repeat = repeat;
    // Set only for timers added from inside update, which skips them until it clears the mark at
    // its end.
    t->fresh = m_updating;
    TargetTimers& entry = m_targets[target];
    t->paused = paused || entry.paused;
    entry.live.push_back(t.get());
    m_timers.push_back(std::move(t));
}

void Scheduler::scheduleUpdate(Ref* target, Callback callback, bool paused)
{
    if (find("__update", target)) {
        return;
    }
    schedule(std::move(callback), target, 0, REPEAT_FOREVER, 0, paused, "__update");
    // The check above means schedule appended a new timer, so it is the last one.
    m_timers.back()->isUpdate = true;
}

void Scheduler::unscheduleUpdate(Ref* target)
{
    unschedule("__update", target);
}

void Scheduler::unschedule(const std::string& key, Ref* target)
{
    if (Timer* t = find(key, target)) {
        kill(*t);
    }
}

void Scheduler::unscheduleAllForTarget(Ref* target)
{
    auto it = m_targets.find(target);
    if (it == m_targets.end()) {
        return;
    }
    std::vector<Timer*> live = std::move(it->second.live);
    m_targets.erase(it); // also forgets that the target was paused
    for (Timer* t : live) {
        // Marked directly, not through kill, because the index entry is already gone. The live
        // list holds no dead timers, so each is counted once in m_dead.
        t->dead = true;
    }
    m_dead += live.size();
}

void Scheduler::unscheduleAll()
{
    for (auto& t : m_timers) {
        t->dead = true;
    }
    m_targets.clear();
    // Within update the timers must stay in place, so all are counted as dead and left to the
    // purge that follows.
    if (m_updating) {
        m_dead = m_timers.size();
        return;
    }
    // Emptied before the callbacks are destroyed, so code they run finds a consistent, empty
    // scheduler.
    std::vector<std::unique_ptr<Timer>> gone = std::move(m_timers);
    m_timers.clear();
    m_dead = 0;
    gone.clear();
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const
{
    return find(key, target) != nullptr;
}

void Scheduler::pauseTarget(Ref* target)
{
    // Creates the entry if needed, which lets a target be paused before it has timers.
    TargetTimers& entry = m_targets[target];
    entry.paused = true;
    for (Timer* t : entry.live) {
        t->paused = true;
    }
}

void Scheduler::resumeTarget(Ref* target)
{
    auto it = m_targets.find(target);
    if (it == m_targets.end()) {
        return;
    }
    it->second.paused = false;
    for (Timer* t : it->second.live) {
        t->paused = false;
    }
    // An entry that existed only to remember the pause is no longer needed.
    dropTargetIfUnused(it);
}

bool Scheduler::isTargetPaused(const Ref* target) const
{
    auto it = m_targets.find(target);
    return it != m_targets.end() && it->second.paused;
}

size_t Scheduler::timerCount() const
{
    return m_timers.size() - m_dead;
}

void Scheduler::fire(Timer& t, float dt)
{
    // The target stays alive for the length of its own callback, even if the callback removes it.
    Ref* target = t.target;
    Callback cb = t.callback; // the timer may be unscheduled (and its callback dropped) inside the call
    if (target) {
        target->retain();
    }
    cb(dt);
    if (target) {
        target->release();
    }
}

void Scheduler::update(float dt)
{
    m_updating = true;
    // Index loop: callbacks may add timers (they wait for the next frame).
    for (size_t i = 0; i < m_timers.size(); ++i) {
        // Stays valid if a callback schedules more: the vector may reallocate, but each timer is a
        // separate allocation.
        Timer* t = m_timers[i].get();
        if (t->dead || t->paused || t->fresh) {
            continue;
        }
        if (t->isUpdate || (t->interval == 0 && !t->useDelay)) {
            fire(*t, dt);
            if (!t->dead && !t->isUpdate && t->repeat != REPEAT_FOREVER && t->timesFired++ >= t->repeat) {
                kill(*t);
            }
            continue;
        }
        t->elapsed += dt;
        // Catches up after a long frame: interval 0.1 with 0.35 elapsed fires three times, passing
        // 0.1 each time, and carries 0.05 over. The condition is tested again because the callback
        // may unschedule or pause the timer.
        while (!t->dead && !t->paused) {
            double due = t->useDelay ? t->delay : t->interval;
            if (t->elapsed + kEpsilon < due) {
                break;
            }
            t->elapsed -= due;
            // The slack can let a timer fire slightly early, leaving a tiny negative remainder.
            if (t->elapsed < 0) {
                t->elapsed = 0;
            }
            t->useDelay = false;
            fire(*t, static_cast<float>(due));
            // repeat counts the firings after the first: with 2, timesFired is 0, 1, then 2, and
            // the timer ends after its third call.
            if (!t->dead && t->repeat != REPEAT_FOREVER && t->timesFired++ >= t->repeat) {
                kill(*t);
            }
            // After its delay, a zero interval would always be due and loop forever; from the next
            // frame the branch above handles it.
            if (t->interval <= 0) {
                break;
            }
        }
    }
    m_updating = false;
    // Must follow the reset of m_updating, or purgeDead would return at once.
    purgeDead();
    for (auto& t : m_timers) {
        t->fresh = false;
    }
}

} // namespace engine
