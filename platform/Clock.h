#pragma once
// The wall clock every date and lives rule reads. Real time unless set; a set
// clock stands still until advanced (the host advances it with each simulated
// frame, so lives refill and daily dates follow the game's own time).
// Safe to use from any thread. Frame deltas add up without drift: 48 steps of
// 1/48 s move a set clock by exactly one second.
#include <ctime>
#include <string>

namespace platform {

class Clock {
public:
    // Seconds since the epoch: the set time (whole seconds) or the real time.
    static time_t now();
    // The set time with its fraction of a second (the real time when not set).
    static double nowPrecise();

    // Fixes the clock at t; it does not move by itself from then on.
    static void setNow(time_t t);
    // Moves a set clock on (fractions of a second add up). No effect on real time.
    static void advance(double seconds);
    // Back to the real time (also clears follow-frames).
    static void useRealTime();
    static bool isSet();

    // Whether the host advances a set clock by each frame's delta.
    static void setFollowFrames(bool follow);
    static bool followsFrames();

    // Local calendar time of t; the zone comes from the environment (TZ).
    static std::tm localTime(time_t t);
    // "YYYY-MM-DD HH:MM:SS" in local time. False (out untouched) on bad text
    // or a date that does not exist (2023-02-30, hour 24, ...).
    static bool parse(const std::string& text, time_t& out);
    // As above; -1 on bad text.
    static time_t parse(const std::string& text);
    // t as "YYYY-MM-DD HH:MM:SS" in local time.
    static std::string format(time_t t);
};

} // namespace platform
