#pragma once
// Timers keyed by (target, key). A timer with interval I and delay D first
// fires after D (or after I when D is 0), then every I seconds, 1 + repeat
// times in all (REPEAT_FOREVER: until unscheduled).
//
// Timers shorter than a frame: a timer fires once for every full interval
// that has elapsed, so a 0.01 s timer fires twice in a 1/48 s frame; each
// call gets the interval as its delta. Interval 0 means once per frame with
// the frame's delta. Time is kept in double and compared with a tolerance of
// 1e-6 s, so 48 frames of 1/48 s are exactly one second.
//
// Timers run in the order they were scheduled. Each target's live timers are
// also indexed by target, so finding, pausing or unscheduling a target's
// timers costs what the target has, not what the whole scheduler holds (a
// node's destructor unschedules its timers; a scene torn down at once must
// not be quadratic). A removed timer is only marked dead; dead timers leave
// the list at the end of a frame, or when they outnumber the live ones while
// no frame runs, so removing a timer inside its own callback is safe.
#include "engine/scene/Ref.h"

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

constexpr unsigned REPEAT_FOREVER = UINT_MAX - 1;

class Scheduler {
public:
    using Callback = std::function<void(float)>;

    // Schedules (or, for an existing key, changes the interval of) a timer.
    void schedule(Callback callback, Ref* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void schedule(Callback callback, Ref* target, float interval, bool paused, const std::string& key)
    {
        schedule(std::move(callback), target, interval, REPEAT_FOREVER, 0, paused, key);
    }
    void unschedule(const std::string& key, Ref* target);
    void unscheduleAllForTarget(Ref* target);
    void unscheduleAll();
    bool isScheduled(const std::string& key, const Ref* target) const;

    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(const Ref* target) const;

    // Per-frame update(dt) of a target (nodes use this for Node::update).
    void scheduleUpdate(Ref* target, Callback callback, bool paused);
    void unscheduleUpdate(Ref* target);

    // Runs one frame's worth of timers. Timers added during the run wait for the next frame.
    void update(float dt);

    size_t timerCount() const;

private:
    struct Timer {
        Ref* target = nullptr;
        std::string key;
        Callback callback;
        double interval = 0;
        double delay = 0;
        double elapsed = 0;
        unsigned repeat = 0;
        unsigned timesFired = 0;
        bool useDelay = false;
        bool paused = false;
        bool dead = false;
        bool fresh = false; // added during the current update
        bool isUpdate = false;
    };
    // A target's live timers (in no particular order) and whether it is paused.
    struct TargetTimers {
        std::vector<Timer*> live;
        bool paused = false;
    };
    Timer* find(const std::string& key, const Ref* target) const;
    void fire(Timer& t, float dt);
    void kill(Timer& t);
    void dropTargetIfUnused(std::unordered_map<const Ref*, TargetTimers>::iterator it);
    void purgeDead();

    std::vector<std::unique_ptr<Timer>> m_timers; // in schedule order, dead ones included
    std::unordered_map<const Ref*, TargetTimers> m_targets;
    size_t m_dead = 0; // dead timers still in m_timers
    bool m_updating = false;
    bool m_purging = false;
};

} // namespace engine
