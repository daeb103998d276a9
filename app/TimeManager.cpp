#include "app/TimeManager.h"

#include "app/TimeRecorder.h"
#include "engine/store/PlayerStore.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr const char* kSpinDay = "SpinDay";
constexpr const char* kSpinDate = "SpinDate";
constexpr const char* kSpinTime = "SpinTime";

std::tm localNow()
{
    return platform::Clock::localTime(platform::Clock::now());
}

engine::PlayerStore& store()
{
    return engine::PlayerStore::getInstance();
}

// Days from 1 January of year 1 to 1 January of `year` (proleptic Gregorian).
int64_t daysBeforeYear(int64_t year)
{
    const int64_t y = year - 1;
    auto floorDiv = [](int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
    return 365 * y + floorDiv(y, 4) - floorDiv(y, 100) + floorDiv(y, 400);
}

// Day number of a stamp (year * 1000 + day of the year 1..366); false for a
// stamp that names no day.
bool dayNumber(int stamp, int64_t* out)
{
    const int year = stamp / 1000, day = stamp % 1000;
    if (stamp <= 0 || day < 1 || day > (TimeRecorder::isLeapYear(year) ? 366 : 365)) {
        return false;
    }
    *out = daysBeforeYear(year) + day;
    return true;
}

} // namespace

std::shared_ptr<TimeManager> TimeManager::instance = std::make_shared<TimeManager>();

bool TimeManager::IsSameDayWithSpin()
{
    if (localNow().tm_yday == store().getIntegerForKey(kSpinDay, -1)) {
        return true;
    }
    int64_t spun = 0, today = 0;
    if (!dayNumber(store().getIntegerForKey(kSpinDate, 0), &spun) ||
        !dayNumber(TimeRecorder::getCurrentStamp(), &today)) {
        return false;
    }
    const int64_t ahead = spun - today;
    return ahead >= 1 && ahead <= kSetBackDays;
}

void TimeManager::saveSpinDay()
{
    // A clock set back finds the spin's day still ahead: it stays, so the
    // day's free spin is not offered again once the clock is put right.
    int64_t spun = 0, today = 0;
    if (dayNumber(store().getIntegerForKey(kSpinDate, 0), &spun) &&
        dayNumber(TimeRecorder::getCurrentStamp(), &today) && spun - today >= 1 && spun - today <= kSetBackDays) {
        return;
    }
    store().setIntegerForKey(kSpinDay, localNow().tm_yday);
    store().setIntegerForKey(kSpinDate, TimeRecorder::getCurrentStamp());
}

int TimeManager::getCurrentTime()
{
    const std::tm t = localNow();
    return t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec;
}

int TimeManager::getSpinTime()
{
    return store().getIntegerForKey(kSpinTime, -1);
}

void TimeManager::saveSpinTime()
{
    store().setIntegerForKey(kSpinTime, getCurrentTime());
}

void TimeManager::resetSpinTime()
{
    store().setIntegerForKey(kSpinTime, 0);
}

int TimeManager::secondsSince(int timeOfDay)
{
    const int64_t d = static_cast<int64_t>(getCurrentTime()) - timeOfDay;
    return static_cast<int>(std::clamp<int64_t>(d, 0, INT32_MAX));
}
