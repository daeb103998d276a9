// The map's pay-outs against a kill: the built host opens the map on a saved
// game of the test's own, the queue or a button opens the pop-up as a player
// sees it, a script reaches the pay-out through the real buttons and the
// process is killed around it (before, at the tap, mid-way after a flush, in
// the frame of the save, one frame later, after a flush), or from outside at
// a random moment. The store file, read with SQLite afterwards, holds each
// pay-out whole (its marks and its prize) or not at all, and the same flow
// run again pays it only if it was not paid: one prize over both runs.
#include <gtest/gtest.h>

#include "support/MapDayRun.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using nlohmann::json;
using Store = std::map<std::string, std::string>;

// Every counter a pay-out can raise; a kill test checks all of them, so a
// prize paid anywhere else shows too.
const std::vector<std::string> kCounters = {"coin",       "tool_0",     "tool_1",     "tool_2",
                                            "out_tool_1", "out_tool_2", "out_tool_3", "timeOver"};

// A key as the pay-out leaves it; a null value: any value but the seed's (a time of day).
struct Mark {
    const char* key;
    const char* value;
};
struct Change {
    const char* counter;
    int by;
};
// One pay-out: the keys that mark it taken and the counters it raises.
struct Step {
    std::vector<Mark> marks;
    std::vector<Change> pays;
};

struct Kind {
    const char* name;
    const char* clock;
    std::vector<std::pair<const char*, int>> numbers; // the saved game besides the common seed
    std::vector<std::pair<const char*, bool>> flags;
    json java;
    std::string reach;   // from the start to the tap or answer that starts the pay-out
    std::string trigger; // that tap or answer
    std::string paid;    // on to the frame of the pay-out's save ("": the trigger's own frame)
    std::vector<Step> steps; // pay-outs the flow makes on its way, then this kind's own
    const char* next;        // the kind the same flow pays once this one is taken ("": none)
    std::string again = "";  // the retry's way to the trigger, when not `reach`: the pop-up's button
};

constexpr const char* kWeekday = "2026-01-06 10:00:00"; // a Tuesday, day stamp 2026006
constexpr const char* kSaturday = "2026-01-10 10:00:00";
const std::string kOnMap = "waitfor \"" + MapDayRun::kMapOpen + "\" 30\nwait 1.5\n";
// The pre-level pop-up the queue opens last is closed by the back key, so the map's buttons take taps.
const std::string kOnMapButtons = kOnMap + "back\nwait 1\n";
// Videos are answered by the script.
const json kScriptedVideo = {{"video", {{"delay", 10000}}}, {"switches", {{"pay_estimate", 0}}}};
const json kNoVideo = {{"switches", {{"incentive_ad", 0}, {"pay_estimate", 0}}}};
// The packs are offered only while the payment switch is on.
const json kPacksOffered = {{"switches", {{"incentive_ad", 0}}}};

// The daily reward by its button: the queue opens it once a day, and a flush marks it seen.
const std::string kDailyByButton = kOnMapButtons + "tapnode \"@level/btn_daily.png\"\nwait 1\n";
const Step kClaimDay1 = {{{"Daily_Reward_Serial_Day", "1"}, {"Daily_Reward_Last_Date", "2026006"}}, {{"coin", 5}}};
const std::vector<Mark> kSpinMarks = {{"SpinDay", "5"}, {"SpinDate", "2026006"}};
// The wheel turns 3 s from the tap or the video's answer and saves at the
// stop, which logs nothing: the runs wait those 3 s. Its first draw in a
// fresh process stops on the half hour of unlimited lives.
const Change kSpinLives = {"timeOver", 1800};

// A video gift with `left` videos of the day to come, and the count it leaves.
Kind videoGift(const char* name, int left, const char* leaves, std::vector<Change> pays, const char* next)
{
    return {name,
            kWeekday,
            {{"maxlevel", 23}, {"Map_Video_Num", left}, {"Map_Video_Last_Date", 2026006}},
            {},
            kScriptedVideo,
            kOnMapButtons + "tapnode \"video_free/Button_2\"\nwait 1\ntapnode \"#10001/btnVideo\"\nwait 0.2\n",
            "video 1\n",
            "waitfor UMSaveProps 5\n",
            {{{{"Map_Video_Num", leaves}}, std::move(pays)}},
            next};
}

const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> all = [] {
        std::vector<Kind> k = {
            {"DailyClaimFromTheQueue", kWeekday, {{"maxlevel", 12}, {"Daily_Open_Last_Date", 2026005}}, {}, kNoVideo,
             kOnMap, "tapnode \"#10003/ok\"\n", "waitfor UMSaveProps 3\n", {kClaimDay1}, "", kDailyByButton},
            {"DailyClaim", kWeekday, {{"maxlevel", 12}}, {}, kNoVideo, kDailyByButton, "tapnode \"#10003/ok\"\n",
             "waitfor UMSaveProps 3\n", {kClaimDay1}, ""},
            {"DailyDoubleOnTheClaim", kWeekday, {{"maxlevel", 12}}, {}, kScriptedVideo,
             kDailyByButton + "tapnode \"#10003/ok\"\nwait 1\ntapnode \"@daily/dou.png\"\nwait 0.2\n", "video 1\n", "",
             {kClaimDay1, {{{"videoDouble", "false"}}, {{"coin", 5}}}}, ""},
            {"DailyDoubleLater", kWeekday,
             {{"maxlevel", 12}, {"Daily_Reward_Serial_Day", 2}, {"Daily_Reward_Last_Date", 2026006}},
             {{"videoDouble", true}}, kScriptedVideo, kDailyByButton + "tapnode \"#10003/ok\"\nwait 0.2\n", "video 1\n",
             "waitfor UMSaveProps 3\n", {{{{"videoDouble", "false"}}, {{"coin", 10}}}}, ""},
            {"DailyCoinVideo", kWeekday, {{"maxlevel", 12}, {"Daily_Video_Num", 1}}, {}, kScriptedVideo,
             kDailyByButton + "tapnode \"#10003/liwu\"\nwait 0.2\n", "video 1\n", "waitfor UMSaveProps 4\n",
             {{{{"Daily_Video_Num", "0"}}, {{"coin", 5}}}}, ""},
            {"FreeSpin", kWeekday, {{"maxlevel", 8}}, {}, kScriptedVideo, kOnMap, "tapnode \"#10004/btnStart\"\n",
             "wait 3\n", {{kSpinMarks, {kSpinLives}}}, ""},
            {"CoinSpin", kWeekday,
             {{"maxlevel", 8}, {"coin", 30}, {"SpinDay", 5}, {"SpinDate", 2026006}, {"SpinTime", 35900}}, {},
             kScriptedVideo, kOnMap, "tapnode \"#10004/btnStart\"\n", "wait 3\n",
             {{kSpinMarks, {{"coin", -30}, kSpinLives}}}, ""},
            {"VideoSpin", kWeekday, {{"maxlevel", 8}, {"SpinDay", 5}, {"SpinDate", 2026006}, {"SpinTime", 0}}, {},
             kScriptedVideo, kOnMap + "tapnode \"#10004/btnVideo\"\nwait 0.2\n", "video 1\n", "wait 3\n",
             {{{{"SpinTime", nullptr}}, {kSpinLives}}}, ""},
            videoGift("VideoGift1", 5, "4", {{"coin", 5}}, "VideoGift2"),
            videoGift("VideoGift2", 4, "3", {{"out_tool_1", 1}}, "VideoGift3"),
            videoGift("VideoGift3", 3, "2", {{"coin", 5}}, "VideoGift4"),
            videoGift("VideoGift4", 2, "1", {{"coin", 5}}, "VideoGift5"),
            videoGift("VideoGift5", 1, "0", {{"out_tool_2", 1}, {"coin", 10}, {"timeOver", 1800}}, ""),
            {"WeekendGoal1", kSaturday,
             {{"maxlevel", 36}, {"week-level", 30}, {"week-time", 172800}, {"WeekRecordDate", 2026010},
              {"WeekRecordTime", 35940}},
             {{"week-reward1", false}, {"week-reward2", false}}, kNoVideo, kOnMap + "wait 0.5\n",
             "tapnode \"#10005/Button_2\"\n", "", {{{{"week-reward1", "true"}}, {{"coin", 5}, {"tool_0", 1}}}}, ""},
            {"WeekendGoal2", kSaturday,
             {{"maxlevel", 47}, {"week-level", 30}, {"week-time", 172800}, {"WeekRecordDate", 2026010},
              {"WeekRecordTime", 35940}},
             {{"week-reward1", true}, {"week-reward2", false}}, kNoVideo, kOnMap + "wait 0.5\n",
             "tapnode \"#10005/Button_2\"\n", "",
             {{{{"week-reward2", "true"}}, {{"coin", 20}, {"tool_0", 1}, {"tool_1", 1}}}}, ""},
            {"SpecialPack", kWeekday, {{"maxlevel", 12}}, {}, kPacksOffered,
             kOnMapButtons + "tapnode special_btn\nwait 1\n", "tapnode \"#10005/Button_1\"\n", "",
             {{{{"easter_offer", "true"}},
               {{"coin", 300}, {"tool_0", 2}, {"tool_1", 2}, {"tool_2", 1}, {"timeOver", 7200}}}},
             ""},
            {"SuperPack", kWeekday, {{"maxlevel", 12}}, {}, kPacksOffered, kOnMapButtons + "tapnode super_btn\nwait 1\n",
             "tapnode \"#10005/Button_1\"\n", "",
             {{{{"super_offer", "true"}}, {{"coin", 30}, {"tool_0", 2}, {"tool_2", 1}, {"timeOver", 3600}}}}, ""},
            // The queue's prompt, asked once at the level; after a flush that marked it asked
            // the pre-level pop-up's button of the same name takes the rating.
            {"RatePrize", kWeekday, {{"maxlevel", 22}}, {}, kNoVideo, kOnMap, "tapnode btnRate\n",
             "waitfor UMSaveProps 5\n", {{{{"has_aready_rate", "true"}}, {{"coin", 5}}}}, ""},
        };
        return k;
    }();
    return all;
}

const Kind& kindNamed(const std::string& name)
{
    for (const Kind& k : kinds()) {
        if (name == k.name) {
            return k;
        }
    }
    ADD_FAILURE() << "no kind " << name;
    return kinds().front();
}

// A player with lives and a little of everything, today's daily seen, no
// booster slot left to open, then the kind's own keys.
void seed(MapDayRun& days, const Kind& k)
{
    days.write([&k](engine::PlayerStore& s) {
        s.setBoolForKey("isFirstPlayGame", false);
        s.setIntegerForKey("life", 5);
        s.setIntegerForKey("coin", 10);
        for (const std::string& c : kCounters) {
            if (c != "coin") {
                s.setIntegerForKey(c.c_str(), 0);
            }
        }
        s.setBoolForKey("istimeone", true);
        for (const char* slot : {"out_tool_grade_1", "out_tool_grade_2", "out_tool_grade_3"}) {
            s.setBoolForKey(slot, true);
        }
        const int today = std::string(k.clock) == kSaturday ? 2026010 : 2026006;
        s.setIntegerForKey("Daily_Open_Last_Date", today);
        s.setIntegerForKey("Daily_Reward_Serial_Day", 0);
        s.setIntegerForKey("Daily_Video_Last_Date", today);
        s.setIntegerForKey("Daily_Video_Num", 3);
        s.setBoolForKey("videoDouble", true);
        for (const auto& [key, value] : k.numbers) {
            s.setIntegerForKey(key, value);
        }
        for (const auto& [key, value] : k.flags) {
            s.setBoolForKey(key, value);
        }
    });
}

int number(const Store& s, const std::string& key)
{
    const auto it = s.find(key);
    return it == s.end() || it->second.empty() ? 0 : std::stoi(it->second);
}
std::string text(const Store& s, const std::string& key)
{
    const auto it = s.find(key);
    return it == s.end() ? "" : it->second;
}

// How many of `steps` the store holds, each whole, over `base`; -1 when it
// holds a part of one (a mark without its prize, a prize without its marks).
int stepsHeld(const Store& base, const Store& now, const std::vector<Step>& steps)
{
    for (size_t held = 0; held <= steps.size(); ++held) {
        // A key marked again by a later step holds the later value; one no held step marks keeps the seed's.
        std::map<std::string, const char*> marks;
        std::map<std::string, int> counters;
        for (const std::string& c : kCounters) {
            counters[c] = number(base, c);
        }
        for (size_t i = 0; i < steps.size(); ++i) {
            for (const Mark& m : steps[i].marks) {
                if (i < held) {
                    marks[m.key] = m.value ? m.value : "";
                } else if (!marks.count(m.key)) {
                    marks[m.key] = nullptr;
                }
            }
            for (const Change& c : steps[i].pays) {
                counters[c.counter] += i < held ? c.by : 0;
            }
        }
        bool match = true;
        for (const auto& [key, value] : marks) {
            const std::string stored = text(now, key);
            if (!value) {
                match = match && stored == text(base, key);
            } else {
                match = match && (*value ? stored == value : stored != text(base, key));
            }
        }
        for (const auto& [counter, value] : counters) {
            match = match && number(now, counter) == value;
        }
        if (match) {
            return static_cast<int>(held);
        }
    }
    return -1;
}

std::string describe(const Store& base, const Store& now)
{
    std::ostringstream out;
    for (const auto& [key, value] : now) {
        const std::string before = text(base, key);
        if (before != value) {
            out << "  " << key << ": " << (before.empty() ? "(none)" : before) << " -> " << value << "\n";
        }
    }
    return out.str();
}

// The same flow again, played to its end: it pays what the first run left
// unpaid; once this kind was paid, only the kind that comes next.
void expectRetryPaysTheRest(MapDayRun& days, const Kind& k, const Store& base, bool paid)
{
    const MapDayRun::Visit retry = days.visit(
        k.clock, MapDayRun::Script().line((k.again.empty() ? k.reach : k.again) + k.trigger + k.paid + "wait 1").quit(),
        k.java);
    EXPECT_EQ(retry.code, 0) << retry.output;
    std::vector<Step> expected = k.steps;
    if (paid && *k.next) {
        expected.push_back(kindNamed(k.next).steps.back());
    }
    const Store after = days.storedAll();
    EXPECT_EQ(stepsHeld(base, after, expected), static_cast<int>(expected.size()))
        << "after the retry of " << k.name << ":\n"
        << describe(base, after) << retry.log;
    EXPECT_FALSE(HostRun::sanitizerReport(retry.output));
}

void PrintTo(const Kind& k, std::ostream* out)
{
    *out << k.name;
}

class PayoutKill : public ::testing::TestWithParam<Kind> {};

TEST_P(PayoutKill, AKillKeepsThePayOutWholeAndTheRetryPaysItOnce)
{
    const Kind& k = GetParam();
    struct Point {
        const char* when;
        std::string script;
        int held; // steps the store must hold; -1: all but the last, or all
    };
    const int all = static_cast<int>(k.steps.size());
    const std::string atSave = k.reach + k.trigger + k.paid;
    const Point points[] = {
        {"before the tap", k.reach, all - 1},
        {"at the tap", k.reach + k.trigger, -1},
        {"mid-way, after a flush", k.reach + k.trigger + "wait 0.1\nbackground\n", -1},
        {"in the frame of the save", atSave, all},
        {"one frame after the save", atSave + "wait 0.021\n", all},
        {"after the save and a flush", atSave + "background\n", all},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(std::string(k.name) + ", killed " + p.when);
        MapDayRun days(std::string("host_map_payout_kill_test-") + k.name);
        seed(days, k);
        const Store base = days.storedAll();
        const MapDayRun::Visit v = days.visit(k.clock, MapDayRun::Script().line(p.script + "wait 0").kill(), k.java);
        EXPECT_TRUE(v.killed) << v.code << "\n" << v.output;
        EXPECT_FALSE(v.logged("not seen within")) << v.log;
        EXPECT_FALSE(v.logged("no shown node")) << v.log;
        const Store after = days.storedAll();
        const int held = stepsHeld(base, after, k.steps);
        if (p.held >= 0) {
            EXPECT_EQ(held, p.held) << describe(base, after);
        } else {
            EXPECT_GE(held, all - 1) << describe(base, after);
        }
        expectRetryPaysTheRest(days, k, base, held == all);
    }
}

std::vector<Kind> allKinds()
{
    return kinds();
}
INSTANTIATE_TEST_SUITE_P(Map, PayoutKill, ::testing::ValuesIn(allKinds()),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

// A run of the host with its output going nowhere, watched from outside:
// once its log says the map is open, SIGKILL after `delay`; without a delay
// it runs to its end. Gives whether the kill ended it and how long it ran
// after the map opened.
struct Outside {
    bool killed = false;
    std::chrono::microseconds afterMap{0};
};
Outside runFromOutside(MapDayRun& days, const Kind& k, const std::string& script,
                       std::optional<std::chrono::microseconds> delay)
{
    json config = k.java;
    config["journal"] = days.host().path("outside-journal.jsonl");
    const std::string java = days.host().file("outside-java.json", config.dump());
    const std::string scriptFile = days.host().file("outside-script.txt", script);
    const std::string log = days.host().path("outside.log");
    std::filesystem::remove(log);
    const std::string store = days.storePath();
    const std::vector<std::string> args = {PRALINOR_HOST, "--headless", "--assets", PRALINOR_SOURCE_DIR "/assets",
                                           "--store", store, "--clock", k.clock, "--java", java, "--log", log,
                                           "--open", "map", "--script", scriptFile};
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    Outside out;
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        setenv("TZ", "UTC", 1);
        execv(PRALINOR_HOST, argv.data());
        _exit(127);
    }
    if (pid < 0) {
        ADD_FAILURE() << "no fork";
        return out;
    }
    // The log is written line by line; the wait for it polls, as a watchdog would.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    std::optional<Clock::time_point> mapOpen;
    int status = 0;
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            break;
        }
        if (!mapOpen && days.host().read("outside.log").find(MapDayRun::kMapOpen) != std::string::npos) {
            mapOpen = Clock::now();
        }
        const bool late = !mapOpen && Clock::now() - started > std::chrono::seconds(60);
        if (late) {
            ADD_FAILURE() << "the map did not open within a minute\n" << days.host().read("outside.log");
        }
        if (late || (mapOpen && delay && Clock::now() - *mapOpen >= *delay)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (mapOpen) {
        out.afterMap = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - *mapOpen);
    }
    out.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (delay) {
        EXPECT_TRUE(out.killed) << "the host ended by itself first (status " << status << ")\n"
                                << days.host().read("outside.log");
    }
    return out;
}

TEST(PayoutKillFromOutside, TwentyRandomKillsLeaveEachPayOutWholeAndPaidOnce)
{
    const unsigned seedValue = static_cast<unsigned>(std::random_device{}());
    std::printf("random kills: seed %u\n", seedValue);
    SCOPED_TRACE("seed " + std::to_string(seedValue));
    std::mt19937 random(seedValue);

    // How long the paying part of a run of each kind takes here, from the
    // map's opening to a second after the save; measured when first drawn.
    std::map<std::string, std::chrono::microseconds> lasts;
    auto last = [&lasts](const Kind& k) {
        auto it = lasts.find(k.name);
        if (it == lasts.end()) {
            MapDayRun days(std::string("host_map_payout_kill_test-timing-") + k.name);
            seed(days, k);
            const Outside whole =
                runFromOutside(days, k, k.reach + k.trigger + k.paid + "wait 1\nquit\n", std::nullopt);
            it = lasts.emplace(k.name, whole.afterMap).first;
        }
        return it->second;
    };
    std::uniform_int_distribution<size_t> pickKind(0, kinds().size() - 1);
    std::uniform_real_distribution<double> pickMoment(0.0, 1.0);
    int killed = 0;
    for (int round = 0; round < 20; ++round) {
        const Kind& k = kinds()[pickKind(random)];
        const auto delay = std::chrono::microseconds(static_cast<long long>(pickMoment(random) * last(k).count()));
        SCOPED_TRACE("round " + std::to_string(round) + ": " + k.name + " killed " + std::to_string(delay.count()) +
                     " us after the map opened");
        MapDayRun days(std::string("host_map_payout_kill_test-outside-") + k.name);
        seed(days, k);
        const Store base = days.storedAll();
        // Ten idle hours after the pay-out keep the host running well past the measured time.
        killed += runFromOutside(days, k, k.reach + k.trigger + k.paid + "wait 1\nwait 36000\nquit\n", delay).killed;
        const Store after = days.storedAll();
        const int held = stepsHeld(base, after, k.steps);
        EXPECT_GE(held, 0) << describe(base, after);
        std::printf("random kills: round %d, %s, %lld us after the map opened: %d of %zu pay-outs held\n", round,
                    k.name, static_cast<long long>(delay.count()), held, k.steps.size());
        expectRetryPaysTheRest(days, k, base, held == static_cast<int>(k.steps.size()));
    }
    EXPECT_EQ(killed, 20);
    std::printf("random kills: %d of 20 rounds ended by the kill\n", killed);
}

} // namespace
