#pragma once
// The prize wheel's clock: the day of its last spin ("SpinDay", day of the
// year 0..365, no year kept) and the time of day of its last video spin
// ("SpinTime"). Nothing here flushes the store.
#include <memory>

class TimeManager {
public:
    // Made when the library loads.
    static std::shared_ptr<TimeManager> instance;

    // Today's day of the year (0..365) equals "SpinDay" (default -1).
    bool IsSameDayWithSpin();
    void saveSpinDay();
    // Time of day now, seconds since midnight.
    int getCurrentTime();
    // "SpinTime" (default -1).
    int getSpinTime();
    void saveSpinTime();
    // "SpinTime" := 0.
    void resetSpinTime();
};
