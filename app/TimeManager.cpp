#include "app/TimeManager.h"

#include "engine/store/PlayerStore.h"
#include "platform/Clock.h"

namespace {

std::tm localNow()
{
    return platform::Clock::localTime(platform::Clock::now());
}

} // namespace

std::shared_ptr<TimeManager> TimeManager::instance = std::make_shared<TimeManager>();

bool TimeManager::IsSameDayWithSpin()
{
    return localNow().tm_yday == engine::PlayerStore::getInstance().getIntegerForKey("SpinDay", -1);
}

void TimeManager::saveSpinDay()
{
    engine::PlayerStore::getInstance().setIntegerForKey("SpinDay", localNow().tm_yday);
}

int TimeManager::getCurrentTime()
{
    const std::tm t = localNow();
    return t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec;
}

int TimeManager::getSpinTime()
{
    return engine::PlayerStore::getInstance().getIntegerForKey("SpinTime", -1);
}

void TimeManager::saveSpinTime()
{
    engine::PlayerStore::getInstance().setIntegerForKey("SpinTime", getCurrentTime());
}

void TimeManager::resetSpinTime()
{
    engine::PlayerStore::getInstance().setIntegerForKey("SpinTime", 0);
}
