#pragma once
// Level maps written for a test: a temporary asset root that holds the real
// asset pack (linked; it becomes the asset root when a level starts) except for map/, where the test writes its own
// "map/map%d.tmx" files as Tiled would.
//
//   LevelFiles files;
//   files.writeMap(5, 7, 9, {{"3", 0, 0}, {"cage_12", 0, 0}});
//   GameKernel* k = files.start(5);                     // null when the level can not start
#include "board/GameKernel.h"
#include "engine/assets/FileUtils.h"
#include "engine/scene/Ref.h"
#include "map/LevelScene.h"
#include "TempDir.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// One map object on cell (x, y) (the border cells are -1 and cols / rows).
struct MapObject {
    std::string name;
    int x = 0;
    int y = 0;
};

// The real board without its head-up display.
class LoadKernel : public GameKernel {
public:
    static LoadKernel* create() { return engine::createWithInit<LoadKernel>(); }
    void initUi() override {}
};

// A map of a cols x rows board (its tiles one larger on every side).
inline std::string levelMapXml(int cols, int rows, const std::vector<MapObject>& objects)
{
    const int w = cols + 2;
    const int h = rows + 2;
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<map version=\"1.10\" tiledversion=\"1.10.2\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\""
      << w << "\" height=\"" << h << "\" tilewidth=\"78\" tileheight=\"78\" infinite=\"0\" nextlayerid=\"3\" nextobjectid=\""
      << objects.size() + 1 << "\">\n"
      << " <tileset firstgid=\"1\" name=\"board\" tilewidth=\"78\" tileheight=\"78\" tilecount=\"2\" columns=\"2\">\n"
      << "  <image source=\"board_tiles.png\" width=\"156\" height=\"78\"/>\n </tileset>\n"
      << " <layer id=\"1\" name=\"bg\" width=\"" << w << "\" height=\"" << h << "\">\n  <data encoding=\"csv\">\n";
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            bool border = r == 0 || c == 0 || r == h - 1 || c == w - 1;
            o << (border ? 2 : 1) << (r == h - 1 && c == w - 1 ? "" : ",");
        }
        o << "\n";
    }
    o << "</data>\n </layer>\n <objectgroup id=\"2\" name=\"obj\">\n";
    int id = 1;
    for (const MapObject& m : objects) {
        // Tiled writes the top-left corner with y down.
        o << "  <object id=\"" << id++ << "\" name=\"" << m.name << "\" x=\"" << (m.x + 1) * 78 << "\" y=\""
          << (h - m.y - 2) * 78 << "\" width=\"78\" height=\"78\"/>\n";
    }
    o << " </objectgroup>\n</map>\n";
    return o.str();
}

class LevelFiles {
public:
    LevelFiles()
    {
        namespace fs = std::filesystem;
        m_previous = engine::FileUtils::getInstance().getAssetRoot();
        m_root = makeTempDir("level-files");
        const fs::path real = PRALINOR_SOURCE_DIR "/assets";
        for (const fs::directory_entry& e : fs::directory_iterator(real)) {
            if (e.path().filename() != "map") {
                fs::create_directory_symlink(e.path(), m_root / e.path().filename());
            }
        }
        fs::create_directory(m_root / "map");
    }
    ~LevelFiles()
    {
        engine::FileUtils::getInstance().setAssetRoot(m_previous);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    LevelFiles(const LevelFiles&) = delete;
    LevelFiles& operator=(const LevelFiles&) = delete;

    void writeText(int level, const std::string& text) const
    {
        std::ofstream(m_root / "map" / ("map" + std::to_string(level) + ".tmx")) << text;
    }
    void writeMap(int level, int cols, int rows, const std::vector<MapObject>& objects) const
    {
        writeText(level, levelMapXml(cols, rows, objects));
    }

    // The board of `level` as the level scene makes it (without its display),
    // read from this asset root.
    LoadKernel* start(int level) const
    {
        engine::FileUtils::getInstance().setAssetRoot(m_root.string());
        LevelScene::curLevel = level;
        return LoadKernel::create();
    }

private:
    std::filesystem::path m_root;
    std::string m_previous;
};
