#pragma once
// Local-time helpers for the daily features (platform::Clock's wall clock).
//
// Day stamp: year * 1000 + day of the year (1..366), e.g. 1 February 2025 is
// 2025032. Time of day: seconds since local midnight. Callers keep stamps and
// times under keys of their own; nothing here flushes the store.
#include <string>

class TimeRecorder {
public:
    // Stores today's stamp under key.
    static void recordCurrentDate(const std::string& key);
    // The stamp under key is today's, or 1 to 30 days ahead of it (a clock
    // set back pays nothing twice); further ahead, behind, damaged or never
    // written: not today.
    static bool isSameDate(const std::string& key);
    // The stamp under key is yesterday's (31 December -> 1 January included).
    static bool isContinuousRecord(const std::string& key);
    // Days from the stamp under key to today: 0 (and today recorded) when the
    // key is absent or 0; the stored year or the one before it: the day count;
    // older or ahead by a year or more: -1.
    static int getLastDate(const std::string& key);
    // Stores the time of day now under key.
    static void recordCurrentTime(const std::string& key);
    // Seconds from the stamp under dateKey and the time of day under timeKey
    // to now: 0 when the stored date lies ahead; on the stored date the seconds
    // since the stored time, never below 0; else whole days * 86400 plus the
    // difference of the times of day. Capped at INT_MAX (a key never written
    // reads as year 1000).
    static int getDiscrepantSeconds(const std::string& dateKey, const std::string& timeKey);

    static int getCurTime();
    static int getCurrentYear();
    static int getCurrentMonth();      // 1..12
    static int getCurrentDayOfMonth(); // 1..31
    static int getCurrentDayOfYear();  // 1..366
    static int getCurrentDayOfWeek();  // 0 Sunday .. 6 Saturday
    static int getCurrentHour();
    static int getCurrentMinute();
    static int getCurrentSecond();
    // 1 year, 2 month, 3 day of year, 4 day of month, 5 day of week, 6 hour,
    // 7 minute, 8 second; anything else 0.
    static int getCurrentTime(int what);

    static bool isLeapYear(int year);

    // Today's stamp.
    static int getCurrentStamp();
};
