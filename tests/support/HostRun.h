#pragma once
// Runs the host program (build/desktop/pralinor) headless on the real asset
// pack with a store of its own, and reads what it leaves: exit code, output,
// log and scene dumps.
#include "PausePlay.h"
#include "TempDir.h"

#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

class HostRun {
public:
    explicit HostRun(const std::string& name) : m_dir(makeTempDir(name)) {}

    // The host headless on the real pack with this run's store and the tests'
    // clock, then `args`; exit code as exec().
    int run(const std::vector<std::string>& args, std::string* output = nullptr) const
    {
        std::vector<std::string> all = {"--headless", "--assets", PRALINOR_SOURCE_DIR "/assets", "--store",
                                        path("store.db"), "--clock", pauseplay::kClock};
        all.insert(all.end(), args.begin(), args.end());
        return exec(all, output);
    }

    // The host with exactly `args`: exit code (-1 when it died of a signal);
    // output and error text in `output`.
    static int exec(const std::vector<std::string>& args, std::string* output = nullptr)
    {
        std::string cmd = quote(PRALINOR_HOST);
        for (const std::string& a : args) {
            cmd += " " + quote(a);
        }
        cmd += " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) {
            return -1;
        }
        std::string out;
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) {
            out.append(buf, n);
        }
        int status = pclose(p);
        if (output) {
            *output = out;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string file(const std::string& name, const std::string& text) const
    {
        std::ofstream(path(name)) << text;
        return path(name);
    }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    std::string read(const std::string& name) const
    {
        std::ifstream in(path(name));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    nlohmann::json readJson(const std::string& name) const
    {
        std::ifstream in(path(name));
        return nlohmann::json::parse(in, nullptr, false);
    }

    // The plain pieces of a scene dump, in the dump's order: a BaseBox whose
    // picture child is "box/boxN.png" has colour N. `atRest`: only those
    // running no action (not falling or swapping).
    static std::vector<pauseplay::Cell> pieces(const nlohmann::json& dump, bool atRest = false)
    {
        static const std::regex kPicture("box/box([0-9]+)\\.png");
        std::vector<pauseplay::Cell> out;
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& n) {
            if (!n.is_object()) {
                return;
            }
            const auto children = n.find("children");
            const bool hasChildren = children != n.end() && children->is_array();
            if (n.value("class", "") == "BaseBox" && hasChildren && n.contains("world") &&
                (!atRest || n.value("actions", 0) == 0)) {
                for (const nlohmann::json& c : *children) {
                    std::smatch m;
                    const std::string picture = c.value("picture", "");
                    if (std::regex_match(picture, m, kPicture)) {
                        out.push_back({n["world"][0].get<float>(), n["world"][1].get<float>(), std::stoi(m[1])});
                    }
                }
            }
            if (hasChildren) {
                for (const nlohmann::json& c : *children) {
                    walk(c);
                }
            }
        };
        walk(dump);
        return out;
    }

    // Whether the text holds a sanitizer's report.
    static bool sanitizerReport(const std::string& text)
    {
        return text.find("ERROR: AddressSanitizer") != std::string::npos ||
               text.find("ERROR: LeakSanitizer") != std::string::npos ||
               text.find("runtime error:") != std::string::npos;
    }

private:
    static std::string quote(const std::string& s)
    {
        std::string q = "'";
        for (char c : s) {
            q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        return q + "'";
    }

    std::filesystem::path m_dir;
};
