#include "app/TimeRecorder.h"

#include "engine/store/PlayerStore.h"
#include "platform/Clock.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

constexpr int kNoStamp = 1000000; // what a key never written reads as: year 1000, day 0

// A clock set back leaves stamps ahead of today. Up to this many days ahead
// they still count as today, so nothing daily is paid twice; further ahead
// they read as not today, so a wrong clock that was corrected locks nothing
// for long.
constexpr int64_t kDaysAheadAsToday = 30;

std::tm localNow()
{
    return platform::Clock::localTime(platform::Clock::now());
}

int stampOf(const std::tm& t)
{
    return (t.tm_year + 1900) * 1000 + t.tm_yday + 1;
}

int timeOfDay(const std::tm& t)
{
    return t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec;
}

int daysInYear(int year)
{
    return TimeRecorder::isLeapYear(year) ? 366 : 365;
}

int64_t floorDiv(int64_t a, int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days from 1 January of year 1 to 1 January of `year` (proleptic Gregorian,
// any year, including ones a damaged stamp makes up).
int64_t daysBeforeYear(int64_t year)
{
    const int64_t y = year - 1;
    return 365 * y + floorDiv(y, 4) - floorDiv(y, 100) + floorDiv(y, 400);
}

// Day number of a stamp on one calendar line (days since 1 January of year 1);
// false for a stamp no clock writes (day 0, a day past the year's end, a
// negative number).
bool calendarDay(int stamp, int64_t& out)
{
    if (stamp <= 0) {
        return false;
    }
    const int year = stamp / 1000, day = stamp % 1000;
    if (day < 1 || day > daysInYear(year)) {
        return false;
    }
    out = daysBeforeYear(year) + day - 1;
    return true;
}

engine::PlayerStore& store()
{
    return engine::PlayerStore::getInstance();
}

} // namespace

bool TimeRecorder::isLeapYear(int year)
{
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

int TimeRecorder::getCurrentStamp()
{
    return stampOf(localNow());
}

void TimeRecorder::recordCurrentDate(const std::string& key)
{
    store().setIntegerForKey(key, getCurrentStamp());
}

bool TimeRecorder::isSameDate(const std::string& key)
{
    const int stored = store().getIntegerForKey(key, kNoStamp);
    const int today = getCurrentStamp();
    if (stored == today) {
        return true;
    }
    int64_t storedDay = 0, todayDay = 0;
    if (!calendarDay(stored, storedDay) || !calendarDay(today, todayDay)) {
        return false;
    }
    const int64_t ahead = storedDay - todayDay;
    return ahead >= 1 && ahead <= kDaysAheadAsToday;
}

bool TimeRecorder::isContinuousRecord(const std::string& key)
{
    const int b = store().getIntegerForKey(key, kNoStamp);
    const int by = b / 1000, bd = b % 1000;
    const std::tm now = localNow();
    const int year = now.tm_year + 1900, day = now.tm_yday + 1;
    if (by == year) {
        return bd + 1 == day;
    }
    return static_cast<int64_t>(by) + 1 == year && bd == daysInYear(by) && day == 1;
}

int TimeRecorder::getLastDate(const std::string& key)
{
    const int b = store().getIntegerForKey(key, 0);
    if (b == 0) {
        recordCurrentDate(key);
        return 0;
    }
    const int by = b / 1000, bd = b % 1000;
    const std::tm now = localNow();
    const int year = now.tm_year + 1900, day = now.tm_yday + 1;
    if (by == year) {
        return day - bd;
    }
    if (static_cast<int64_t>(by) + 1 == year) {
        return day + daysInYear(by) - bd;
    }
    return -1;
}

void TimeRecorder::recordCurrentTime(const std::string& key)
{
    store().setIntegerForKey(key, getCurTime());
}

int TimeRecorder::getDiscrepantSeconds(const std::string& dateKey, const std::string& timeKey)
{
    const int b = store().getIntegerForKey(dateKey, kNoStamp);
    const int r = store().getIntegerForKey(timeKey, 0);
    const std::tm now = localNow();
    const int today = stampOf(now);
    if (today < b) {
        return 0;
    }
    const int64_t d = static_cast<int64_t>(timeOfDay(now)) - r;
    if (today == b) {
        return static_cast<int>(std::clamp<int64_t>(d, 0, INT_MAX));
    }
    // Whole days between the two dates, counted on one calendar line so that
    // stamps many years back (or the never-written default) cannot overflow.
    const int64_t by = b / 1000, bd = b % 1000;
    const int64_t days = (daysBeforeYear(now.tm_year + 1900) + now.tm_yday + 1) - (daysBeforeYear(by) + bd);
    return static_cast<int>(std::clamp<int64_t>(d + 86400 * days, 0, INT_MAX));
}

int TimeRecorder::getCurTime()
{
    return timeOfDay(localNow());
}

int TimeRecorder::getCurrentYear() { return localNow().tm_year + 1900; }
int TimeRecorder::getCurrentMonth() { return localNow().tm_mon + 1; }
int TimeRecorder::getCurrentDayOfMonth() { return localNow().tm_mday; }
int TimeRecorder::getCurrentDayOfYear() { return localNow().tm_yday + 1; }
int TimeRecorder::getCurrentDayOfWeek() { return localNow().tm_wday; }
int TimeRecorder::getCurrentHour() { return localNow().tm_hour; }
int TimeRecorder::getCurrentMinute() { return localNow().tm_min; }
int TimeRecorder::getCurrentSecond() { return localNow().tm_sec; }

int TimeRecorder::getCurrentTime(int what)
{
    switch (what) {
    case 1: return getCurrentYear();
    case 2: return getCurrentMonth();
    case 3: return getCurrentDayOfYear();
    case 4: return getCurrentDayOfMonth();
    case 5: return getCurrentDayOfWeek();
    case 6: return getCurrentHour();
    case 7: return getCurrentMinute();
    case 8: return getCurrentSecond();
    default: return 0;
    }
}
