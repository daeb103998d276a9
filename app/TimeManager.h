#pragma once
// The prize wheel's clock: the day of its last spin ("SpinDay", day of the
// year 0..365, no year kept, with "SpinDate", the same day as a day stamp)
// and the time of day of its last video spin ("SpinTime"). Nothing here
// flushes the store.
#include <memory>

class TimeManager {
public:
    // Made when the library loads.
    static std::shared_ptr<TimeManager> instance;

    // A spin already happened today: today's day of the year (0..365) equals
    // "SpinDay" (default -1; a spin on this day a year back counts too), or
    // the stamp under "SpinDate" lies 1 to kSetBackDays days after today (the
    // clock was set back since that spin, so it pays no second free spin).
    bool IsSameDayWithSpin();
    // "SpinDay" := today's day of the year, "SpinDate" := today's stamp.
    void saveSpinDay();
    // Time of day now, seconds since midnight.
    int getCurrentTime();
    // "SpinTime" (default -1).
    int getSpinTime();
    void saveSpinTime();
    // "SpinTime" := 0.
    void resetSpinTime();
    // Seconds from timeOfDay (a "SpinTime") to now on the same day; a clock
    // set back below it counts as 0, so a countdown never passes its length.
    int secondsSince(int timeOfDay);

    // A "SpinDate" further ahead than this reads as a wrong clock since
    // corrected, so it locks nothing for long.
    static constexpr int kSetBackDays = 30;
};
