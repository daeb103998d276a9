#pragma once
// What the board benchmarks share: the thread's CPU clock and the real board
// on a plain 9 x 11 level with no display.
#include "board/GameKernel.h"
#include "engine/scene/TMXTiledMap.h"

#include <ctime>
#include <sstream>
#include <string>

namespace bench {

// This thread's CPU time in ms: a busy machine's preemptions do not count.
inline double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// A map of width x height plain cells and no object.
inline std::string plainMap(int width, int height)
{
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" "
         "renderorder=\"right-down\" width=\""
      << width << "\" height=\"" << height << "\" tilewidth=\"78\" tileheight=\"78\" infinite=\"0\">\n"
      << " <layer id=\"1\" name=\"bg\" width=\"" << width << "\" height=\"" << height
      << "\">\n  <data encoding=\"csv\">\n";
    for (int i = 0; i < width * height; ++i) {
        o << 1 << (i + 1 < width * height ? "," : "\n");
    }
    o << "  </data>\n </layer>\n <objectgroup id=\"2\" name=\"obj\"/>\n</map>\n";
    return o.str();
}

// The real board with a plain 9 x 11 level of `Colours` candy colours, a
// target it never reaches and no display.
template <int Colours>
class PlainBoard : public GameKernel {
public:
    void initData() override
    {
        levelNumber = 1;
        levelMode = MODE_COLLECT;
        movesLeft = initialMoves = 1000;
        targetCount = 1;
        targets[0] = CollectTarget{12, 1000000};
        targetLeft[0] = targetShown[0] = 1000000;
        for (int i = 0; i < 10; ++i) {
            ProbType[i] = i < Colours ? 1 : 0;
        }
        tmxMap = engine::TMXTiledMap::createWithXML(plainMap(kBoardCols + 2, kBoardRows + 2), "map/bench.tmx");
        if (!tmxMap) {
            return;
        }
        tmxMap->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        tmxMap->setPosition(winSize.width / 2, winSize.height / 2 - 10);
        boardRoot->addChild(tmxMap, kMapZ);
        rows = kBoardRows;
        cols = kBoardCols;
    }
    void initUi() override {}
};

} // namespace bench
