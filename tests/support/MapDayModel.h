#pragma once
// What a visit to the map should pay, day by day, for a player who takes
// everything on offer: the daily reward and its double, the wheel's spins,
// the video gifts and the weekend goals. The model keeps its own calendar
// (days numbered from any fixed day, a set-back clock included) and is told
// the visits in order; it answers with the wallet changes the visit's
// reports must show, each once.
//
//   MapDayModel model;
//   MapDayModel::Due due = model.visit(day, secondsOfDay, secondsOnLine, level, weekday, {...});
//   EXPECT_EQ(reportedChangesButTheWheels, due.fixed);
#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

class MapDayModel {
public:
    // One report's change of one counter: "coin" +5 "sign".
    struct Change {
        std::string counter;
        int amount = 0;
        std::string reason;
        auto operator<=>(const Change&) const = default;
        friend void PrintTo(const Change& c, std::ostream* os)
        {
            *os << c.counter << (c.amount < 0 ? " " : " +") << c.amount << " " << c.reason;
        }
    };

    // What the visit's script tries.
    struct Tries {
        bool daily = true;     // the daily's claim and its double
        bool week = true;      // the weekend pop-up's claim, twice
        int startTaps = 0;     // the wheel's start button: a free spin when due, else a coin spin
        bool videoSpin = false;
        int gifts = 0;         // video gift openings
    };

    struct Due {
        std::vector<Change> fixed; // every change but the wheel's prizes, sorted
        int spins = 0;             // spins that stop and show a prize
        int coinSpins = 0;         // of them, paid with coins
        int freeSpins = 0;
        int streak = 0;            // the daily streak's day after the visit
        int giftsLeft = 0;         // video gifts left today after the visit
        int videos = 0;            // rewarded videos asked for
        int dailies = 0;           // daily rewards claimed (and doubled)
        int gifts = 0;             // video gifts paid
        int goals = 0;             // weekend goals paid
    };

    static constexpr int kStreakDays = 7;
    static constexpr int kGifts = 5;
    static constexpr int kSpinPrice = 30;
    static constexpr int kVideoSpinWait = 3000;
    static constexpr int kSetBackDaysAsToday = 30;

    // A visit on calendar day `day` at `seconds` past local midnight, with
    // "maxlevel" `level`, on weekday `weekday` (0 Sunday .. 6 Saturday),
    // trying `tries`; `secondsOnLine` is the visit's time in seconds on one
    // line with the earlier visits' (for the weekend's 48 hours).
    Due visit(int day, int seconds, long long secondsOnLine, int level, int weekday, const Tries& tries)
    {
        Due due;
        if (tries.daily && !today(m_claimDay, day)) {
            const bool continuous = m_claimDay && *m_claimDay + 1 == day;
            m_streak = continuous && m_streak < kStreakDays ? m_streak + 1 : 1;
            m_claimDay = day;
            addDaily(due, m_streak, "sign");
            addDaily(due, m_streak, "reward");
            ++due.videos;
            ++due.dailies;
        }
        due.streak = m_streak;

        if (tries.week) {
            week(due, secondsOnLine, level, weekday);
        }

        if (!today(m_spinDay, day)) {
            m_freeSpin = true;
            m_spinDay = day;
            m_spinTime = 0;
            m_videoSpin = true;
        } else {
            m_videoSpin = std::max(0, seconds - m_spinTime) >= kVideoSpinWait;
        }
        for (int i = 0; i < tries.startTaps; ++i) {
            ++due.spins;
            if (m_freeSpin) {
                m_freeSpin = false;
                ++due.freeSpins;
            } else {
                ++due.coinSpins;
                due.fixed.push_back({"coin", -kSpinPrice, "other"});
            }
            // The video spin comes after the free one, once the wheel has stopped.
            if (i == 0 && tries.videoSpin && m_videoSpin) {
                ++due.spins;
                ++due.videos;
                m_videoSpin = false;
                m_spinTime = seconds;
            }
        }

        if (!today(m_giftDay, day)) {
            m_giftDay = day;
            m_giftsLeft = kGifts;
        }
        for (int i = 0; i < tries.gifts && m_giftsLeft > 0; ++i) {
            --m_giftsLeft;
            ++due.videos;
            ++due.gifts;
            if (m_giftsLeft == 0) {
                due.fixed.push_back({"outTool2", 1, "reward"});
                due.fixed.push_back({"coin", 10, "reward"});
            } else if (m_giftsLeft == 3) {
                due.fixed.push_back({"outTool1", 1, "reward"});
            } else {
                due.fixed.push_back({"coin", 5, "reward"});
            }
        }
        due.giftsLeft = m_giftsLeft;
        std::sort(due.fixed.begin(), due.fixed.end());
        return due;
    }

    // The weekend challenge's start level, 0 when none runs.
    int weekLevel() const { return m_weekLevel; }

private:
    // A stamp taken on `stamp` still counts as today on `day`: the same day,
    // or a day a clock set back has left ahead, up to 30 days.
    static bool today(const std::optional<int>& stamp, int day)
    {
        return stamp && *stamp >= day && *stamp - day <= kSetBackDaysAsToday;
    }

    void addDaily(Due& due, int streakDay, const char* reason)
    {
        struct Prize {
            int tool1, tool2, tool3, coins;
        };
        static constexpr Prize kPrizes[kStreakDays] = {
            {0, 0, 0, 5}, {0, 0, 0, 10}, {0, 0, 1, 0}, {0, 1, 0, 0}, {2, 0, 0, 0}, {0, 0, 2, 0}, {2, 0, 1, 20},
        };
        const Prize& p = kPrizes[streakDay - 1];
        for (const auto& [counter, n] : {std::pair{"tool1", p.tool1}, std::pair{"tool2", p.tool2},
                                         std::pair{"tool3", p.tool3}, std::pair{"coin", p.coins}}) {
            if (n) {
                due.fixed.push_back({counter, n, reason});
            }
        }
    }

    void week(Due& due, long long now, int level, int weekday)
    {
        constexpr long long kWeekSeconds = 172800;
        if (m_weekLevel && now - m_weekStart >= kWeekSeconds) {
            m_weekLevel = 0;
        }
        if (!m_weekLevel && (weekday == 6 || weekday == 0)) {
            m_weekLevel = level;
            m_weekStart = now;
            m_goal1 = m_goal2 = false;
        }
        if (!m_weekLevel) {
            return;
        }
        // One claim tap per goal reached, the first goal first.
        int taps = 2;
        if (!m_goal1 && level > m_weekLevel + 5 && taps-- > 0) {
            m_goal1 = true;
            ++due.goals;
            due.fixed.push_back({"coin", 5, "activity"});
            due.fixed.push_back({"tool1", 1, "activity"});
        }
        if (!m_goal2 && level > m_weekLevel + 16 && taps-- > 0) {
            m_goal2 = true;
            ++due.goals;
            due.fixed.push_back({"coin", 20, "activity"});
            due.fixed.push_back({"tool1", 1, "activity"});
            due.fixed.push_back({"tool2", 1, "activity"});
        }
    }

    std::optional<int> m_claimDay;
    int m_streak = 0;
    std::optional<int> m_spinDay;
    int m_spinTime = 0;
    bool m_freeSpin = false;
    bool m_videoSpin = false;
    std::optional<int> m_giftDay;
    int m_giftsLeft = 0;
    int m_weekLevel = 0;
    long long m_weekStart = 0;
    bool m_goal1 = false;
    bool m_goal2 = false;
};
