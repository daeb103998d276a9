// The host's --open puzzle: the map behind the cover, then the puzzle screen on
// the map layer as the map's puzzle button opens it. A piece dragged into its
// own slot is in the store file at once; close pops the screen out. Read from
// outside: log, scene dump and store file.
#include <gtest/gtest.h>

#include "engine/store/PlayerStore.h"
#include "support/HostRun.h"
#include "support/StoreFile.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

std::vector<const json*> ofClass(const json& root, const std::string& cls)
{
    std::vector<const json*> out;
    std::function<void(const json&)> walk = [&](const json& n) {
        if (!n.is_object()) {
            return;
        }
        if (n.value("class", "") == cls) {
            out.push_back(&n);
        }
        if (auto it = n.find("children"); it != n.end() && it->is_array()) {
            for (const json& c : *it) {
                walk(c);
            }
        }
    };
    walk(root);
    return out;
}

class HostPuzzleOpen : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::PlayerStore& store = engine::PlayerStore::getInstance();
        store.open(host.path("store.db"));
        store.setBoolForKey("isOneComeOn1Level", false);
        store.setBoolForKey("first-show-puzzle", true);
        store.setStringForKey("PiecesInf", "1100000000000000");
        ASSERT_TRUE(store.flush());
        store.close();
    }
    // The script, then quit (or the kill that ends it).
    std::string run(const std::string& body, bool killed = false)
    {
        const std::string script = host.file("run.txt", body + (killed ? "kill\n" : "quit\n"));
        std::string out;
        const int rc = host.run({"--open", "puzzle", "--script", script, "--log", host.path("run.log")}, &out);
        // A killed host exits as the shell reports a SIGKILL: 128 + 9.
        EXPECT_EQ(rc, killed ? 128 + 9 : 0) << out;
        EXPECT_FALSE(HostRun::sanitizerReport(out)) << out;
        return host.read("run.log");
    }

    HostRun host{"puzzle-open"};
};

TEST_F(HostPuzzleOpen, OpensOnTheMapLayerAndKeepsAPlacedPiece)
{
    // The board (640 x 960) sits at the window's centre: its centre is the
    // heap, where piece 2 lies on top; its slot is 70 left of it and 310 above.
    // Killed with the screen still open: only the placing's own save keeps the piece.
    const std::string log = run("at 10\ndrag 360 640 290 950\nwait 3\ndump " + host.path("dump.json") + "\n", true);
    EXPECT_NE(log.find("LoadingScene: opening the puzzle screen on the map"), std::string::npos) << log;
    const json dump = host.readJson("dump.json");
    ASSERT_FALSE(dump.is_discarded());
    const std::vector<const json*> maps = ofClass(dump, "LevelScene");
    ASSERT_EQ(maps.size(), 1u) << dump.dump(1).substr(0, 2000);
    int screens = 0;
    for (const json& c : (*maps[0])["children"]) {
        if (c.value("class", "") == "PuzzleLayer") {
            ++screens;
            EXPECT_EQ(c.value("z", 0), 500);
            EXPECT_EQ(c.value("tag", 0), 10007);
        }
    }
    EXPECT_EQ(screens, 1);
    EXPECT_EQ(storedValue(host.path("store.db"), "PiecesInf"), "1200000000000000");
}

TEST_F(HostPuzzleOpen, CloseTakesTheScreenOffTheMap)
{
    run("at 10\ntapnode close\nwait 2\ndump " + host.path("dump.json") + "\n");
    const json dump = host.readJson("dump.json");
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_EQ(ofClass(dump, "LevelScene").size(), 1u);
    EXPECT_TRUE(ofClass(dump, "PuzzleLayer").empty()) << dump.dump(1).substr(0, 3000);
}

} // namespace
