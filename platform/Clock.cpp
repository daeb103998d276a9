#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace platform {
namespace {

// The set time in microseconds, so per-frame deltas of 1/48 s add up exactly enough.
std::atomic<int64_t> g_setMicros{0};
std::atomic<bool> g_set{false};
std::atomic<bool> g_follow{false};

constexpr int64_t kMicros = 1000000;

int64_t realMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

bool isLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

time_t Clock::now()
{
    int64_t us = g_set.load() ? g_setMicros.load() : realMicros();
    return static_cast<time_t>(floorDiv(us, kMicros));
}

double Clock::nowPrecise()
{
    int64_t us = g_set.load() ? g_setMicros.load() : realMicros();
    return static_cast<double>(us) / kMicros;
}

void Clock::setNow(time_t t)
{
    g_setMicros.store(static_cast<int64_t>(t) * kMicros);
    g_set.store(true);
}

void Clock::advance(double seconds)
{
    if (!g_set.load() || !std::isfinite(seconds)) {
        return;
    }
    g_setMicros.fetch_add(static_cast<int64_t>(std::llround(seconds * kMicros)));
}

void Clock::useRealTime()
{
    g_set.store(false);
    g_follow.store(false);
}

bool Clock::isSet()
{
    return g_set.load();
}

void Clock::setFollowFrames(bool follow)
{
    g_follow.store(follow);
}

bool Clock::followsFrames()
{
    return g_follow.load();
}

std::tm Clock::localTime(time_t t)
{
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

bool Clock::parse(const std::string& text, time_t& out)
{
    int y, mo, d, h, mi, s, used = -1;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) != 6 ||
        used != static_cast<int>(text.size()) || text.size() != 19 || text[4] != '-' || text[7] != '-' ||
        text[10] != ' ' || text[13] != ':' || text[16] != ':') {
        return false;
    }
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    if (y < 1900 || mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo) || h > 23 || mi > 59 || s > 59) {
        return false;
    }
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1; // let the zone decide summer time
    time_t t = mktime(&tm);
    if (t == static_cast<time_t>(-1) && !(tm.tm_year == 69 && tm.tm_mon == 11 && tm.tm_mday == 31)) {
        return false;
    }
    out = t;
    return true;
}

time_t Clock::parse(const std::string& text)
{
    time_t t;
    return parse(text, t) ? t : static_cast<time_t>(-1);
}

std::string Clock::format(time_t t)
{
    std::tm tm = localTime(t);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

} // namespace platform
