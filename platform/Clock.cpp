/*
 * Serves the time either from the system or from a value the host has set. While g_set is false,
 * now and nowPrecise ask the system and advance does nothing; setNow stores a time and raises the
 * flag, and from then on the time moves only through advance or another setNow. g_time is used
 * under g_mutex, while the two flags are atomics read without it. parse and format convert
 * local-time text and do not touch the clock.
 */
#include "platform/Clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>

namespace platform {
namespace {

// A set clock is whole seconds plus a fraction kept small: frame deltas such as
// 1/48 s then add up without drift, and 48 of them make exactly one second
// (within kTolerance). One mutex: the clock is read a few times per frame.
struct SetTime {
    int64_t seconds = 0;
    double fraction = 0; // in [-kTolerance, 1)
};
constexpr double kTolerance = 1e-9;
std::mutex g_mutex;
SetTime g_time;
std::atomic<bool> g_set{false};
std::atomic<bool> g_follow{false};

double realSeconds()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void normalize(SetTime& t)
{
    // Carries whole seconds out of the fraction, downwards too: -0.25 gives whole = -1 and leaves
    // 0.75. The tolerance catches sums that end just short of a second, so 0.9999999999 counts as
    // 1 and leaves about -1e-10.
    double whole = std::floor(t.fraction + kTolerance);
    t.seconds += static_cast<int64_t>(whole);
    t.fraction -= whole;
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

} // namespace

time_t Clock::now()
{
    if (!g_set.load()) {
        return std::time(nullptr);
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    return static_cast<time_t>(g_time.seconds);
}

double Clock::nowPrecise()
{
    if (!g_set.load()) {
        return realSeconds();
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    // The fraction may be a hair below zero after normalize; the clamp keeps the result from
    // falling behind now().
    return static_cast<double>(g_time.seconds) + std::max(0.0, g_time.fraction);
}

void Clock::setNow(time_t t)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_time.seconds = static_cast<int64_t>(t);
    g_time.fraction = 0;
    // Raised last, so a reader that sees the flag finds the time already stored.
    g_set.store(true);
}

void Clock::advance(double seconds)
{
    if (!g_set.load() || !std::isfinite(seconds) || std::fabs(seconds) > 1e12) {
        return; // real time does not move; absurd steps would overflow
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    // Whole seconds go straight to the integer, so the double only holds a small part: 2.5 adds 2
    // and 0.5, while -0.5 adds 0 and -0.5, for which normalize then borrows a second.
    double whole = std::trunc(seconds);
    g_time.seconds += static_cast<int64_t>(whole);
    g_time.fraction += seconds - whole;
    normalize(g_time);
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
    // sscanf alone would take signs and blanks inside a field, such as "+1" for a month, so each
    // position between the separators must be a digit.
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
