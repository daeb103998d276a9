// The host script's `tapnode PATH`: a tap at the world position of the
// topmost shown node on the path, segments joined by "/", each found in the
// previous one's subtree: a name, "#TAG" or "@PICTURE" (a picture keeps its
// folders). No match logs a line and taps nothing; a malformed path is a bad
// line. Read from outside: log, scene dumps and store file.
#include <gtest/gtest.h>

#include "engine/store/PlayerStore.h"
#include "support/HostRun.h"
#include "support/StoreFile.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <regex>
#include <utility>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

const json* firstWhere(const json& root, const std::function<bool(const json&)>& want)
{
    if (!root.is_object()) {
        return nullptr;
    }
    if (want(root)) {
        return &root;
    }
    if (auto it = root.find("children"); it != root.end() && it->is_array()) {
        for (const json& c : *it) {
            if (const json* hit = firstWhere(c, want)) {
                return hit;
            }
        }
    }
    return nullptr;
}

const json* withPicture(const json& root, const std::string& picture)
{
    return firstWhere(root, [&](const json& n) { return n.value("picture", "") == picture; });
}

// The shown nodes showing `picture`, in drawing order (children below z 0
// before their parent, the rest after it).
void shownWithPicture(const json& n, const std::string& picture, std::vector<const json*>& out)
{
    if (!n.is_object() || !n.value("visible", false)) {
        return;
    }
    const json children = n.value("children", json::array());
    size_t i = 0;
    for (; i < children.size() && children[i].value("z", 0) < 0; ++i) {
        shownWithPicture(n["children"][i], picture, out);
    }
    if (n.value("picture", "") == picture) {
        out.push_back(&n);
    }
    for (; i < children.size(); ++i) {
        shownWithPicture(n["children"][i], picture, out);
    }
}

std::string tapLine(int line, const std::string& path, float x, float y)
{
    char at[64];
    std::snprintf(at, sizeof at, "(%.1f, %.1f)", x, y);
    return "script line " + std::to_string(line) + ": tapnode " + path + ": tap at " + at;
}

// The point the log gives for the tap of script line `line`.
std::optional<std::pair<float, float>> tapAt(const std::string& log, int line)
{
    const std::regex re("script line " + std::to_string(line) + ": tapnode [^ ]+: tap at \\(([-0-9.]+), ([-0-9.]+)\\)");
    std::smatch m;
    if (!std::regex_search(log, m, re)) {
        return std::nullopt;
    }
    return std::make_pair(std::stof(m[1]), std::stof(m[2]));
}

class HostTapnode : public ::testing::Test {
protected:
    void firstStartDone()
    {
        engine::PlayerStore& store = engine::PlayerStore::getInstance();
        store.open(host.path("store.db"));
        store.setBoolForKey("isOneComeOn1Level", false);
        ASSERT_TRUE(store.flush());
        store.close();
    }
    std::string runScript(const std::vector<std::string>& extra, const std::string& script)
    {
        std::vector<std::string> args = extra;
        args.insert(args.end(), {"--script", host.file("run.txt", script), "--log", host.path("run.log")});
        std::string out;
        EXPECT_EQ(host.run(args, &out), 0) << out;
        EXPECT_FALSE(HostRun::sanitizerReport(out)) << out;
        return host.read("run.log");
    }

    HostRun host{std::string("host_tapnode_test-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

// The title's settings: the gear covers the music button at the same place
// and z until it is tapped; then the folded-out music button takes its tap.
TEST_F(HostTapnode, PicturesWithTheirFoldersTapTheButtonsThatShowThem)
{
    firstStartDone();
    const std::string log = runScript({},
                                      "at 8\n"
                                      "tapnode @game/game_pause.png\n"     // line 2: the gear
                                      "wait 1\n"
                                      "dump " + host.path("menu.json") + "\n"
                                      "tapnode @game/btn_music.png\n"      // line 5: music off
                                      "wait 0.5\n"
                                      "dump " + host.path("music.json") + "\n"
                                      "tapnode @game/btn_music.png\n"      // line 8: the picture has changed
                                      "tapnode @game/game_pause.png\n"     // line 9: folded back
                                      "wait 1\n"
                                      "tapnode @btn_play.png\n"            // line 11: Play, to the map
                                      "wait 2\n"
                                      "dump " + host.path("map.json") + "\n"
                                      "quit\n");
    const json menu = host.readJson("menu.json");
    ASSERT_FALSE(menu.is_discarded());
    const json* music = withPicture(menu, "game/btn_music.png");
    ASSERT_TRUE(music) << menu.dump(1).substr(0, 3000);
    EXPECT_TRUE(music->value("touchEnabled", false)) << "the gear's tap folded the menu out";
    EXPECT_NE(log.find("script line 2: tapnode @game/game_pause.png: tap at"), std::string::npos) << log;
    EXPECT_NE(log.find(tapLine(5, "@game/btn_music.png", (*music)["world"][0].get<float>(),
                               (*music)["world"][1].get<float>())),
              std::string::npos)
        << log;
    const json after = host.readJson("music.json");
    ASSERT_FALSE(after.is_discarded());
    EXPECT_TRUE(withPicture(after, "game/btn_music_x.png"));
    EXPECT_NE(log.find("script line 8: tapnode @game/btn_music.png: no shown node on that path"), std::string::npos)
        << log;
    EXPECT_NE(log.find("script line 11: tapnode @btn_play.png: tap at"), std::string::npos) << log;
    const json map = host.readJson("map.json");
    ASSERT_FALSE(map.is_discarded());
    EXPECT_TRUE(firstWhere(map, [](const json& n) { return n.value("class", "") == "LevelScene"; }));
    EXPECT_EQ(storedValue(host.path("store.db"), "music"), "false");
}

// On a level: names, tags and pictures under one another, the topmost of
// many alike, hidden nodes, and paths that lead nowhere.
TEST_F(HostTapnode, PathsFindTheTopmostShownNodeUnderEachSegment)
{
    const std::string log = runScript({"--level", "1"},
                                      "at 12\n"
                                      "dump " + host.path("board.json") + "\n"
                                      "tapnode @box/box1.png\n"                   // line 3
                                      "tapnode GameKernel/@box/box1.png\n"        // line 4
                                      "tapnode @level/dinglan.png/add\n"          // line 5
                                      "tapnode add\n"                             // line 6
                                      "tapnode GameKernel/add\n"                  // line 7
                                      "tapnode @game/btn_quit.png\n"              // line 8: hidden
                                      "tapnode no_such_node\n"                    // line 9
                                      "tapnode #424242\n"                         // line 10
                                      "quit\n");
    const json board = host.readJson("board.json");
    ASSERT_FALSE(board.is_discarded());
    std::vector<const json*> ones;
    shownWithPicture(board, "box/box1.png", ones);
    ASSERT_GE(ones.size(), 2u) << "level 1 shows several pieces of colour 1";
    const json& top = *ones.back();
    const float x = top["world"][0].get<float>();
    const float y = top["world"][1].get<float>();
    EXPECT_NE(log.find(tapLine(3, "@box/box1.png", x, y)), std::string::npos) << log;
    // The first tap took the piece, which now sits a little apart.
    const auto at = tapAt(log, 4);
    ASSERT_TRUE(at) << log;
    EXPECT_NEAR(at->first, x, 4);
    EXPECT_NEAR(at->second, y, 4);

    const json* add = firstWhere(board, [](const json& n) { return n.value("name", "") == "add"; });
    ASSERT_TRUE(add);
    const float ax = (*add)["world"][0].get<float>();
    const float ay = (*add)["world"][1].get<float>();
    EXPECT_NE(log.find(tapLine(5, "@level/dinglan.png/add", ax, ay) + " on engine::ui::Button \"add\""),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(tapLine(6, "add", ax, ay)), std::string::npos) << log;
    EXPECT_NE(log.find("script line 7: tapnode GameKernel/add: no shown node on that path"), std::string::npos) << log;
    EXPECT_NE(log.find("script line 8: tapnode @game/btn_quit.png: no shown node on that path"), std::string::npos)
        << log;
    EXPECT_NE(log.find("script line 9: tapnode no_such_node: no shown node of that name"), std::string::npos) << log;
    EXPECT_NE(log.find("script line 10: tapnode #424242: no shown node on that path"), std::string::npos) << log;
}

TEST_F(HostTapnode, TagsFindTheMapsPreLevelPopUp)
{
    const std::string log = runScript({"--open", "play:4"}, "at 10\ntapnode #10000\ntapnode LevelScene/#10000\n"
                                                            "tapnode #10000/#10000\nquit\n");
    EXPECT_NE(log.find("script line 2: tapnode #10000: tap at"), std::string::npos) << log;
    EXPECT_NE(log.find("on PlayLayer \"\" tag 10000"), std::string::npos) << log;
    // A class is no segment; a node does not hold itself.
    EXPECT_NE(log.find("script line 3: tapnode LevelScene/#10000: no shown node on that path"), std::string::npos)
        << log;
    EXPECT_NE(log.find("script line 4: tapnode #10000/#10000: no shown node on that path"), std::string::npos) << log;
}

TEST_F(HostTapnode, MalformedPathsAreBadLines)
{
    // A '#' not before a digit starts a comment, so "#x" leaves tapnode without its path.
    for (const char* path : {"a//b", "/a", "a/", "#", "#x", "\"#x\"", "\"#\"", "#1.5", "bg/#", "@", "bg/@", "\"\""}) {
        SCOPED_TRACE(path);
        const std::string file = host.file("bad.txt", std::string("at 1\ntapnode ") + path + "\nquit\n");
        std::string out;
        EXPECT_EQ(host.run({"--script", file}, &out), 2) << out;
        EXPECT_NE(out.find(file + ":2: "), std::string::npos) << out;
        EXPECT_NE(out.find("tapnode"), std::string::npos) << out;
    }
}

} // namespace
