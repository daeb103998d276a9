#pragma once
// Boards drawn as text, for rule tests.
//
//   class MyTest : public BoardTest {};
//   TEST_F(MyTest, ...) {
//       TestKernel* k = makeBoard({"1 2 3",     // top row first
//                                  "2 3 1",
//                                  "3 1 2"});   // bottom row (y = 0)
//       drag(1, 0, 'w');
//       ASSERT_TRUE(runUntilInput(10));
//       EXPECT_EQ(k->describe(), (Rows{...}));
//   }
//
// A TestKernel is the real board with its level data taken from a BoardSetup
// instead of the catalogue, a map made in memory (cols + 2 by rows + 2 tiles,
// an empty "obj" group) and no head-up display (topBar and the target icons
// stay null). layout() then replaces whatever the first fill made, cell by
// cell, and turns input on.
//
// Tokens (one per cell, separated by blanks):
//   "1".."8"     candy of that colour; suffixes "r" row stripe, "c" column
//                stripe, "a" area bomb, "s" sugar coat ("3r", "5s")
//   "9"          jam piece
//   "B"          colour bomb
//   "Y" / "P"    sugar box / popcorn item
//   "H" / "HN"   haystack (item box) of level 1 / N
//   "E" / "EN"   egg of level 3 / N
//   "J"          jelly
//   "."          playable cell without a piece
//   "#" "W" "S"  hole, wall, spawn opening (the cell below it spawns)
//   "oTL"        obstacle of type T, level L (kind 0), no piece ("o13")
// Prefixes (before the piece): "c:" / "cN:" cage of level 1 / N; "p:" / "pN:"
// bubble of kind 1, level 1 / N ("c2:p:4").
// Suffix: "fN" floor of kind 1, level N; "fKL" kind K, level L ("1f2", ".f31").
// describe() writes the board back in the same tokens.
#include "board/BaseBox.h"
#include "board/Cage.h"
#include "board/Floor.h"
#include "board/GameKernel.h"
#include "board/NutBox.h"
#include "board/Obstacle.h"
#include "board/PaoPao.h"
#include "board/SugarBox.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TMXTiledMap.h"
#include "platform/Log.h"
#include "GameAssets.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using Rows = std::vector<std::string>;

struct BoardSetup {
    int mode = MODE_COLLECT;
    int moves = 20;
    std::vector<CollectTarget> targets;       // at most 4 are used
    int prob[10] = {1, 1, 1, 1, 1, 1, 0, 0, 0, 0}; // becomes GameKernel::ProbType
    int stars[3] = {1000, 2000, 3000};
    int sugarPercent = 0;
    int eggPercent = 0;
    bool grow = false;
    int tools[3] = {-1, -1, -1}; // the tool bar's counts; -1 locked
};

class TestKernel : public GameKernel {
public:
    static TestKernel* create(int boardCols, int boardRows, const BoardSetup& setup = {})
    {
        return engine::createWithInit<TestKernel>(boardCols, boardRows, setup);
    }
    using GameKernel::init;
    bool init(int boardCols, int boardRows, const BoardSetup& setup)
    {
        m_cols = boardCols;
        m_rows = boardRows;
        m_setup = setup;
        return GameKernel::init();
    }

    void initData() override
    {
        levelNumber = 1;
        levelMode = m_setup.mode;
        initialMoves = movesLeft = duelGoal = m_setup.moves;
        isDuel = m_setup.mode == MODE_DUEL;
        targetCount = 0;
        for (const CollectTarget& t : m_setup.targets) {
            if (targetCount == kMaxTargets) {
                break;
            }
            targets[targetCount] = t;
            targetLeft[targetCount] = targetShown[targetCount] = t.count;
            ++targetCount;
        }
        aiLevel = targetCount;
        for (int i = 0; i < 10; ++i) {
            ProbType[i] = m_setup.prob[i];
        }
        for (int i = 0; i < 3; ++i) {
            starScores[i] = static_cast<float>(m_setup.stars[i]);
            toolCounts[i] = m_setup.tools[i];
        }
        sugarPercent = m_setup.sugarPercent;
        eggPercent = m_setup.eggPercent;
        grow = m_setup.grow;

        tmxMap = engine::TMXTiledMap::createWithXML(mapXml(m_cols + 2, m_rows + 2), "map/test.tmx");
        if (!tmxMap) {
            return;
        }
        tmxMap->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        tmxMap->setPosition(winSize.width / 2, winSize.height / 2 - 10);
        boardRoot->addChild(tmxMap, kMapZ);
        rows = static_cast<int>(tmxMap->getMapSize().height) - 2;
        cols = static_cast<int>(tmxMap->getMapSize().width) - 2;
    }

    // No top bar, banner or pause column on a test board.
    void initUi() override {}

    // Replaces the board's content by `lines` (top row first); input on.
    bool layout(const Rows& lines)
    {
        if (static_cast<int>(lines.size()) != rows) {
            ADD_FAILURE() << "layout has " << lines.size() << " rows, the board " << rows;
            return false;
        }
        clearBoard();
        bool ok = true;
        for (int r = 0; r < rows; ++r) {
            std::vector<std::string> tokens = split(lines[r]);
            if (static_cast<int>(tokens.size()) != cols) {
                ADD_FAILURE() << "layout row " << r << " has " << tokens.size() << " cells, the board " << cols;
                ok = false;
                continue;
            }
            int y = rows - 1 - r;
            for (int x = 0; x < cols; ++x) {
                ok = place(x, y, tokens[x]) && ok;
            }
        }
        setClip();
        canTouch = true;
        return ok;
    }

    // The board in layout tokens, top row first.
    Rows describe() const
    {
        Rows out;
        for (int y = rows - 1; y >= 0; --y) {
            std::string line;
            for (int x = 0; x < cols; ++x) {
                if (x) {
                    line += ' ';
                }
                line += token(x, y);
            }
            out.push_back(line);
        }
        return out;
    }

    // clearMarks (or hitMarks) as digits, top row first ("1 1 3").
    Rows marks(bool hits = false) const
    {
        Rows out;
        for (int y = rows - 1; y >= 0; --y) {
            std::string line;
            for (int x = 0; x < cols; ++x) {
                if (x) {
                    line += ' ';
                }
                line += std::to_string(hits ? hitMarks[x][y] : clearMarks[x][y]);
            }
            out.push_back(line);
        }
        return out;
    }

    // The screen point of a cell's centre (what a finger touches).
    engine::Vec2 screenPoint(int x, int y) const { return getActualPoint(getPoint(x, y)); }

    using GameKernel::liveChains;
    using GameKernel::nextPassNotBefore;
    using GameKernel::trailCounter;
    using GameKernel::boosterCandidates;
    using GameKernel::boosterConversions;

    static std::string mapXml(int width, int height)
    {
        std::ostringstream o;
        o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          << "<map version=\"1.10\" tiledversion=\"1.10.2\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\""
          << width << "\" height=\"" << height
          << "\" tilewidth=\"78\" tileheight=\"78\" infinite=\"0\" nextlayerid=\"3\" nextobjectid=\"1\">\n"
          << " <layer id=\"1\" name=\"bg\" width=\"" << width << "\" height=\"" << height
          << "\">\n  <data encoding=\"csv\">\n";
        for (int r = 0; r < height; ++r) {
            for (int c = 0; c < width; ++c) {
                bool border = r == 0 || c == 0 || r == height - 1 || c == width - 1;
                o << (border ? 2 : 1) << (r == height - 1 && c == width - 1 ? "" : ",");
            }
            o << "\n";
        }
        o << "  </data>\n </layer>\n <objectgroup id=\"2\" name=\"obj\"/>\n</map>\n";
        return o.str();
    }

private:
    static std::vector<std::string> split(const std::string& line)
    {
        std::istringstream in(line);
        std::vector<std::string> out;
        std::string t;
        while (in >> t) {
            out.push_back(t);
        }
        return out;
    }

    // Digits at s[i...]: their value, or `otherwise` when there are none.
    static int number(const std::string& s, size_t i, int otherwise)
    {
        return i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) ? std::atoi(s.c_str() + i) : otherwise;
    }

    void clearBoard()
    {
        for (int x = 0; x < kBoardCols; ++x) {
            for (int y = 0; y < kBoardRows; ++y) {
                drop(boxes[x][y]);
                drop(floors[x][y]);
                drop(obstacles[x][y]);
                drop(cages[x][y]);
                drop(bubbles[x][y]);
                clearMarks[x][y] = MARK_IDLE;
                hitMarks[x][y] = MARK_IDLE;
                cellTypes[x][y] = CELL_PLAYABLE;
            }
        }
    }
    template <class T>
    static void drop(T*& node)
    {
        if (node) {
            node->removeFromParent();
            node = nullptr;
        }
    }

    template <class T>
    T* put(T* node, int x, int y, int z)
    {
        if (node) {
            node->setPosition(getPoint(x, y));
            node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            boardClip->addChild(node, z);
        }
        return node;
    }

    bool place(int x, int y, std::string t)
    {
        const std::string whole = t;
        // Prefixes "c:", "cN:", "p:", "pN:".
        for (size_t colon; (colon = t.find(':')) != std::string::npos;) {
            std::string p = t.substr(0, colon);
            t = t.substr(colon + 1);
            if (!p.empty() && p[0] == 'c') {
                cages[x][y] = put(Cage::create(1, number(p, 1, 1)), x, y, kCageZ);
            } else if (!p.empty() && p[0] == 'p') {
                bubbles[x][y] = put(PaoPao::create(1, number(p, 1, 1)), x, y, kBubbleZ);
            } else {
                ADD_FAILURE() << "unknown prefix in \"" << whole << "\"";
                return false;
            }
        }
        // Suffix "fN" / "fKL".
        size_t f = t.rfind('f');
        if (f != std::string::npos && f > 0 && f + 1 < t.size() && number(t, f + 1, -1) >= 0) {
            int n = number(t, f + 1, 1);
            int kind = t.size() - f - 1 >= 2 ? n / 10 : 1;
            int level = t.size() - f - 1 >= 2 ? n % 10 : n;
            floors[x][y] = put(Floor::create(kind, level), x, y, kFloorZ);
            t = t.substr(0, f);
        }
        if (t.empty()) {
            ADD_FAILURE() << "no piece in \"" << whole << "\"";
            return false;
        }
        char c = t[0];
        BaseBox* box = nullptr;
        if (c >= '1' && c <= '9') {
            box = BaseBox::create(c - '0', x, y);
            for (size_t i = 1; i < t.size(); ++i) {
                switch (t[i]) {
                case 'r': box->setSpecial(SPECIAL_ROW); break;
                case 'c': box->setSpecial(SPECIAL_COLUMN); break;
                case 'a': box->setSpecial(SPECIAL_AREA); break;
                case 's': box->setSugar(true); break;
                default: ADD_FAILURE() << "unknown suffix in \"" << whole << "\""; return false;
                }
            }
        } else if (c == 'B') {
            box = BaseBox::create(1, x, y);
            box->setSpecial(SPECIAL_COLOR);
        } else if (c == 'Y' || c == 'P') {
            box = SugarBox::create(c == 'Y' ? KIND_SUGAR_BOX : KIND_POPCORN_ITEM, x, y);
        } else if (c == 'H') {
            box = BaseBox::create(BOX_ITEM, x, y);
            box->level = number(t, 1, 1);
            box->setLevel();
        } else if (c == 'E' || c == 'J') {
            box = NutBox::create(c == 'E' ? KIND_EGG : KIND_JELLY, x, y);
            if (c == 'E') {
                box->level = number(t, 1, 3);
                box->setLevel();
            }
        } else if (c == '.') {
            return true;
        } else if (c == '#' || c == 'W' || c == 'S') {
            cellTypes[x][y] = c == '#' ? -1 : c == 'W' ? CELL_WALL : CELL_SPAWN;
            return true;
        } else if (c == 'o' && t.size() >= 3) {
            obstacles[x][y] = put(Obstacle::create(t[1] - '0', t[2] - '0'), x, y, kObstacleZ);
            return true;
        } else {
            ADD_FAILURE() << "unknown token \"" << whole << "\"";
            return false;
        }
        if (!box) {
            ADD_FAILURE() << "piece \"" << whole << "\" was not made";
            return false;
        }
        boxes[x][y] = put(box, x, y, kPieceZ);
        return true;
    }

    std::string token(int x, int y) const
    {
        std::string s;
        if (const Cage* c = cages[x][y]) {
            s += c->level == 1 ? "c:" : "c" + std::to_string(c->level) + ":";
        }
        if (const PaoPao* p = bubbles[x][y]) {
            s += p->level == 1 ? "p:" : "p" + std::to_string(p->level) + ":";
        }
        if (cellTypes[x][y] < 0) {
            s += cellTypes[x][y] == CELL_WALL ? "W" : cellTypes[x][y] == CELL_SPAWN ? "S" : "#";
        } else if (const Obstacle* o = obstacles[x][y]) {
            s += "o" + std::to_string(o->type) + std::to_string(o->level);
        } else if (const BaseBox* b = boxes[x][y]) {
            s += pieceToken(*b);
        } else {
            s += ".";
        }
        if (const Floor* f = floors[x][y]) {
            s += f->kind == 1 ? "f" + std::to_string(f->level) : "f" + std::to_string(f->kind) + std::to_string(f->level);
        }
        return s;
    }

    static std::string pieceToken(const BaseBox& b)
    {
        if (b.special == SPECIAL_COLOR || b.type == BOX_COLOR_BOMB) {
            return "B";
        }
        if (b.type == BOX_JAM) {
            return b.kind == KIND_SUGAR_BOX ? "Y" : b.kind == KIND_POPCORN_ITEM ? "P" : "9";
        }
        if (b.type == BOX_ITEM) {
            if (b.kind == KIND_EGG) {
                return b.level == 3 ? "E" : "E" + std::to_string(b.level);
            }
            if (b.kind == KIND_JELLY) {
                return "J";
            }
            return b.level == 1 ? "H" : "H" + std::to_string(b.level);
        }
        std::string s = std::to_string(b.type);
        if (b.special == SPECIAL_ROW) {
            s += "r";
        } else if (b.special == SPECIAL_COLUMN) {
            s += "c";
        } else if (b.special == SPECIAL_AREA) {
            s += "a";
        }
        if (b.isSugar) {
            s += "s";
        }
        return s;
    }

    int m_cols = 3;
    int m_rows = 3;
    BoardSetup m_setup;
};

// The sound effects played since the audio journal was last cleared, in order.
inline std::vector<std::string> soundsPlayed()
{
    std::vector<std::string> out;
    for (const std::string& e : engine::AudioEngine::getInstance()->journal()) {
        if (e.rfind("effect ", 0) == 0) {
            out.push_back(e.substr(7));
        }
    }
    return out;
}

// A top bar 720 x 200 whose centre stands at (360, 1220), with an icon for
// each target slot inside it, so the credits fly to their icons.
inline void addTopBar(GameKernel* k)
{
    engine::Node* bar = engine::Node::create();
    bar->setContentSize(engine::Size(720, 200));
    bar->setPosition(360, 1220);
    k->addChild(bar, -1);
    k->topBar = bar;
    for (int i = 0; i < kMaxTargets; ++i) {
        engine::Node* icon = engine::Node::create();
        icon->setPosition(150 + 140 * i, 120);
        bar->addChild(icon);
        k->targetIcons[i] = icon;
    }
}

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setLogQuiet(true); // LogCapture still records
        director()->reset();
        director()->setAnimationInterval(1.0 / 48);
        loadGameAssets();
        srand48(1);
        scene = engine::Scene::create();
        director()->runWithScene(scene);
        step();
    }
    void TearDown() override
    {
        kernel = nullptr;
        director()->reset();
        dropGameAssets();
        platform::setLogQuiet(false);
    }

    // A board of the layout's size on the running scene (z 2, "GameKernel"), laid out.
    TestKernel* makeBoard(const Rows& lines, const BoardSetup& setup = {})
    {
        int boardRows = static_cast<int>(lines.size());
        int boardCols = 0;
        if (!lines.empty()) {
            std::istringstream in(lines[0]);
            for (std::string t; in >> t;) {
                ++boardCols;
            }
        }
        kernel = TestKernel::create(boardCols, boardRows, setup);
        if (!kernel) {
            ADD_FAILURE() << "the test board did not start";
            return nullptr;
        }
        scene->addChild(kernel, 2, "GameKernel");
        kernel->layout(lines);
        return kernel;
    }

    Rows marks() const { return kernel ? kernel->marks() : Rows{}; }
    Rows hits() const { return kernel ? kernel->marks(true) : Rows{}; }

    // Steps at least one frame, then until the board takes input again (or
    // maxSeconds of simulated time have passed: false).
    bool runUntilInput(double maxSeconds)
    {
        int frames = static_cast<int>(maxSeconds / director()->getAnimationInterval()) + 1;
        for (int i = 0; i < frames; ++i) {
            step();
            if (kernel && kernel->canTouch) {
                return true;
            }
        }
        return false;
    }

    // A finger drag from the centre of cell (x, y) towards 'a' left, 'd' right,
    // 's' down or 'w' up, one frame per touch phase.
    void drag(int x, int y, char dir)
    {
        engine::Vec2 from = kernel->screenPoint(x, y);
        engine::Vec2 d = dir == 'a' ? engine::Vec2(-1, 0)
                         : dir == 'd' ? engine::Vec2(1, 0)
                         : dir == 's' ? engine::Vec2(0, -1)
                                      : engine::Vec2(0, 1);
        engine::Vec2 to(from.x + d.x * 30, from.y + d.y * 30);
        director()->queueTouchBegan(0, from);
        step();
        director()->queueTouchMoved(0, to);
        step();
        director()->queueTouchEnded(0, to);
        step();
    }
    void drag(engine::Vec2 cell, char dir) { drag(static_cast<int>(cell.x), static_cast<int>(cell.y), dir); }

    static engine::Director* director() { return engine::Director::getInstance(); }
    static void step(int frames = 1) { director()->stepFrames(frames); }

    engine::Scene* scene = nullptr;
    TestKernel* kernel = nullptr;
};
