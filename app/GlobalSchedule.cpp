/*
 * Counts play time in a single object that start creates and stop deletes. Each tick raises the
 * count in memory and copies it to the store, so the two agree between ticks. Static callers reach
 * the object through m_pSchedule and fall back on the stored value when it is null.
 */
#include "app/GlobalSchedule.h"

#include "engine/scene/Director.h"
#include "engine/store/PlayerStore.h"
#include "engine/scene/Scheduler.h"
#include "platform/Log.h"

namespace {

constexpr const char* kPlayTimeKey = "Spin_Times";
// Together with the counter's address this names the scheduler entry; the destructor has to use
// the same pair to remove it.
constexpr const char* kTimerKey = "GlobalSchedule::globalUpdate";

engine::PlayerStore& store()
{
    return engine::PlayerStore::getInstance();
}

} // namespace

GlobalSchedule* GlobalSchedule::m_pSchedule = nullptr;

GlobalSchedule::GlobalSchedule()
{
    platform::log("GlobalSchedule()");
    initData();
}

GlobalSchedule::~GlobalSchedule()
{
    platform::log("~GlobalSchedule()");
    // The scheduled lambda holds a bare pointer to this object, so the entry must go before the
    // memory does.
    engine::Director::getInstance()->getScheduler()->unschedule(kTimerKey, this);
}

void GlobalSchedule::start(float interval, float delay)
{
    // A second counter would tick beside the first and both would write the same key.
    if (m_pSchedule) {
        platform::log("GlobalSchedule::start: the counter already runs; kept");
        return;
    }
    // The reference that comes with new belongs to m_pSchedule until stop releases it.
    auto* counter = new GlobalSchedule();
    engine::Director::getInstance()->getScheduler()->schedule([counter](float dt) { counter->globalUpdate(dt); },
                                                               counter, interval, engine::REPEAT_FOREVER, delay,
                                                               false, kTimerKey);
    m_pSchedule = counter;
}

void GlobalSchedule::stop()
{
    platform::log("GlobalSchedule().stop()");
    if (!m_pSchedule) {
        platform::log("GlobalSchedule::stop: no counter is running; nothing to store");
        return;
    }
    GlobalSchedule* counter = m_pSchedule;
    // The pointer is cleared before the release, so nothing can reach a half-destroyed counter
    // through it.
    m_pSchedule = nullptr;
    store().setIntegerForKey(kPlayTimeKey, counter->playSeconds);
    counter->release();
}

void GlobalSchedule::globalUpdate(float)
{
    // The time passed in is ignored: a late tick still counts as one second.
    ++playSeconds;
    store().setIntegerForKey(kPlayTimeKey, playSeconds);
}

void GlobalSchedule::pause()
{
    platform::log("GlobalSchedule().pause()");
    // Only the ticking halts; the count and the scheduler entry stay, and resume goes on from the
    // same number.
    engine::Director::getInstance()->getScheduler()->pauseTarget(this);
}

void GlobalSchedule::resume()
{
    platform::log("GlobalSchedule().resume()");
    engine::Director::getInstance()->getScheduler()->resumeTarget(this);
}

void GlobalSchedule::initData()
{
    // A store without the key, as on a first run, starts the count at 0.
    playSeconds = store().getIntegerForKey(kPlayTimeKey, 0);
}

int GlobalSchedule::getPlayTimes()
{
    return m_pSchedule ? m_pSchedule->playSeconds : store().getIntegerForKey(kPlayTimeKey, 0);
}

void GlobalSchedule::reset()
{
    // The store has to be zeroed first because initData reads it. Zeroing it alone would not last:
    // a counter at 500 would write 501 on its next tick.
    store().setIntegerForKey(kPlayTimeKey, 0);
    if (m_pSchedule) {
        m_pSchedule->initData();
    }
}
