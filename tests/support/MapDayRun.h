#pragma once
// Days of play on the map from outside: the built host, headless, on the real
// pack, with ONE store file kept across all the runs, as a phone keeps its
// saved game from one day to the next. Each run is one visit: the host opens
// the map at a wall clock of the test's (local time in the zone the visit
// names, through TZ), with a Java side config of its own and a journal of
// that run, and plays a script (`tapnode`, `clock +S`, `switch`, `video`,
// `kill`, ...). After every run the store is read with SQLite and the journal
// line by line, as another process would.
//
//   MapDayRun days("my_soak");
//   days.write([](engine::PlayerStore& s) { s.setIntegerForKey("maxlevel", 25); });
//   MapDayRun::Visit v = days.visit("2026-12-25 09:00:00",
//       MapDayRun::Script().waitFor(MapDayRun::kMapOpen).tapnode("#10000/Button_1").clock(60).video(1),
//       {{"switches", {{"littlegame", nullptr}}}});
//   EXPECT_EQ(days.storedInt("maxlevel"), 25);
//   EXPECT_EQ(v.questions(), (std::vector<std::string>{"showMarket"}));
#include "HostRun.h"
#include "StoreFile.h"

#include "engine/store/PlayerStore.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

class MapDayRun {
public:
    // Logged once loading is done and the map is on its way in.
    static inline const std::string kMapOpen = "LoadingScene: opening the map";

    // A host script, line by line. Numbers are written as plain decimals, as
    // the host reads them; paths and texts are quoted (a `#TAG` segment too).
    class Script {
    public:
        Script& line(const std::string& text)
        {
            m_text += text + "\n";
            return *this;
        }
        Script& waitFor(const std::string& text, double seconds = 30)
        {
            return line("waitfor " + quoted(text) + " " + number(seconds));
        }
        Script& wait(double seconds) { return line("wait " + number(seconds)); }
        Script& at(double seconds) { return line("at " + number(seconds)); }
        Script& tapnode(const std::string& path) { return line("tapnode " + quoted(path)); }
        Script& tap(float x, float y) { return line("tap " + number(x) + " " + number(y)); }
        // `clock +S`: the wall clock moves on by S seconds.
        Script& clock(double seconds) { return line("clock +" + number(seconds)); }
        // `clock "YYYY-MM-DD HH:MM:SS"`: the wall clock set (back or on).
        Script& clockAt(const std::string& when) { return line("clock " + quoted(when)); }
        // A remote switch's answer (to the oldest question for that name still waiting).
        Script& answerSwitch(const std::string& name, int value)
        {
            return line("switch " + quoted(name) + " " + std::to_string(value));
        }
        Script& video(int result) { return line("video " + std::to_string(result)); }
        Script& back() { return line("back"); }
        Script& background() { return line("background"); }
        Script& foreground() { return line("foreground"); }
        Script& dump(const std::string& file) { return line("dump " + quoted(file)); }
        Script& kill() { return line("kill"); }
        Script& quit() { return line("quit"); }
        const std::string& text() const { return m_text; }

    private:
        static std::string quoted(const std::string& s) { return "\"" + s + "\""; }
        static std::string number(double v)
        {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.4f", v);
            std::string s = buf;
            s.erase(s.find_last_not_of('0') + 1);
            if (!s.empty() && s.back() == '.') {
                s.pop_back();
            }
            return s;
        }
        std::string m_text;
    };

    // What one run left: its ending, output, log and Java journal.
    struct Visit {
        int code = 0;        // exit code; -1 or 128 + 9 when killed
        bool killed = false; // ended by SIGKILL
        std::string output;  // stdout and stderr
        std::string log;     // the game's log of this run
        std::vector<nlohmann::json> journal; // {"method": ...} calls and {"native": ...} answers, in order

        // How many times the run called the Java method `method`.
        size_t calls(const std::string& method) const
        {
            size_t n = 0;
            for (const nlohmann::json& j : journal) {
                n += j.is_object() && j.value("method", "") == method;
            }
            return n;
        }
        // The first text argument of every call of `method`, in order.
        std::vector<std::string> texts(const std::string& method) const
        {
            std::vector<std::string> out;
            for (const nlohmann::json& j : journal) {
                if (j.is_object() && j.value("method", "") == method && j.contains("args") &&
                    j["args"].is_array() && !j["args"].empty() && j["args"][0].is_string()) {
                    out.push_back(j["args"][0].get<std::string>());
                }
            }
            return out;
        }
        // The remote switches asked (`isOpen`), in asking order.
        std::vector<std::string> questions() const { return texts("isOpen"); }
        // The switch answers delivered (the config's and the script's), as "NAME=VALUE", in order.
        std::vector<std::string> answers() const
        {
            std::vector<std::string> out;
            for (const nlohmann::json& j : journal) {
                if (j.is_object() && j.value("native", "") == "isOpenCallBack" && j.contains("args") &&
                    j["args"].is_array() && j["args"].size() == 2 && j["args"][0].is_string()) {
                    out.push_back(j["args"][0].get<std::string>() + "=" + j["args"][1].dump());
                }
            }
            return out;
        }
        // The rewarded videos asked, by place text.
        std::vector<std::string> videos() const { return texts("showExcitation"); }
        // The UMSaveProps reports on the counter `id` ("coin", "tool1", ...), each as
        // "LEFT REASON", in order.
        std::vector<std::string> reports(const std::string& id) const
        {
            std::vector<std::string> out;
            for (const nlohmann::json& j : journal) {
                if (!j.is_object() || j.value("method", "") != "UMSaveProps" || !j.contains("args") ||
                    !j["args"].is_array() || j["args"].size() < 2 || !j["args"][0].is_string() ||
                    !j["args"][1].is_string()) {
                    continue;
                }
                const nlohmann::json props = nlohmann::json::parse(j["args"][0].get<std::string>(), nullptr, false);
                if (!props.is_array()) {
                    out.push_back("unreadable " + j["args"][0].get<std::string>());
                    continue;
                }
                for (const nlohmann::json& p : props) {
                    if (p.is_object() && p.value("propsId", "") == id) {
                        out.push_back(p.value("propsLeft", nlohmann::json()).dump() + " " +
                                      j["args"][1].get<std::string>());
                    }
                }
            }
            return out;
        }
        // Whether the log holds `text`; how many times.
        bool logged(const std::string& text) const { return log.find(text) != std::string::npos; }
        size_t loggedCount(const std::string& text) const
        {
            size_t n = 0;
            for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
                ++n;
            }
            return n;
        }
    };

    // `zone` is the TZ of every visit unless one names its own.
    explicit MapDayRun(const std::string& name, std::string zone = "UTC")
        : m_host(name), m_zone(std::move(zone))
    {
    }
    // The runs' files stay for a look after a failure.
    ~MapDayRun()
    {
        if (!::testing::Test::HasFailure()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_host.path(""), ignored);
        }
    }
    MapDayRun(const MapDayRun&) = delete;
    MapDayRun& operator=(const MapDayRun&) = delete;

    // The saved game changed between runs, flushed as a save would (the
    // first call makes the store: "maxlevel" raised between days, a seeded player).
    void write(const std::function<void(engine::PlayerStore&)>& change) const
    {
        engine::PlayerStore& store = engine::PlayerStore::getInstance();
        store.open(storePath());
        change(store);
        EXPECT_TRUE(store.flush());
        store.close();
    }

    // One visit: the host from the start of the app, its wall clock at `clock`
    // (local time), on the map (`open`: "map", or "play:N" for the pre-level
    // pop-up of level N over it), playing `script`. `java` is merged over a
    // config that only names this run's journal. The run ends at the script's
    // `quit` or `kill`, else as the host ends a script run (`seconds` > 0:
    // after that much simulated time, whatever the script).
    Visit visit(const std::string& clock, const Script& script, const nlohmann::json& java = nlohmann::json::object(),
                const std::string& open = "map", double seconds = 0, const std::string& zone = "")
    {
        ++m_runs;
        const std::string tag = std::to_string(m_runs);
        nlohmann::json config = java.is_object() ? java : nlohmann::json::object();
        config["journal"] = m_host.path("journal-" + tag + ".jsonl");
        const std::string javaFile = m_host.file("java-" + tag + ".json", config.dump());
        const std::string logFile = m_host.path("run-" + tag + ".log");
        std::vector<std::string> args = {"--headless", "--assets", PRALINOR_SOURCE_DIR "/assets", "--store",
                                         storePath(), "--clock", clock, "--java", javaFile, "--log", logFile,
                                         "--open", open, "--script",
                                         m_host.file("script-" + tag + ".txt", script.text())};
        if (seconds > 0) {
            args.insert(args.end(), {"--seconds", std::to_string(seconds)});
        }
        Visit v;
        {
            ZoneScope tz(zone.empty() ? m_zone : zone);
            v.code = HostRun::exec(args, &v.output);
        }
        v.killed = v.code == -1 || v.code == 128 + SIGKILL;
        v.log = m_host.read("run-" + tag + ".log");
        std::ifstream in(config["journal"].get<std::string>());
        for (std::string line; std::getline(in, line);) {
            v.journal.push_back(nlohmann::json::parse(line, nullptr, false));
        }
        return v;
    }

    // "YYYY-MM-DD HH:MM:SS" for the day `days` after `firstDay` ("YYYY-MM-DD")
    // at `timeOfDay` ("HH:MM:SS"): calendar days, across months, years and leap
    // days; "" (and a test failure) for a first day that does not exist.
    static std::string clockOn(const std::string& firstDay, int days, const std::string& timeOfDay)
    {
        int y = 0;
        unsigned m = 0, d = 0;
        if (std::sscanf(firstDay.c_str(), "%d-%u-%u", &y, &m, &d) != 3) {
            ADD_FAILURE() << "not a day: " << firstDay;
            return "";
        }
        const std::chrono::year_month_day first{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
        if (!first.ok()) {
            ADD_FAILURE() << "no such day: " << firstDay;
            return "";
        }
        const std::chrono::year_month_day day{std::chrono::sys_days(first) + std::chrono::days(days)};
        char buf[32];
        std::snprintf(buf, sizeof buf, "%04d-%02u-%02u ", static_cast<int>(day.year()),
                      static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
        return buf + timeOfDay;
    }

    // The saved game as the next start reads it.
    std::string stored(const std::string& key) const { return storedValue(storePath(), key); }
    // Every key and its text, to compare the whole saved game before and after a run.
    std::map<std::string, std::string> storedAll() const
    {
        std::map<std::string, std::string> out;
        sqlite3* h = nullptr;
        if (sqlite3_open_v2(storePath().c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(h, "SELECT key, value FROM store", -1, &st, nullptr) == SQLITE_OK) {
                while (sqlite3_step(st) == SQLITE_ROW) {
                    const unsigned char* key = sqlite3_column_text(st, 0);
                    const unsigned char* value = sqlite3_column_text(st, 1);
                    out[key ? reinterpret_cast<const char*>(key) : ""] =
                        value ? reinterpret_cast<const char*>(value) : "";
                }
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(h);
        return out;
    }
    int storedInt(const std::string& key) const { return ::storedInt(storePath(), key); }
    std::string storePath() const { return m_host.path("store.db"); }
    int runs() const { return m_runs; }
    const HostRun& host() const { return m_host; }

private:
    // TZ for the host while it runs (the child inherits it), then back.
    class ZoneScope {
    public:
        explicit ZoneScope(const std::string& zone)
        {
            if (const char* tz = std::getenv("TZ")) {
                m_old = tz;
            }
            setenv("TZ", zone.c_str(), 1);
            tzset();
        }
        ~ZoneScope()
        {
            if (m_old) {
                setenv("TZ", m_old->c_str(), 1);
            } else {
                unsetenv("TZ");
            }
            tzset();
        }
        ZoneScope(const ZoneScope&) = delete;
        ZoneScope& operator=(const ZoneScope&) = delete;

    private:
        std::optional<std::string> m_old;
    };

    HostRun m_host;
    std::string m_zone;
    int m_runs = 0;
};
