#pragma once
// Kill runs on the map's pop-ups: KillRun with a Java side config of the
// test's own (switch answers, video readiness, store page answers) and the
// pre-level pop-up of a level opened at start.
//
//   MapKillRun k("my_test");
//   k.seed([](engine::PlayerStore& s) { s.setIntegerForKey("life", 0); });
//   KillRun::Result r = k.openPlay(5, MapKillRun::kPopupOpen + "tapnode ...\nwait 0.021\nkill\n",
//                                  {{"switches", {{"pay_estimate", 0}}}});
#include "KillRun.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

class MapKillRun : public KillRun {
public:
    // Waits for the pre-level pop-up and its opening scale, so its buttons take taps.
    static inline const std::string kPopupOpen = "waitfor \"opening the pre-level pop-up\" 30\nwait 1\n";

    explicit MapKillRun(const std::string& name) : KillRun(name) {}

    // The host on the map with level `level`'s pre-level pop-up; `java` is
    // merged over a config that only names this run's journal.
    Result openPlay(int level, const std::string& script, const nlohmann::json& java = nlohmann::json::object()) const
    {
        nlohmann::json config = java;
        config["journal"] = journalPath();
        const std::string javaFile = host().file("map-java.json", config.dump());
        const std::vector<std::string> all = {"--headless",
                                              "--assets",
                                              PRALINOR_SOURCE_DIR "/assets",
                                              "--store",
                                              storePath(),
                                              "--clock",
                                              pauseplay::kClock,
                                              "--java",
                                              javaFile,
                                              "--log",
                                              host().path("run.log"),
                                              "--open",
                                              "play:" + std::to_string(level),
                                              "--script",
                                              host().file("map-script.txt", script)};
        Result r;
        r.code = HostRun::exec(all, &r.output);
        r.killed = r.code == -1 || r.code == 128 + SIGKILL;
        return r;
    }

    // The UMSaveProps reports of the last run on the counter `id`, in order,
    // each as "LEFT REASON" (the call's first argument is a JSON list of
    // {"propsId", "propsLeft"}, the second its reason).
    std::vector<std::string> reports(const std::string& id) const
    {
        std::vector<std::string> out;
        for (const nlohmann::json& j : journal()) {
            if (!j.is_object() || j.value("method", "") != "UMSaveProps" || !j.contains("args") ||
                !j["args"].is_array() || j["args"].size() < 2 || !j["args"][0].is_string()) {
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
};
