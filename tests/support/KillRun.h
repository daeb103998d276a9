#pragma once
// Kill tests from outside: the built host, headless, with a store and a Java
// journal of its own, driven by a script that ends in `kill` (the host sends
// itself SIGKILL, as a phone's system ends an app); afterwards the store file
// is read with SQLite and the journal line by line, as another process would.
//
// useFastLevels() runs it on a copy of the pack in which the levels given end
// at their first move: a 3 x 3 board whose pieces are fixed so that
// kFastMove (the right column's top two swapped) matches three of colour 1 and
// three of colour 2, one move, and as target three of colour 1 (a win) or that and an
// uncountable target besides (a loss). setMoves() then gives another level of
// that copy a number of moves of its own (the rest of its record stays).
//
//   KillRun k("my_test");
//   k.seed([](engine::PlayerStore& s) { s.setIntegerForKey("out_tool_1", 2); });
//   KillRun::Result r = k.run({"--level", "1", "--boosters", "0"}, "waitfor UMSaveProps\nkill\n");
//   EXPECT_TRUE(r.killed);
//   EXPECT_EQ(k.storedInt("out_tool_1"), 1);
#include "HostRun.h"
#include "PausePlay.h"
#include "StoreFile.h"

#include "engine/store/PlayerStore.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

class KillRun {
public:
    enum class Ending { Win, Lose };

    // The one move of a fast level, in design points: the right column's top
    // piece dragged onto the one below it (the board is centred on the screen).
    static constexpr const char* kFastMove = "drag 438 708 438 630 3";

    struct Result {
        int code = 0;        // exit code; -1 or 128 + 9 when killed
        bool killed = false; // ended by SIGKILL
        std::string output;  // stdout and stderr
    };

    explicit KillRun(const std::string& name) : m_host(name) {}

    // Writes the player's saved state before the run, flushed as a save would.
    void seed(const std::function<void(engine::PlayerStore&)>& write) const
    {
        engine::PlayerStore& store = engine::PlayerStore::getInstance();
        store.open(storePath());
        write(store);
        EXPECT_TRUE(store.flush());
        store.close();
    }

    // From now on the runs use a copy of the pack where these levels end at their first move.
    void useFastLevels(const std::map<int, Ending>& levels)
    {
        namespace fs = std::filesystem;
        const fs::path real = PRALINOR_SOURCE_DIR "/assets";
        const fs::path pack = m_host.path("pack");
        fs::remove_all(pack);
        fs::create_directories(pack / "map");
        for (const fs::directory_entry& e : fs::directory_iterator(real)) {
            const std::string name = e.path().filename().string();
            if (name != "target.xml" && name != "map") {
                fs::create_symlink(e.path(), pack / name);
            }
        }
        for (const fs::directory_entry& e : fs::directory_iterator(real / "map")) {
            fs::create_symlink(e.path(), pack / "map" / e.path().filename());
        }
        std::string catalogue = readFile(real / "target.xml");
        for (const auto& [level, ending] : levels) {
            const std::string map = "map" + std::to_string(level) + ".tmx";
            fs::remove(pack / "map" / map);
            std::ofstream(pack / "map" / map) << kFastMap;
            // Each record is "<key>N</key>" and one flat dict; inside, keys are words.
            const std::string key = "<key>" + std::to_string(level) + "</key>";
            const std::string close = "</dict>";
            const size_t at = catalogue.find(key);
            const size_t end = at == std::string::npos ? at : catalogue.find(close, at);
            if (end == std::string::npos) {
                ADD_FAILURE() << "target.xml has no record of level " << level;
                continue;
            }
            catalogue.replace(at, end + close.size() - at,
                              key + "\n\t<dict>" + fastRecord(ending == Ending::Win) + "\n\t</dict>");
        }
        std::ofstream(pack / "target.xml") << catalogue;
        m_assets = pack.string();
    }

    // In the pack copy (useFastLevels first), level `level` gets `moves` moves
    // and keeps the rest of its record.
    void setMoves(int level, int moves)
    {
        const std::filesystem::path file = m_host.path("pack") + "/target.xml";
        if (m_assets != m_host.path("pack")) {
            ADD_FAILURE() << "setMoves needs the pack copy of useFastLevels";
            return;
        }
        std::string catalogue = readFile(file);
        const size_t at = catalogue.find("<key>" + std::to_string(level) + "</key>");
        const std::string open = "<key>move</key><integer>";
        const size_t move = at == std::string::npos ? at : catalogue.find(open, at);
        const size_t end = move == std::string::npos ? move : catalogue.find("</integer>", move);
        if (end == std::string::npos || catalogue.find("</dict>", at) < move) {
            ADD_FAILURE() << "target.xml has no moves for level " << level;
            return;
        }
        catalogue.replace(move + open.size(), end - move - open.size(), std::to_string(moves));
        std::filesystem::remove(file);
        std::ofstream(file) << catalogue;
    }

    // The host on this run's store, journal and pack, with the tests' clock; the
    // script's text is written to a file of its own.
    Result run(const std::vector<std::string>& args, const std::string& script) const
    {
        std::ofstream(m_host.path("java.json")) << nlohmann::json{{"journal", journalPath()}}.dump();
        std::vector<std::string> all = {"--headless", "--assets", m_assets, "--store", storePath(), "--clock",
                                        pauseplay::kClock, "--java", m_host.path("java.json"), "--log",
                                        m_host.path("run.log")};
        all.insert(all.end(), args.begin(), args.end());
        all.insert(all.end(), {"--script", m_host.file("script.txt", script)});
        Result r;
        r.code = HostRun::exec(all, &r.output);
        r.killed = r.code == -1 || r.code == 128 + SIGKILL;
        return r;
    }

    std::string stored(const std::string& key) const { return storedValue(storePath(), key); }
    int storedInt(const std::string& key) const { return ::storedInt(storePath(), key); }

    // The Java calls and deliveries of the last run, in order ({"method": ...} or {"native": ...}).
    std::vector<nlohmann::json> journal() const
    {
        std::vector<nlohmann::json> lines;
        std::ifstream in(journalPath());
        for (std::string line; std::getline(in, line);) {
            lines.push_back(nlohmann::json::parse(line, nullptr, false));
        }
        return lines;
    }
    // How many times the last run called the Java method `method`.
    size_t calls(const std::string& method) const
    {
        size_t n = 0;
        for (const nlohmann::json& j : journal()) {
            n += j.is_object() && j.value("method", "") == method;
        }
        return n;
    }
    std::string log() const { return m_host.read("run.log"); }
    std::string storePath() const { return m_host.path("store.db"); }
    std::string journalPath() const { return m_host.path("journal.jsonl"); }
    const HostRun& host() const { return m_host; }

    // Three columns, three rows inside the border; the pieces read, row by
    // row, 1 1 2 / 2 2 1 / 1 1 2 (the same either way up), no match yet.
    // Public so a carnival mission's map can be this board too.
    static constexpr const char* kFastMap = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" orientation="orthogonal" renderorder="right-down" width="5" height="5" tilewidth="78" tileheight="78" infinite="0" nextlayerid="3" nextobjectid="10">
 <tileset firstgid="1" name="board" tilewidth="78" tileheight="78" tilecount="2" columns="2">
  <image source="board_tiles.png" width="156" height="78"/>
 </tileset>
 <layer id="1" name="bg" width="5" height="5">
  <data encoding="csv">
2,2,2,2,2,
2,1,1,1,2,
2,1,1,1,2,
2,1,1,1,2,
2,2,2,2,2
</data>
 </layer>
 <objectgroup id="2" name="obj">
  <object id="1" name="1" x="78" y="78" width="78" height="78"/>
  <object id="2" name="1" x="156" y="78" width="78" height="78"/>
  <object id="3" name="2" x="234" y="78" width="78" height="78"/>
  <object id="4" name="2" x="78" y="156" width="78" height="78"/>
  <object id="5" name="2" x="156" y="156" width="78" height="78"/>
  <object id="6" name="1" x="234" y="156" width="78" height="78"/>
  <object id="7" name="1" x="78" y="234" width="78" height="78"/>
  <object id="8" name="1" x="156" y="234" width="78" height="78"/>
  <object id="9" name="2" x="234" y="234" width="78" height="78"/>
 </objectgroup>
</map>
)";

private:
    static std::string fastRecord(bool win)
    {
        return std::string("\n\t\t<key>mode</key><integer>1</integer>"
                           "\n\t\t<key>move</key><integer>1</integer>"
                           "\n\t\t<key>sugar</key><string>0</string>"
                           "\n\t\t<key>egg</key><string>0</string>") +
               "\n\t\t<key>conditionnumber</key><string>" + (win ? "1" : "2") + "</string>" +
               "\n\t\t<key>condition</key><string>" + (win ? "11:3" : "11:3,60:1") + "</string>" +
               "\n\t\t<key>show</key><string>10:10:10:10:10:0:0:0:0:0</string>"
               "\n\t\t<key>grow</key><string>0</string>"
               "\n\t\t<key>star</key><string>10:20:30</string>"
               "\n\t\t<key>hard</key><string>0</string>";
    }
    static std::string readFile(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    HostRun m_host;
    std::string m_assets = PRALINOR_SOURCE_DIR "/assets";
};
