#include "engine/scene/Scheduler.h"

#include "platform/Log.h"

#include <algorithm>

namespace engine {
namespace {
constexpr double kEpsilon = 1e-6;
}

Scheduler::Timer* Scheduler::find(const std::string& key, const Ref* target) const
{
    for (const auto& t : m_timers) {
        if (!t->dead && t->target == target && t->key == key) {
            return t.get();
        }
    }
    return nullptr;
}

void Scheduler::schedule(Callback callback, Ref* target, float interval, unsigned repeat, float delay, bool paused,
                         const std::string& key)
{
    if (Timer* existing = find(key, target)) {
        // Scheduling the same callback twice keeps one timer; only the interval changes.
        existing->interval = std::max(0.0f, interval);
        return;
    }
    auto t = std::make_unique<Timer>();
    t->target = target;
    t->key = key;
    t->callback = std::move(callback);
    t->interval = std::max(0.0f, interval);
    t->delay = std::max(0.0f, delay);
    t->useDelay = delay > 0;
    t->repeat = repeat;
    t->paused = paused || isTargetPaused(target);
    t->fresh = m_updating;
    m_timers.push_back(std::move(t));
}

void Scheduler::scheduleUpdate(Ref* target, Callback callback, bool paused)
{
    if (find("__update", target)) {
        return;
    }
    schedule(std::move(callback), target, 0, REPEAT_FOREVER, 0, paused, "__update");
    m_timers.back()->isUpdate = true;
}

void Scheduler::unscheduleUpdate(Ref* target)
{
    unschedule("__update", target);
}

void Scheduler::unschedule(const std::string& key, Ref* target)
{
    if (Timer* t = find(key, target)) {
        t->dead = true;
    }
}

void Scheduler::unscheduleAllForTarget(Ref* target)
{
    for (auto& t : m_timers) {
        if (t->target == target) {
            t->dead = true;
        }
    }
    m_pausedTargets.erase(std::remove(m_pausedTargets.begin(), m_pausedTargets.end(), target), m_pausedTargets.end());
}

void Scheduler::unscheduleAll()
{
    for (auto& t : m_timers) {
        t->dead = true;
    }
    m_pausedTargets.clear();
    if (!m_updating) {
        m_timers.clear();
    }
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const
{
    return find(key, target) != nullptr;
}

void Scheduler::pauseTarget(Ref* target)
{
    if (!isTargetPaused(target)) {
        m_pausedTargets.push_back(target);
    }
    for (auto& t : m_timers) {
        if (t->target == target) {
            t->paused = true;
        }
    }
}

void Scheduler::resumeTarget(Ref* target)
{
    m_pausedTargets.erase(std::remove(m_pausedTargets.begin(), m_pausedTargets.end(), target), m_pausedTargets.end());
    for (auto& t : m_timers) {
        if (t->target == target) {
            t->paused = false;
        }
    }
}

bool Scheduler::isTargetPaused(const Ref* target) const
{
    return std::find(m_pausedTargets.begin(), m_pausedTargets.end(), target) != m_pausedTargets.end();
}

size_t Scheduler::timerCount() const
{
    return static_cast<size_t>(std::count_if(m_timers.begin(), m_timers.end(), [](const auto& t) { return !t->dead; }));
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
        Timer* t = m_timers[i].get();
        if (t->dead || t->paused || t->fresh) {
            continue;
        }
        if (t->isUpdate || (t->interval == 0 && !t->useDelay)) {
            fire(*t, dt);
            if (!t->dead && !t->isUpdate && t->repeat != REPEAT_FOREVER && t->timesFired++ >= t->repeat) {
                t->dead = true;
            }
            continue;
        }
        t->elapsed += dt;
        while (!t->dead && !t->paused) {
            double due = t->useDelay ? t->delay : t->interval;
            if (t->elapsed + kEpsilon < due) {
                break;
            }
            t->elapsed -= due;
            if (t->elapsed < 0) {
                t->elapsed = 0;
            }
            t->useDelay = false;
            fire(*t, static_cast<float>(due));
            if (!t->dead && t->repeat != REPEAT_FOREVER && t->timesFired++ >= t->repeat) {
                t->dead = true;
            }
            if (t->interval <= 0) {
                break;
            }
        }
    }
    m_updating = false;
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [](const auto& t) { return t->dead; }),
                   m_timers.end());
    for (auto& t : m_timers) {
        t->fresh = false;
    }
}

} // namespace engine
