#pragma once
// A carnival mission started from the level scene the way the hub starts
// it (g_sceneType 1, the run on), with the map variant picked through the
// clock the scene seeds its draws from; and mission maps written for a test
// into a temporary asset root that holds the rest of the real pack.
//
//   MissionFiles files;                        // becomes the asset root
//   files.write(3, 2, missionMapXml(7, 8, {{"move", "int", "20"}}));
//   carnivalplay::StartedMission m = carnivalplay::startMission(3, 2);
//   mapFile(m.board.get()) == "jiannianhua/map/map3_2.tmx"
// Uses no test framework, so benchmarks share it.
#include "BoardPlay.h"
#include "LevelFiles.h"

#include "carnival/Carnival.h"
#include "carnival/CarnivalGame.h"
#include "carnival/MissionMap.h"
#include "engine/scene/TMXTiledMap.h"
#include "level/GameScene.h"
#include "platform/Clock.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace carnivalplay {

// The variant a board draws first after the draws are seeded with `seed`.
inline int firstDraw(long seed)
{
    srand48(seed);
    return static_cast<int>(lrand48() % mission::kVariants) + 1;
}

// The first clock time from `from` on whose seeding draws `variant` first.
inline time_t timeDrawing(int variant, time_t from)
{
    time_t t = from;
    while (firstDraw(static_cast<long>(t)) != variant) {
        ++t;
    }
    return t;
}

struct StartedMission {
    engine::RefPtr<engine::Scene> scene;
    engine::RefPtr<CarnivalGame> board; // null when the mission did not start
};

// Mission `mission` on the level scene in place of whatever ran, one frame
// in; `variant` 1..3 is the one drawn first (0: whatever the clock draws).
inline StartedMission startMission(int mission, int variant = 0)
{
    GameScene::g_sceneType = 1;
    Carnival::g_curLevel = mission;
    Carnival::m_isPlay = true;
    if (variant != 0) {
        platform::Clock::setNow(timeDrawing(variant, platform::Clock::now()));
    }
    StartedMission out;
    out.scene = engine::RefPtr<engine::Scene>(GameScene::createScene());
    engine::Director* d = engine::Director::getInstance();
    if (d->getRunningScene()) {
        d->replaceScene(out.scene.get());
    } else {
        d->runWithScene(out.scene.get());
    }
    d->stepFrame();
    if (GameScene::myGameScene && d->getRunningScene() == out.scene.get()) {
        out.board = engine::RefPtr<CarnivalGame>(
            dynamic_cast<CarnivalGame*>(GameScene::myGameScene->getChildByName("CarnivalGame")));
    }
    return out;
}

// The map file the board was built from ("" without a map).
inline std::string mapFile(const GameKernel* k)
{
    return k && k->tmxMap ? k->tmxMap->getMapInfo().getFile() : std::string();
}

} // namespace carnivalplay

// One map property as the tile-map editor writes it ("" type: a string).
struct MapProperty {
    std::string name;
    std::string type;
    std::string value;
};

// The seven properties of a plain playable mission.
inline std::vector<MapProperty> plainMission()
{
    return {{"move", "int", "20"},          {"condition", "", "11:10"}, {"sugar", "int", "0"},
            {"egg", "int", "0"},            {"star", "", "500:1000:1500"}, {"grow", "int", "0"},
            {"show", "", "10:10:10:10:10:0:0:0:0:0"}};
}

// A cols x rows mission map carrying `props` and `objects`.
inline std::string missionMapXml(int cols, int rows, const std::vector<MapProperty>& props,
                                 const std::vector<MapObject>& objects = {})
{
    std::string xml = levelMapXml(cols, rows, objects);
    std::string list = " <properties>\n";
    for (const MapProperty& p : props) {
        list += "  <property name=\"" + p.name + "\"" + (p.type.empty() ? "" : " type=\"" + p.type + "\"") +
                " value=\"" + p.value + "\"/>\n";
    }
    list += " </properties>\n";
    const size_t afterMap = xml.find('\n', xml.find("<map ")) + 1;
    return xml.insert(afterMap, list);
}

// A temporary asset root: the real pack, linked, except for
// "jiannianhua/map/", which holds only what the test writes. It is the asset
// root while the object lives.
class MissionFiles {
public:
    MissionFiles()
    {
        namespace fs = std::filesystem;
        m_previous = engine::FileUtils::getInstance().getAssetRoot();
        m_root = makeTempDir("mission-files");
        const fs::path real = PRALINOR_SOURCE_DIR "/assets";
        for (const fs::directory_entry& e : fs::directory_iterator(real)) {
            if (e.path().filename() != "jiannianhua") {
                fs::create_directory_symlink(e.path(), m_root / e.path().filename());
            }
        }
        fs::create_directories(m_root / "jiannianhua" / "map");
        for (const fs::directory_entry& e : fs::directory_iterator(real / "jiannianhua")) {
            if (e.path().filename() != "map") {
                fs::create_symlink(e.path(), m_root / "jiannianhua" / e.path().filename());
            }
        }
        engine::FileUtils::getInstance().setAssetRoot(m_root.string());
    }
    ~MissionFiles()
    {
        engine::FileUtils::getInstance().setAssetRoot(m_previous);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    MissionFiles(const MissionFiles&) = delete;
    MissionFiles& operator=(const MissionFiles&) = delete;

    void write(int mission, int variant, const std::string& text) const
    {
        std::ofstream(m_root / mission::mapPath(mission, variant), std::ios::binary) << text;
        engine::FileUtils::getInstance().purgeCachedEntries();
    }

private:
    std::filesystem::path m_root;
    std::string m_previous;
};
