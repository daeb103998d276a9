/*
 * Regenerates lives in two ways that share timeNow and isTimeOne: a tick each second while the
 * game runs, and timeAndTime, which turns the gap since the stored clock into the same progress in
 * one go. Both add lives through addLife, which keeps the stored count in range. The tick changes
 * the counter in memory only; storeClock saves it together with the clock it belongs to, so that a
 * later catch-up starts from a matching pair.
 */
#include "app/LifeSystem.h"

#include "engine/scene/Director.h"
#include "engine/store/PlayerStore.h"
#include "engine/scene/Scheduler.h"
#include "platform/Clock.h"
#include "platform/Log.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

constexpr const char* kTickKey = "LifeSystem::updata";

engine::PlayerStore& store()
{
    return engine::PlayerStore::getInstance();
}

bool isLeap(int year)
{
    // So 2000 and 2024 are leap years, while 1900 is not.
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

// Last day of `month`; February follows the leap rule of `year`.
int lastDayOfMonth(int month, int year)
{
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;
    case 4: case 6: case 9: case 11:
        return 30;
    case 2:
        return isLeap(year) ? 29 : 28;
    default:
        // A month outside 1 to 12, as from a damaged store, gets a last day that no real date has.
        return 0;
    }
}

int clampToInt(int64_t v)
{
    // Cuts off instead of wrapping, so a huge count of lives cannot turn negative.
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

} // namespace

LifeSystem* LifeSystem::_instance = nullptr;

LifeSystem::LifeSystem()
{
    auto& s = store();
    timeNow = s.getIntegerForKey("timenow", 0);
    // A negative counter would put the next life further away than one full interval.
    if (timeNow < 0) {
        platform::log("LifeSystem: stored \"timenow\" %d is negative; counting from 0", timeNow);
        timeNow = 0;
    }
    // One life every 20 minutes.
    lifeInterval = 1200;
    timeOver = s.getIntegerForKey("timeOver", 3600);
    isTimeOne = s.getBoolForKey("istimeone", true);
    maxLife = s.getIntegerForKey("maxlife", 5);
    if (s.getBoolForKey("isFirstPlayGame", true)) {
        s.setIntegerForKey("maxlife", 5);
        s.setBoolForKey("isFirstPlayGame", false);
    }
}

LifeSystem::~LifeSystem()
{
    // The tick's lambda captures this, so it must be unscheduled before the object goes.
    engine::Director::getInstance()->getScheduler()->unschedule(kTickKey, this);
}

LifeSystem* LifeSystem::getInstance()
{
    if (!_instance) {
        auto* lives = new LifeSystem();
        if (!lives->init()) {
            platform::log("LifeSystem: init failed");
        }
        // The one reference is the singleton's own; it is never released.
        _instance = lives;
    }
    return _instance;
}

void LifeSystem::resetForTests()
{
    if (_instance) {
        LifeSystem* lives = _instance;
        _instance = nullptr;
        lives->release();
    }
}

bool LifeSystem::init()
{
    if (!Node::init()) {
        return false;
    }
    initTime();
    return true;
}

void LifeSystem::initTime()
{
    // The catch-up runs before the tick is scheduled, so the time away is settled before new
    // seconds are counted.
    timeAndTime();
    engine::Director::getInstance()->getScheduler()->schedule([this](float dt) { updata(dt); }, this, 1.0f,
                                                               engine::REPEAT_FOREVER, 0.0f, false, kTickKey);
    auto& s = store();
    // A store still without a count after the catch-up gets the full number of lives.
    s.setIntegerForKey("life", s.hasKey("life") ? s.getIntegerForKey("life", 5) : s.getIntegerForKey("maxlife", 5));
}

void LifeSystem::resetToFull()
{
    // A refill also ends an unlimited period that was running and drops the progress towards the
    // next life.
    isTimeOne = true;
    timeNow = 0;
    store().setIntegerForKey("life", store().getIntegerForKey("maxlife", 5));
}

void LifeSystem::timeAndTime()
{
    const std::tm now = platform::Clock::localTime(platform::Clock::now());
    const int Y = now.tm_year + 1900, M = now.tm_mon + 1, D = now.tm_mday;
    const int h = now.tm_hour, m = now.tm_min, s = now.tm_sec;

    auto& st = store();
    // Each missing field falls back to the present one, so a first run sees no time elapsed.
    const int sy = st.getIntegerForKey("year", Y);
    const int sm = st.getIntegerForKey("month", M);
    const int sd = st.getIntegerForKey("day", D);
    const int sh = st.getIntegerForKey("hour", h);
    const int smin = st.getIntegerForKey("min", m);
    const int ss = st.getIntegerForKey("second", s);

    // Day gap. Only a handful of calendar steps are recognised; anything else
    // counts as "a long time away" (v = 2) and refills the lives.
    int64_t v = 0;
    bool reset = false;
    if (Y == sy) {
        if (M == sm) {
            // The 10th to the 11th gives 1 and goes on to the exact sum; a clock set back to an
            // earlier day gives a negative gap, which refills below.
            v = static_cast<int64_t>(D) - sd;
        } else if (sm != 12) {
            // The last day of the stored month followed by a 1st counts as one day: 30 April to 1
            // May gives 1, 30 April to 2 May gives 2.
            v = (sd == lastDayOfMonth(sm, Y) && D == 1) ? 1 : 2;
        }
        // A stored December with the same year and another month leaves v at 0.
    } else if (M == sm) {
        // The same month of another year is at least eleven months off, so no day count is needed.
        reset = true;
    } else {
        // Across a new year only 31 December to 1 January of the next year counts as a single day.
        v = (static_cast<int64_t>(Y) - sy == 1 && M == 1 && sm == 12 && sd == 31 && D == 1) ? 1 : 2;
    }

    if (reset || v == 2 || v < 0) {
        resetToFull();
        addLife(0); // credit of an elapsed time of 0
    } else {
        // The day gap makes up for a time of day that went down: from 23:50:00 to 00:10:00 the
        // next day is -82800 - 2400 + 86400 = 1200 s. The sum is 64 bits wide so that odd stored
        // values cannot overflow it.
        const int64_t e = (static_cast<int64_t>(h) - sh) * 3600 + (static_cast<int64_t>(m) - smin) * 60 +
                          (static_cast<int64_t>(s) - ss) + v * 86400;
        // Still negative means the clock went back within the same day; this refills just as an
        // earlier date does.
        if (e < 0) {
            resetToFull();
        } else {
            const int64_t t = static_cast<int64_t>(timeNow) + e;
            if (isTimeOne) {
                // Whole intervals become lives and the rest stays as progress: 500 s counted and
                // 2000 s away make 2500, which is 2 lives and 100 s towards the next.
                addLife(clampToInt(t / lifeInterval));
                timeNow = static_cast<int>(t % lifeInterval);
            } else if (t >= timeOver) {
                isTimeOne = true;
                // Only the time after the period's end earns lives. With a period of 3600 s, 3000
                // used and 2000 away, 1400 s are left over: 1 life and 200 s.
                addLife(clampToInt((t - timeOver) / lifeInterval));
                timeNow = static_cast<int>((t - timeOver) % lifeInterval);
            } else {
                timeNow = static_cast<int>(t);
            }
        }
    }
    // Without the new clock in the store, the next catch-up would credit the same absence again.
    storeClock(now);
    platform::log("--------------%d-%d-%d-%d-%d-%d", Y, M, D, h, m, s);
}

void LifeSystem::storeClock(const std::tm& now)
{
    const int Y = now.tm_year + 1900, M = now.tm_mon + 1, D = now.tm_mday;
    auto& st = store();
    st.setIntegerForKey("year", Y);
    st.setIntegerForKey("month", M);
    st.setIntegerForKey("day", D);
    st.setIntegerForKey("hour", now.tm_hour);
    st.setIntegerForKey("min", now.tm_min);
    st.setIntegerForKey("second", now.tm_sec);
    st.setIntegerForKey("timenow", timeNow);
    st.setBoolForKey("istimeone", isTimeOne);
}

void LifeSystem::updata(float)
{
    if (isTimeOne) {
        if (getLife() == maxLife) {
            // With full lives the counter is held at 0, so the first life lost later takes a whole
            // interval to return.
            timeNow = 0;
            return;
        }
        // ">=" also ends a counter that a damaged store left above the interval.
        if (++timeNow >= lifeInterval) {
            timeNow = 0;
            addLife(1);
        }
    } else if (++timeNow >= timeOver) {
        timeNow = 0;
        isTimeOne = true;
    }
}

void LifeSystem::addLife(int n)
{
    // The catch-up may pass a number close to INT_MAX, so the sum is made in 64 bits before it is
    // clamped: with a maximum of 5, 4 + 3 gives 5, and 0 - 1 gives 0.
    const int64_t sum = static_cast<int64_t>(getLife()) + n;
    store().setIntegerForKey("life", sum < 1 ? 0 : static_cast<int>(std::min<int64_t>(maxLife, sum)));
}

int LifeSystem::getLife()
{
    return store().getIntegerForKey("life", 5);
}

// The length is whatever the caller passes, in seconds. A new period starts its counter at 0,
// giving up progress towards the next life; a running one keeps the time used and only moves its
// end, so 3600 lengthened by 1800 ends at 5400.
void LifeSystem::setTwoHour(int seconds)
{
    if (isTimeOne) {
        timeOver = seconds;
        store().setIntegerForKey("timeOver", seconds);
        store().setBoolForKey("istimeone", false);
        timeNow = 0;
        isTimeOne = false;
    } else {
        timeOver = clampToInt(static_cast<int64_t>(timeOver) + seconds);
        store().setIntegerForKey("timeOver", timeOver);
    }
}

void LifeSystem::setEndTime()
{
    const std::tm now = platform::Clock::localTime(platform::Clock::now());
    storeClock(now);
}

void LifeSystem::setTimeNow()
{
    // Changes the counter in memory only; the store learns of it with the next storeClock.
    timeNow = 0;
}

int LifeSystem::getMaxLife()
{
    return maxLife;
}

void LifeSystem::setMaxLife(int value)
{
    // The current count is left alone: after a raise from 5 to 6, a player with 5 lives is no
    // longer full and the tick starts working towards the sixth.
    maxLife = value;
    store().setIntegerForKey("maxlife", value);
}
